/*
 * Keeps the registered SQL monitors under one reentrant lock. Ids are handed out from 1 upward and
 * never reused, and LogSQL calls each matching monitor from a copy of the list.
 */
#include "XALDAC/SQLMonitor.h"

#include <algorithm>

namespace brevan {

int TSQLMonitor::RegisterMonitor(TSQLMonitorEvent func, TSQLMonitorActionSet actions) {
    TLockGuard lock(FMonitorLock);
    int id = FNextId++;
    FSQLMonitorList.push_back({id, std::move(func), actions});
    return id;
}

// An unknown or already removed id changes nothing.
void TSQLMonitor::UnregisterMonitor(int id) {
    TLockGuard lock(FMonitorLock);
    auto it = std::find_if(FSQLMonitorList.begin(), FSQLMonitorList.end(),
                           [id](const TSQLMonitorRecord& record) { return record.Id == id; });
    if (it != FSQLMonitorList.end())
        FSQLMonitorList.erase(it);
}

int TSQLMonitor::HooksRegistered() const {
    TLockGuard lock(FMonitorLock);
    return static_cast<int>(FSQLMonitorList.size());
}

void TSQLMonitor::LogSQL(const void* sender, TSQLMonitorAction action, const std::string& processedSQL,
                         const std::string& text) {
    // The lock stays held while monitors run, so other threads wait. processedSQL and text are
    // handed to the event in its own order, text first.
    TLockGuard lock(FMonitorLock);
    // A copy, so that a monitor may unregister itself while being called.
    std::vector<TSQLMonitorRecord> records = FSQLMonitorList;
    for (const TSQLMonitorRecord& record : records)
        if (record.OnActions.Contains(action) && record.OnSQLMonitor)
            record.OnSQLMonitor(sender, action, text, processedSQL);
}

// Built on the first call.
TSQLMonitor& SQLMonitor() {
    static TSQLMonitor monitor;
    return monitor;
}

}  // namespace brevan
