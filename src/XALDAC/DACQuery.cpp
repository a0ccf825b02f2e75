#include "XALDAC/DACQuery.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACTransaction.h"

namespace brevan {

TDACQuery::TDACQuery(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql) {
    Setup(database, transaction, sql);
}

void TDACQuery::Setup(TDACDatabase* database, TDACTransaction* transaction, const std::string& sql) {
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

void TDACQuery::SynchroniseConnection() {
    if (!FTransaction || !FTransaction->DefaultDatabase())
        return;
    TODBCConnection* connection = FTransaction->GetConnection();
    if (connection != TODBCCustomDataSet::Connection() && !Active())
        SetConnection(connection);
}

void TDACQuery::EnsureConnection() {
    SynchroniseConnection();
    TODBCQuery::EnsureConnection();
}

TODBCParams& TDACQuery::Params() {
    SynchroniseConnection();
    return TODBCQuery::Params();
}

}  // namespace brevan
