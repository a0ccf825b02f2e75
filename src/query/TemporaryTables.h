// Temporary tables of a script run (TMP_n): dropping one on the connection
// that made it, where the product keeps them per connection (see
// TTempTableRules::PerConnection).
#pragma once

#include <string>

namespace brevan {

class TDACDatabase;
class TODBCConnection;

// Drops table on connection, which the database's pool must still hold open
// (a table whose connection went, went with it: true). False when the drop
// failed now (the table is in use by a statement of the same connection);
// nothing waits for a lock.
bool DropTableOnConnection(TDACDatabase& database, TODBCConnection* connection, const std::string& table);

}  // namespace brevan
