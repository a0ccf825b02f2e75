// The datasets of one script: the script's definition text and the queries
// built from it, each a component named "Q" + its name with a data source
// "D" + its name through which details follow it. Only the data model lives
// here so far: the writers walk it; building and opening the queries from the
// text comes with the script run.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XALDAC/DataSet.h"
#include "XALDAC/ODBCQuery.h"
#include "rtl/StringList.h"

namespace brevan {

class TReportDataModuleEx {
public:
    TReportDataModuleEx();
    ~TReportDataModuleEx();
    TReportDataModuleEx(const TReportDataModuleEx&) = delete;
    TReportDataModuleEx& operator=(const TReportDataModuleEx&) = delete;

    // The script's definition text (the whole ETL script during a run).
    const TStringList& DataSets() const { return FDataSets; }
    void SetDataSets(const TStringList& text) { FDataSets = text; }
    std::string DataSetsText() const { return FDataSets.Text(); }

    // Passed to every query.
    bool Unidirectional() const { return FUnidirectional; }
    void SetUnidirectional(bool value) { FUnidirectional = value; }

    // Takes a query as the component "Q" + name (replacing one of that name),
    // linked to the data source "D" + masterName when that exists, and
    // creates its data source "D" + name. A blank name gives the query a
    // "NONE_" name and no data source. Returns the query.
    TODBCQuery& AddDataSet(std::unique_ptr<TODBCQuery> query, const std::string& name,
                           const std::string& masterName = "");

    // The queries in creation order.
    const std::vector<TODBCQuery*>& DataSetList() const { return FDataSetList; }
    // The name of the data source dataSet follows ("D" + its master's name), or "".
    std::string MasterLinkName(const TDataSet& dataSet) const;
    // A query or data source by component name, without regard to case; null if none.
    TODBCQuery* FindQuery(std::string_view componentName) const;
    TDataSource* FindDataSource(std::string_view componentName) const;

private:
    struct TNamedSource {
        std::string Name;
        std::unique_ptr<TDataSource> Source;
    };
    void RemoveQuery(std::string_view componentName);
    void RemoveDataSource(std::string_view componentName);

    int Counter = 1;
    TStringList FDataSets;
    bool FUnidirectional = false;
    std::vector<TODBCQuery*> FDataSetList;
    std::vector<std::unique_ptr<TODBCQuery>> FQueries;
    std::vector<TNamedSource> FSources;
};

}  // namespace brevan
