/*
 * Validates a script's LOG_DB_TABLE value and writes the run's summary row into the named table.
 * ParseLogTableValue splits the value at ";" and checks the table name against a strict identifier
 * rule, because the name is pasted into the SQL text while every other value goes in as a
 * parameter. WriteEntry runs an update and, when that changes no row or update mode is off, an
 * insert, all in one transaction that it commits. WriteLogToDB chains the two and turns every
 * failure into text-log lines or a warning.
 */
#include "app/LogTable.h"

#include <memory>

#include "AppCommon/UDBCommon.h"
#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "app/RunLog.h"
#include "rtl/DateTime.h"
#include "rtl/Files.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace brevan {

namespace {

// These lines go to the text log, in this order, when the value cannot be used.
const char* const ErrorHeader = "------------ Error --------------";
const char* const SavingFailed = "Error saving the log to the Database!";
const char* const BadConfiguration = "Bad script configuration!";
const char* const FieldCountMessage = "Bad script configuration! (incorrect field count)";

// A type of its own lets WriteLogToDB log the field-count message without the extra configuration
// line.
class EFieldCount : public Exception {
public:
    EFieldCount() : Exception(FieldCountMessage) {}
};

bool IsPlainIdentifier(std::string_view name) {
    // Only ASCII letters, digits and "_" are accepted, with no digit first; an empty name is
    // refused.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Letters, digits and "_", optionally in double quotes.
bool IsIdentifier(std::string_view name) {
    // A quoted name needs a plain identifier inside, so empty quotes or a quoted "a b" are
    // refused.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        return IsPlainIdentifier(name.substr(1, name.size() - 2));
    return IsPlainIdentifier(name);
}

// An identifier, or two joined by "." (schema.table); a "." inside double
// quotes is not a joint, and is refused with the rest of such a name.
bool IsTableIdentifier(std::string_view name) {
    bool quoted = false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '"') quoted = !quoted;
        // Splits at the first unquoted ".": dbo.RUN_LOG gives dbo and RUN_LOG, while a.b.c fails
        // because b.c is not an identifier.
        if (name[i] == '.' && !quoted) return IsIdentifier(name.substr(0, i)) && IsIdentifier(name.substr(i + 1));
    }
    return IsIdentifier(name);
}

// The table name is concatenated into the text; every other value goes through the named
// parameters.
std::string UpdateSQL(const std::string& table) {
    return " Update " + table + "\r\n Set script_file = :SCRIPTFILE, \r\n     logmsg = :LOGMSG, \r\n"
           "     logtime = :LOGTIME \r\n Where script_name = :SCRIPTNAME \r\n   and script_date = :SCRIPTDATE ";
}

std::string InsertSQL(const std::string& table) {
    return " Insert Into " + table + "\r\n (script_name, script_date, script_file, logmsg, logtime) \r\n"
           " Values (:SCRIPTNAME, :SCRIPTDATE, :SCRIPTFILE, :LOGMSG, :LOGTIME) ";
}

struct TLogEntry {
    std::string FileName;
    std::string Message;
    int ScriptDate = 0;
};

// Runs one statement of the entry; returns the rows it changed.
long long RunEntryStatement(TDACDatabase& database, TDACTransaction& transaction, const std::string& sql,
                            const TLogEntry& entry, const TLogTableTarget& target) {
    // The statement is prepared first so that its named parameters exist before ParamByName fills
    // them.
    TDACSQL statement(&database, &transaction, sql);
    statement.Prepare();
    statement.ParamByName("SCRIPTNAME").SetAsString(target.ScriptName);
    statement.ParamByName("SCRIPTDATE").SetAsInteger(entry.ScriptDate);
    statement.ParamByName("SCRIPTFILE").SetAsString(entry.FileName);
    statement.ParamByName("LOGMSG").SetAsString(entry.Message);
    // LOGTIME is the time of this write.
    statement.ParamByName("LOGTIME").SetAsDateTime(Now());
    statement.ExecQuery();
    return statement.RowsAffected();
}

void WriteEntry(const TLogTableTarget& target, const TLogEntry& entry) {
    // A transaction of its own lets the log row commit apart from any other work.
    std::unique_ptr<TDACTransaction> transaction = NewAppTransaction("read_committed,rec_version,nowait");
    TDACDatabase& database = *transaction->DefaultDatabase();
    transaction->StartTransaction();
    // In update mode the update runs first, and a row count of 0 (no row for this name and date
    // yet) falls through to the insert. Outside update mode only the insert runs.
    bool written = target.UpdateMode &&
                   RunEntryStatement(database, *transaction, UpdateSQL(target.TableName), entry, target) > 0;
    if (!written)
        RunEntryStatement(database, *transaction, InsertSQL(target.TableName), entry, target);
    transaction->Commit();
}

void LogLines(std::initializer_list<std::string> lines) noexcept {
    for (const std::string& line : lines)
        WriteLog(line);
}

}  // namespace

// For example, "RUN_LOG; nightly ;FALSE" gives table RUN_LOG, name "nightly" and update mode.
// "RUN_LOG" alone takes the script's file name and inserts a row for each run.
TLogTableTarget ParseLogTableValue(const std::string& scriptFile, const std::string& logTableValue) {
    TStringList fields;
    fields.Delimiter = ';';
    fields.SetDelimitedText(logTableValue);
    // Zero fields or more than three raise EFieldCount before any name is checked.
    if (fields.Count() == 0 || fields.Count() > 3)
        throw EFieldCount();
    TLogTableTarget target;
    target.TableName = Trim(fields[0]);
    target.ScriptName = fields.Count() > 1 ? Trim(fields[1]) : ExtractFileName(scriptFile);
    // Only FALSE, in any case and with spaces trimmed, selects update mode; any other third field
    // means insert.
    target.UpdateMode = fields.Count() > 2 && UpperCase(Trim(fields[2])) == "FALSE";
    if (!IsTableIdentifier(target.TableName))
        throw Exception("the table name \"" + target.TableName +
                        "\" is not an identifier (letters, digits and \"_\", not starting with a digit; "
                        "schema.table for a table of a schema)");
    return target;
}

void CheckLogTableValue(const std::string& scriptFile, const std::string& logTableValue) {
    // A blank value means no log table, and it passes.
    if (IsBlank(logTableValue))
        return;
    try {
        ParseLogTableValue(scriptFile, logTableValue);
    } catch (const std::exception& e) {
        // Whatever exception type the parse raised, the message comes back naming the value and
        // CONFIG.
        throw Exception("LOG_DB_TABLE \"" + Trim(logTableValue) + "\" in CONFIG: " + e.what());
    }
}

void WriteLogToDB(const std::string& scriptFile, const std::string& logTableValue, const std::string& message,
                  int scriptDate) noexcept {
    try {
        // The blank test comes first, so a script without a log table touches nothing.
        if (IsBlank(logTableValue))
            return;
        TLogTableTarget target;
        try {
            target = ParseLogTableValue(scriptFile, logTableValue);
        } catch (const EFieldCount& e) {
            LogLines({ErrorHeader, SavingFailed, e.Message()});
            return;
        } catch (const std::exception& e) {
            // A name that is no identifier never goes into SQL.
            LogLines({ErrorHeader, SavingFailed, BadConfiguration, e.what()});
            return;
        }
        try {
            // Secrets are masked in the message before it reaches the table, and the entry carries
            // the file name without its folder.
            WriteEntry(target, {ExtractFileName(scriptFile), MaskSecrets(message), scriptDate});
        } catch (const std::exception& e) {
            // The run's files were delivered: a log table that cannot take
            // the row (a missing table, a column it lacks) is for a person
            // to mend, and costs the run nothing.
            const std::string warning = "the log table " + target.TableName +
                                        " did not get the row of this run (the files were delivered): " + e.what();
            WriteLog("Warning: " + ExtractFileName(scriptFile) + ": " + warning);
            // The same warning also goes to WriteWarningLine for this script file.
            WriteWarningLine(scriptFile, warning);
        }
    } catch (...) {
        // Only a failure that is no exception at all (or a bad allocation
        // while reporting one) reaches here.
        WriteLog("Log table: an unknown error while saving the summary of " + scriptFile);
    }
}

}  // namespace brevan
