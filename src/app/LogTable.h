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
// the table name is not an identifier (optionally schema.table).
TLogTableTarget ParseLogTableValue(const std::string& scriptFile, const std::string& logTableValue);

// Raises, naming the value, when a script's LOG_DB_TABLE (blank: none) could
// not name a log table; a script checks it before it exports anything.
void CheckLogTableValue(const std::string& scriptFile, const std::string& logTableValue);

// Writes one entry on AppDatabase in a transaction of its own. A value that
// names no table goes to the text log as an error; a table that refuses the
// row (or is missing) is a warning in the text log and on stderr, since the
// run delivered its files. Never fails towards its caller.
void WriteLogToDB(const std::string& scriptFile, const std::string& logTableValue, const std::string& message,
                  int scriptDate) noexcept;

}  // namespace brevan
