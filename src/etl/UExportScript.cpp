#include "etl/UExportScript.h"

#include "AppCommon/UDBCommon.h"
#include "XALDAC/DACDatabase.h"
#include "app/LogTable.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "etl/DryRunReport.h"
#include "etl/ScriptFile.h"
#include "etl/ScriptSections.h"
#include "export/RowPlace.h"
#include "export/WriterRegistry.h"
#include "query/Script.h"
#include "query/Sections.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/Process.h"
#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace brevan {

namespace {

void RemoveParam(TDACParams& params, const std::string& name) {
    if (!params.FindParam(name)) return;
    TDACParams kept;
    for (int i = 0; i < params.Count(); ++i) {
        if (SameText(params[i].Name(), name)) continue;
        TDACParam& copy = kept.Add();
        copy.Assign(params[i]);
        copy.SetName(params[i].Name());
    }
    params.Clear();
    params.MoveFrom(kept);
}

// Tag of a declared parameter the command line left out: known, NULL, and
// kept out of the grouping statement (which would make it an empty text).
constexpr std::int32_t kEmptyDeclaredTag = 2;

// The parameters the grouping statement hands on as columns.
std::vector<std::string> ParamNames(const TDACParams& params) {
    std::vector<std::string> names;
    for (int i = 0; i < params.Count(); ++i)
        if (params[i].Tag() != kEmptyDeclaredTag) names.push_back(params[i].Name());
    return names;
}

// The store table (or view) and its columns as the catalogue spells them,
// for the store grouping. Quoted for the product, so that a column named
// like a keyword ("group") or holding a blank still selects, and a table
// name keeps its letter case where names are case-sensitive (MariaDB).
TStoreTable StoreColumns(TDACDatabase* database) {
    TStoreTable table;
    if (!database) return table;
    const char quote = database->QuoteChar();
    auto quoted = [quote](const std::string& name) {
        if (quote == ' ' || quote == '\0') return name;
        const std::string mark(1, quote);
        return mark + StringReplace(name, mark, mark + mark, true, false) + mark;
    };
    for (const TFieldInfo& info : database->GetFieldNames("STORE"))
        table.Columns.push_back({quoted(info.FieldName), IsLargeColumn(info.DataType)});
    table.Name = quoted(database->CatalogTableName("STORE"));
    return table;
}

// A day of a script that separates by day: the run's DATAINI or DATAFIM (the
// window, checked when it was read). A day outside the calendar's days would
// make no pass, or hundreds of thousands of them.
int PassDay(const TDACParams& params, const char* name) {
    const TDACParam& param = params.ParamByName(name);
    const double day = param.IsNull() ? 0 : param.AsVariant().AsDouble();
    if (!IsWindowDay(day))
        throw Exception("The parameter " + std::string(name) + " \"" + FloatToStr(day, CFormats()) +
                        "\" is not a day of a date window (31 December 1899 to 31 December 9999)");
    return static_cast<int>(std::trunc(day));
}

std::uintmax_t FileSizeOf(const std::string& path) {
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

}  // namespace

struct TExportScript::TPassState {
    int Row = 0;
};

TExportScript::TExportScript() : Transaction(std::make_unique<TDACTransaction>()), RDM(std::make_unique<TReportDataModuleEx>()) {
    Transaction->DefaultAction = TACommit;
}

TExportScript::~TExportScript() = default;

void TExportScript::SetScriptName(const std::string& value) {
    RDM->SetDataSets(LoadScriptDefinition(value));
    FScriptName = value;
}

void TExportScript::SetDatabase(TDACDatabase* value) {
    if (Transaction->Active()) Transaction->SetActive(false);
    Transaction->SetDefaultDatabase(value);
    FDatabase = value;
}

void TExportScript::AddParam(TFieldType fieldType, const std::string& name, bool visible, const Variant& value) {
    RemoveParam(FParams, name);
    TDACParam& param = FParams.CreateParam(fieldType, name, ptInput);
    param.SetValue(value);
    param.SetTag(visible ? 1 : 0);
}

void TExportScript::AddEmptyDeclaredParam(const std::string& name) {
    AddParam(ftString, name, false, Variant::Null());
    FParams.ParamByName(name).SetTag(kEmptyDeclaredTag);
}

void TExportScript::ReadConfig() {
    ExportType = "xml";
    FileByDay = false;
    logtodb.clear();
    CheckSections();
    TScriptRunConfig config = ReadScriptRunConfig(RDM->DataSetsText(), ParamNames(FParams),
                                                  [this] { return StoreColumns(FDatabase); });
    CheckWriterName(config.ExportType);
    ExportType = config.ExportType;
    FileByDay = config.FileByDay;
    FProgramAfterFile = config.ExecuteAfterFile ? *config.ExecuteAfterFile : FSettings->ExecuteAfterFile;
    GroupSQLText = config.GroupSQLText;
    CheckLogTableValue(FScriptName, config.LogToDB);
    logtodb = config.LogToDB;
}

// A section name the reader would skip is said (a typo must not pass as a
// run that exported nothing); a script without datasets, or with two of one
// name (the first would be dropped), is an error.
void TExportScript::CheckSections() {
    const std::string& definition = DefinitionText();
    for (const std::string& warning : UnknownSectionNames(definition)) {
        LogAlways("Warning: " + warning);
        WriteWarningLine(FScriptName, warning);
    }
    if (!SectionExists(definition, "DATASET")) throw Exception("The script has no <DATASET> section: it exports nothing");
    std::vector<std::string> names = DataSetNames(definition);
    std::sort(names.begin(), names.end());
    if (auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end())
        throw Exception("Two datasets of the script are named " + *twice);
}

std::string TExportScript::ExpandScripts(const std::string& sql) {
    TDACParams copies;
    for (int i = 0; i < FParams.Count(); ++i) {
        TDACParam& copy = copies.Add();
        copy.Assign(FParams[i]);
        copy.SetName(UpperCase(FParams[i].Name()));
        // No store selected means every store: the store grouping's block
        // then writes no WHERE clause instead of an empty IN list.
        bool noStores = SameText(FParams[i].Name(), "SELECTED_STORES") && IsBlank(FParams[i].AsString());
        if (noStores) copy.SetValue(Variant::Null());
        else if (FParams[i].IsNull()) copy.SetValue(Variant(std::string()));
    }
    TScript script;
    script.Database = FDatabase;
    script.Transaction = Transaction.get();
    script.Limits.Formats = FSettings->Formats;
    script.Limits.AllowFileWrites = script.Limits.AllowFileWrites && !FSettings->DryRun;
    // Printed text lands in the SQL as it is: it is never run as a block.
    return script.ExecuteScripts(sql, "SCRIPT", nullptr, &copies);
}

bool TExportScript::Execute(const TRunSettings& settings) {
    FSettings = &settings;
    Watcher().ScriptStarted(FScriptName);
    bool ok = true;
    std::string message;
    try {
        ReadConfig();
    } catch (const std::exception& e) {
        ok = false;
        message = e.what();
    }
    if (ok) {
        try {
            RunDays();
        } catch (const std::exception& e) {
            ok = false;
            message = e.what();
        }
        FGroupQuery.reset();
        LogToTable(FDayInProcess, FRunSummary);
    }
    if (!ok) {
        RollbackPass();
        LogToTable(FDayInProcess, "ERROR : " + message);
        if (!LogTypeWritesFile(FSettings->LogType)) LogAlways("   Script Name: " + FScriptName);
        LogAlways("------------ Error --------------");
        LogAlways(message);
        WriteErrorLine(FScriptName, message);
    }
    Watcher().ScriptEnded(FScriptName, ok);
    return ok;
}

void TExportScript::RunDays() {
    if (!FDatabase) throw Exception("Database not defined");
    // The grouping statement reads on the database's own connection, so a
    // run whose passes write nothing needs no other.
    FGroupQuery = std::make_unique<TDACQuery>(FDatabase, nullptr);
    FGroupQuery->Formats = FSettings->Formats;
    TDACQuery& group = *FGroupQuery;

    int firstDay = 1, lastDay = 1;
    if (FileByDay) {
        firstDay = PassDay(FParams, "DATAINI");
        lastDay = PassDay(FParams, "DATAFIM");
    }
    FDayInProcess = 0;
    RDM->SetUnidirectional(true);
    RDM->SetFormats(FSettings->Formats);
    RDM->SetDataBase(FDatabase);
    RDM->SetTransaction(Transaction.get());
    HandParamsToDataSets();
    FRunSummary.clear();
    FPassCount = 0;
    FRunParamNames = ParamNames(FParams);
    TPassState state;
    for (int day = firstDay; day <= lastDay; ++day) {
        CheckCancel();
        FDayInProcess = day;
        if (FileByDay) SetDayParams(day);
        group.Close();
        group.SetSQLText(ExpandScripts(GroupSQLText));
        BindGroupParams();
        group.Open();
        // Every grouping row is read before the first pass: no cursor of
        // it stays open on that connection while the passes use it.
        const TRowPlace groupRows{"the grouping statement"};
        LastRow(group, groupRows);
        FirstRow(group, groupRows);
        AddGroupColumnsAsParams(group);
        HandParamsToDataSets();
        state.Row = 0;
        for (FirstRow(group, groupRows); !group.Eof(); NextRow(group, groupRows)) RunPass(group, state);
        group.Close();
    }
    // Blocks of the grouping statement may write outside any pass.
    CommitPass();
    const std::string& afterScript = FSettings->ExecuteAfterScript;
    if (FSettings->DryRun) {
        if (!Trim(afterScript).empty()) LogText(" Dry run: " + afterScript + " ([EXECUTE] AFTERSCRIPT) not started");
        return;
    }
    LogText(" EXECUTE: " + afterScript);
    FRunSummary += "\r EXECUTE: " + afterScript;
    if (!Trim(afterScript).empty()) StartProgram(Trim(afterScript), {});
}

void TExportScript::SetDayParams(int day) {
    for (const char* name : {"DATAINI", "DATAFIM"}) {
        FParams.ParamByName(name).SetValue(Variant::FromDate(day));
    }
    HandParamsToDataSets();
}

void TExportScript::BindGroupParams() {
    TODBCParams& params = FGroupQuery->Params();
    for (int i = 0; i < params.Count(); ++i) {
        TDACParam* run = FParams.FindParam(params[i].Name());
        if (!run) continue;
        if (run->IsNull()) {
            params[i].SetValue(Variant(std::string()));
        } else {
            params[i].Assign(*run);
            params[i].SetName(run->Name());
        }
    }
}

void TExportScript::AddGroupColumnsAsParams(const TDataSet& group) {
    for (int i = 0; i < group.FieldCount(); ++i) {
        const TField& field = group.Fields(i);
        if (FParams.FindParam(field.Name())) continue;
        AddParam(field.DataType(), field.Name(), false, field.IsNull() ? Variant::Null() : field.AsVariant());
    }
}

void TExportScript::HandParamsToDataSets() { RDM->SetAppParams(FParams); }

void TExportScript::RunPass(TDataSet& group, TPassState& state) {
    CheckCancel();
    ++state.Row;
    ++FPassCount;
    Watcher().PassStarted(FDayInProcess, state.Row);
    LogText(" EXPORT");
    std::string paramText = "   Params:";
    for (int i = 0; i < group.FieldCount(); ++i) {
        const TField& field = group.Fields(i);
        paramText += "\r\n   " + field.Name() + "  : " + field.AsString();
        if (TDACParam* param = FParams.FindParam(field.Name()))
            param->SetValue(field.IsNull() ? Variant::Null() : field.AsVariant());
    }
    HandParamsToDataSets();
    LogText(paramText);
    FRunSummary += (FRunSummary.empty() ? "" : "\r") + std::string(" EXPORT") + "\r" + paramText;

    const std::string typeLine = "   Type       : " + ExportType;
    const std::string nameLine = "   Script Name: " + FScriptName;
    try {
        try {
            RDM->Execute();
        } catch (const std::exception& e) {
            LogText(typeLine);
            LogText(nameLine);
            LogAlways(std::string("   ERROR: ") + e.what());
            FRunSummary += "\r" + typeLine + "\r" + nameLine + "\r   ERROR: " + e.what();
            throw;
        }
        LogText(typeLine);
        LogText(nameLine);
        FRunSummary += "\r" + typeLine + "\r" + nameLine;
        const TWriterResult written = RunWriter(group);
        if (FSettings->DryRun) PrintDryRunPass(group, written);
        // The pass's clean-up statements belong to it, so they run before
        // its commit; the next pass starts from closed datasets anyway.
        RDM->ClearDataSets();
        CommitPass();
    } catch (...) {
        RollbackPass();
        throw;
    }
}

// What the pass wrote (unnamed datasets, script blocks, clean-up
// statements) is kept only once its files are published; a dry run keeps
// nothing.
void TExportScript::CommitPass() {
    if (FSettings->DryRun) RollbackPass();
    else if (Transaction->Active()) Transaction->Commit();
}

// A failed pass leaves the database as it found it. A rollback that fails
// too is logged: the error that failed the pass is the one to report.
void TExportScript::RollbackPass() noexcept {
    try {
        if (Transaction->Active()) Transaction->Rollback();
    } catch (const std::exception& e) {
        LogAlways(std::string("   Rolling back the pass: ") + e.what());
    } catch (...) {
    }
}

TWriterResult TExportScript::RunWriter(TDataSet& group) {
    const TExportPlan plan = RDM->BuildPlan(FScriptName);
    TWriterContext context{.Settings = *FSettings,
                           .Plan = plan,
                           .Progress = Watcher(),
                           .Cancel = Cancel,
                           .GroupRow = &group,
                           .RunFiles = &FRunFiles};
    const TWriterResult written = CreateWriter(ExportType, context)->Write();
    for (const auto& [name, rows] : written.Rows) {
        LogText("   Dataset " + name + ": " + std::to_string(rows) + " rows");
        Watcher().RowsWritten(name, rows);
    }
    for (const std::string& path : written.Files) {
        std::uintmax_t size = FileSizeOf(path);
        LogText("   File: " + path + " (" + std::to_string(size) + " bytes)");
        Watcher().FilePublished(path, size);
    }
    for (const std::string& path : written.DroppedFiles) LogText("   Dry run: " + path + " written and dropped");
    StartProgramsForFiles(written);
    return written;
}

namespace {

// A column of the grouping row that only repeats a run parameter: the
// grouping statement hands every parameter on as a column, and a driver
// names a column that comes twice NAME_1.
bool RepeatsRunParam(const std::string& column, const std::vector<std::string>& runParams) {
    for (const std::string& name : runParams) {
        if (SameText(column, name)) return true;
        if (column.size() > name.size() + 1 && StartsText(name + "_", column) &&
            column.find_first_not_of("0123456789", name.size() + 1) == std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

// The pass's header (its window, and the grouping row's own columns), then
// each dataset the pass ran: named ones with the rows the writer read.
void TExportScript::PrintDryRunPass(const TDataSet& group, const TWriterResult& written) {
    TDryRunValues values;
    for (const char* name : {"DATAINI", "DATAFIM"})
        if (const TDACParam* param = FParams.FindParam(name)) values.emplace_back(name, DryRunValueText(param->AsVariant()));
    for (int i = 0; i < group.FieldCount(); ++i) {
        const TField& field = group.Fields(i);
        if (RepeatsRunParam(field.Name(), FRunParamNames)) continue;
        values.emplace_back(field.Name(), DryRunValueText(field.IsNull() ? Variant::Null() : field.AsVariant()));
    }
    std::string text = DryRunPassHeader(ExtractFileName(FScriptName), FPassCount, values);
    int unnamed = 0;
    for (TODBCQuery* query : RDM->DataSetList()) {
        const TComponentName component = ParseComponentName(query->Name);
        if (component.Kind != TComponentKind::Query && component.Kind != TComponentKind::Unnamed) continue;
        TODBCStatement& statement = query->Statement();
        if (statement.ProcessedSQL().empty()) continue;
        TDryRunStatement shown;
        shown.Name = component.Name;
        shown.SQL = statement.ProcessedSQL();
        if (component.Kind == TComponentKind::Unnamed) {
            shown.UnnamedNumber = ++unnamed;
        } else {
            for (const auto& [name, rows] : written.Rows)
                if (SameText(name, component.Name)) shown.Rows = rows;
        }
        TODBCParams& params = statement.Params();
        for (int i = 0; i < params.Count(); ++i)
            shown.Params.emplace_back(params[i].Name(),
                                      DryRunValueText(params[i].IsNull() ? Variant::Null() : params[i].AsVariant()));
        text += DryRunStatementText(shown);
    }
    for (const std::string& path : written.DroppedFiles) text += DryRunDroppedFileText(path);
    PrintDryRun(text);
}

void TExportScript::StartProgramsForFiles(const TWriterResult& written) {
    std::string program = Trim(FProgramAfterFile);
    if (program.empty() || FSettings->DryRun) return;
    for (const std::string& path : written.Files) StartProgram(program, {path});
}

// A delivery that did not happen fails the script, so that the window stays
// and the next run delivers again: a program that cannot start, and with
// [EXECUTE] WAIT one that fails or outlives the wait.
void TExportScript::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string which = "\"" + program + "\"" + (arguments.empty() ? "" : " for \"" + arguments[0] + "\"");
    const int wait = FSettings->ExecuteWait;
    if (wait <= 0) {
        std::string error;
        if (!StartDetachedProgram(program, arguments, error)) throw Exception("Could not start " + which + ": " + error);
        return;
    }
    const TProgramEnd end = RunProgramWithin(program, arguments, wait, [this] {
        return Cancel ? Cancel->Cancelled() : StopRequested();
    });
    CheckCancel();
    if (!end.Started) throw Exception("Could not start " + which + ": " + end.Error);
    if (end.Stopped)
        throw Exception("The program " + which + " was still running after " + std::to_string(wait) +
                        " s ([EXECUTE] WAIT) and was stopped");
    if (end.Signal != 0)
        throw Exception("The program " + which + " was ended by signal " + std::to_string(end.Signal));
    if (end.ExitStatus != 0)
        throw Exception("The program " + which + " ended with exit status " + std::to_string(end.ExitStatus));
    LogText("   Program " + which + " ended with exit status 0");
}

void TExportScript::LogText(const std::string& text) { WriteLogGated(FSettings->LogType, text); }

void TExportScript::LogAlways(const std::string& text) { WriteLog(text); }

void TExportScript::LogToTable(int day, const std::string& text) {
    if (FSettings->DryRun) return;
    if (LogTypeWritesTable(FSettings->LogType)) WriteLogToDB(FScriptName, logtodb, text, day);
}

void TExportScript::CheckCancel() const {
    if (Cancel) Cancel->ThrowIfCancelled();
    else ThrowIfStopRequested();
}

}  // namespace brevan
