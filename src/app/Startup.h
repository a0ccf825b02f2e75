// Process start: scans the command line, writes the start and end banners,
// runs one mode and is the outermost error handler.
#pragma once

#include <string>
#include <vector>

namespace brevan {

// What the argument scan collects from the command line.
struct TStartupArgs {
    std::string Echo;                      // "3 : -AUTO : vendas.etl : LOJA=1", secret values as "***"
    std::vector<std::string> UserParams;   // NAME=VALUE arguments after -AUTO, each whole
    std::vector<std::string> ScriptNames;  // other arguments after -AUTO, split at commas, blank ones dropped
    std::string FileCommand;               // "encrypt" or "decrypt" when the line starts with one, else ""
    std::string FileTarget;                // the FILE of a file command
    std::string UsageError;                // why the line breaks the grammar, "" when it follows it
    std::string SettingsFile;              // the FILE of --settings, as given
    std::string ParamsFile;                // the FILE of --params, as given
    bool AutoRequested = false;
    bool SettingsBesideProgram = false;
    bool HelpRequested = false;
    bool VersionRequested = false;
    bool Quiet = false;
    bool DryRun = false;
};

TStartupArgs ScanArguments(const std::vector<std::string>& args);

// Runs the process; returns its exit code. SIGINT and SIGTERM end it with
// code 1 after the run log got "Stopped by <signal>".
int RunStartup(int argc, char** argv);

}  // namespace brevan
