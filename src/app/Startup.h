// Process start: scans the command line, writes the start and end banners,
// runs one mode and is the outermost error handler.
#pragma once

#include <string>
#include <vector>

namespace brevan {

// What the argument scan collects from the command line.
struct TStartupArgs {
    std::string Echo;            // "3 : -AUTO : vendas.etl : LOJA=1", secret values as "***"
    std::string LastOption;      // "-INI", "-AUTO" or empty
    std::string UserParams;      // name=value arguments after -AUTO, joined by " : "
    std::string ScriptNames;     // other arguments after -AUTO, joined by " , "
    bool AutoRequested = false;
    bool SettingsBesideProgram = false;
};

TStartupArgs ScanArguments(const std::vector<std::string>& args);

// Runs the process; returns its exit code. SIGINT and SIGTERM end it with
// code 1 after the run log got "Stopped by <signal>".
int RunStartup(int argc, char** argv);

}  // namespace brevan
