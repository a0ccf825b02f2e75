#include "query/UReportDataSetsEx.h"

#include <algorithm>
#include <chrono>

#include "rtl/StrUtils.h"

namespace brevan {

TReportDataModuleEx::TReportDataModuleEx() = default;

TReportDataModuleEx::~TReportDataModuleEx() {
    // Details first, so that no query outlives the source it follows.
    for (auto it = FDataSetList.rbegin(); it != FDataSetList.rend(); ++it)
        (*it)->Close();
    for (TODBCQuery* query : FDataSetList)
        query->SetDataSource(nullptr);
}

TODBCQuery& TReportDataModuleEx::AddDataSet(std::unique_ptr<TODBCQuery> query, const std::string& name,
                                            const std::string& masterName) {
    query->SetUniDirectional(FUnidirectional);
    if (IsBlank(name)) {
        const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
        query->Name = "NONE_" + std::to_string(ticks) + std::to_string(Counter++);
    } else {
        query->Name = "Q" + name;
        RemoveQuery(query->Name);
    }
    if (!masterName.empty())
        if (TDataSource* master = FindDataSource("D" + masterName))
            query->SetDataSource(master);
    TODBCQuery& added = *query;
    FQueries.push_back(std::move(query));
    FDataSetList.push_back(&added);
    if (!IsBlank(name)) {
        RemoveDataSource("D" + name);
        FSources.push_back({"D" + name, std::make_unique<TDataSource>(&added)});
    }
    return added;
}

std::string TReportDataModuleEx::MasterLinkName(const TDataSet& dataSet) const {
    const TDataSource* source = dataSet.DataSource();
    for (const TNamedSource& named : FSources)
        if (named.Source.get() == source)
            return named.Name;
    return "";
}

TODBCQuery* TReportDataModuleEx::FindQuery(std::string_view componentName) const {
    for (const auto& query : FQueries)
        if (SameText(query->Name, componentName))
            return query.get();
    return nullptr;
}

TDataSource* TReportDataModuleEx::FindDataSource(std::string_view componentName) const {
    for (const TNamedSource& named : FSources)
        if (SameText(named.Name, componentName))
            return named.Source.get();
    return nullptr;
}

void TReportDataModuleEx::RemoveQuery(std::string_view componentName) {
    TODBCQuery* old = FindQuery(componentName);
    if (!old)
        return;
    std::erase(FDataSetList, old);
    for (auto& named : FSources)
        if (named.Source->DataSet() == old)
            named.Source->SetDataSet(nullptr);
    std::erase_if(FQueries, [old](const auto& query) { return query.get() == old; });
}

void TReportDataModuleEx::RemoveDataSource(std::string_view componentName) {
    TDataSource* old = FindDataSource(componentName);
    if (!old)
        return;
    for (TODBCQuery* query : FDataSetList)
        if (query->DataSource() == old)
            query->SetDataSource(nullptr);
    std::erase_if(FSources, [old](const TNamedSource& named) { return named.Source.get() == old; });
}

}  // namespace brevan
