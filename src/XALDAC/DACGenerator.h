// Named generators (GEN_ID): a value that only grows, taken in a step of its
// own that is committed at once, so values are never handed out twice, also
// when the work that asked for them is rolled back.
//   Firebird, SQL Server: the database procedure GET_GEN_ID.
//   PostgreSQL, MariaDB: a sequence of that name, created when missing.
//   SQLite: a row of the table BREVAN_GENERATORS, created when missing.
#pragma once

#include <cstdint>
#include <string>

namespace brevan {

class TDACDatabase;

// The generator advanced by increment (0 reads the current value); returns
// the new value. name must be an identifier.
std::int64_t GenID(TDACDatabase& database, const std::string& name, std::int64_t increment);

// The table that holds SQLite generators.
inline constexpr const char* SQLiteGeneratorTable = "BREVAN_GENERATORS";

}  // namespace brevan
