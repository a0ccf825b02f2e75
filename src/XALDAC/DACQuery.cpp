/*
 * Binds a buffered query to a database and a transaction, and points the dataset at the right
 * connection before the base class connects or hands out parameters. With a transaction, that is
 * the connection GetConnection returns, which starts the transaction when it is not active.
 * Without one, it is the database object itself. The switch happens only while the dataset is
 * closed.
 */
#include "XALDAC/DACQuery.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACTransaction.h"

namespace brevan {

TDACQuery::TDACQuery(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql) {
    Setup(database, transaction, sql);
}

void TDACQuery::Setup(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql) {
    // The database is set before the transaction, so SetDatabase cannot drop the transaction
    // passed in here even when that transaction belongs to another database.
    SetDatabase(database);
    SetTransaction(transaction);
    if (!sql.empty())
        SetSQLText(sql);
}

void TDACQuery::SetDatabase(TDACDatabase* database) {
    if (database == FDatabase)
        return;
    FDatabase = database;
    if (FTransaction && FTransaction->DefaultDatabase() != database)
        FTransaction = nullptr;
}

// A query of a transaction runs on the transaction's connection; one
// without a transaction reads on the database's own connection, in
// auto-commit.
void TDACQuery::SynchroniseConnection() {
    if (!FTransaction || !FTransaction->DefaultDatabase()) {
        // A transaction that has no default database leaves the current connection untouched. An
        // open dataset keeps its connection until it closes.
        if (!FTransaction && FDatabase && TODBCCustomDataSet::Connection() != FDatabase && !Active())
            SetConnection(FDatabase);
        return;
    }
    // Because GetConnection may start the transaction, merely reaching Params begins one.
    TODBCConnection* connection = FTransaction->GetConnection();
    if (connection != TODBCCustomDataSet::Connection() && !Active())
        SetConnection(connection);
}

void TDACQuery::EnsureConnection() {
    SynchroniseConnection();
    // The connection is chosen first, so the base class opens or prepares on the transaction's
    // connection.
    TODBCQuery::EnsureConnection();
}

TODBCParams& TDACQuery::Params() {
    SynchroniseConnection();
    return TODBCQuery::Params();
}

}  // namespace brevan
