/*
 * Lends ODBC connections for transactions, opening each from the owner database's parameters and
 * keeping it for reuse. GetConnection reads isolation and lock wait from the transaction's
 * parameter lines and hands out a free entry with the same pair, or a new one from Open.
 * CloseConnection takes it back and detaches its statements and data sets, then Trim drops the
 * oldest idle entries once too many are idle. FDatabaseList owns every TConnectionInfo, and
 * FreeConnections counts the unused ones; both are changed under FPoolLock. FreeEntry notifies a
 * connection's holder before the entry, whose destructor rolls back and closes, is destroyed.
 */
#include "XALDAC/DACConnectionPool.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACLog.h"
#include "XALDAC/DACTransaction.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Milliseconds of the steady clock cut to 32 bits, so the value wraps about every 49.7 days.
std::uint32_t TickCount() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Reads the /proc/self/exe link; if it cannot be read, a fixed name is used instead.
std::string ExecutableFileName() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("brevan") : path.filename().string();
}

// Whole-line match: the line is trimmed and compared case-insensitively, so "  WAIT " matches
// "wait" but "nowait" does not.
bool HasLine(const TStringList& params, std::string_view text) {
    for (int i = 0; i < params.Count(); ++i)
        if (SameText(brevan::Trim(params[i]), text))
            return true;
    return false;
}

bool StillInTransaction(TODBCConnection& connection) {
    // A connection that cannot say is taken as inside a transaction.
    bool inside = true;
    DACLogFailure("Asking a pooled connection for its transaction",
                  [&] { inside = connection.Connected() && connection.InTransaction(); });
    return inside;
}

}  // namespace

// The first recognised line wins. For example, {"nowait", "serializable", "read_committed"} gives
// SQL_TXN_SERIALIZABLE. With no recognised line, or an empty list, the result is
// SQL_TXN_READ_COMMITTED.
SQLUINTEGER IsolationOfParams(const TStringList& params) {
    for (int i = 0; i < params.Count(); ++i) {
        std::string line = brevan::Trim(params[i]);
        if (SameText(line, "read_committed"))
            return SQL_TXN_READ_COMMITTED;
        if (SameText(line, "read_uncommitted"))
            return SQL_TXN_READ_UNCOMMITTED;
        if (SameText(line, "concurrency"))
            return SQL_TXN_REPEATABLE_READ;
        if (SameText(line, "serializable"))
            return SQL_TXN_SERIALIZABLE;
    }
    return SQL_TXN_READ_COMMITTED;
}

// The first of "wait" or "nowait" decides; if neither appears the result is lwDefault.
TLockWait LockWaitOfParams(const TStringList& params) {
    for (int i = 0; i < params.Count(); ++i) {
        std::string line = brevan::Trim(params[i]);
        if (SameText(line, "wait"))
            return lwWait;
        if (SameText(line, "nowait"))
            return lwNoWait;
    }
    return lwDefault;
}

// ---------------------------------------------------------------- TConnectionInfo

TConnectionInfo::TConnectionInfo(std::unique_ptr<TODBCConnection> connection, SQLUINTEGER isolation,
                                 TLockWait lockWait, std::uint64_t sequence)
    : FConnection(std::move(connection)), FIsolation(isolation), FLockWait(lockWait), FCreationTime(TickCount()),
      FSequence(sequence) {}

// Rollback and close are each wrapped in DACLogFailure, so a failure in either step is reported
// under its own description.
TConnectionInfo::~TConnectionInfo() {
    DACLogFailure("Freeing a pooled connection", [this] {
        if (FConnection->Connected() && FConnection->InTransaction())
            FConnection->Rollback();
    });
    DACLogFailure("Closing a pooled connection", [this] { FConnection->Close(); });
}

// ---------------------------------------------------------------- TDACConnectionPool

TDACConnectionPool::TDACConnectionPool(TDACDatabase& ownerDatabase) : FOwnerDatabase(ownerDatabase) {}

TDACConnectionPool::~TDACConnectionPool() {
    FreeAll();
}

int TDACConnectionPool::CountFree() const {
    TLockGuard lock(FPoolLock);
    return FreeConnections;
}

int TDACConnectionPool::Count() const {
    TLockGuard lock(FPoolLock);
    return static_cast<int>(FDatabaseList.size());
}

int TDACConnectionPool::Countconnected() const {
    TLockGuard lock(FPoolLock);
    // Entries currently lent out: the total minus the free ones.
    return static_cast<int>(FDatabaseList.size()) - FreeConnections;
}

bool TDACConnectionPool::Exists(const TODBCConnection* connection) const {
    TLockGuard lock(FPoolLock);
    return std::any_of(FDatabaseList.begin(), FDatabaseList.end(),
                       [connection](const auto& entry) { return entry->Connection() == connection; });
}

// Without a transaction the pool asks for read-uncommitted, but transaction parameters with no
// isolation line give read-committed. Entries are reused only when both isolation and lock wait
// match exactly, so each pair grows its own set of connections.
TODBCConnection* TDACConnectionPool::GetConnection(TDACTransaction* trans, TPooledConnectionHolder* holder) {
    TLockGuard lock(FPoolLock);
    const TStringList* transParams = trans ? &trans->Params() : nullptr;
    SQLUINTEGER isolation = transParams ? IsolationOfParams(*transParams) : SQL_TXN_READ_UNCOMMITTED;
    TLockWait lockWait = transParams ? LockWaitOfParams(*transParams) : lwDefault;
    // Old drivers of some products cannot run any other isolation.
    if (FOwnerDatabase.DriverVersion() < FOwnerDatabase.Product().ReadUncommittedBelowDriver)
        isolation = SQL_TXN_READ_UNCOMMITTED;

    TConnectionInfo* entry = FindFree(isolation, lockWait);
    if (entry) {
        // A free entry may be found disconnected, so it is reopened before it is lent.
        if (!entry->Connection()->Connected())
            entry->Connection()->Open();
        entry->Used = true;
        --FreeConnections;
    } else {
        entry = &Open(isolation, lockWait, transParams);
    }
    // Recorded so that FreeEntry can tell this holder when the connection goes away.
    entry->Holder = holder;
    return entry->Connection();
}

TConnectionInfo* TDACConnectionPool::FindFree(SQLUINTEGER isolation, TLockWait lockWait) {
    for (auto& entry : FDatabaseList)
        if (!entry->Used && entry->Isolation() == isolation && entry->LockWait() == lockWait)
            return entry.get();
    return nullptr;
}

// Starts from a copy of the owner's parameters. A program name is filled in only when blank. The
// no-wait value is "N" only when the transaction has a "wait" line, including when an earlier
// "nowait" line made LockWaitOfParams return lwNoWait. Product-fixed pairs then override whatever
// the owner set.
TStringList TDACConnectionPool::PooledParams(TLockWait lockWait, const TStringList* transParams) const {
    TStringList params = FOwnerDatabase.Params();
    const TProductTraits& product = FOwnerDatabase.Product();
    if (product.ProgramNameParam && brevan::Trim(params.Values(product.ProgramNameParam)).empty())
        params.SetValue(product.ProgramNameParam, ExecutableFileName());
    if (product.NoWaitParam)
        params.SetValue(product.NoWaitParam, transParams && HasLine(*transParams, "wait") ? "N" : "Y");
    for (const TNamedValue& line : product.PooledParams)
        params.SetValue(line.Name, line.Value);
    if (product.LockTimeoutParam && lockWait != lwWait)
        params.SetValue(product.LockTimeoutParam, std::to_string(NoWaitLockTimeoutMs));
    return params;
}

void TDACConnectionPool::ApplySessionSettings(TODBCConnection& connection, TLockWait lockWait) const {
    const TProductTraits& product = FOwnerDatabase.Product();
    if (lockWait == lwWait || !product.LockTimeoutSQL)
        return;
    // Integer division. If NoWaitLockTimeoutMs were 5000 and the unit 1000, the text would end in
    // "5"; a unit larger than the limit gives "0".
    const int limit = NoWaitLockTimeoutMs / product.LockTimeoutUnitMs;
    ExecuteText(connection, product.LockTimeoutSQL + std::to_string(limit));
}

TConnectionInfo& TDACConnectionPool::Open(SQLUINTEGER isolation, TLockWait lockWait,
                                          const TStringList* transParams) {
    if (!FOwnerDatabase.Connected())
        throw EAssertionFailed("Owner database not connected.");
    if (IsBlank(FOwnerDatabase.Params().Text()))
        throw EAssertionFailed("Empty connection params.");
    auto connection = std::make_unique<TODBCConnection>(FOwnerDatabase.Environment());
    connection->SetKeepConnection(false);
    connection->SetParams(PooledParams(lockWait, transParams));
    connection->LoginPrompt = false;
    connection->BracedConnectionValues = FOwnerDatabase.BracedConnectionValues;
    connection->QueryTimeout = FOwnerDatabase.QueryTimeout;
    connection->SetLoginTimeOut(FOwnerDatabase.LoginTimeOutSetting());
    // ++FSequence gives each new entry a larger number than every earlier one, and Trim uses that
    // order to find the oldest.
    auto entry = std::make_unique<TConnectionInfo>(std::move(connection), isolation, lockWait, ++FSequence);
    TODBCConnection& opened = *entry->Connection();
    // A failure here frees the entry (and closes its connection).
    opened.Open();
    ApplySessionSettings(opened, lockWait);
    if (FOwnerDatabase.Product().SetsIsolation)
        opened.SetAttribute(SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(isolation)),
                            SQL_IS_INTEGER);
    // A new entry is lent at once, so FreeConnections is left unchanged.
    entry->Used = true;
    FDatabaseList.push_back(std::move(entry));
    TConnectionInfo& added = *FDatabaseList.back();
    // The callback runs only after the entry is listed, so it sees a connection the pool already
    // owns.
    if (OnNewConnection)
        OnNewConnection(*added.Connection());
    return added;
}

// Works from the last client backwards. Each loop ends only because unregistering removes the
// client from the count. Statements are always closed; data sets only when active. Each client is
// told its connection is gone after it is unregistered.
void TDACConnectionPool::DetachClients(TODBCConnection& connection) {
    while (connection.StatementCount() > 0) {
        TODBCConnectionClient* statement = connection.Statements(connection.StatementCount() - 1);
        statement->CloseClient();
        connection.UnRegisterStatement(statement);
        statement->ConnectionDestroyed();
    }
    while (connection.DataSetCount() > 0) {
        TODBCConnectionClient* dataSet = connection.DataSets(connection.DataSetCount() - 1);
        if (dataSet->ClientActive())
            dataSet->CloseClient();
        connection.UnRegisterDataSet(dataSet);
        dataSet->ConnectionDestroyed();
    }
}

void TDACConnectionPool::CloseConnection(TODBCConnection* connection) {
    if (!connection)
        return;
    TLockGuard lock(FPoolLock);
    // Searches from the end and stops at the first entry matching the pointer; a connection not in
    // the pool changes nothing but still triggers Trim.
    for (size_t i = FDatabaseList.size(); i-- > 0;) {
        TConnectionInfo& entry = *FDatabaseList[i];
        if (entry.Connection() != connection)
            continue;
        if (entry.Used) {
            entry.Used = false;
            ++FreeConnections;
        }
        entry.Holder = nullptr;
        DetachClients(*connection);
        // One whose transaction could not be ended is not lent again.
        if (StillInTransaction(*connection))
            FreeEntry(i);
        break;
    }
    Trim();
}

// The entry is taken out of the list before anything else, so a holder callback or detach step
// never sees it listed. Its destructor runs when this function returns.
void TDACConnectionPool::FreeEntry(size_t index) noexcept {
    std::unique_ptr<TConnectionInfo> entry = std::move(FDatabaseList[index]);
    FDatabaseList.erase(FDatabaseList.begin() + static_cast<std::ptrdiff_t>(index));
    if (!entry->Used)
        --FreeConnections;
    if (entry->Holder)
        entry->Holder->PooledConnectionFreed(entry->Connection());
    DACLogFailure("Detaching from a pooled connection", [&] { DetachClients(*entry->Connection()); });
}

void TDACConnectionPool::FreeAll() noexcept {
    TLockGuard lock(FPoolLock);
    while (!FDatabaseList.empty())
        FreeEntry(FDatabaseList.size() - 1);
    // Reset explicitly because FreeEntry decrements only for entries that were free.
    FreeConnections = 0;
}

// Nothing is freed while idle entries are at or below MinFreeConnections or at most 70% of all
// entries. For 10 entries with 8 free (and a smaller minimum), 8 > 7, so round(2.4) = 2 are freed.
// With 5 free of 6, 1.5 rounds to 2. Forced mode frees every idle entry.
void TDACConnectionPool::Trim(bool forced) {
    TLockGuard lock(FPoolLock);
    const int total = static_cast<int>(FDatabaseList.size());
    int toFree = 0;
    if (forced) {
        toFree = FreeConnections;
    } else {
        if (FreeConnections <= MinFreeConnections || FreeConnections <= 0 || FreeConnections <= 0.7 * total)
            return;
        toFree = static_cast<int>(std::nearbyint(0.3 * FreeConnections));  // halves to even
    }
    // Oldest free entries first.
    while (toFree > 0) {
        // The list size stands for "none found yet"; the loop stops early if no idle entry is
        // left.
        size_t oldest = FDatabaseList.size();
        for (size_t i = 0; i < FDatabaseList.size(); ++i)
            if (!FDatabaseList[i]->Used &&
                (oldest == FDatabaseList.size() || FDatabaseList[i]->Sequence() < FDatabaseList[oldest]->Sequence()))
                oldest = i;
        if (oldest == FDatabaseList.size())
            break;
        FreeEntry(oldest);
        --toFree;
    }
}

}  // namespace brevan
