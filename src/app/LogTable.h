// The log table: a one-row summary of a script run in a table of the source
// database, named by the script's LOG_DB_TABLE value
// ("table[;script name[;FALSE]]", FALSE keeping one row per name and day).
#pragma once

#include <optional>
#include <string>

namespace brevan {

struct TLogTableTarget {
    std::string TableName;
    std::string ScriptName;
    bool UpdateMode = false;
};

// The target of a LOG_DB_TABLE value for a script file. Raises with the
// text-log message when the value has no fields or more than three, or when
// the table name is not an identifier.
TLogTableTarget ParseLogTableValue(const std::string& scriptFile, const std::string& logTableValue);

// Writes one entry on AppDatabase in a transaction of its own. Failures go
// to the text log; never fails towards its caller.
void WriteLogToDB(const std::string& scriptFile, const std::string& logTableValue, const std::string& message,
                  int scriptDate) noexcept;

}  // namespace brevan
