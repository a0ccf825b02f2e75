/*
 * Implements the object the program runs exports through. Both constructors hand the user
 * parameters and the scripts folder to the owned TScriptList, and the fuller one also fills the
 * source in Settings, connects and lists the stores. Execute and ExecuteAuto first take the
 * settings file's run lock and build the run's TRunSettings. They then pass it with the scripts to
 * TScriptList, so the lock is released only after the scripts have run and, in Execute, after the
 * date window has been copied back.
 */
#include "etl/UExporterScriptInterface.h"

#include "app/RunFormats.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "app/SettingsKeys.h"
#include "app/SettingsRunLock.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cmath>

namespace brevan {

namespace ks = settings;

TExportScriptInterface::TExportScriptInterface(const std::string& scriptsDir,
                                               const std::vector<std::string>& userparams)
    : FScriptList(std::make_unique<TScriptList>()) {
    FScriptList->LoadScriptUserParams(userparams);
    FScriptList->SetScriptsDir(scriptsDir);
    UserParams = userparams;
}

TExportScriptInterface::TExportScriptInterface(const std::string& scriptsDir,
                                               const std::vector<std::string>& userparams,
                                               int typeSourceDB, const std::string& serverSourceDB,
                                               const std::string& databaseSourceDB)
    : TExportScriptInterface(scriptsDir, userparams) {
    // ConnectDatabase passes Settings to the script list, so the source must be filled in before
    // it is called.
    Settings.Source.Type = typeSourceDB;
    Settings.Source.Server = serverSourceDB;
    Settings.Source.Database = databaseSourceDB;
    // An error leaves as it is, an ODBC error with its diagnostic records.
    ConnectDatabase();
    // LoadStores rebuilds FStoresList from the script list's stores, so it comes after the
    // connection.
    LoadStores();
}

TExportScriptInterface::~TExportScriptInterface() = default;

const std::vector<TStore>& TExportScriptInterface::LoadStores() {
    FStoresList.clear();
    for (const TStoreRow& row : FScriptList->Stores()) FStoresList.push_back({row.Code, row.Description});
    return FStoresList;
}

// cppcheck-suppress unusedFunction ; called by the window (next step of the product) to list the scripts to tick
const std::vector<TFileScript>& TExportScriptInterface::LoadFilesScript() {
    FScriptList->Load();
    FFileScriptList.clear();
    for (int i = 0; i < FScriptList->FileList.Count(); ++i) {
        std::string name = ExtractFileName(FScriptList->FileList[i]);
        // Code and name are both the file name without its folder; Path keeps the full name the
        // script list found.
        FFileScriptList.push_back({name, name, FScriptList->FileList[i]});
    }
    return FFileScriptList;
}

void TExportScriptInterface::GetIniDefinitions() {
    ScriptsDir = GetScriptsDir();
    FScriptList->SetScriptsDir(ScriptsDir);
    // The argument is read before the assignment, so the same settings file is read again and
    // every field the window had edited is replaced.
    Settings = LoadRunSettings(Settings.SettingsFile, GetCurrentDir());
}

TSettingsRunLock TExportScriptInterface::LockSettingsRun() const {
    // The wait limit is read from the file at each run, so a change needs no restart; the default
    // text goes through StrToInt64Def and gives 0 when it is not a whole number.
    long limit = static_cast<long>(ReadWholeNumberSetting(ReadSettingsFile(Settings.SettingsFile), ks::SecParams,
                                                          ks::KeyRunLockTimeout, StrToInt64Def(ks::DefRunLockTimeout, 0)));
    return TSettingsRunLock(Settings.SettingsFile, limit, [limit](const std::string& lockPath) {
        WriteLog("Another run holds \"" + lockPath + "\": waiting up to " + std::to_string(limit) +
                 " s for it to end");
    });
}

bool TExportScriptInterface::Execute(const TStringList& selectedStores, const TStringList& selectedScripts) {
    // cppcheck-suppress unreadVariable ; held until the run ends
    TSettingsRunLock oneRunAtATime = LockSettingsRun();
    // The window's Settings are kept, but formats, rounding, timeouts, the program wait and the
    // ticked scripts come from the file as it is once the lock is held.
    const TRunSettings fromFile = LoadRunSettings(Settings.SettingsFile, GetCurrentDir());
    TRunSettings settings = Settings;
    settings.SelectedStores = selectedStores.CommaText();
    settings.Formats = fromFile.Formats;
    settings.FormatsDescription = fromFile.FormatsDescription;
    settings.Rounding = fromFile.Rounding;
    settings.QueryTimeout = fromFile.QueryTimeout;
    settings.LoginTimeout = fromFile.LoginTimeout;
    settings.ExecuteWait = fromFile.ExecuteWait;
    settings.ScriptsTicked = fromFile.ScriptsTicked;
    WriteLog(" " + settings.FormatsDescription);
    FScriptList->FileList.Clear();
    for (int i = 0; i < selectedScripts.Count(); ++i) FScriptList->FileList.Add(selectedScripts[i]);
    bool ok = FScriptList->Execute(settings, false);
    // The date window is copied back into Settings after the run, still under the lock, so the
    // window's dates follow the script list's.
    Settings.DataIni = FScriptList->DataIni();
    Settings.DataFim = FScriptList->DataFim();
    return ok;
}

bool TExportScriptInterface::ExecuteAuto(const std::vector<std::string>& scriptNames) {
    // cppcheck-suppress unreadVariable ; held until the run ends
    TSettingsRunLock oneRunAtATime = LockSettingsRun();
    GetIniDefinitions();
    // Set after GetIniDefinitions, which replaces Settings whole and would otherwise drop the
    // flag.
    Settings.DryRun = DryRun;
    WriteLog(" " + Settings.FormatsDescription);
    return FScriptList->ExecuteScript(Settings, scriptNames);
}

}  // namespace brevan
