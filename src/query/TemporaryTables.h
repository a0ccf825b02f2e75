// Temporary tables of a script run (TMP_n): which products keep them per
// connection, and dropping one on the connection that made it.
#pragma once

#include <string>

#include "XALDAC/DACTypes.h"

namespace brevan {

class TDACDatabase;
class TODBCConnection;

// SQLite, PostgreSQL and MariaDB: a temporary table belongs to the connection
// that created it (CREATE TEMPORARY TABLE) and is dropped there.
bool TablesPerConnection(TDBType type);

// Drops table on connection, which the database's pool must still hold open
// (a table whose connection went, went with it: true). False when the drop
// failed now (the table is in use by a statement of the same connection);
// nothing waits for a lock.
bool DropTableOnConnection(TDACDatabase& database, TODBCConnection* connection, const std::string& table);

}  // namespace brevan
