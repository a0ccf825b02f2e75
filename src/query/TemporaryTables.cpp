/*
 * Drops a temporary table through the connection that created it. A missing, unpooled or
 * disconnected connection counts as already done, and a failed drop returns false instead of
 * throwing.
 */
#include "query/TemporaryTables.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/ODBCStatement.h"

namespace brevan {

bool DropTableOnConnection(TDACDatabase& database, TODBCConnection* connection, const std::string& table) {
    if (!connection || !database.Pool().Exists(connection) || !connection->Connected())
        return true;
    try {
        TODBCStatement drop(connection);
        drop.SetSQLText("DROP TABLE " + table);
        drop.ExecuteImediate();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace brevan
