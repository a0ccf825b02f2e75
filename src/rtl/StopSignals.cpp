/*
 * Turns SIGINT and SIGTERM into either an immediate, orderly end of the process or a stop flag
 * that long-running code honours. The signal handler only stores the first signal in a lock-free
 * atomic and writes one byte to a pipe. A detached watcher thread reads that pipe. It ends the
 * process on a second signal, or on the first one when no TStopCheckScope is alive; otherwise it
 * calls every registered TInterruptOnStop. Ending removes temporary files, runs onStop under its
 * lock and calls _exit. InstallStopSignals must run before any of this; it starts the watcher only
 * once.
 */
#include "rtl/StopSignals.h"

#include "rtl/Exception.h"
#include "rtl/TempFiles.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace brevan {

namespace {

// The handler may touch nothing but lock-free atomics; a lock inside it could deadlock against the
// thread it interrupted.
static_assert(std::atomic<int>::is_always_lock_free, "the handler needs a lock-free flag");

std::atomic<int> stopSignal{0};   // the first stop signal received, 0 before
std::atomic<int> checkScopes{0};  // live TStopCheckScope objects
std::atomic<bool> workDone{false};
int wakePipe[2] = {-1, -1};

std::mutex& OnStopLock() {
    // The registries are never deleted, so they stay valid while the watcher ends the process
    // during static destruction.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::function<void(const char*)>& OnStop() {
    static auto* onStop = new std::function<void(const char*)>;
    return *onStop;
}

std::mutex& InterruptsLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::vector<TInterruptOnStop*>& Interrupts() {
    static auto* interrupts = new std::vector<TInterruptOnStop*>;
    return *interrupts;
}

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

extern "C" void OnStopSignal(int signal) {
    int savedErrno = errno;
    int expected = 0;
    // Only the first signal is kept: after SIGINT and then SIGTERM, stopSignal stays SIGINT.
    stopSignal.compare_exchange_strong(expected, signal);
    char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    // The handler restores errno so that the code it interrupted still sees its own.
    errno = savedErrno;
}

[[noreturn]] void EndProcess(int signal) {
    // Temporary files go first, then the log line; _exit then skips atexit handlers and static
    // destructors, which other threads may still be using.
    RemoveTemporaryFilesForStop();
    {
        std::lock_guard guard(OnStopLock());
        try {
            if (OnStop()) OnStop()(SignalName(signal));
        } catch (...) {
            // The process ends anyway; the log could not take the stop.
            std::fputs("brevan-etl: the stop could not be written to the run log\n", stderr);
        }
    }
    ::_exit(workDone.load() ? 0 : 1);
}

void WatchSignals() {
    int received = 0;
    for (;;) {
        char byte = 0;
        // A read interrupted by a signal is retried; end of file or an error ends the watcher.
        ssize_t n = ::read(wakePipe[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        ++received;
        // With one scope alive, the first byte gives received == 1 and only interrupts calls; the
        // second byte ends the process whatever the scopes are.
        if (received > 1 || checkScopes.load() == 0) EndProcess(stopSignal.load());
        InterruptCallsInFlight();
    }
}

void StartWatcher() {
    // The pipe exists before sigaction installs the handler, so the handler never writes to -1;
    // O_CLOEXEC keeps it out of started programs.
    if (::pipe2(wakePipe, O_CLOEXEC) != 0) throw Exception("Cannot watch for stop signals: no pipe");
    std::thread(WatchSignals).detach();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART restarts system calls that the signal interrupts in other threads.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

void InstallStopSignals(std::function<void(const char* signalName)> onStop) {
    {
        std::lock_guard guard(OnStopLock());
        OnStop() = std::move(onStop);
    }
    static std::once_flag started;
    std::call_once(started, StartWatcher);
}

bool StopRequested() { return stopSignal.load() != 0; }

void MarkWorkDone() { workDone = true; }

bool WorkDone() { return workDone.load(); }

void ThrowIfStopRequested() {
    int signal = stopSignal.load();
    if (signal != 0) throw EAbort(std::string("Stopped by ") + SignalName(signal));
}

void EndIfStopRequested() {
    // When the watcher is already ending the process, this waits for it on the
    // temporary-file registry; after a stop honoured by the running code, it
    // ends the process itself.
    if (StopRequested()) EndProcess(stopSignal.load());
}

TInterruptOnStop::TInterruptOnStop(std::function<void()> interrupt) : FInterrupt(std::move(interrupt)) {
    std::lock_guard guard(InterruptsLock());
    Interrupts().push_back(this);
}

// Taking the lock waits for an interrupt of this object that is running.
TInterruptOnStop::~TInterruptOnStop() {
    std::lock_guard guard(InterruptsLock());
    std::erase(Interrupts(), this);
}

void InterruptCallsInFlight() noexcept {
    std::lock_guard guard(InterruptsLock());
    // The lock is held through every call, so a TInterruptOnStop destructor waits until its
    // interrupt has returned.
    for (TInterruptOnStop* interrupt : Interrupts()) {
        try {
            interrupt->FInterrupt();
        } catch (...) {
            // The run still stops at its next safe point.
        }
    }
}

TStopCheckScope::TStopCheckScope() { ++checkScopes; }

TStopCheckScope::~TStopCheckScope() { --checkScopes; }

}  // namespace brevan
