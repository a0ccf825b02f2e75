// The text run log, log.txt beside the settings file. Every entry is
// "(pid) date time - " + the message; a message of several lines has its
// later lines indented under the first; entries are separated by CR + blank.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace brevan {

// Log types: 0 "Sem Log", 1 "Log - Ficheiro", 2 "Log DB", 3 "Log Ficheiro & DB".
enum TLogType { ltNone = 0, ltFile = 1, ltDatabase = 2, ltFileAndDatabase = 3 };
const char* LogTypeCaption(int logType);
bool LogTypeWritesFile(int logType);
bool LogTypeWritesTable(int logType);

// Appends one entry; never fails towards the caller (after 11 failed attempts,
// one second apart, the entry is dropped).
void WriteLog(std::string_view message);
// WriteLog when the log type asks for the text log (1 or 3).
void WriteLogGated(int logType, std::string_view message);

// The log file: GetAppDataDir() + "log.txt".
std::string LogFileName();
// The entry as written for a message, a process number and a time stamp.
std::string FormatLogEntry(int processId, std::string_view timeStamp, std::string_view message);
// The current time stamp: short date, a blank and the long time (no time at midnight).
std::string LogTimeStamp();
// Appends an entry with up to `attempts` tries; pause(ms) runs between two tries.
bool AppendLogEntry(const std::string& file, std::string_view entry, int attempts,
                    const std::function<void(int)>& pause);

}  // namespace brevan
