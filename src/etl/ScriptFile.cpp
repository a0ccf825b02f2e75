/*
 * Reads a script file into its definition text and reads run settings from its CONFIG section.
 * LoadScriptDefinition opens and checks the path in ReadScriptBytes, converts the bytes with
 * ScriptTextOfBytes and normalises them with PrepareDefinitionText. ReadScriptRunConfig takes from
 * CONFIG the writer type, per-day files, the command to run after a file, the grouping query and
 * the log table. It builds the grouping query itself for per-store or single-row grouping.
 */
#include "etl/ScriptFile.h"

#include "app/EncryptedFile.h"
#include "query/Sections.h"
#include "rtl/Exception.h"
#include "rtl/FileDescriptor.h"
#include "rtl/Files.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan {

std::string PrepareDefinitionText(std::string text) {
    text = CrLfLines(std::move(text));
    // "<\" and "</" are of one length: replaced where they stand, left to right.
    for (size_t at = text.find("<\\"); at != std::string::npos; at = text.find("<\\", at + 2)) text[at + 1] = '/';
    return text;
}

namespace {

// What a path that is no regular file names, for the message that refuses it.
const char* KindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

// Why a script path that cannot be opened is missing: a dangling link says
// where it points.
std::string NotFoundText(const std::string& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // For a link, lstat's size is the target's length. One byte more is allowed, then the
        // string is cut to what readlink returned, or to empty when it fails.
        std::string target(static_cast<size_t>(st.st_size) + 1, '\0');
        const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
        target.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return "File \"" + file + "\" not found: it is a symbolic link to \"" + target + "\", which does not exist";
    }
    return "File \"" + file + "\" not found.";
}

// The bytes of a script file. Only a path that resolves to a regular file is
// read: opening does not wait (a FIFO with no writer would hold the run
// forever), and what was opened is checked before anything is read.
std::string ReadScriptBytes(const std::string& file) {
    // O_NONBLOCK keeps open from waiting on a FIFO. The checks below apply to the object this
    // descriptor opened, not to a new lookup of the path.
    TFileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.IsOpen()) {
        if (errno == ENOENT) throw EFileError(NotFoundText(file));
        throw EFileError(SystemErrorText("Cannot open file", file));
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) throw EFileError(SystemErrorText("Cannot read file", file));
    if (S_ISDIR(st.st_mode)) throw EFileError("File \"" + file + "\" is a folder, not a script file");
    if (!S_ISREG(st.st_mode))
        throw EFileError("File \"" + file + "\" is not a regular file (" + KindOfFile(st.st_mode) +
                         "), so it is not read as a script");
    std::string bytes;
    // The size only reserves memory. Reading continues until read returns 0, so the result holds
    // what the file gives up to its end, not st_size bytes.
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EFileError(SystemErrorText("Cannot read file", file));
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace

std::string LoadScriptDefinition(const std::string& file) {
    return PrepareDefinitionText(ScriptTextOfBytes(ReadScriptBytes(file), file));
}

namespace {

// A key's value inside the text of the CONFIG section.
std::optional<std::string> KeyIn(std::string_view config, std::string_view key) {
    if (!SectionExists(config, key, 1)) return std::nullopt;
    return GetSectionText(config, key);
}

bool IsTrueText(const std::optional<std::string>& value) { return value && SameText(Trim(*value), "true"); }

}  // namespace

std::optional<std::string> ReadConfigKey(std::string_view definition, std::string_view key) {
    // A missing CONFIG section gives none, just as a missing key does.
    if (!SectionExists(definition, "CONFIG", 1)) return std::nullopt;
    return KeyIn(GetSectionText(definition, "CONFIG"), key);
}

std::string StoreGroupSQL(const std::vector<std::string>& paramNames, TStoreTable table) {
    std::vector<TStoreColumn>& columns = table.Columns;
    // Every grouping row carries the window and each parameter, the parameters cast to
    // varchar(250).
    std::string sql = " select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM, ";
    for (const std::string& name : paramNames) sql += " cast(:" + name + " as varchar(250)) " + name + ", ";
    // This works on the by-value copy: non-long columns come first, each group keeping its order,
    // and the caller's table is unchanged.
    std::stable_partition(columns.begin(), columns.end(), [](const TStoreColumn& c) { return !c.IsLong; });
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ",";
        sql += " " + table.Name + "." + columns[i].Name;
    }
    sql += " FROM " + table.Name + " ";
    // The SCRIPT block adds a WHERE on CODE only when SELECTED_STORES is not null, pasting its
    // value into the IN list. Otherwise every row of the table is a group.
    sql += " \t<SCRIPT> ";
    sql += " \t\tprogram InternalStoreSelection; ";
    sql += " \t \tbegin ";
    sql += " \t\t  if( not GetParamIsNull('SELECTED_STORES') ) then ";
    sql += " \t\t\t  writeln(' WHERE CODE in ('+GetParam('SELECTED_STORES').Value+')  ' )";
    sql += " \t\t end. ";
    sql += " \t</SCRIPT> ";
    return sql;
}

std::string SingleRowGroupSQL(const std::vector<std::string>& paramNames) {
    std::string sql = "select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM ";
    for (const std::string& name : paramNames) sql += ",  cast(:" + name + " as varchar(250)) " + name;
    // RDB$DATABASE, a one-row system table, makes the query return a single group.
    sql += " from RDB$DATABASE";
    return sql;
}

TScriptRunConfig ReadScriptRunConfig(std::string_view definition, const std::vector<std::string>& paramNames,
                                     const TStoreColumnsSupplier& storeColumns) {
    TScriptRunConfig config;
    // Without CONFIG the defaults are returned, with HasConfig false.
    if (!SectionExists(definition, "CONFIG", 1)) return config;
    config.HasConfig = true;
    const std::string text = GetSectionText(definition, "CONFIG");
    auto key = [&text](std::string_view name) { return KeyIn(text, name); };

    if (auto type = key("OUTPUTYPE")) {
        config.ExportType = AnsiLowerCase(Trim(*type));
        // An OUTPUTYPE key with a blank value selects XML; a missing key leaves the default.
        if (config.ExportType.empty()) config.ExportType = "xml";
    }
    config.FileByDay = IsTrueText(key("SEPARATE_BY_DAY"));
    if (auto execute = key("EXECUTE")) config.ExecuteAfterFile = Trim(*execute);

    // SEPARATE_BY_SQL wins over SEPARATE_BY_STORE, and storeColumns is called only in the latter
    // case. With neither, one row groups the whole run.
    if (auto bySQL = key("SEPARATE_BY_SQL")) {
        config.GroupSQLText = *bySQL;
    } else if (IsTrueText(key("SEPARATE_BY_STORE"))) {
        config.GroupSQLText = StoreGroupSQL(paramNames, storeColumns ? storeColumns() : TStoreTable{});
    } else {
        config.GroupSQLText = SingleRowGroupSQL(paramNames);
    }

    // The table name is kept untrimmed, unlike OUTPUTYPE and EXECUTE.
    if (auto log = key("LOG_DB_TABLE")) config.LogToDB = *log;
    return config;
}

}  // namespace brevan
