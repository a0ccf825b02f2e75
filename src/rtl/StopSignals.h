// SIGINT and SIGTERM end the process cleanly: the temporary files it created
// are removed (TempFiles.h), onStop runs (the run log gets its line) and the
// process exits with code 1.
//
// The signal handler only records the signal and wakes a watcher thread
// through a pipe (both async-signal-safe); the watcher does the rest. While a
// TStopCheckScope is alive, the first signal only raises the stop flag: the
// long run that opened the scope checks StopRequested at its safe points and
// unwinds (ThrowIfStopRequested); a second signal ends the process at once.
#pragma once

#include <functional>

namespace brevan {

// Installs the handlers and starts the watcher (once per process; a later
// call only replaces onStop). onStop receives "SIGINT" or "SIGTERM".
void InstallStopSignals(std::function<void(const char* signalName)> onStop);

// A stop signal has arrived.
bool StopRequested();
// Raises EAbort "Stopped by <signal>" when a stop signal has arrived.
void ThrowIfStopRequested();
// Returns at once when no stop signal has arrived; otherwise the process ends
// here as described above. Called before a normal exit, so that a stop in
// progress decides the exit code.
void EndIfStopRequested();

// The work the process was started for is done (an unattended run has moved
// its date window): a stop signal from now on still ends the process at
// once, but with exit code 0, since nothing is left undone.
void MarkWorkDone();
bool WorkDone();

// While alive, the first stop signal also calls interrupt, once, on the
// watcher thread: a call that would block the run past its safe points (an
// SQL statement in flight) is asked to end. interrupt must be safe to call
// from another thread while that call is in progress; it is never called
// after the destructor has returned.
class TInterruptOnStop {
public:
    explicit TInterruptOnStop(std::function<void()> interrupt);
    ~TInterruptOnStop();
    TInterruptOnStop(const TInterruptOnStop&) = delete;
    TInterruptOnStop& operator=(const TInterruptOnStop&) = delete;

private:
    std::function<void()> FInterrupt;
    friend void InterruptCallsInFlight() noexcept;
};

// Calls every live interrupt (the watcher does so on the first stop signal).
void InterruptCallsInFlight() noexcept;

// While alive, the first stop signal is left to the running code to honour.
class TStopCheckScope {
public:
    TStopCheckScope();
    ~TStopCheckScope();
    TStopCheckScope(const TStopCheckScope&) = delete;
    TStopCheckScope& operator=(const TStopCheckScope&) = delete;
};

}  // namespace brevan
