/*
 * Implements the settings-file write lock as a process-wide registry on top of an exclusive flock
 * on the lock file. The constructor waits on the registry until no other thread of the process
 * holds the same lock path. The thread that already holds it re-enters by raising a depth count;
 * any other thread takes the flock itself. The destructor lowers the depth and, at zero, erases
 * the entry, which closes the descriptor and so releases the flock, then wakes the threads waiting
 * on the registry.
 */
#include "app/SettingsFileLock.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <thread>

#include "rtl/Exception.h"

namespace brevan {

namespace {

// One lock path held by this process: the thread that owns it and how many live lock objects of
// that thread share it.
struct THeld {
    TFileDescriptor File;  // closing it releases the flock
    std::thread::id Owner;
    int Depth = 0;
};

// The locks this process holds, by lock file.
struct TRegistry {
    std::mutex Lock;
    std::condition_variable Released;
    std::map<std::string, THeld> Held;
};

TRegistry& Registry() {
    // The registry is never deleted, so a lock destroyed during static destruction still finds it
    // alive.
    static auto* registry = new TRegistry;  // used until the process ends
    return *registry;
}

}  // namespace

TFileDescriptor LockFileExclusive(const std::string& lockPath) {
    TFileDescriptor fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.IsOpen()) throw EFileError("Cannot open \"" + lockPath + "\": " + std::strerror(errno));
    int result;
    // A signal that interrupts the wait (EINTR) makes it wait again; any other failure raises.
    do
        result = ::flock(fd.Get(), LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) throw EFileError("Cannot lock \"" + lockPath + "\": " + std::strerror(errno));
    return fd;
}

TSettingsFileLock::TSettingsFileLock(const std::string& settingsFile) : FLockPath(settingsFile + ".write") {
    TRegistry& registry = Registry();
    std::unique_lock lock(registry.Lock);
    const std::thread::id me = std::this_thread::get_id();
    registry.Released.wait(lock, [&] {
        auto held = registry.Held.find(FLockPath);
        return held == registry.Held.end() || held->second.Owner == me;
    });
    auto held = registry.Held.find(FLockPath);
    if (held != registry.Held.end()) {
        ++held->second.Depth;
        return;
    }
    // Other threads of the process wait on the registry meanwhile; another
    // process holding the lock is waited for here.
    THeld entry{LockFileExclusive(FLockPath), me, 1};
    registry.Held.emplace(FLockPath, std::move(entry));
}

TSettingsFileLock::~TSettingsFileLock() {
    TRegistry& registry = Registry();
    std::lock_guard lock(registry.Lock);
    auto held = registry.Held.find(FLockPath);
    // A path with no entry does nothing; nested holders only lower the depth and keep the flock.
    if (held == registry.Held.end() || --held->second.Depth > 0) return;
    registry.Held.erase(held);
    registry.Released.notify_all();
}

}  // namespace brevan
