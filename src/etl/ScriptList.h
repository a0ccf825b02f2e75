// The run driver: owns the source connection, the scripts to run, the store
// list and the user parameters; connects, prepares the parameters of every
// script, runs each one and, when every script succeeded, moves the stored
// date window forward by its own length (both keys in one write).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "XALDAC/DACDatabase.h"
#include "etl/RunProgress.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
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

    // Run settings; setting them writes nothing into the settings file.
    int LogType = 0;
    std::string OutputDir, ExecuteAfterScript, ExecuteAfterFile;
    std::string HttpServer, HttpUsername, HttpPassword, HttpQuery;
    long HttpTimeout = 300;  // seconds one upload request may take
    std::int32_t HttpMethod = 0;
    bool HasEncryption = false;
    std::string EncryptionPassword;
    int Type_DB = 0;
    std::string Server_DB, Database_DB;
    // The settings file ("" the program's).
    std::string SettingsFile;
    // The run's formats (built once when the run starts).
    TFormatSettings Formats;
    TRunProgress* Progress = nullptr;
    const TRunCancel* Cancel = nullptr;

    const std::string& ScriptsDir() const { return FScriptsDir; }
    void SetScriptsDir(const std::string& value) { FScriptsDir = value; }
    TDateTime DataIni() const { return FDataINI; }
    TDateTime DataFim() const { return FDataFim; }
    // Whole days only.
    void SetDataIni(TDateTime value);
    void SetDataFim(TDateTime value);

    // Selected store codes, each in single quotes with inner quotes doubled.
    TStringList SelectedStores;
    // Full file names of the scripts to run, in run order.
    TStringList FileList;
    // name=value entries.
    TStringList UserParamsList;
    const std::vector<TStoreRow>& Stores() const { return FStores; }
    TDACDatabase& Database() { return *FDatabase; }

    // Refills FileList with the *.etl files of the scripts folder (any letter case).
    void Load();
    // (Re)connects the source database through its connection profile.
    void ConnectDatabase();
    // Splits the text at ":" into UserParamsList; returns the first entry
    // without "=", trimmed, or "".
    std::string LoadScriptUserParams(const std::string& params);
    // Unattended entry: the comma- or blank-separated names, resolved in
    // the scripts folder, all run. Returns false when a script failed.
    bool ExecuteScript(const std::string& scriptNames);
    // Runs FileList (auto: all; otherwise only the scripts ticked in the
    // settings). Returns true when every script that ran succeeded; only
    // then the date window moves forward.
    bool Execute(bool autoRun);

    // The selected stores as the SELECTED_STORES parameter: '001','002'.
    std::string SelectedStoresText() const;

private:
    enum class TScriptOutcome { soSucceeded, soFailed, soCancelled };
    enum class TDeclaredParams { dpReady, dpNoOperator, dpCancelled };
    void LoadStores();
    TScriptOutcome RunScript(const std::string& file);
    void AddRunParams(TExportScript& script, const std::string& file);
    TDeclaredParams AskDeclaredParams(TExportScript& script, const std::string& file);
    bool UserParamNamed(const TStringList& names) const;
    bool RunScripts(bool autoRun);
    void MoveWindowForward();
    void LogWindowKept();
    void LogText(const std::string& text);

    std::unique_ptr<TDACDatabase> FDatabase;
    std::string FScriptsDir;
    TDateTime FDataINI = 0;
    TDateTime FDataFim = 0;
    std::vector<TStoreRow> FStores;
};

// A store code as SQL text: in single quotes, inner quotes doubled. A code
// already in single quotes is taken as such (its doubled quotes undone first).
std::string QuoteStoreCode(const std::string& code);

// A user parameter's name reaches SQL as an identifier: letters, digits, "_".
bool IsParameterIdentifier(const std::string& name);

}  // namespace brevan
