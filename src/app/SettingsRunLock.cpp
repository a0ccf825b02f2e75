/*
 * Takes the run lock of a settings file by non-blocking flock attempts rather than one blocking
 * wait, so the wait has a limit and can be stopped. The constructor opens or creates
 * "<settings>.run" and tries once. When another run holds it, the constructor clamps the limit,
 * reports the wait once through onWait, then retries every 100 ms until the lock is taken, a stop
 * is requested or the deadline passes.
 */
#include "app/SettingsRunLock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

#include "app/Settings.h"
#include "app/SettingsKeys.h"
#include "rtl/Exception.h"
#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting run tries the lock again.
constexpr std::chrono::milliseconds kRetryInterval{100};
// Longer limits are cut to this one, which keeps the deadline representable.
constexpr long kLongestWaitSeconds = 366L * 24 * 3600;

std::string StillHeldMessage(const std::string& lockPath, long waitSeconds) {
    return "Another run still holds \"" + lockPath + "\" after waiting " + std::to_string(waitSeconds) + " s for it (" +
           settings::KeyRunLockTimeout + " in [" + settings::SecParams +
           "]): this run ends without exporting and the date window stays";
}

}  // namespace

TSettingsRunLock::TSettingsRunLock(const std::string& settingsFile, long waitSeconds, const TWaitNotice& onWait) {
    const std::string lockPath = (IsBlank(settingsFile) ? GetSettingsFileName() : settingsFile) + ".run";
    FFile = TFileDescriptor(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!FFile.IsOpen())
        throw EFileError("Cannot open \"" + lockPath + "\": " + std::strerror(errno));
    if (TryLock(lockPath))
        return;
    // A negative limit becomes 0 and fails at once; for example, 1,000,000,000 s is cut to
    // 31,622,400 s, and the message then shows the cut value.
    waitSeconds = std::clamp(waitSeconds, 0L, kLongestWaitSeconds);
    if (waitSeconds == 0)
        throw Exception(StillHeldMessage(lockPath, waitSeconds));
    if (onWait)
        onWait(lockPath);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(waitSeconds);
    for (;;) {
        // The sleep never goes past the deadline, so the last try falls at the deadline; a
        // remainder of zero or less does not sleep.
        std::this_thread::sleep_for(std::min<Clock::duration>(kRetryInterval, deadline - Clock::now()));
        ThrowIfStopRequested();
        if (TryLock(lockPath))
            return;
        // The deadline is checked after each try, so a lock freed right at the deadline is still
        // taken.
        if (Clock::now() >= deadline)
            throw Exception(StillHeldMessage(lockPath, waitSeconds));
    }
}

// True when the lock is ours; false when another run holds it.
bool TSettingsRunLock::TryLock(const std::string& lockPath) {
    int result;
    do
        result = ::flock(FFile.Get(), LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    // EWOULDBLOCK alone means another holder; any other error raises.
    if (errno != EWOULDBLOCK)
        throw EFileError("Cannot lock \"" + lockPath + "\": " + std::strerror(errno));
    return false;
}

}  // namespace brevan
