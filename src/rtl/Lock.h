// A re-entrant lock: the thread that holds it may take it again.
#pragma once

#include <mutex>

namespace brevan {

class TReentrantLock {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }
    bool TryLock() { return mutex_.try_lock(); }
    // Satisfies Lockable, for std::lock_guard and std::unique_lock.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex mutex_;
};

using TLockGuard = std::lock_guard<TReentrantLock>;

}  // namespace brevan
