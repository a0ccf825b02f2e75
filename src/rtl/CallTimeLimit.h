// Time limits on calls that may block for long (an SQL statement in flight).
// A limit comes from the call (a statement's QUERYTIMEOUT) or from the thread
// making it (a script block's time limit, TThreadTimeLimit). The call runs
// under TInterruptAtLimit, which interrupts it from a timer thread once the
// earliest limit has passed; the caller then raises the limit's message.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace brevan {

using TSteadyTime = std::chrono::steady_clock::time_point;

struct TCallLimit {
    bool Limited = false;
    TSteadyTime At;
    std::string Message;  // the error of a call the limit has cut short
};

// While alive, calls of this thread end by `at` at the latest. Scopes nest:
// an inner one never extends an outer, earlier limit.
class TThreadTimeLimit {
public:
    TThreadTimeLimit(TSteadyTime at, std::string message);
    ~TThreadTimeLimit();
    TThreadTimeLimit(const TThreadTimeLimit&) = delete;
    TThreadTimeLimit& operator=(const TThreadTimeLimit&) = delete;

private:
    TCallLimit FOuter;
};

// The earlier of the thread's limit and `seconds` from now (0: none), each
// with its message.
TCallLimit CallLimit(int seconds, const std::string& secondsMessage);

// While alive, interrupt is called once, on the timer thread, when the limit
// passes. It must be safe to call from another thread while the call is in
// progress; once the destructor has returned it neither runs nor will.
class TInterruptAtLimit {
public:
    TInterruptAtLimit(TCallLimit limit, std::function<void()> interrupt);
    ~TInterruptAtLimit();
    TInterruptAtLimit(const TInterruptAtLimit&) = delete;
    TInterruptAtLimit& operator=(const TInterruptAtLimit&) = delete;

    // Whether the limit has passed and the call was interrupted.
    bool Fired() const { return FFired.load(); }
    const std::string& Message() const { return FLimit.Message; }

private:
    friend class TLimitTimer;
    TCallLimit FLimit;
    std::function<void()> FInterrupt;
    std::atomic<bool> FFired{false};
};

}  // namespace brevan
