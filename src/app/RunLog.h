// The text run log, log.txt beside the settings file. Every entry is
// "(pid) date time - " + the message; a message of several lines has its
// later lines indented under the first; entries are separated by CR + blank.
#pragma once

#include <string>
#include <string_view>

namespace brevan {

// Log types: 0 "Sem Log", 1 "Log - Ficheiro", 2 "Log DB", 3 "Log Ficheiro & DB".
enum TLogType { ltNone = 0, ltFile = 1, ltDatabase = 2, ltFileAndDatabase = 3 };
const char* LogTypeCaption(int logType);
bool LogTypeWritesFile(int logType);
bool LogTypeWritesTable(int logType);

// Appends one entry; never fails towards the caller. The first entry that
// cannot be written is reported once on standard error; later entries that
// fail are dropped without a word and without waiting.
void WriteLog(std::string_view message);
// Sends what the data-access layer cannot raise (clean-up failures in
// destructors) into the run log instead of standard error.
void LogDataAccessFailures();
// WriteLog when the log type asks for the text log (1 or 3).
void WriteLogGated(int logType, std::string_view message);

// The log file: GetAppDataDir() + "log.txt".
std::string LogFileName();
// The entry as written for a message, a process number and a time stamp.
std::string FormatLogEntry(int processId, std::string_view timeStamp, std::string_view message);
// The current time stamp: short date, a blank and the long time (no time at midnight).
std::string LogTimeStamp();
// Appends an entry with one write on an O_APPEND descriptor under an
// exclusive flock, so that entries of concurrent writers (threads or
// processes) never interleave; a new file gets mode 0600. Returns false and
// sets error to the reason when the entry could not be written.
bool AppendLogEntry(const std::string& file, std::string_view entry, std::string& error);

// A command-line argument as the log shows it: the value of a name=value
// whose name is a secret's becomes "***".
std::string MaskSecretArgument(std::string_view argument);

// One line on standard error for something a person must see: "brevan-etl: "
// (and "warning: " for what the run tolerates), the script's file name and
// ": " when there is a script, then the text with its lines joined by " | ",
// secrets masked. The run log has the text already; this is for cron mail
// and terminals.
void WriteErrorLine(std::string_view scriptFile, std::string_view text);
void WriteWarningLine(std::string_view scriptFile, std::string_view text);

// Names of secrets: holding PASS, PWD, SECRET or TOKEN, or ending in KEY
// (API_KEY, APIKEY), in any letter case.
bool IsSecretName(std::string_view name);
// From now on every occurrence of value (of four characters or more), as
// given and in upper case, is written as "***" in the run log and the log
// table. Shorter values would mask ordinary words; they are left alone.
void AddSecretValue(std::string_view value);
// text with every secret value known so far replaced by "***".
std::string MaskSecrets(std::string_view text);

}  // namespace brevan
