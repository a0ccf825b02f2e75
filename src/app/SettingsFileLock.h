// The write lock of a settings file: an exclusive flock on
// "<settings file>.write" while alive. Every write of the settings file
// holds it from reading the file to replacing it, so two processes (an
// unattended run moving its window, the window saving its controls) never
// lose each other's keys. It is held only that long; the sequence counters'
// lock ("<settings file>.lock", held for a pass) is another file, so a long
// export never holds up a writer. Within the process it is reentrant for
// the thread that holds it; other threads wait for it like other processes.
#pragma once

#include <string>

#include "rtl/FileDescriptor.h"

namespace brevan {

// Opens lockPath (made with mode 0600 when missing) and takes an exclusive
// flock on it, waiting for other holders; closing the descriptor releases
// it. Raises naming the file when it cannot.
TFileDescriptor LockFileExclusive(const std::string& lockPath);

class TSettingsFileLock {
public:
    // settingsFile: the settings file's path ("" is not resolved here).
    explicit TSettingsFileLock(const std::string& settingsFile);
    ~TSettingsFileLock();
    TSettingsFileLock(const TSettingsFileLock&) = delete;
    TSettingsFileLock& operator=(const TSettingsFileLock&) = delete;

private:
    std::string FLockPath;
};

}  // namespace brevan
