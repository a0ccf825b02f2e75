#include "etl/ScriptFile.h"

#include "app/EncryptedFile.h"
#include "query/Sections.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/StrUtils.h"

#include <algorithm>

namespace brevan {

std::string PrepareDefinitionText(std::string text) {
    text = CrLfLines(std::move(text));
    // "<\" and "</" are of one length: replaced where they stand, left to right.
    for (size_t at = text.find("<\\"); at != std::string::npos; at = text.find("<\\", at + 2)) text[at + 1] = '/';
    return text;
}

std::string LoadScriptDefinition(const std::string& file) {
    if (!FileExists(file)) throw EFileError("File \"" + file + "\" not found.");
    return PrepareDefinitionText(LoadScriptText(file));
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
    if (!SectionExists(definition, "CONFIG", 1)) return std::nullopt;
    return KeyIn(GetSectionText(definition, "CONFIG"), key);
}

std::string StoreGroupSQL(const std::vector<std::string>& paramNames, std::vector<TStoreColumn> columns) {
    std::string sql = " select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM, ";
    for (const std::string& name : paramNames) sql += " cast(:" + name + " as varchar(250)) " + name + ", ";
    std::stable_partition(columns.begin(), columns.end(), [](const TStoreColumn& c) { return !c.IsLong; });
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) sql += ",";
        sql += " STORE." + columns[i].Name;
    }
    sql += " FROM STORE ";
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
    sql += " from RDB$DATABASE";
    return sql;
}

TScriptRunConfig ReadScriptRunConfig(std::string_view definition, const std::vector<std::string>& paramNames,
                                     const TStoreColumnsSupplier& storeColumns) {
    TScriptRunConfig config;
    if (!SectionExists(definition, "CONFIG", 1)) return config;
    config.HasConfig = true;
    const std::string text = GetSectionText(definition, "CONFIG");
    auto key = [&text](std::string_view name) { return KeyIn(text, name); };

    if (auto type = key("OUTPUTYPE")) {
        config.ExportType = AnsiLowerCase(Trim(*type));
        if (config.ExportType.empty()) config.ExportType = "xml";
    }
    config.FileByDay = IsTrueText(key("SEPARATE_BY_DAY"));
    if (auto execute = key("EXECUTE")) config.ExecuteAfterFile = Trim(*execute);

    if (auto bySQL = key("SEPARATE_BY_SQL")) {
        config.GroupSQLText = *bySQL;
    } else if (IsTrueText(key("SEPARATE_BY_STORE"))) {
        config.GroupSQLText = StoreGroupSQL(paramNames, storeColumns ? storeColumns() : std::vector<TStoreColumn>{});
    } else {
        config.GroupSQLText = SingleRowGroupSQL(paramNames);
    }

    if (auto log = key("LOG_DB_TABLE")) config.LogToDB = *log;
    return config;
}

}  // namespace brevan
