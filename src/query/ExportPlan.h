// What one pass of a script exports: its datasets in creation order, each
// with its role, its master and details, and its line template. The script
// datasets module builds it once per pass; the writers walk it.
//
// Datasets are components of the module named by their role: "Q" + name for
// a named dataset, "D" + name for the data source its details follow,
// "NONE_" + a number for an unnamed one. Those names are made and read here
// only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "query/Sections.h"

namespace brevan {

class TDataSet;

// Unnamed datasets run for their effect only and are not in the plan.
enum class TDataSetRole {
    Master,  // named, follows no other dataset: exported
    Detail,  // named, follows a master row by row: exported under it
};

enum class TComponentKind { Query, DataSource, Unnamed, Other };

struct TComponentName {
    TComponentKind Kind = TComponentKind::Other;
    // The dataset's name in the script ("" for an unnamed one).
    std::string Name;
};

// The one reading of a component name; prefixes compare without regard to case.
TComponentName ParseComponentName(std::string_view componentName);
std::string QueryComponentName(std::string_view name);
std::string DataSourceComponentName(std::string_view name);
std::string UnnamedComponentName(std::string_view uniqueSuffix);

struct TPlannedDataSet {
    std::string Name;
    TDataSetRole Role = TDataSetRole::Master;
    TDataSet* DataSet = nullptr;
    // Indexes into the plan's datasets.
    std::optional<size_t> Master;
    std::vector<size_t> Details;
    // The dataset's line template from CONFIG, when CONFIG has one for it.
    std::optional<std::string> Template;
};

struct TExportPlan {
    // The script's file name and its CONFIG section (empty when it has none).
    std::string ScriptName;
    TSectionPos Config;
    // The exported datasets (masters and details), in creation order.
    std::vector<TPlannedDataSet> DataSets;

    // The text between <key> and </key> inside CONFIG, as written.
    std::string ConfigValue(std::string_view key) const;
    bool HasConfigKey(std::string_view key) const;
    // Trimmed; def when the key is missing or blank.
    std::string ConfigValueDef(std::string_view key, const std::string& def) const;
};

// CONFIG of a script's definition text (empty when it has none).
TSectionPos ConfigSection(std::string_view scriptText);

// What HasConfigKey and ConfigValue give for key, read from an index of the
// plan's CONFIG section: the value, or nullopt when CONFIG has no such key.
std::optional<std::string> ConfigValueIn(const TSectionIndex& config, std::string_view key);

}  // namespace brevan
