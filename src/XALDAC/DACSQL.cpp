/*
 * Binds an unbuffered statement to a database and a transaction and keeps its connection in step
 * with theirs. Params, ParamByName and InternalPrepare all synchronise first, and ExecQuery
 * prepares on demand, so the connection (and a started transaction) is fixed before any handle is
 * made. The row readers go straight to the base cursor, hiding its leading bookmark column.
 */
#include "XALDAC/DACSQL.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACTransaction.h"

namespace brevan {

TDACSQL::TDACSQL(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql) {
    Setup(database, transaction, sql);
}

void TDACSQL::Setup(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql) {
    SetDatabase(database);
    SetTransaction(transaction);
    if (!sql.empty())
        SetSQLText(sql);
}

void TDACSQL::SetDatabase(TDACDatabase* database) {
    if (database == FDatabase)
        return;
    FDatabase = database;
    if (FTransaction && FTransaction->DefaultDatabase() != database)
        SetTransaction(nullptr);
}

void TDACSQL::SetTransaction(TDACTransaction* transaction) {
    if (transaction == FTransaction)
        return;
    FTransaction = transaction;
    // The open cursor and the prepared handle belong to the old transaction's connection, so both
    // are released and the next prepare runs on the new one.
    Close();
    UnPrepare();
}

// The transaction's connection (started when it holds none) becomes the
// statement's; moving to another connection unprepares.
// Without a transaction the statement runs on the database's own
// connection, in auto-commit.
void TDACSQL::SynchroniseConnection() {
    if (!FTransaction || !FTransaction->DefaultDatabase()) {
        if (!FTransaction && FDatabase && TODBCStatement::Connection() != FDatabase)
            TODBCStatement::SetConnection(FDatabase);
        return;
    }
    TODBCConnection* connection = FTransaction->GetConnection();
    if (connection != TODBCStatement::Connection())
        TODBCStatement::SetConnection(connection);
}

TODBCParams& TDACSQL::Params() {
    SynchroniseConnection();
    return TODBCStatement::Params();
}

TODBCParam& TDACSQL::ParamByName(const std::string& name) {
    return Params().ParamByName(name);
}

void TDACSQL::InternalPrepare() {
    SynchroniseConnection();
    TODBCStatement::InternalPrepare();
}

void TDACSQL::ExecQuery() {
    // Prepare reaches InternalPrepare, which synchronises the connection, so the statement never
    // executes on a stale connection.
    if (!Prepared())
        Prepare();
    Execute();
}

void TDACSQL::Next() {
    FCursor->Next();
}

bool TDACSQL::Eof() const {
    // A cursor that was never opened counts as at its end, so a read loop over an unexecuted
    // statement does not run.
    return !FCursor->Active() || FCursor->Eof();
}

TODBCColumn& TDACSQL::Fields(int index) const {
    // Column 0 of the cursor is the bookmark: Fields(0) reads Columns()[1], and Fields(2) reads
    // Columns()[3].
    return FCursor->Columns()[index + 1];
}

TODBCColumn& TDACSQL::FieldByName(const std::string& name) const {
    return FCursor->Columns().ColumnByName(name);
}

}  // namespace brevan
