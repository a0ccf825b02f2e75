// The hook for SQL tracing: statements report what they prepare, execute and
// fetch to every registered monitor. The system itself registers none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Lock.h"

namespace brevan {

enum class TSQLMonitorAction : std::uint8_t { mPrepare, mExecute, mFetch, mWarning };

// A set of actions, one bit per action.
class TSQLMonitorActionSet {
public:
    TSQLMonitorActionSet() = default;
    TSQLMonitorActionSet(std::initializer_list<TSQLMonitorAction> actions) {
        for (TSQLMonitorAction action : actions)
            FBits |= Bit(action);
    }
    static TSQLMonitorActionSet All() {
        return {TSQLMonitorAction::mPrepare, TSQLMonitorAction::mExecute, TSQLMonitorAction::mFetch,
                TSQLMonitorAction::mWarning};
    }
    bool Contains(TSQLMonitorAction action) const { return (FBits & Bit(action)) != 0; }

private:
    static std::uint8_t Bit(TSQLMonitorAction action) { return std::uint8_t(1u << unsigned(action)); }
    std::uint8_t FBits = 0;
};

// (Sender, Action, text, ProcessedSQL)
using TSQLMonitorEvent =
    std::function<void(const void* sender, TSQLMonitorAction action, const std::string& text,
                       const std::string& processedSQL)>;

class TSQLMonitor {
public:
    // Appends a monitor; the number identifies it for UnregisterMonitor.
    int RegisterMonitor(TSQLMonitorEvent func, TSQLMonitorActionSet actions);
    void UnregisterMonitor(int id);
    int HooksRegistered() const;
    // Calls, in registration order, every monitor whose set holds action.
    void LogSQL(const void* sender, TSQLMonitorAction action, const std::string& processedSQL,
                const std::string& text);

private:
    struct TSQLMonitorRecord {
        int Id;
        TSQLMonitorEvent OnSQLMonitor;
        TSQLMonitorActionSet OnActions;
    };
    mutable TReentrantLock FMonitorLock;
    std::vector<TSQLMonitorRecord> FSQLMonitorList;
    int FNextId = 1;
};

// The process-wide monitor.
TSQLMonitor& SQLMonitor();

}  // namespace brevan
