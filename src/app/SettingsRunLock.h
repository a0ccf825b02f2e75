// One run at a time per settings file. A run holds an exclusive flock on
// "<settings file>.run" from reading its date window until it has moved it,
// so two runs started together export consecutive windows instead of the
// same window twice; the later run waits for the earlier one, but only for a
// limited time, so a hung run cannot pile up every later one behind it. (The
// sequence counters lock "<settings file>.lock", a file of their own: two
// flocks on one file from the same process would wait for each other.)
#pragma once

#include <functional>
#include <string>

#include "rtl/FileDescriptor.h"

namespace brevan {

class TSettingsRunLock {
public:
    using TWaitNotice = std::function<void(const std::string& lockPath)>;

    // settingsFile "" means the program's settings file. When another run
    // holds the lock, onWait is called once and the lock is tried again every
    // moment until waitSeconds have passed (0 or less: not at all); then the
    // constructor raises, naming the lock file and the limit. A stop signal
    // ends the wait with EAbort.
    TSettingsRunLock(const std::string& settingsFile, long waitSeconds, const TWaitNotice& onWait);

private:
    bool TryLock(const std::string& lockPath);

    TFileDescriptor FFile;  // closing it releases the lock
};

}  // namespace brevan
