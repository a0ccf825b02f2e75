// The pool of further connections a database lends to its transactions,
// keyed by isolation level (and lock-wait mode). A connection given back
// stays open for the next transaction of the same kind; surplus free ones
// are trimmed.
#pragma once

#include <sql.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "XALDAC/ODBCConnection.h"
#include "rtl/Lock.h"
#include "rtl/StringList.h"

namespace brevan {

class TDACDatabase;
class TDACTransaction;

// Whoever holds a pooled connection: told when the pool frees it, so that no
// pointer to a freed connection survives.
class TPooledConnectionHolder {
public:
    virtual ~TPooledConnectionHolder() = default;
    virtual void PooledConnectionFreed(TODBCConnection* connection) noexcept = 0;
};

// How a transaction's parameter lines ask to wait for locks.
enum class TLockWait { lwDefault, lwNoWait, lwWait };
using enum TLockWait;

// The isolation level of the lines (the first recognised line decides;
// read committed when none does).
SQLUINTEGER IsolationOfParams(const TStringList& params);
TLockWait LockWaitOfParams(const TStringList& params);

// How long a "nowait" transaction waits for a lock where the product has no
// such mode (milliseconds).
inline constexpr int NoWaitLockTimeoutMs = 5000;

class TConnectionInfo {
public:
    TConnectionInfo(std::unique_ptr<TODBCConnection> connection, SQLUINTEGER isolation, TLockWait lockWait,
                    std::uint64_t sequence);
    // A connection still inside a transaction is rolled back first: nothing
    // commits unless asked to. Never throws.
    ~TConnectionInfo();
    TConnectionInfo(const TConnectionInfo&) = delete;
    TConnectionInfo& operator=(const TConnectionInfo&) = delete;

    TODBCConnection* Connection() const { return FConnection.get(); }
    bool Used = false;
    SQLUINTEGER Isolation() const { return FIsolation; }
    TLockWait LockWait() const { return FLockWait; }
    std::uint32_t CreationTime() const { return FCreationTime; }
    // Creation order (tick counts of connections made together are equal).
    std::uint64_t Sequence() const { return FSequence; }
    TPooledConnectionHolder* Holder = nullptr;

private:
    std::unique_ptr<TODBCConnection> FConnection;
    SQLUINTEGER FIsolation;
    TLockWait FLockWait;
    std::uint32_t FCreationTime;
    std::uint64_t FSequence;
};

class TDACConnectionPool {
public:
    using TNewConnectionEvent = std::function<void(TODBCConnection& connection)>;

    explicit TDACConnectionPool(TDACDatabase& ownerDatabase);
    // Frees every entry (holders are told). Never throws.
    ~TDACConnectionPool();
    TDACConnectionPool(const TDACConnectionPool&) = delete;
    TDACConnectionPool& operator=(const TDACConnectionPool&) = delete;

    // A free connection of the transaction's isolation, or a new one; without
    // a transaction, read uncommitted. holder (if any) is told when the pool
    // frees the connection.
    TODBCConnection* GetConnection(TDACTransaction* trans, TPooledConnectionHolder* holder = nullptr);
    // Gives a connection back (null is ignored): its statements and datasets
    // are closed and detached; then surplus free entries are trimmed.
    void CloseConnection(TODBCConnection* connection);
    bool Exists(const TODBCConnection* connection) const;
    int CountFree() const;
    int Countconnected() const;
    int Count() const;
    // Frees every entry, used ones included (the database disconnects).
    void FreeAll() noexcept;
    // Frees the surplus of free entries; forced: every free entry.
    void Trim(bool forced = false);

    int MinFreeConnections = 2;
    TNewConnectionEvent OnNewConnection;
    TReentrantLock& PoolLock() const { return FPoolLock; }

private:
    TConnectionInfo* FindFree(SQLUINTEGER isolation, TLockWait lockWait);
    TConnectionInfo& Open(SQLUINTEGER isolation, TLockWait lockWait, const TStringList* transParams);
    TStringList PooledParams(TLockWait lockWait, const TStringList* transParams) const;
    void ApplySessionSettings(TODBCConnection& connection, TLockWait lockWait) const;
    static void DetachClients(TODBCConnection& connection);
    void FreeEntry(size_t index) noexcept;

    mutable TReentrantLock FPoolLock;
    TDACDatabase& FOwnerDatabase;
    std::vector<std::unique_ptr<TConnectionInfo>> FDatabaseList;
    int FreeConnections = 0;
    std::uint64_t FSequence = 0;
};

}  // namespace brevan
