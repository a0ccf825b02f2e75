// The run driver: owns the source connection, the scripts to run, the store
// list and the user parameters; connects, prepares the parameters of every
// script, runs each one and, when every script succeeded, moves the stored
// date window forward by its own length (both keys in one write).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XALDAC/DACDatabase.h"
#include "app/RunSettings.h"
#include "etl/DateWindow.h"
#include "etl/StoreSelection.h"
#include "export/RunProgress.h"
#include "rtl/DateTime.h"
#include "rtl/StringList.h"

namespace brevan {

class TExportScript;

struct TStoreRow {
    std::string Code;
    std::string Description;
    bool Checked = true;
};

class TScriptList {
public:
    TScriptList();
    ~TScriptList();
    TScriptList(const TScriptList&) = delete;
    TScriptList& operator=(const TScriptList&) = delete;

    TRunProgress* Progress = nullptr;
    const TRunCancel* Cancel = nullptr;

    const std::string& ScriptsDir() const { return FScriptsDir; }
    void SetScriptsDir(const std::string& value) { FScriptsDir = value; }
    // The date window of the last run: where it started, or where it moved.
    TDateTime DataIni() const { return FDataINI; }
    TDateTime DataFim() const { return FDataFim; }

    // Full file names of the scripts to run, in run order.
    TStringList FileList;
    // name=value entries.
    TStringList UserParamsList;
    const std::vector<TStoreRow>& Stores() const { return FStores; }
    TDACDatabase& Database() { return *FDatabase; }

    // Refills FileList with the *.etl files of the scripts folder (any letter case).
    void Load();
    // (Re)connects the source database of the settings through its
    // connection profile and loads the stores (the selected ones checked).
    void ConnectDatabase(const TRunSettings& settings);
    // Puts the NAME=VALUE entries into UserParamsList, each whole.
    void LoadScriptUserParams(const std::vector<std::string>& params);
    // Unattended entry: the named scripts, each resolved by
    // ResolveScriptName, all run. Returns false when a script failed.
    bool ExecuteScript(const TRunSettings& settings, const std::vector<std::string>& scriptNames);
    // Runs FileList with the settings (auto: all; otherwise only the scripts
    // ticked in the settings). Returns true when every script that ran
    // succeeded; only then the date window moves forward.
    bool Execute(const TRunSettings& settings, bool autoRun);

private:
    enum class TScriptOutcome { soSucceeded, soFailed, soCancelled };
    enum class TDeclaredParams { dpReady, dpNoOperator, dpCancelled };
    void LoadStores(const std::vector<std::string>& selected);
    void CheckRunValues();
    TScriptOutcome RunScript(const std::string& file);
    void AddRunParams(TExportScript& script, const std::string& file);
    TDeclaredParams AskDeclaredParams(TExportScript& script, const std::string& file);
    bool UserParamNamed(const TStringList& names) const;
    bool ExportWindow(bool autoRun);
    bool RunScripts(bool autoRun);
    void MoveWindowForward(TDateTime today);
    // The NAME=VALUE entries of UserParamsList, names and values as runs take them.
    std::vector<std::pair<std::string, std::string>> UserParams() const;
    // Logs that the stored window stays, and takes it back as the run's window.
    void LogWindowKept();
    void LogText(const std::string& text);
    TRunProgress& Watcher() const { return Progress ? *Progress : NoRunProgress(); }

    // The settings of the connect or run in progress (not owned; set by
    // ConnectDatabase and Execute, valid while they run).
    const TRunSettings* FSettings = nullptr;
    std::unique_ptr<TDACDatabase> FDatabase;
    std::string FScriptsDir;
    TDateWindow FStoredWindow;  // as the settings held it when the run started
    TDateTime FDataINI = 0;
    TDateTime FDataFim = 0;
    std::vector<TStoreRow> FStores;
    std::string FSelectedStoresText;  // the run's SELECTED_STORES as SQL text
};

// The file of a script named on the command line: a name starting with "/",
// "./" or "../" is used as it is; any other is a file of the scripts folder.
std::string ResolveScriptName(const std::string& scriptsDir, const std::string& name);

// A user parameter's name reaches SQL as an identifier: letters, digits, "_".
bool IsParameterIdentifier(const std::string& name);

}  // namespace brevan
