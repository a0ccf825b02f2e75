/*
 * Makes and reads the prefixed component names that stand for datasets, and reads keys of a plan's
 * CONFIG section. The name helpers are inverses of each other: QueryComponentName("VENDAS") gives
 * "QVENDAS", which ParseComponentName reads back as a Query named "VENDAS". ConfigValue,
 * ConfigValueDef and ConfigValueIn all cut a key's value out of its section with InnerText, so
 * they agree on what a value is.
 */
#include "query/ExportPlan.h"

#include "rtl/StrUtils.h"

namespace brevan {

namespace {

constexpr std::string_view kQueryPrefix = "Q";
constexpr std::string_view kDataSourcePrefix = "D";
constexpr std::string_view kUnnamedPrefix = "NONE_";

}  // namespace

TComponentName ParseComponentName(std::string_view componentName) {
    // The check for unnamed datasets comes first. Any name starting with "NONE_", in any letter
    // case, is unnamed and keeps no name.
    if (StartsText(kUnnamedPrefix, componentName))
        return {TComponentKind::Unnamed, ""};
    // The size check makes a bare "Q" or "D" an Other with that text, rather than a Query or
    // DataSource with an empty name.
    if (componentName.size() > 1 && StartsText(kQueryPrefix, componentName))
        return {TComponentKind::Query, std::string(componentName.substr(1))};
    if (componentName.size() > 1 && StartsText(kDataSourcePrefix, componentName))
        return {TComponentKind::DataSource, std::string(componentName.substr(1))};
    // Any other name is kept whole as Other.
    return {TComponentKind::Other, std::string(componentName)};
}

std::string QueryComponentName(std::string_view name) { return std::string(kQueryPrefix).append(name); }
std::string DataSourceComponentName(std::string_view name) { return std::string(kDataSourcePrefix).append(name); }
std::string UnnamedComponentName(std::string_view uniqueSuffix) {
    return std::string(kUnnamedPrefix).append(uniqueSuffix);
}

bool TExportPlan::HasConfigKey(std::string_view key) const {
    // An empty CONFIG answers false without searching it.
    return !Config.Section.empty() && SectionExists(Config.Section, key);
}

namespace {

// A key's section without its tags, as written.
std::string InnerText(const TSectionPos& section, std::string_view key) {
    // The opening tag "<key>" is key.size()+2 bytes and the closing "</key>" is key.size()+3.
    // Example: for key "SEP" and section "<SEP>;</SEP>" (12 bytes), this is substr(5, 1), which
    // gives ";".
    const size_t open = key.size() + 2, close = key.size() + 3;
    return section.Section.substr(open, section.Section.size() - open - close);
}

}  // namespace

std::string TExportPlan::ConfigValue(std::string_view key) const {
    // The key is not checked here, so callers check HasConfigKey first, as ConfigValueDef does.
    return InnerText(FindSection(Config.Section, key), key);
}

std::optional<std::string> ConfigValueIn(const TSectionIndex& config, std::string_view key) {
    if (!config.Exists(key))
        return std::nullopt;
    return InnerText(config.Find(key), key);
}

std::string TExportPlan::ConfigValueDef(std::string_view key, const std::string& def) const {
    if (!HasConfigKey(key))
        return def;
    // Blanks around the value are dropped, so a value of only blanks also falls back to def.
    std::string value = Trim(ConfigValue(key));
    return value.empty() ? def : value;
}

TSectionPos ConfigSection(std::string_view scriptText) {
    // A script without CONFIG gets a default TSectionPos, which TExportPlan stores as its empty
    // Config.
    if (!SectionExists(scriptText, "CONFIG"))
        return {};
    return FindSection(scriptText, "CONFIG");
}

}  // namespace brevan
