// The settings of one run, read once from the settings file into one value
// and handed down by const reference: the script list, the script run, the
// writers, the database writer and the upload read it, and nothing reads a
// key a second time. Unattended runs load it after taking the run lock, so a
// queued run sees the date window the run before it stored; the window builds
// the same value from its controls.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/Settings.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace brevan {

// DATABASE and DEST_DATABASE: a type of connection profile, a server and a database.
struct TDatabaseSettings {
    int Type = 0;
    // Whether TYPE holds a number (a destination without one and without a
    // database is not set).
    bool TypeGiven = false;
    std::string Server, Database;
};

// HTTP and ENCRYPTION: where and how a writer uploads its outputs.
struct THttpSettings {
    std::string Server;  // base URL, may hold a query after "?"
    std::string Username, Password;
    // 0: Basic authentication, no extra query; any other value: no
    // authentication, Query appended.
    std::int32_t Method = 0;
    std::string Query;
    bool HasEncryption = false;
    std::string EncryptionPassword;
    // Seconds one request may take before it counts as failed (and is retried).
    long Timeout = 300;
};

struct TRunSettings {
    // The settings file ("" the program's): its connection profiles, its
    // sequence counters and the date window a successful run moves.
    std::string SettingsFile;
    TDatabaseSettings Source, Destination;
    std::string OutputDir;
    THttpSettings Http;
    // Whole days.
    TDateTime DataIni = 0, DataFim = 0;
    std::string ExecuteAfterScript, ExecuteAfterFile;
    // [EXECUTE] WAIT: seconds the run waits for each of those programs; 0:
    // it starts them and goes on.
    int ExecuteWait = 0;
    // Comma text of the selected store codes.
    std::string SelectedStores;
    // [PARAMS] QUERYTIMEOUT: seconds an SQL statement may run before it is
    // cancelled; 0: no limit.
    int QueryTimeout = 0;
    // [PARAMS] LOGINTIMEOUT: seconds a login to a database may take; 0: the
    // driver's own limit.
    int LoginTimeout = 15;
    int LogType = 0;
    // The run's formats, and for the run log where they came from.
    TFormatSettings Formats = CFormatSettings();
    std::string FormatsDescription;
    // Decimal places per section (a script's own section, and PARAMS).
    std::map<std::string, TRoundingSettings, TTextLess> Rounding;
    // --dry-run: every pass is rolled back, no file is published, nothing is
    // uploaded or started, the window and the counters stay, the database
    // writer and the log table are skipped (not read from the settings file).
    bool DryRun = false;
    // [SCRIPTS]: which scripts an interactive run leaves out (value 0).
    std::map<std::string, bool, TTextLess> ScriptsTicked;

    // The script file's own rounding section when there is one, else PARAMS.
    TRoundingSettings RoundingFor(std::string_view scriptFileName) const;
    // Whether an interactive run runs the script (ticked unless [SCRIPTS] says 0).
    bool ScriptTicked(std::string_view scriptFileName) const;
};

// Reads every key a run needs from the settings file ("" the program's), in
// one reading, and the run's formats (writing [FORMATS] when missing).
// currentDir stands for the output folder's default ".\output".
TRunSettings LoadRunSettings(const std::string& settingsFile, const std::string& currentDir);

}  // namespace brevan
