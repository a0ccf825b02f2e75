/*
 * Hands out sequence numbers from the settings file under an exclusive lock, buffering them in
 * FPending until Save writes them all in one call or Discard drops them. The first Next takes the
 * lock. Save and Discard both clear the pending numbers and release it, and the destructor
 * discards, so numbers that were never saved are given back.
 */
#include "export/SequenceCounters.h"

#include <limits>
#include <utility>
#include <vector>

#include "app/Settings.h"
#include "app/SettingsFileLock.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

TSequenceCounters::TSequenceCounters(std::string settingsFile, std::string section)
    : FSettingsFile(std::move(settingsFile)), FSection(std::move(section)) {}

TSequenceCounters::~TSequenceCounters() { Discard(); }

std::int64_t TSequenceCounters::Next(const std::string& name) {
    Lock();
    auto found = FPending.find(name);
    // A counter is read from the file once per lock; later calls count on in memory.
    if (found == FPending.end())
        found = FPending.emplace(name, ReadWholeNumberSetting(ReadSettingsFile(FSettingsFile), FSection, name, 1)).first;
    // The number after the largest could not be stored.
    if (found->second == std::numeric_limits<std::int64_t>::max())
        throw Exception("The sequence counter " + name + " in [" + FSection + "] has reached " +
                        std::to_string(found->second) +
                        ", the largest number it can hold; set it back in the settings file");
    // Post-increment: a stored 7 is returned and 8 is left to be saved.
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
    FLockFile = LockFileExclusive((IsBlank(FSettingsFile) ? GetSettingsFileName() : FSettingsFile) + ".lock");
    FLocked = true;
}

void TSequenceCounters::Unlock() {
    if (!FLocked)
        return;
    FLockFile.Reset();  // closing the descriptor releases the lock
    FLocked = false;
}

}  // namespace brevan
