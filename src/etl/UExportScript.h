// One run of one ETL script: reads the script's CONFIG, opens the grouping
// statement and, for every day of the range (when separated by day) and every
// grouping row, runs the script's datasets, hands them to the writer that
// OUTPUTYPE names, and starts the configured programs. What it does goes to
// the run log and, at the end, to the log table.
//
//   TExportScript script;
//   script.SetDatabase(&database);
//   script.SetScriptName(file);          // loads it: "File \"...\" not found."
//   script.AddParam(ftDate, "DATAINI", false, Variant::FromDate(day));
//   bool ok = script.Execute(settings);   // the run's TRunSettings
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "XALDAC/DACParams.h"
#include "app/RunSettings.h"
#include "XALDAC/DACTransaction.h"
#include "XALDAC/DACQuery.h"
#include "export/ExportOutput.h"
#include "export/ExportWriter.h"
#include "export/RunProgress.h"
#include "query/UReportDataSetsEx.h"
#include "rtl/Variant.h"

namespace brevan {

class TDACDatabase;

class TExportScript {
public:
    TExportScript();
    ~TExportScript();
    TExportScript(const TExportScript&) = delete;
    TExportScript& operator=(const TExportScript&) = delete;

    const std::string& ScriptName() const { return FScriptName; }
    // Loads the script; raises EFileError "File \"<name>\" not found." when missing.
    void SetScriptName(const std::string& value);
    TDACDatabase* Database() const { return FDatabase; }
    void SetDatabase(TDACDatabase* value);

    // Who watches the run and who may stop it (neither owned; may stay null).
    TRunProgress* Progress = nullptr;
    const TRunCancel* Cancel = nullptr;

    TDACParams& Params() { return FParams; }
    // Replaces a parameter of that name by a new input parameter.
    void AddParam(TFieldType fieldType, const std::string& name, bool visible, const Variant& value);
    // A declared parameter the command line left out: NULL wherever the
    // datasets name it.
    void AddEmptyDeclaredParam(const std::string& name);

    // The definition text of the loaded script.
    const std::string& DefinitionText() const { return RDM->DataSetsText(); }

    // One run with the run's settings (its formats among them). Never
    // raises: errors are logged (whatever the log type) and reported by the
    // result, false when the run failed.
    bool Execute(const TRunSettings& settings);

private:
    // The statement with each SCRIPT block replaced by what it printed.
    std::string ExpandScripts(const std::string& sql);
    void ReadConfig();
    struct TPassState;
    void RunDays();
    void RunPass(TDataSet& group, TPassState& state);
    // The writer's result (rows per dataset, files).
    TWriterResult RunWriter(TDataSet& group);
    void PrintDryRunPass(const TDataSet& group, const TWriterResult& written);
    void CommitPass();
    void CheckSections();
    void RollbackPass() noexcept;
    void StartProgramsForFiles(const TWriterResult& written);
    void StartProgram(const std::string& program, const std::vector<std::string>& arguments);
    void BindGroupParams();
    void AddGroupColumnsAsParams(const TDataSet& group);
    void SetDayParams(int day);
    void HandParamsToDataSets();
    void LogText(const std::string& text);
    void LogAlways(const std::string& text);
    void LogToTable(int day, const std::string& text);
    void CheckCancel() const;
    TRunProgress& Watcher() const { return Progress ? *Progress : NoRunProgress(); }

    const TRunSettings* FSettings = nullptr;
    std::unique_ptr<TDACTransaction> Transaction;
    TDACParams FParams;
    std::string FScriptName;
    std::unique_ptr<TReportDataModuleEx> RDM;
    TDACDatabase* FDatabase = nullptr;
    std::string ExportType = "xml";
    // The program started for each published file: the settings', or CONFIG's EXECUTE.
    std::string FProgramAfterFile;
    bool FileByDay = false;
    std::string logtodb;
    std::string GroupSQLText;
    std::string FRunSummary;
    int FDayInProcess = 0;
    // Passes run so far in this script run (every day's), for the dry run's report.
    int FPassCount = 0;
    // The run's parameters, before the grouping row's columns join them.
    std::vector<std::string> FRunParamNames;
    // The grouping query and its own transaction live only inside Execute.
    std::unique_ptr<TDACQuery> FGroupQuery;
    TPublishedFiles FRunFiles;
};

}  // namespace brevan
