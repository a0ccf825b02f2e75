// The one object through which the program runs exports: automatic mode
// creates it with the scripts folder and the user parameters and calls
// ExecuteAuto, which takes every setting from the settings file; the window
// fills its fields and calls Execute. It owns the run driver.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
    TExportScriptInterface(const std::string& scriptsDir, const std::string& userparams);
    // Also connects the source database and loads its stores.
    TExportScriptInterface(const std::string& scriptsDir, const std::string& userparams, int typeSourceDB,
                           const std::string& serverSourceDB, const std::string& databaseSourceDB);
    ~TExportScriptInterface();
    TExportScriptInterface(const TExportScriptInterface&) = delete;
    TExportScriptInterface& operator=(const TExportScriptInterface&) = delete;

    std::string UserParams;
    TDateTime DataIni = 0, DataFim = 0;
    std::string OutputDir, ExecuteAfterScript, ExecuteAfterFile, ScriptsDir;
    std::string HttpServer, HTTPUsername, HTTPPassword, HTTPQuery;
    long HTTPTimeout = 300;  // seconds one upload request may take
    std::int32_t HTTPMethod = 0;
    bool HasEncryption = false;
    std::string EncryptionPassword;
    int Type_SourceDB = 0;
    std::string Server_SourceDB, database_SourceDB;
    int Type_DestDB = 0;
    std::string Server_DestDB, database_DestDB;
    TStringList SelectedStores;
    int LogType = 0;
    // The settings file ("" the program's).
    std::string SettingsFile;

    TScriptList& ScriptList() { return *FScriptList; }

    void ConnectDatabase() { FScriptList->ConnectDatabase(); }
    const std::vector<TStore>& LoadStores();
    const std::vector<TFileScript>& LoadFilesScript();
    std::string LoadScriptUserParams(const std::string& userparams) {
        return FScriptList->LoadScriptUserParams(userparams);
    }

    // Reads every field automatic mode uses from the settings file.
    void GetIniDefinitions();
    // The interactive run of the chosen stores and scripts (full file names).
    // Returns false when a script failed; the date window then stays.
    bool Execute(const TStringList& selectedStores, const TStringList& selectedScripts);
    // The unattended run of the named scripts. Returns false when a script failed.
    bool ExecuteAuto(const std::string& scriptNames);
    // Both runs hold the settings file's run lock (SettingsRunLock.h) until
    // the date window has moved. They wait for another run's lock at most
    // RUNLOCKTIMEOUT seconds of [PARAMS]; past that they raise, exporting
    // nothing, and the window stays.

private:
    void HandSettingsToScriptList();
    // Takes the run lock, logging when it has to wait for another run.
    TSettingsRunLock LockSettingsRun() const;
    // Builds the run's formats from [FORMATS] and logs which are in effect.
    void LoadFormats();

    std::unique_ptr<TScriptList> FScriptList;
    std::vector<TStore> FStoresList;
    std::vector<TFileScript> FFileScriptList;
};

}  // namespace brevan
