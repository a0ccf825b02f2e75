#include "rtl/CallTimeLimit.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace brevan {

namespace {
thread_local TCallLimit threadLimit;
}  // namespace

TThreadTimeLimit::TThreadTimeLimit(TSteadyTime at, std::string message) : FOuter(threadLimit) {
    if (!threadLimit.Limited || at < threadLimit.At) threadLimit = TCallLimit{true, at, std::move(message)};
}

TThreadTimeLimit::~TThreadTimeLimit() { threadLimit = std::move(FOuter); }

TCallLimit CallLimit(int seconds, const std::string& secondsMessage) {
    if (seconds <= 0) return threadLimit;
    const TSteadyTime at = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    if (threadLimit.Limited && threadLimit.At <= at) return threadLimit;
    return TCallLimit{true, at, secondsMessage};
}

// One thread for the whole process waits for the earliest limit of the calls
// in flight; calls without a limit never reach it. Interrupts run under the
// timer's lock, so a guard's destructor waits for its interrupt to finish.
class TLimitTimer {
public:
    static TLimitTimer& Instance() {
        static auto* timer = new TLimitTimer;  // lives as long as the process, like its thread
        return *timer;
    }

    void Add(TInterruptAtLimit* guard) {
        std::lock_guard lock(FLock);
        if (!FStarted) {
            std::thread([this] { Run(); }).detach();
            FStarted = true;
        }
        FWaiting.emplace(guard->FLimit.At, guard);
        FWake.notify_one();
    }

    void Remove(TInterruptAtLimit* guard) {
        std::lock_guard lock(FLock);
        for (auto [first, last] = FWaiting.equal_range(guard->FLimit.At); first != last; ++first)
            if (first->second == guard) {
                FWaiting.erase(first);
                return;
            }
    }

private:
    void Run() {
        std::unique_lock lock(FLock);
        for (;;) {
            if (FWaiting.empty()) {
                FWake.wait(lock);
                continue;
            }
            auto first = FWaiting.begin();
            const TSteadyTime due = first->first;  // the entry may go while the timer waits
            if (std::chrono::steady_clock::now() < due) {
                FWake.wait_until(lock, due);
                continue;
            }
            TInterruptAtLimit* guard = first->second;
            FWaiting.erase(first);
            guard->FFired = true;
            try {
                guard->FInterrupt();
            } catch (...) {
                // The call ends on its own; Fired() still tells the caller.
            }
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    std::multimap<TSteadyTime, TInterruptAtLimit*> FWaiting;
    bool FStarted = false;
};

TInterruptAtLimit::TInterruptAtLimit(TCallLimit limit, std::function<void()> interrupt)
    : FLimit(std::move(limit)), FInterrupt(std::move(interrupt)) {
    if (FLimit.Limited) TLimitTimer::Instance().Add(this);
}

TInterruptAtLimit::~TInterruptAtLimit() {
    if (FLimit.Limited) TLimitTimer::Instance().Remove(this);
}

}  // namespace brevan
