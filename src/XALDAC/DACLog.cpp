/*
 * Keeps one process-wide log sink behind a mutex. Messages go to the sink when one is set,
 * otherwise to standard error.
 */
#include "XALDAC/DACLog.h"

#include <cstdio>
#include <exception>
#include <mutex>

namespace brevan {

namespace {

// Function-local statics are created on first use, so the lock and sink exist whenever the first
// log call comes.
std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

TDACLogSink& Sink() {
    static TDACLogSink sink;
    return sink;
}

}  // namespace

void SetDACLogSink(TDACLogSink sink) {
    std::lock_guard lock(SinkLock());
    Sink() = std::move(sink);
}

void DACLog(const std::string& message) noexcept {
    try {
        TDACLogSink sink;
        {
            std::lock_guard lock(SinkLock());
            // The sink is copied under the lock and called outside it, so a sink that logs or
            // replaces itself does not deadlock.
            sink = Sink();
        }
        if (sink)
            sink(message);
        else
            std::fprintf(stderr, "%s\n", message.c_str());
    } catch (...) {
        // Nothing is left to report to.
    }
}

void DACLogFailure(const std::string& context, const std::function<void()>& action) noexcept {
    try {
        action();
    } catch (const std::exception& error) {
        DACLog(context + ": " + error.what());
    } catch (...) {
        DACLog(context + ": unknown error");
    }
}

}  // namespace brevan
