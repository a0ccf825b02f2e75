#include "app/Startup.h"

#include "XALDAC/SQLTransformation.h"
#include "app/AppGlobals.h"
#include "app/EncryptedFile.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#if BREVAN_HAS_ETL
#include "etl/UExporterScriptInterface.h"
#endif
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

#include <cstdio>
#include <string>

#ifndef BREVAN_VERSION
#define BREVAN_VERSION "0.0.0"
#endif

namespace brevan {

namespace {

const char* const kSynopsis =
    "Usage: brevan-etl [-INI] [-AUTO SCRIPT[,SCRIPT...] ... [NAME=VALUE ...]]\n"
    "       brevan-etl encrypt FILE [-INI]\n"
    "       brevan-etl decrypt FILE [-INI]\n"
    "       brevan-etl --help | --version\n";

const char* const kDescription =
    "\n"
    "Runs ETL scripts (*.etl) over a date range and a set of stores and delivers what\n"
    "they select as XML, delimited or fixed-width files, database rows or HTTP uploads.\n"
    "\n"
    "Modes:\n"
    "  (no mode)        open the main window and run exports by hand\n"
    "  -AUTO            run the named scripts once, unattended, with the stored settings;\n"
    "                   NAME=VALUE arguments after -AUTO are user parameters of the run;\n"
    "                   scripts are read from ./scripts when that folder exists, else from ./;\n"
    "                   afterwards the stored date range moves forward by its own length\n"
    "  encrypt FILE     replace FILE (a script) by its encrypted form (the word must come first)\n"
    "  decrypt FILE     replace an encrypted FILE by its plain form (the word must come first)\n"
    "                   (the encrypted form hides a script from casual reading; it is not protection)\n"
    "\n"
    "Options:\n"
    "  -INI             keep the settings file and log.txt beside the program instead of\n"
    "                   in $XDG_CONFIG_HOME/Brevan ETL/ (default ~/.config/Brevan ETL/)\n"
    "\n"
    "The settings file is the program's name with .ini; the run log is log.txt in the\n"
    "same folder. Exit status: 0 when the run ended without error, 1 when an error was\n"
    "logged (a failed script, a failed file command, a bad command line).\n";

// A command line that does not follow the grammar: the usage is printed too.
class EUsageError : public Exception {
public:
    using Exception::Exception;
};

const char* const kBannerRule =
    "=======================================================================================";

void AppendJoined(std::string& text, std::string_view separator, const std::string& item) {
    if (!text.empty()) text += separator;
    text += item;
}

std::string ScriptsFolder() {
    std::string current = GetCurrentDir();
    std::string scripts = IncludeTrailingPathDelimiter(current) + "scripts";
    return DirectoryExists(scripts) ? scripts : IncludeTrailingPathDelimiter(current);
}

// Unattended run of the named scripts; returns false when a script failed.
bool RunAutomaticMode(const std::string& scriptsDir, const std::string& userParams, const std::string& scriptNames) {
#if BREVAN_HAS_ETL
    // The run stops at its next safe point on the first SIGINT or SIGTERM:
    // what is half written is dropped and the date window stays.
    TStopCheckScope stopAtSafePoints;
    TExportScriptInterface facade(scriptsDir, userParams);
    return facade.ExecuteAuto(scriptNames);
#else
    throw Exception("Automatic mode is not available: this build has no ETL engine (scripts \"" + scriptNames +
                    "\" not run)");
#endif
}

int RunInteractiveMode(const std::string& userParams) {
    throw Exception("The main window is not available in this build");
}

bool IsFileCommand(const std::vector<std::string>& argv, std::string_view word) {
    return !argv.empty() && SameText(argv[0], word);
}

// The one FILE of "encrypt FILE [-INI]" or "decrypt FILE [-INI]".
const std::string& FileCommandTarget(const std::vector<std::string>& argv) {
    std::string word = LowerCase(argv[0]);
    if (argv.size() < 2 || argv[1].empty() || argv[1][0] == '-') {
        throw EUsageError(word + " needs a FILE right after it");
    }
    for (size_t i = 2; i < argv.size(); ++i) {
        if (!SameText(argv[i], "-INI")) throw EUsageError(word + " takes one FILE and no other argument but -INI");
    }
    return argv[1];
}

// Runs the chosen mode; returns false when it reported a failure without raising.
bool RunMode(const TStartupArgs& args, const std::vector<std::string>& argv) {
    if (args.AutoRequested) {
        if (IsBlank(args.ScriptNames)) throw Exception("É necessário preencher com os scripts a ser executados");
        AutoMode = true;
        return RunAutomaticMode(ScriptsFolder(), args.UserParams, args.ScriptNames);
    }
    if (IsFileCommand(argv, "encrypt")) {
        const std::string& file = FileCommandTarget(argv);
        EncodeFile(file, file);
        return true;
    }
    if (IsFileCommand(argv, "decrypt")) {
        DecodeFileInPlace(FileCommandTarget(argv));
        return true;
    }
    return RunInteractiveMode(args.UserParams) == 0;
}

void LogStop(const char* signalName) {
    WriteLog(std::string("Stopped by ") + signalName);
    WriteLog("Ending Brevan ETL...");
}

}  // namespace

TStartupArgs ScanArguments(const std::vector<std::string>& args) {
    TStartupArgs result;
    result.Echo = std::to_string(args.size());
    for (const std::string& arg : args) {
        std::string upper = UpperCase(arg);
        bool isOption = upper == "-INI" || upper == "-AUTO";
        if (isOption) {
            result.LastOption = upper;
            if (upper == "-AUTO") result.AutoRequested = true;
        }
        result.Echo += " : " + MaskSecretArgument(arg);
        if (result.LastOption == "-INI") result.SettingsBesideProgram = true;
        if (!isOption && result.LastOption == "-AUTO") {
            if (arg.find('=') != std::string::npos) {
                AppendJoined(result.UserParams, " : ", arg);
            } else {
                AppendJoined(result.ScriptNames, " , ", arg);
            }
        }
    }
    return result;
}

int RunStartup(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kSynopsis, stdout);
        std::fputs(kDescription, stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("brevan-etl %s\n", BREVAN_VERSION);
        return 0;
    }

    InstallStopSignals(LogStop);
    LogDataAccessFailures();
    // Scripts are written in one dialect; each product's rules rewrite them.
    SQLTransformations().SetEnabled(true);
    AutoMode = false;
    SettingsBesideProgram = false;
    bool ok = false;
    try {
        TStartupArgs scanned = ScanArguments(args);
        SettingsBesideProgram = scanned.SettingsBesideProgram;
        WriteLog(std::string(kBannerRule) + "\r\n Starting Brevan ETL (" + scanned.Echo + ")");
        ok = RunMode(scanned, args);
    } catch (const EUsageError& e) {
        std::fprintf(stderr, "brevan-etl: %s\n%s", e.what(), kSynopsis);
        WriteLog(std::string("Exception: ") + e.what());
    } catch (const std::exception& e) {
        // A stop is logged once, by EndIfStopRequested below.
        if (!StopRequested())
            WriteLog(std::string("Exception: ") + e.what());
    }
    EndIfStopRequested();
    WriteLog("Ending Brevan ETL...");
    return ok ? 0 : 1;
}

}  // namespace brevan
