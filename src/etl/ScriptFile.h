// The ETL script file: loading a script (plain or encrypted form) into its
// definition text, and reading the run keys of its CONFIG section.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace brevan {

// The definition text of loaded script text: every "<\" becomes "</" (a
// closing tag may be written with a backslash) and every line ends in CR LF.
// Made in place: at most one more copy of the text is made, only when its
// line ends change.
std::string PrepareDefinitionText(std::string text);

// Loads a script file in either form (LoadScriptText) and prepares its
// definition text. Raises EFileError "File \"<file>\" not found." when the
// file does not exist (naming the target of a dangling link), and an
// EFileError naming what it is when the path resolves to no regular file (a
// folder, a FIFO, a device): such a path is never read, so it never blocks.
std::string LoadScriptDefinition(const std::string& file);

// The value of a CONFIG key: the trimmed text of the key's section nested in
// CONFIG; nullopt when CONFIG or the key is absent. Keys match without regard
// to letter case. Unclosed sections raise the tagged-section errors.
std::optional<std::string> ReadConfigKey(std::string_view definition, std::string_view key);

// One column of the STORE table as the database catalogue reports it.
struct TStoreColumn {
    std::string Name;
    bool IsLong = false;  // blob or long-text type: listed after all others
};
// The store table (or view) as the statement names it, and its columns.
struct TStoreTable {
    // cppcheck-suppress noExplicitConstructor ; a column list alone names STORE
    TStoreTable(std::vector<TStoreColumn> columns = {}, std::string name = "STORE")
        : Name(std::move(name)), Columns(std::move(columns)) {}
    std::string Name;  // quoted for the product when it must be
    std::vector<TStoreColumn> Columns;
};
// Asked for the store table only when a script groups by store.
using TStoreColumnsSupplier = std::function<TStoreTable()>;

// The grouping statement with one row per selected store.
std::string StoreGroupSQL(const std::vector<std::string>& paramNames, TStoreTable table);
// The grouping statement that returns exactly one row.
std::string SingleRowGroupSQL(const std::vector<std::string>& paramNames);

// The run keys of a script.
struct TScriptRunConfig {
    bool HasConfig = false;
    // OUTPUTYPE trimmed and lower-cased; "xml" when absent or empty.
    std::string ExportType = "xml";
    // SEPARATE_BY_DAY is "true" in any letter case.
    bool FileByDay = false;
    // EXECUTE, trimmed, when present: it replaces the settings' program per output file.
    std::optional<std::string> ExecuteAfterFile;
    // SEPARATE_BY_SQL, else the store statement when SEPARATE_BY_STORE is
    // "true", else the single-row statement; empty without CONFIG.
    std::string GroupSQLText;
    // LOG_DB_TABLE, empty when none.
    std::string LogToDB;
};

// Reads the run keys in the order OUTPUTYPE, SEPARATE_BY_DAY, EXECUTE, the
// grouping statement, LOG_DB_TABLE. paramNames are the run parameters in the
// order of the parameter list.
TScriptRunConfig ReadScriptRunConfig(std::string_view definition, const std::vector<std::string>& paramNames,
                                     const TStoreColumnsSupplier& storeColumns);

}  // namespace brevan
