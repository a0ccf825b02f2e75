#include "export/SequenceCounters.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <utility>
#include <vector>

#include "app/Settings.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

TSequenceCounters::TSequenceCounters(std::string settingsFile, std::string section)
    : FSettingsFile(std::move(settingsFile)), FSection(std::move(section)) {}

TSequenceCounters::~TSequenceCounters() { Discard(); }

std::int64_t TSequenceCounters::Next(const std::string& name) {
    Lock();
    auto found = FPending.find(name);
    if (found == FPending.end())
        found = FPending.emplace(name, ReadWholeNumberSetting(ReadSettingsFile(FSettingsFile), FSection, name, 1)).first;
    // The number after the largest could not be stored.
    if (found->second == std::numeric_limits<std::int64_t>::max())
        throw Exception("The sequence counter " + name + " in [" + FSection + "] has reached " +
                        std::to_string(found->second) +
                        ", the largest number it can hold; set it back in the settings file");
    return found->second++;
}

void TSequenceCounters::Save() {
    if (!FPending.empty()) {
        std::vector<std::pair<std::string, TSettingValue>> values;
        for (const auto& [name, next] : FPending)
            values.emplace_back(name, next);
        WriteSettings(TSettingKind::Integer, FSection, FSettingsFile, values);
    }
    Discard();
}

void TSequenceCounters::Discard() {
    FPending.clear();
    Unlock();
}

void TSequenceCounters::Lock() {
    if (FLocked)
        return;
    const std::string lockPath = (IsBlank(FSettingsFile) ? GetSettingsFileName() : FSettingsFile) + ".lock";
    TFileDescriptor fd(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.IsOpen())
        throw EFileError("Cannot open \"" + lockPath + "\": " + std::strerror(errno));
    int result;
    do
        result = ::flock(fd.Get(), LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        throw EFileError("Cannot lock \"" + lockPath + "\": " + std::strerror(errno));
    FLockFile = std::move(fd);
    FLocked = true;
}

void TSequenceCounters::Unlock() {
    if (!FLocked)
        return;
    FLockFile.Reset();  // closing the descriptor releases the lock
    FLocked = false;
}

}  // namespace brevan
