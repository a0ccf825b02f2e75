/*
 * Runs a stored procedure on its transaction's connection, switching to it before the base class
 * connects or takes the procedure name, and adds the product's parameter prefix to parameter
 * names.
 */
#include "XALDAC/DACStoredProc.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACTransaction.h"

namespace brevan {

TDACStoredProc::TDACStoredProc(TDACDatabase* database, TDACTransaction* transaction)
    : FTransaction(transaction), FDatabase(database) {}

void TDACStoredProc::SynchroniseConnection() {
    // Without a transaction, the dataset stays on whatever connection it already has.
    if (!FTransaction)
        return;
    TODBCConnection* connection = FTransaction->GetConnection();
    if (connection != TODBCCustomDataSet::Connection() && !Active())
        TODBCCustomDataSet::SetConnection(connection);
}

void TDACStoredProc::EnsureConnection() {
    SynchroniseConnection();
    TODBCStoredProc::EnsureConnection();
}

void TDACStoredProc::SetStoredProcName(const std::string& name) {
    // Synchronised first, so the name is set while the dataset already points at the transaction's
    // connection.
    SynchroniseConnection();
    TODBCStoredProc::SetStoredProcName(name);
}

TODBCParam& TDACStoredProc::ParamByName(const std::string& name) {
    if (!FDatabase)
        return TODBCStoredProc::ParamByName(name);
    // With a prefix of "@", ParamByName("Id") looks up "@Id". Without a database, names are used
    // as given.
    return TODBCStoredProc::ParamByName(FDatabase->Product().ProcParamPrefix + name);
}

}  // namespace brevan
