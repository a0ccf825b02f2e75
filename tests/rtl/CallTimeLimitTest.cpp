// Time limits interrupt a call in flight from the timer thread; the nearest
// limit of the thread and the call holds.
#include "rtl/CallTimeLimit.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace brevan {
namespace {

using namespace std::chrono_literals;

// A call that blocks until it is interrupted, as a statement in flight does.
class TBlockingCall {
public:
    void Run() {
        std::unique_lock lock(FLock);
        FWake.wait(lock, [this] { return FInterrupted; });
    }
    void Interrupt() {
        std::lock_guard lock(FLock);
        FInterrupted = true;
        FWake.notify_all();
    }

private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FInterrupted = false;
};

TEST(CallTimeLimit, ACallPastItsLimitIsInterruptedAndSaysWhy) {
    TBlockingCall call;
    TInterruptAtLimit limit(CallLimit(1, "QUERYTIMEOUT passed"), [&] { call.Interrupt(); });
    call.Run();  // would never return without the timer
    EXPECT_TRUE(limit.Fired());
    EXPECT_EQ(limit.Message(), "QUERYTIMEOUT passed");
}

// The timer waits for the earliest limit; a call that ended in time leaves
// without being interrupted, and the next call's limit still fires.
TEST(CallTimeLimit, ACallEndingInTimeIsNeverInterrupted) {
    bool interrupted = false;
    {
        TInterruptAtLimit limit(CallLimit(60, "never"), [&] { interrupted = true; });
        EXPECT_FALSE(limit.Fired());
    }
    TBlockingCall call;
    TInterruptAtLimit next(CallLimit(1, "next"), [&] { call.Interrupt(); });
    call.Run();
    EXPECT_TRUE(next.Fired());
    EXPECT_FALSE(interrupted);
}

TEST(CallTimeLimit, NoLimitNeverFires) {
    const TCallLimit none = CallLimit(0, "unused");
    EXPECT_FALSE(none.Limited);
    bool interrupted = false;
    { TInterruptAtLimit limit(none, [&] { interrupted = true; }); }
    EXPECT_FALSE(interrupted);
}

TEST(CallTimeLimit, TheThreadsLimitHoldsWhenItIsNearer) {
    const TSteadyTime now = std::chrono::steady_clock::now();
    {
        TThreadTimeLimit block(now + 10s, "Time limit exceeded");
        EXPECT_EQ(CallLimit(0, "query").Message, "Time limit exceeded");
        EXPECT_EQ(CallLimit(60, "query").Message, "Time limit exceeded");
        EXPECT_EQ(CallLimit(5, "query").Message, "query");
        {
            TThreadTimeLimit later(now + 1h, "later");
            EXPECT_EQ(CallLimit(0, "query").Message, "Time limit exceeded");
        }
        {
            TThreadTimeLimit earlier(now + 1s, "earlier");
            EXPECT_EQ(CallLimit(0, "query").Message, "earlier");
        }
        EXPECT_EQ(CallLimit(0, "query").Message, "Time limit exceeded");
    }
    EXPECT_FALSE(CallLimit(0, "query").Limited);
}

TEST(CallTimeLimit, ALimitAlreadyPassedInterruptsAtOnce) {
    TBlockingCall call;
    TThreadTimeLimit block(std::chrono::steady_clock::now() - 1s, "Time limit exceeded");
    TInterruptAtLimit limit(CallLimit(0, ""), [&] { call.Interrupt(); });
    call.Run();
    EXPECT_TRUE(limit.Fired());
    EXPECT_EQ(limit.Message(), "Time limit exceeded");
}

}  // namespace
}  // namespace brevan
