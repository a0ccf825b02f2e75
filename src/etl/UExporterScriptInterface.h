// The one object through which the program runs exports: automatic mode
// creates it with the scripts folder and the user parameters and calls
// ExecuteAuto, which reads the run's settings from the settings file once the
// run lock is held; the window fills Settings from its controls and calls
// Execute. It owns the run driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/RunSettings.h"
#include "app/SettingsRunLock.h"
#include "etl/ScriptList.h"
#include "rtl/DateTime.h"
#include "rtl/StringList.h"

namespace brevan {

struct TFileScript {
    std::string code;  // the file name without folder
    std::string name;  // the same
    std::string Path;  // the full file name
};

struct TStore {
    std::string code;
    std::string name;
};

class TExportScriptInterface {
public:
    TExportScriptInterface(const std::string& scriptsDir, const std::vector<std::string>& userparams);
    // Also connects the source database and loads its stores.
    TExportScriptInterface(const std::string& scriptsDir, const std::vector<std::string>& userparams, int typeSourceDB,
                           const std::string& serverSourceDB, const std::string& databaseSourceDB);
    ~TExportScriptInterface();
    TExportScriptInterface(const TExportScriptInterface&) = delete;
    TExportScriptInterface& operator=(const TExportScriptInterface&) = delete;

    std::vector<std::string> UserParams;  // NAME=VALUE, each as given
    // --dry-run: ExecuteAuto runs with TRunSettings::DryRun set.
    bool DryRun = false;
    std::string ScriptsDir;
    // The settings the window shows and edits (Settings.SettingsFile: ""
    // the program's file); an interactive run uses them as they are, its
    // formats, rounding and ticked scripts read from the file when it starts.
    TRunSettings Settings;

    TScriptList& ScriptList() { return *FScriptList; }

    void ConnectDatabase() { FScriptList->ConnectDatabase(Settings); }
    const std::vector<TStore>& LoadStores();
    const std::vector<TFileScript>& LoadFilesScript();
    void LoadScriptUserParams(const std::vector<std::string>& userparams) {
        FScriptList->LoadScriptUserParams(userparams);
    }

    // Reads Settings from the settings file, and the scripts folder: ./scripts
    // when it exists, else the working folder.
    void GetIniDefinitions();
    // The interactive run of the chosen stores and scripts (full file names).
    // Returns false when a script failed; the date window then stays.
    bool Execute(const TStringList& selectedStores, const TStringList& selectedScripts);
    // The unattended run of the named scripts (ScriptList.h: ResolveScriptName).
    // Returns false when a script failed.
    bool ExecuteAuto(const std::vector<std::string>& scriptNames);
    // Both runs hold the settings file's run lock (SettingsRunLock.h) until
    // the date window has moved. They wait for another run's lock at most
    // RUNLOCKTIMEOUT seconds of [PARAMS]; past that they raise, exporting
    // nothing, and the window stays.

private:
    // Takes the run lock, logging when it has to wait for another run.
    TSettingsRunLock LockSettingsRun() const;

    std::unique_ptr<TScriptList> FScriptList;
    std::vector<TStore> FStoresList;
    std::vector<TFileScript> FFileScriptList;
};

}  // namespace brevan
