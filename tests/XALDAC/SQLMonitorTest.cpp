/*
 * Checks that the SQL monitor passes each logged action only to the hooks whose action set holds
 * it, in the order the hooks were registered. It also checks that unregistering by the id
 * RegisterMonitor returned drops just that hook. Each recorder appends name:text:sql, so the
 * expected vectors show both which hooks fired and that LogSQL's third argument reaches the hook
 * as sql and its fourth as text.
 */
#include <gtest/gtest.h>

#include "XALDAC/SQLMonitor.h"

namespace brevan {
namespace {

TEST(SQLMonitor, CallsMatchingMonitorsInRegistrationOrder) {
    TSQLMonitor monitor;
    std::vector<std::string> calls;
    // The outer lambda makes one callback per name; the inner one keeps the name pointer, which is
    // fine here because every name is a string literal.
    auto recorder = [&calls](const char* name) {
        return [&calls, name](const void*, TSQLMonitorAction, const std::string& text, const std::string& sql) {
            calls.push_back(std::string(name) + ":" + text + ":" + sql);
        };
    };
    int first = monitor.RegisterMonitor(recorder("first"), TSQLMonitorActionSet::All());
    monitor.RegisterMonitor(recorder("exec"), {TSQLMonitorAction::mExecute});
    monitor.RegisterMonitor(recorder("warn"), {TSQLMonitorAction::mWarning, TSQLMonitorAction::mPrepare});
    EXPECT_EQ(monitor.HooksRegistered(), 3);

    monitor.LogSQL(nullptr, TSQLMonitorAction::mExecute, "SELECT 1", "took 1 ms");
    // mFetch is in no set but All, so this call reaches only the first hook.
    monitor.LogSQL(nullptr, TSQLMonitorAction::mFetch, "SELECT 2", "row");
    EXPECT_EQ(calls, (std::vector<std::string>{"first:took 1 ms:SELECT 1", "exec:took 1 ms:SELECT 1",
                                               "first:row:SELECT 2"}));

    calls.clear();
    monitor.UnregisterMonitor(first);
    EXPECT_EQ(monitor.HooksRegistered(), 2);
    // With the All hook gone, mWarning reaches only the hook whose set lists it, and mPrepare in
    // that set plays no part.
    monitor.LogSQL(nullptr, TSQLMonitorAction::mWarning, "SELECT 3", "odd");
    EXPECT_EQ(calls, (std::vector<std::string>{"warn:odd:SELECT 3"}));
}

}  // namespace
}  // namespace brevan
