// The unit of work: a transaction borrows one pooled connection of its
// database with the isolation its parameter lines name, switches auto-commit
// off, and commits or rolls back. Only Commit commits: a transaction that is
// freed, reset, re-parameterised or disconnected while inside rolls back.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "XALDAC/DACConnectionPool.h"
#include "XALDAC/ODBCConnection.h"
#include "rtl/Lock.h"
#include "rtl/StringList.h"

namespace brevan {

class TDACDatabase;

enum class TDACTransactionAction { TACommit, TARollback };
using enum TDACTransactionAction;

class TDACTransaction : public TPooledConnectionHolder {
public:
    using TTransactionEvent = std::function<void(TDACTransaction& sender)>;

    TDACTransaction();
    // Rolls back what is still open, gives the connection back and leaves the
    // database. Never throws (failures are logged).
    ~TDACTransaction() override;
    TDACTransaction(const TDACTransaction&) = delete;
    TDACTransaction& operator=(const TDACTransaction&) = delete;

    // A transaction on database with the comma-separated parameter lines
    // (e.g. "read_committed,rec_version,nowait"); database must not be null.
    static std::unique_ptr<TDACTransaction> CreateNewTransaction(TDACDatabase* database, const std::string& params);

    TDACDatabase* DefaultDatabase() const { return FDefaultDatabase; }
    TDACDatabase* Database() const { return FDefaultDatabase; }
    // Leaving a database gives its connection back (rolling back first).
    void SetDefaultDatabase(TDACDatabase* database);
    void SetDatabase(TDACDatabase* database) { SetDefaultDatabase(database); }

    // Initially "read_committed" and "nowait". A change gives a held
    // connection back: the next start takes one of the new kind.
    const TStringList& Params() const { return FParams; }
    void SetParams(const TStringList& params);

    // The held connection is open and has auto-commit off.
    bool Active();
    bool InTransaction() { return Active(); }
    // true: StartTransaction; false: ends with DefaultAction.
    void SetActive(bool value);
    TDACTransactionAction DefaultAction = TACommit;

    void StartTransaction();
    void Commit();
    void Rollback();
    void CommitRetaining();
    void RollbackRetaining();
    // The held connection, starting the transaction when it is not active
    // (none held yet, or ended by a commit or a rollback).
    TODBCConnection* GetConnection();
    // The held connection without starting anything (null when none).
    TODBCConnection* Connection() const { return FConnection; }
    void CloseStatements();
    int CountActiveStatements();
    // Rolls back what is open and gives the connection back.
    void ResetConnection();

    TTransactionEvent AfterTransactionEnd, OnBeforeCommit, OnAfterCommit, OnBeforeRollback, OnAfterRollback,
        OnBeforeStartTransaction, OnAfterStartTransaction;

    TReentrantLock& TransactionLock() const { return FTransactionLock; }

private:
    friend class TDACDatabase;
    void PooledConnectionFreed(TODBCConnection* connection) noexcept override;
    // The database is going away: give back and forget it.
    void DatabaseDestroyed() noexcept;
    void End(bool commit, bool retaining);
    void RollbackOpen();
    void GiveConnectionBack();
    bool HeldConnectionOpen() const;

    mutable TReentrantLock FTransactionLock;
    TDACDatabase* FDefaultDatabase = nullptr;
    TODBCConnection* FConnection = nullptr;
    TStringList FParams;
};

// Starts a transaction on construction; leaving the scope without Commit (an
// exception on the way) rolls it back. A failing rollback is logged, never
// thrown over the error that caused it.
class TTransactionScope {
public:
    explicit TTransactionScope(TDACTransaction& transaction);
    ~TTransactionScope();
    TTransactionScope(const TTransactionScope&) = delete;
    TTransactionScope& operator=(const TTransactionScope&) = delete;

    void Commit();

private:
    TDACTransaction& FTransaction;
    bool FCommitted = false;
};

}  // namespace brevan
