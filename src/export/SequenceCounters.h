// The sequence counters of one script, kept in its section of the settings
// file. The first number taken for an output locks the counters against
// every other writer, in this process and in others (flock on a lock file
// beside the settings file: the settings file itself is replaced by rename
// on every save, so a lock on it would not hold). The numbers taken are
// saved in one write when the output is published (Save), or given back
// when it is not (Discard); either ends the lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "rtl/FileDescriptor.h"
#include "rtl/StrUtils.h"

namespace brevan {

class TSequenceCounters {
public:
    // settingsFile "" means the program's settings file; section is the
    // script's file name.
    TSequenceCounters(std::string settingsFile, std::string section);
    ~TSequenceCounters();
    TSequenceCounters(const TSequenceCounters&) = delete;
    TSequenceCounters& operator=(const TSequenceCounters&) = delete;

    // The counter's current value (1 when never stored); the next call gives
    // the value after it.
    std::int64_t Next(const std::string& name);
    // Stores the numbers taken since the last Save or Discard.
    void Save();
    void Discard();

private:
    void Lock();
    void Unlock();

    std::string FSettingsFile;
    std::string FSection;
    std::map<std::string, std::int64_t, TTextLess> FPending;  // name -> next value to hand out
    TFileDescriptor FLockFile;
    bool FLocked = false;
};

}  // namespace brevan
