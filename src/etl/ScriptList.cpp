/*
 * Connects the source database through its connection profile, loads the store list, and runs each
 * script of FileList in turn with the run's parameters. Execute takes the stored window from the
 * settings and ExportWindow decides which window is exported. RunScripts checks the run values,
 * connects, then runs each script. A stored window can move forward only when every script
 * succeeded, the run is no dry run and no window came from the command line. FSettings, FDataINI
 * and FDataFim are shared by these steps: the last two hold the window in use and are set back to
 * the stored window whenever it must stay. A script that cannot be prepared fails alone, but the
 * operator declining its parameters ends the run.
 */
#include "etl/ScriptList.h"

#include "AppCommon/UDBCommon.h"
#include "XALDAC/DACErrorInfo.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/ProductTraits.h"
#include "app/OperatorHooks.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "app/SettingsKeys.h"
#include "app/ConnectionProfiles.h"
#include "etl/DateWindow.h"
#include "etl/UExportScript.h"
#include "query/SQLParser.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/FormatDateTime.h"
#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace brevan {

namespace {

// Store '0' sorts first (ordergroup 0) and the rest by description; a store whose deleted is
// neither 0 nor null is left out.
const char* const StoresSQL =
    "select code,description , case when code = '0' then 0 else 1 end ordergroup \r\n"
    "from store where (deleted = 0 or deleted is null) \r\n"
    "order by ordergroup,description";

struct TUserParam {
    std::string Name, Value;
};

// Splits at the first '=' and trims and upper-cases both sides, so a value loses its letter case:
// " region = north" gives REGION and NORTH. An entry without '=' gives an empty name and value.
TUserParam SplitUserParam(const std::string& entry) {
    size_t equals = entry.find('=');
    if (equals == std::string::npos) return {};
    return {UpperCase(Trim(entry.substr(0, equals))), UpperCase(Trim(entry.substr(equals + 1)))};
}

}  // namespace

// Only ASCII letters, digits and '_' pass; the unsigned char makes any byte above 127 fail instead
// of reaching a signed compare. An empty name fails.
bool IsParameterIdentifier(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

TScriptList::TScriptList() : FDatabase(std::make_unique<TDACDatabase>()) {
    FDatabase->LoginPrompt = false;
}

// The app-wide database is cleared only when it is this list's own, so that pointer never outlives
// the database it names.
TScriptList::~TScriptList() {
    if (AppDatabase() == FDatabase.get()) SetAppDatabase(nullptr);
}

void TScriptList::Load() {
    FileList.Clear();
    // A blank or missing folder leaves FileList empty.
    if (IsBlank(FScriptsDir) || !DirectoryExists(FScriptsDir)) return;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FScriptsDir)) {
        std::string name = entry.path().filename().string();
        // is_regular_file keeps out folders and other entries whose names end in ".etl".
        if (EndsText(".etl", name) && entry.is_regular_file()) names.push_back(name);
    }
    // Sorting by name makes the run order independent of the order the directory lists files in.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) FileList.Add(IncludeTrailingPathDelimiter(FScriptsDir) + name);
}

void TScriptList::ConnectDatabase(const TRunSettings& settings) {
    FSettings = &settings;
    // Detached before Close and set again only after a successful open and store load, so the
    // app-wide pointer never names a half-connected database.
    if (AppDatabase() == FDatabase.get()) SetAppDatabase(nullptr);
    FDatabase->Close();
    CheckDatabaseType(settings.Source.Type, settings::SecDatabase);
    EnsureConnectionProfiles(settings.SettingsFile);
    ApplyConnectionProfile(*FDatabase, settings.Source.Type, settings.Source.Server, settings.Source.Database,
                           settings.SettingsFile);
    FDatabase->QueryTimeout = settings.QueryTimeout;
    FDatabase->SetLoginTimeOut(settings.LoginTimeout);
    LogText(" Connect to: " + FDatabase->DatabaseName + "@" + FDatabase->ServerName);
    // Checked only after the profile is applied, since the profile sets DatabaseName.
    if (IsBlank(FDatabase->DatabaseName)) throw Exception("Database not defined");
    // The SQLite driver would create an empty database in place of a
    // missing one, and the run would export nothing from it.
    if (settings.Source.Type == dtSQLite && !FileExists(FDatabase->DatabaseName))
        throw Exception("The SQLite database \"" + FDatabase->DatabaseName + "\" ([DATABASE] DATABASE) does not exist");
    // Parsed before Open, so a bad SELECTED_STORES fails the run before any connect.
    const std::vector<std::string> selected = ParseSelectedStores(settings.SelectedStores, "[PARAMS] SELECTED_STORES");
    try {
        FDatabase->Open();
        LoadStores(selected);
    } catch (const EODBCError& error) {
        // A database another process holds locked is the run's error, and
        // it says so first. A failed connect leaves no product to ask, so
        // the profile's product tells a lock from other failures.
        const TProductTraits& product = ProductTraits(ConnectionProfileOf(settings.Source.Type)->Product);
        // Every failure other than a lock is rethrown unchanged.
        if (ClassifyError(product, error) != ecLock) throw;
        throw Exception("The store database \"" + FDatabase->DatabaseName +
                        "\" is locked by another process or transaction: " + error.what());
    }
    SetAppDatabase(FDatabase.get());
}

void TScriptList::LoadStores(const std::vector<std::string>& selected) {
    FStores.clear();
    try {
        // A read on the database's own connection: no transaction needed.
        TDACSQL query(FDatabase.get(), nullptr, StoresSQL);
        query.ExecQuery();
        for (; !query.Eof(); query.Next()) {
            TStoreRow row{query.Fields(0).AsString(), query.Fields(1).AsString()};
            // With no selection every store is checked; otherwise only stores whose code equals a
            // selected entry exactly.
            row.Checked = selected.empty() || std::find(selected.begin(), selected.end(), row.Code) != selected.end();
            FStores.push_back(row);
        }
    } catch (const EODBCError& error) {
        // A database without a store table has no stores; any other failure
        // (a lost connection, a permission refused) is the run's.
        if (FDatabase->ErrorClass(error) != ecTableNotFound)
            throw;
        // Drops any rows read before the failure, leaving the list empty.
        FStores.clear();
    }
}

void TScriptList::LoadScriptUserParams(const std::vector<std::string>& params) {
    UserParamsList.Clear();
    for (const std::string& entry : params) {
        UserParamsList.Add(entry);
        // The value registered is taken from the raw entry, trimmed but in its own letter case,
        // because SplitUserParam upper-cases it.
        if (const TUserParam param = SplitUserParam(entry); IsSecretName(param.Name))
            AddSecretValue(Trim(entry.substr(entry.find('=') + 1)));
    }
}

std::string ResolveScriptName(const std::string& scriptsDir, const std::string& name) {
    // rfind at position 0 is a starts-with test: "../a.etl" is kept as given, while "sub/a.etl"
    // and "a.etl" are joined to the scripts folder.
    bool givenAsPath = name.rfind('/', 0) == 0 || name.rfind("./", 0) == 0 || name.rfind("../", 0) == 0;
    return givenAsPath ? name : IncludeTrailingPathDelimiter(scriptsDir) + name;
}

bool TScriptList::ExecuteScript(const TRunSettings& settings, const std::vector<std::string>& scriptNames) {
    FSettings = &settings;
    // With no names, FileList stays as Load filled it; blank names are skipped.
    if (!scriptNames.empty()) {
        FileList.Clear();
        for (const std::string& name : scriptNames) {
            if (IsBlank(name)) continue;
            std::string file = ResolveScriptName(FScriptsDir, name);
            LogText(file);
            FileList.Add(file);
        }
    }
    return Execute(settings, true);
}

bool TScriptList::Execute(const TRunSettings& settings, bool autoRun) {
    FSettings = &settings;
    // Both passwords are registered before anything of the run is logged.
    AddSecretValue(settings.Http.Password);
    AddSecretValue(settings.Http.EncryptionPassword);
    // Truncating drops any time of day, so the window is whole days; FStoredWindow keeps the
    // settings' window to go back to.
    FStoredWindow = {std::trunc(settings.DataIni), std::trunc(settings.DataFim)};
    FDataINI = FStoredWindow.Ini;
    FDataFim = FStoredWindow.Fim;
    bool allSucceeded = false;
    try {
        allSucceeded = ExportWindow(autoRun);
    } catch (...) {
        LogWindowKept();
        throw;
    }
    if (!allSucceeded) LogWindowKept();
    // A stop signal from here on cannot undo the run: the process exits 0.
    else if (autoRun) MarkWorkDone();
    return allSucceeded;
}

// Exports the stored window, or the one the command line gives; a stored
// window moves on only after the run, and never past today.
bool TScriptList::ExportWindow(bool autoRun) {
    // This compares the stored window; a window given by the parameters is not checked here.
    if (FDataFim < FDataINI)
        throw Exception("The date window ends before it starts (DATAINI " + DayNumberText(FDataINI) + ", DATAFIM " +
                        DayNumberText(FDataFim) + ")");
    const std::optional<TDateWindow> given = WindowGivenByParams(UserParams(), FStoredWindow);
    const TDateTime today = Date();
    // Only a stored window is held back when it starts after today; it returns true without
    // connecting or running any script.
    if (!given && FDataINI > today) {
        WriteLog(" The date window " + WindowText(FStoredWindow) + " starts after today (" + DayISOText(today) +
                 "): nothing is exported and the window stays");
        return true;
    }
    if (given) {
        FDataINI = given->Ini;
        FDataFim = given->Fim;
    }
    if (FSettings->DryRun)
        WriteLog(" Dry run (--dry-run): the scripts run inside transactions that are rolled back; no file is "
                 "published, nothing is uploaded or started, and the date window and the counters stay");
    // A false result reaches Execute, which logs that the window stays.
    if (!RunScripts(autoRun)) return false;
    if (FSettings->DryRun) {
        FDataINI = FStoredWindow.Ini;
        FDataFim = FStoredWindow.Fim;
        WriteLog(" Dry run: every pass was rolled back and nothing was published, uploaded or started; the date "
                 "window stays " + WindowText(FStoredWindow));
        return true;
    }
    if (!given) {
        MoveWindowForward(today);
        return true;
    }
    // A command-line window is exported once and never written to the settings.
    FDataINI = FStoredWindow.Ini;  // what the window shows afterwards
    FDataFim = FStoredWindow.Fim;
    WriteLog(" The date window given on the command line, " + WindowText(*given) +
             ", was exported; the stored window stays " + WindowText(FStoredWindow));
    return true;
}

// An entry without '=' becomes an empty pair and is kept in place.
std::vector<std::pair<std::string, std::string>> TScriptList::UserParams() const {
    std::vector<std::pair<std::string, std::string>> params;
    for (int i = 0; i < UserParamsList.Count(); ++i) {
        TUserParam param = SplitUserParam(UserParamsList[i]);
        params.emplace_back(std::move(param.Name), std::move(param.Value));
    }
    return params;
}

bool TScriptList::RunScripts(bool autoRun) {
    CheckRunValues();
    ConnectDatabase(*FSettings);
    int toRun = 0;
    // Counted with the same test as the loop below, so the watcher learns the total before any
    // script starts.
    for (int i = 0; i < FileList.Count(); ++i)
        if (autoRun || FSettings->ScriptTicked(ExtractFileName(FileList[i]))) ++toRun;
    Watcher().RunStarted(toRun);
    bool allSucceeded = true;
    for (int i = 0; i < FileList.Count(); ++i) {
        // Checked before every script, so a stop takes effect between scripts by throwing, which
        // Execute reports as a kept window.
        if (Cancel) Cancel->ThrowIfCancelled();
        else ThrowIfStopRequested();
        const std::string& file = FileList[i];
        if (!autoRun && !FSettings->ScriptTicked(ExtractFileName(file))) continue;
        TScriptOutcome outcome = RunScript(file);
        // Returning at once skips the remaining scripts, and the window stays.
        if (outcome == TScriptOutcome::soCancelled) return false;  // the operator declined: nothing more
        if (outcome == TScriptOutcome::soFailed) allSucceeded = false;
    }
    return allSucceeded;
}

// Values that reach SQL as text, or that decide the window, are checked
// before anything runs: a bad one fails the run, naming it.
void TScriptList::CheckRunValues() {
    // The settings' stores come first; each SELECTED_STORES user parameter replaces them, so the
    // last one wins.
    FSelectedStoresText = SelectedStoresText(ParseSelectedStores(FSettings->SelectedStores, "[PARAMS] SELECTED_STORES"));
    for (int i = 0; i < UserParamsList.Count(); ++i) {
        const TUserParam param = SplitUserParam(UserParamsList[i]);
        if (param.Name == "SELECTED_STORES")
            FSelectedStoresText = SelectedStoresText(ParseSelectedStores(param.Value, "The parameter SELECTED_STORES"));
        TDateTime day = 0;
        // DATA must read as a date in the settings' format or in the C format; it is only checked
        // here, not stored.
        if (param.Name == "DATA" &&
            !TryStrToDate(param.Value, day, FSettings->Formats) && !TryStrToDate(param.Value, day, CFormatSettings()))
            throw Exception("The parameter " + param.Name + " \"" + param.Value + "\" is not a date: write it as " +
                            FSettings->Formats.ShortDateFormat + " or yyyy-mm-dd");
    }
}

void TScriptList::LogWindowKept() {
    FDataINI = FStoredWindow.Ini;
    FDataFim = FStoredWindow.Fim;
    WriteLog(" The run did not complete: the date window stays " + DayNumberText(FStoredWindow.Ini) + " - " +
             DayNumberText(FStoredWindow.Fim) +
             ", so the next run exports the same period again");
}

// Each script gets its own TExportScript sharing the list's database, progress and cancel, and
// released when this returns.
TScriptList::TScriptOutcome TScriptList::RunScript(const std::string& file) {
    auto script = std::make_unique<TExportScript>();
    script->SetDatabase(FDatabase.get());
    script->Progress = Progress;
    script->Cancel = Cancel;
    // A script that cannot be read (missing, a folder, a FIFO, damaged) fails
    // alone: the scripts after it still run.
    try {
        script->SetScriptName(file);
        switch (AskDeclaredParams(*script, file)) {
        case TDeclaredParams::dpCancelled:
            return TScriptOutcome::soCancelled;
        case TDeclaredParams::dpNoOperator:
            throw Exception("The script " + file +
                            " declares parameters and none of them was given on the command line; a run without "
                            "a window cannot ask for them");
        case TDeclaredParams::dpReady:
            break;
        }
    } catch (const std::exception& e) {
        Watcher().ScriptStarted(file);
        WriteLog("------------ Error --------------");
        WriteLog(e.what());
        WriteErrorLine(file, e.what());
        Watcher().ScriptEnded(file, false);
        return TScriptOutcome::soFailed;
    }
    // Added after the declared parameters, so those come first.
    AddRunParams(*script, file);
    return script->Execute(*FSettings) ? TScriptOutcome::soSucceeded : TScriptOutcome::soFailed;
}

bool TScriptList::UserParamNamed(const TStringList& names) const {
    for (int i = 0; i < UserParamsList.Count(); ++i) {
        TUserParam param = SplitUserParam(UserParamsList[i]);
        // Names are compared in their upper-cased form; an entry without '=' never matches.
        if (!param.Name.empty() && names.IndexOf(param.Name) >= 0) return true;
    }
    return false;
}

// The parameters a script declares are asked for unless the command line
// gives one of them; the values given become the script's first parameters.
TScriptList::TDeclaredParams TScriptList::AskDeclaredParams(TExportScript& script, const std::string& file) {
    TSQLParser parser;
    parser.SetDataBase(FDatabase.get());
    parser.Parse(script.DefinitionText());
    if (parser.ParamCount() <= 0) return TDeclaredParams::dpReady;
    // One declared parameter given is enough to skip asking; each one not given is added empty.
    if (UserParamNamed(parser.ParamNames())) {
        // The declared parameters the command line leaves out are known, empty.
        const TStringList declared = parser.ParamNames();
        for (int i = 0; i < declared.Count(); ++i)
            if (!UserParamNamed(TStringList(declared[i])))
                script.AddEmptyDeclaredParam(declared[i]);
        return TDeclaredParams::dpReady;
    }
    TStringList document;
    parser.GetParamsAsXML(document);
    // A blank document leaves nothing to ask, so the script runs as it is.
    if (IsBlank(document.Text())) return TDeclaredParams::dpReady;
    std::string values;
    switch (OperatorHooks().AskParamValues(TParamAsker::paScriptRun, ExtractFileName(file), document.Text(), values)) {
    case TParamValuesAnswer::pvNoOperator:
        return TDeclaredParams::dpNoOperator;
    case TParamValuesAnswer::pvCancelled:
        return TDeclaredParams::dpCancelled;
    case TParamValuesAnswer::pvGiven:
        break;
    }
    TDACParams given;
    // The operator's values become parameters in the order the XML lists them.
    AssignXMLParamValues(values, given);
    for (int i = 0; i < given.Count(); ++i)
        script.AddParam(given[i].DataType(), given[i].Name(), false, given[i].AsVariant());
    return TDeclaredParams::dpReady;
}

void TScriptList::AddRunParams(TExportScript& script, const std::string& file) {
    // These run parameters are added to every script; DATA and DATAINI both carry the window's
    // first day.
    script.AddParam(ftString, "SELECTED_STORES", false, Variant(FSelectedStoresText));
    script.AddParam(ftDate, "DATA", false, Variant::FromDate(FDataINI));
    script.AddParam(ftDate, "DATAINI", false, Variant::FromDate(FDataINI));
    script.AddParam(ftDate, "DATAFIM", false, Variant::FromDate(FDataFim));
    // Rounding is chosen by the script's file name.
    TRoundingSettings rounding = FSettings->RoundingFor(ExtractFileName(file));
    script.AddParam(ftInteger, "ROUNDCURR", false, Variant(std::int32_t(rounding.RoundCurr)));
    script.AddParam(ftInteger, "ROUNDTOT", false, Variant(std::int32_t(rounding.RoundTot)));
    script.AddParam(ftInteger, "ROUNDQNT", false, Variant(std::int32_t(rounding.RoundQnt)));
    for (int i = 0; i < UserParamsList.Count(); ++i) {
        TUserParam param = SplitUserParam(UserParamsList[i]);
        // The window's days reach the script as the run's DATAINI and DATAFIM.
        if (param.Name.empty() || param.Value.empty() || param.Name == "SELECTED_STORES" ||
            param.Name == "DATAINI" || param.Name == "DATAFIM")
            continue;
        if (!IsParameterIdentifier(param.Name)) {
            WriteLog("User parameter ignored: \"" + param.Name + "\" is not a name of letters, digits and \"_\"");
            continue;
        }
        // Values reach the script as strings, upper-cased by SplitUserParam.
        script.AddParam(ftString, param.Name, false, Variant(param.Value));
    }
}

void TScriptList::MoveWindowForward(TDateTime today) {
    // Both keys go in one write, so the settings never hold a new start with an old end.
    const TDateWindow next = NextWindow({FDataINI, FDataFim}, today);
    WriteSettings(TSettingKind::Float, settings::SecParams, FSettings->SettingsFile,
                  {{settings::KeyDataIni, next.Ini}, {settings::KeyDataFim, next.Fim}});
    // Compared with the end of the window just exported, before FDataFim takes the next window.
    if (FDataFim >= today)
        WriteLog(" Today (" + DayISOText(today) + ") is in the window just exported and may still have data to "
                 "come: the next window starts today, so the next run exports it again");
    FDataINI = next.Ini;
    FDataFim = next.Fim;
    LogText(" Next date window: " + DayNumberText(next.Ini) + " - " + DayNumberText(next.Fim));
}

// Until settings are known the log type is 0.
void TScriptList::LogText(const std::string& text) { WriteLogGated(FSettings ? FSettings->LogType : 0, text); }

}  // namespace brevan
