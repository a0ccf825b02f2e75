/*
 * Manages one pooled connection at most, borrowed from the default database's pool.
 * StartTransaction takes it and turns auto-commit off. Commit and Rollback go through End, and
 * GiveConnectionBack rolls back whatever is open before returning the connection to the pool.
 * Every public entry takes the reentrant FTransactionLock, so nested calls such as GetConnection
 * inside StartTransaction do not deadlock. The pool clears the held pointer through
 * PooledConnectionFreed, and the database calls DatabaseDestroyed before it goes away.
 * TTransactionScope wraps start, commit and rollback on leaving a scope.
 */
#include "XALDAC/DACTransaction.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACLog.h"
#include "XALDAC/DACTypes.h"
#include "XALDAC/ODBCStatement.h"

namespace brevan {

TDACTransaction::TDACTransaction() {
    FParams.Add("read_committed");
    FParams.Add("nowait");
}

TDACTransaction::~TDACTransaction() {
    TLockGuard lock(FTransactionLock);
    // DACLogFailure runs each step and logs its failure, so the second step runs even when giving
    // back fails.
    DACLogFailure("Releasing a transaction", [this] { GiveConnectionBack(); });
    // Whatever happened above, the database must not keep this pointer.
    DACLogFailure("Leaving the database", [this] {
        if (FDefaultDatabase)
            FDefaultDatabase->RemoveTransaction(this);
    });
    FDefaultDatabase = nullptr;
}

std::unique_ptr<TDACTransaction> TDACTransaction::CreateNewTransaction(TDACDatabase* database,
                                                                       const std::string& params) {
    // The lines are split on commas: "read_committed,nowait" gives two lines equal to the
    // defaults, so SetParams keeps everything as it is.
    if (!database)
        throw EAssertionFailed("Assertion failure");
    auto transaction = std::make_unique<TDACTransaction>();
    transaction->SetDefaultDatabase(database);
    TStringList lines;
    lines.SetCommaText(params);
    transaction->SetParams(lines);
    return transaction;
}

void TDACTransaction::SetDefaultDatabase(TDACDatabase* database) {
    TLockGuard lock(FTransactionLock);
    if (database == FDefaultDatabase)
        return;
    // The connection goes back to the old database's pool before the switch, because after the
    // switch that pool can no longer be reached through FDefaultDatabase.
    GiveConnectionBack();
    if (FDefaultDatabase)
        FDefaultDatabase->RemoveTransaction(this);
    FDefaultDatabase = database;
    if (FDefaultDatabase)
        FDefaultDatabase->AddTransaction(this);
}

void TDACTransaction::SetParams(const TStringList& params) {
    TLockGuard lock(FTransactionLock);
    // Equal lines keep the held connection and any open work.
    if (params.Equals(FParams))
        return;
    GiveConnectionBack();
    FParams = params;
}

bool TDACTransaction::HeldConnectionOpen() const {
    return FConnection && FConnection->Connected();
}

bool TDACTransaction::Active() {
    TLockGuard lock(FTransactionLock);
    return HeldConnectionOpen() && FConnection->InTransaction();
}

void TDACTransaction::SetActive(bool value) {
    TLockGuard lock(FTransactionLock);
    if (value) {
        if (!Active())
            StartTransaction();
    } else if (Active()) {
        // Ending a transaction through SetActive(false) obeys DefaultAction. Calling Commit or
        // Rollback directly ignores it.
        if (DefaultAction == TARollback)
            Rollback();
        else
            Commit();
    }
}

void TDACTransaction::StartTransaction() {
    TLockGuard lock(FTransactionLock);
    if (Active())
        return;
    if (!FDefaultDatabase)
        throw EDatabaseError("Default Database not set");
    // A held pointer is reused only while the pool still knows it. Otherwise a fresh connection is
    // taken.
    if (!FConnection || !FDefaultDatabase->Pool().Exists(FConnection))
        FConnection = FDefaultDatabase->Pool().GetConnection(this, this);
    // A connection that is not open starts nothing and raises nothing here, so Active stays false.
    if (FConnection->Connected()) {
        if (OnBeforeStartTransaction)
            OnBeforeStartTransaction(*this);
        FConnection->StartTransaction();
        if (OnAfterStartTransaction)
            OnAfterStartTransaction(*this);
    }
}

void TDACTransaction::End(bool commit, bool retaining) {
    TLockGuard lock(FTransactionLock);
    // With no open connection, only AfterTransactionEnd fires.
    if (HeldConnectionOpen()) {
        // Cursors are closed before the commit or rollback, while their connection still runs the
        // ending transaction.
        CloseStatements();
        if (commit) {
            if (OnBeforeCommit)
                OnBeforeCommit(*this);
            FConnection->Commit();
        } else {
            if (OnBeforeRollback)
                OnBeforeRollback(*this);
            FConnection->Rollback();
        }
        // A retaining end restarts before the after-events, so their handlers see an active
        // transaction.
        if (retaining)
            FConnection->StartTransaction();
        if (commit && OnAfterCommit)
            OnAfterCommit(*this);
        if (!commit && OnAfterRollback)
            OnAfterRollback(*this);
    }
    if (AfterTransactionEnd)
        AfterTransactionEnd(*this);
}

void TDACTransaction::Commit() { End(true, false); }
void TDACTransaction::Rollback() { End(false, false); }
void TDACTransaction::CommitRetaining() { End(true, true); }
// cppcheck-suppress unusedFunction ; data-access interface member the ETL does not call yet
void TDACTransaction::RollbackRetaining() { End(false, true); }

// A statement of a transaction always runs inside it: after a commit or a
// rollback the next statement starts the transaction again, so a later
// write never slips into auto-commit.
TODBCConnection* TDACTransaction::GetConnection() {
    TLockGuard lock(FTransactionLock);
    if (!Active())
        StartTransaction();
    return FConnection;
}

void TDACTransaction::CloseStatements() {
    TLockGuard lock(FTransactionLock);
    if (!HeldConnectionOpen())
        return;
    FConnection->CloseDataSets();
    // A statement keeps its preparation: only its cursor is closed.
    for (int i = FConnection->StatementCount() - 1; i >= 0; --i) {
        TODBCConnectionClient* client = FConnection->Statements(i);
        if (!client->ClientActive())
            continue;
        if (auto* statement = dynamic_cast<TODBCCustomStatement*>(client))
            statement->Close();
        else
            client->CloseClient();
    }
}

// cppcheck-suppress unusedFunction ; data-access interface member the ETL does not call yet
int TDACTransaction::CountActiveStatements() {
    TLockGuard lock(FTransactionLock);
    // This counts the clients of a held connection even when that connection is closed.
    if (!FConnection)
        return 0;
    int count = 0;
    for (int i = 0; i < FConnection->StatementCount(); ++i)
        count += FConnection->Statements(i)->ClientActive() ? 1 : 0;
    for (int i = 0; i < FConnection->DataSetCount(); ++i)
        count += FConnection->DataSets(i)->ClientActive() ? 1 : 0;
    return count;
}

void TDACTransaction::RollbackOpen() {
    if (Active())
        Rollback();
}

// Whatever is still open is rolled back, not committed: only Commit commits.
// The connection goes back even when the rollback fails (the pool frees a
// connection that is still inside a transaction by rolling it back).
void TDACTransaction::GiveConnectionBack() {
    if (!FConnection)
        return;
    TODBCConnection* connection = FConnection;
    // The destructor of TGiveBack runs after RollbackOpen whether or not the rollback throws. The
    // connection is therefore always released, and a failure in the pool is logged rather than
    // thrown.
    struct TGiveBack {
        TDACTransaction& Owner;
        TODBCConnection* Connection;
        ~TGiveBack() {
            // The pointer is cleared before the pool is called, so nothing keeps pointing at the
            // connection being returned.
            Owner.FConnection = nullptr;
            if (Owner.FDefaultDatabase)
                DACLogFailure("Giving a connection back",
                              [this] { Owner.FDefaultDatabase->Pool().CloseConnection(Connection); });
        }
    } giveBack{*this, connection};
    // There is no lock here: each caller already holds FTransactionLock.
    RollbackOpen();
}

void TDACTransaction::ResetConnection() {
    TLockGuard lock(FTransactionLock);
    GiveConnectionBack();
}

void TDACTransaction::PooledConnectionFreed(TODBCConnection* connection) noexcept {
    // Only the held connection is forgotten, and it is not closed or rolled back here. This takes
    // no lock and cannot throw.
    if (FConnection == connection)
        FConnection = nullptr;
}

void TDACTransaction::DatabaseDestroyed() noexcept {
    TLockGuard lock(FTransactionLock);
    DACLogFailure("Releasing a transaction", [this] { GiveConnectionBack(); });
    // Cleared after the give-back, which still needs the database's pool.
    FDefaultDatabase = nullptr;
}

TTransactionScope::TTransactionScope(TDACTransaction& transaction) : FTransaction(transaction) {
    // When StartTransaction throws, the scope is never built, so its destructor does not roll
    // back.
    FTransaction.StartTransaction();
}

TTransactionScope::~TTransactionScope() {
    if (!FCommitted)
        DACLogFailure("Rolling back an unfinished transaction", [this] { FTransaction.Rollback(); });
}

void TTransactionScope::Commit() {
    FTransaction.Commit();
    // The flag is set only once Commit returns. A commit that throws leaves the scope to roll back
    // on exit.
    FCommitted = true;
}

}  // namespace brevan
