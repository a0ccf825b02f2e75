// One unattended run at a time per settings file. A run holds an exclusive
// flock on "<settings file>.run" from reading its date window until it has
// moved it, so two runs started together export consecutive windows instead
// of the same window twice; the later run waits for the earlier one. (The
// sequence counters lock "<settings file>.lock", a file of their own: two
// flocks on one file from the same process would wait for each other.)
#pragma once

#include <functional>
#include <string>

#include "rtl/FileDescriptor.h"

namespace brevan {

class TSettingsRunLock {
public:
    // settingsFile "" means the program's settings file; onWait is called
    // once, before waiting, when another run holds the lock.
    TSettingsRunLock(const std::string& settingsFile, const std::function<void(const std::string& lockPath)>& onWait);

private:
    TFileDescriptor FFile;  // closing it releases the lock
};

}  // namespace brevan
