// Named generators (GEN_ID): a value that only grows, taken in a step of its
// own that is committed at once, so values are never handed out twice, also
// when the work that asked for them is rolled back.
//   Firebird, SQL Server: the database procedure GET_GEN_ID.
//   PostgreSQL, MariaDB: a sequence of that name, created when missing.
//   SQLite: a row of the table BREVAN_GENERATORS, created when missing, in
//   a database file of its own beside the database ("<file>.generators"):
//   SQLite has one writer per file, and the caller's transaction may hold
//   the database's write lock while it asks for a value.
#pragma once

#include <cstdint>
#include <string>

namespace brevan {

class TDACDatabase;

// The generator advanced by increment (0 reads the current value); returns
// the new value. name must be an identifier.
std::int64_t GenID(TDACDatabase& database, const std::string& name, std::int64_t increment);

// The table that holds SQLite generators, and the file it lives in.
inline constexpr const char* SQLiteGeneratorTable = "BREVAN_GENERATORS";
std::string SQLiteGeneratorFile(const std::string& databaseFile);

}  // namespace brevan
