/*
 * Tests that TSettingsRunLock holds an exclusive flock on the settings path with ".run" appended
 * for as long as the object lives. It must fail at once with a message when another holder exists
 * and the wait limit is 0, and take the lock once it is released during a wait. TOtherRun stands
 * in for a second run with its own open file description, and IsHeld probes from yet another
 * description. The fixture counts wait notices and checks that each one names the lock path.
 */
#include "app/SettingsRunLock.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "rtl/FileDescriptor.h"

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <thread>

namespace brevan {
namespace {

using test::MessageOf;
using test::TempDir;

// Another run's hold on a lock file: an open file description of its own,
// locked while the object lives (or until Release).
class TOtherRun {
public:
    // O_CREAT lets the other run hold the lock before the program has ever created the file.
    explicit TOtherRun(const std::string& lockPath)
        : FFile(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        // LOCK_NB makes a lock that is already taken throw here instead of blocking the test.
        if (!FFile.IsOpen() || ::flock(FFile.Get(), LOCK_EX | LOCK_NB) != 0)
            throw std::runtime_error("cannot hold " + lockPath);
    }
    // Resetting the descriptor closes this open file description, which is what drops its flock.
    void Release() { FFile.Reset(); }

private:
    TFileDescriptor FFile;
};

// Whether some other open file description holds the lock right now.
bool IsHeld(const std::string& lockPath) {
    // Without O_CREAT a missing lock file leaves the probe closed, so IsHeld reports false instead
    // of creating the file.
    TFileDescriptor probe(::open(lockPath.c_str(), O_RDWR | O_CLOEXEC));
    // flock locks belong to open file descriptions, so the probe conflicts with a holder even in
    // this same process.
    return probe.IsOpen() && ::flock(probe.Get(), LOCK_EX | LOCK_NB) != 0;
}

class SettingsRunLock : public ::testing::Test {
protected:
    TempDir dir;
    // The lock path below is derived from this settings path, so both live in the temporary
    // folder.
    std::string settings = dir.Write("etl.ini", "[PARAMS]\nDATAINI=46023\n");
    std::string lockPath = settings + ".run";
    int waits = 0;
    // Each notice must name the lock file; the count shows how many times a run reported that it
    // had to wait.
    TSettingsRunLock::TWaitNotice countWaits = [this](const std::string& path) {
        EXPECT_EQ(path, lockPath);
        ++waits;
    };
};

TEST_F(SettingsRunLock, AFreeLockIsTakenAtOnceAndHeldUntilTheEnd) {
    {
        // cppcheck-suppress unreadVariable ; held to the end of the block
        TSettingsRunLock lock(settings, 0, countWaits);
        // The lock is taken in the constructor, so it is visible as held while the object is still
        // in scope.
        EXPECT_TRUE(IsHeld(lockPath));
    }
    // Leaving the block destroys the lock object, and with it the hold on the file.
    EXPECT_FALSE(IsHeld(lockPath));
    // A free lock is taken without ever calling the wait notice.
    EXPECT_EQ(waits, 0);
}

TEST_F(SettingsRunLock, AHeldLockWithNoTimeToWaitFailsNamingTheFileAndTheLimit) {
    TOtherRun other(lockPath);
    // With a limit of 0 the constructor throws at once, and the message names the lock path and
    // the 0 s limit.
    EXPECT_EQ(MessageOf([&] { TSettingsRunLock lock(settings, 0, countWaits); }),
              "Another run still holds \"" + lockPath +
                  "\" after waiting 0 s for it (RUNLOCKTIMEOUT in [PARAMS]): this run ends without exporting and the "
                  "date window stays");
    // No notice is given when there is no time to wait.
    EXPECT_EQ(waits, 0);
    // The failed attempt leaves the other run's hold in place.
    EXPECT_TRUE(IsHeld(lockPath));
}

TEST_F(SettingsRunLock, ALockReleasedWhileWaitingIsTaken) {
    TOtherRun other(lockPath);
    std::thread releaser;
    {
        // The limit of 600 gives plenty of room; the notice starts a thread that releases the
        // other hold after 300 ms, so the constructor has to keep waiting until then and then take
        // the lock.
        TSettingsRunLock lock(settings, 600, [&](const std::string& path) {
            countWaits(path);
            releaser = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                other.Release();
            });
        });
        // The join must come before the thread object is destroyed; it also makes sure the release
        // has happened before the check.
        releaser.join();
        EXPECT_TRUE(IsHeld(lockPath));
    }
    // The notice fires once per wait, not once per retry.
    EXPECT_EQ(waits, 1);
}

}  // namespace
}  // namespace brevan
