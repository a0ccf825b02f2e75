// The datasets of one script. The script's definition text declares them in
// tagged sections: DATASET (SQL sections, a NAME, a DATASOURCE naming the
// master), DEFINE macros, TEMPTABLE tables, SCRIPT/CODE blocks and the
// ONDESTROYREPORT clean-up. Execute turns them into open queries, each a
// component named "Q" + its name with a data source "D" + its name through
// which details follow it; unnamed ones are "NONE_" queries the writers skip.
//
//   TReportDataModuleEx module;
//   module.SetDataBase(&database);
//   module.SetTransaction(&transaction);
//   module.SetDataSets(scriptText);
//   module.Execute();   // the writers walk module.DataSetList()
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "XALDAC/DACParams.h"
#include "XALDAC/DataSet.h"
#include "query/ExportPlan.h"
#include "query/XALDACQuery.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringList.h"

namespace brevan {

class TDACDatabase;
class TDACTransaction;
class TXalDictionary;

class TReportDataModuleEx {
public:
    using TExecuteQuery = std::function<void(TReportDataModuleEx& sender, TXALDACQuery& query)>;
    using TAfterCreateDataSource = std::function<void(TReportDataModuleEx& sender, TDataSource& dataSource)>;

    TReportDataModuleEx();
    // Clears the datasets (clean-up statements, temporary tables). Never throws.
    ~TReportDataModuleEx();
    TReportDataModuleEx(const TReportDataModuleEx&) = delete;
    TReportDataModuleEx& operator=(const TReportDataModuleEx&) = delete;

    const std::string& Name() const { return FName; }
    // Keeps only letters and digits.
    void SetName(std::string_view name);

    TDACDatabase* DataBase() const { return FDatabase; }
    void SetDataBase(TDACDatabase* database) { FDatabase = database; }
    TDACTransaction* Transaction() const { return FTransaction; }
    // Starts the transaction when it is not active.
    void SetTransaction(TDACTransaction* transaction);
    TXalDictionary* Dictionary() const { return FXalDictionary; }
    void SetDictionary(TXalDictionary* dictionary) { FXalDictionary = dictionary; }
    // name=value constants for script blocks.
    TStringList& Constants() { return FConstants; }

    // The script's definition text (the whole ETL script during a run),
    // every line ended by CR LF. Kept whole, as it came: one copy of the
    // script is held however many lines it has.
    const std::string& DataSetsText() const { return FDataSets; }
    // Clears the current datasets first.
    void SetDataSets(std::string text);

    // The run parameters, copied into every query before it opens.
    TDACParams& AppParams() { return FAppParams; }
    void SetAppParams(const TODBCParams& params);

    // The run's formats, passed to every query and to the script blocks.
    void SetFormats(const TFormatSettings& formats) { FFormats = formats; }

    // Passed to every query: the writers never go back.
    bool Unidirectional() const { return FUnidirectional; }
    void SetUnidirectional(bool value) { FUnidirectional = value; }

    // Clears, builds and opens the datasets; always true.
    bool Execute();
    // Runs the clean-up statements, closes every query, drops the temporary tables.
    void ClearDataSets();
    // Builds the queries without opening them.
    void CreateDataSets();
    // Each SCRIPT (then CODE) block replaced by its output.
    std::string ProcessScripts(std::string text);

    // Takes a query as the component "Q" + name (replacing one of that name),
    // linked to the data source "D" + masterName when that exists, and
    // creates its data source "D" + name. A blank name gives the query a
    // "NONE_" name and no data source. Returns the query. CreateDataSets adds
    // its queries this way; tests of the writers add plain queries.
    TODBCQuery& AddDataSet(std::unique_ptr<TODBCQuery> query, const std::string& name,
                           const std::string& masterName = "", bool onDestroy = false);

    // The queries in creation order.
    const std::vector<TODBCQuery*>& DataSetList() const { return FDataSetList; }
    TXALDACQuery* GetLastDataSet() const { return FLastDataSet; }
    int DataSetCount() const { return FDataSetCount; }
    // What the writers export in this pass: the named datasets as they are now.
    TExportPlan BuildPlan(const std::string& scriptName) const;
    // The name of the data source dataSet follows ("D" + its master's name), or "".
    std::string MasterLinkName(const TDataSet& dataSet) const;
    // A query or data source by component name, without regard to case; null if none.
    TODBCQuery* FindQuery(std::string_view componentName) const;
    TDataSource* FindDataSource(std::string_view componentName) const;

    const std::string& ReportDescription() const { return FReportDescription; }
    const std::string& TranslateFields() const { return FTranslateFields; }
    // One timing line per query opened by Execute.
    const TStringList& ExecutionResult() const { return FExecutionResult; }
    // Author's names of the temporary tables and the names they were made under.
    const TStringList& OldTableNames() const { return FOldTableName; }
    const TStringList& NewTableNames() const { return FNewTableName; }

    TExecuteQuery OnBeforeExecuteQuery, OnAfterExecuteQuery;
    TAfterCreateDataSource AfterCreateDataSource;

private:
    struct TComponent {
        std::unique_ptr<TODBCQuery> Query;
        bool OnDestroy = false;  // a clean-up query: opened only when clearing
        bool CleanedUp = false;  // and only once
    };
    struct TNamedSource {
        std::string Name;
        std::unique_ptr<TDataSource> Source;
    };
    static std::string NameKey(std::string_view componentName);
    struct TOwnTable {
        std::string Name;
        TODBCConnection* Connection;
    };

    void CreateTempTables();
    void CreateDataSetQueries();
    void CreateQuery(const std::string& sql, const std::string& name, const std::string& master, bool onDestroy);
    void OpenQueries();
    void OpenQuery(TXALDACQuery& query);
    void CopyAppParams(TXALDACQuery& query);
    bool ReadsOutsideTransaction() const;
    void ApplyTranslations(TXALDACQuery& query, bool textHandlers);
    void RunOnDestroyQueries();
    void DropOwnTables();
    void RecordTable(const std::string& oldName, const std::string& newName);
    void FreeComponents();
    void RemoveQuery(std::string_view componentName);
    void RemoveDataSource(std::string_view componentName);
    static bool IsUnnamed(const TODBCQuery& query);

    std::string FName = "ReportDataModuleEx";
    int Counter = 1;
    TDACDatabase* FDatabase = nullptr;
    TDACTransaction* FTransaction = nullptr;
    TXALDACQuery* FLastDataSet = nullptr;
    TStringList FOldTableName, FNewTableName;
    std::vector<TOwnTable> FOwnTables;
    TStringList FConstants;
    std::string FReportDescription;
    std::string FTranslateFields;
    int FDataSetCount = 0;
    TXalDictionary* FXalDictionary = nullptr;
    std::string FDataSets;
    TDACParams FAppParams;
    TFormatSettings FFormats;
    bool FUnidirectional = false;
    std::vector<TODBCQuery*> FDataSetList;
    TStringList FExecutionResult;
    std::string ProcessedSQL;
    // The components, with maps so that adding one costs the same however
    // many there are: queries in creation order and by name, data sources by
    // name and by address (names as NameKey gives them).
    std::vector<TComponent> FQueries;
    std::unordered_map<std::string, TODBCQuery*> FQueryByName;
    std::unordered_map<std::string, TNamedSource> FSources;
    std::unordered_map<const TDataSource*, const TNamedSource*> FSourceByAddress;
};

}  // namespace brevan
