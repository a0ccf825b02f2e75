/*
 * Turns the command line into a TStartupArgs and runs the mode it chooses. ScanArguments picks one
 * of two grammars by the first argument: the encrypt/decrypt file command, or options with -AUTO
 * script lists. A break of the grammar is stored as the first UsageError instead of raising.
 * RunStartup answers --help and --version first, then installs the stop signals, resets the
 * process-wide flags, resolves --settings and writes the banner with the masked argument echo.
 * Only after that does it raise a stored usage error, so a refused line is logged too. Any
 * exception, or a mode that reports failure, gives exit status 1.
 */
#include "app/Startup.h"

#include "XALDAC/SQLTransformation.h"
#include "app/AppGlobals.h"
#include "app/EncryptedFile.h"
#include "app/ParamsFile.h"
#include "app/RunLog.h"
#include "app/Settings.h"
#include "app/StatusLine.h"
#if BREVAN_HAS_ETL
#include "etl/TerminalProgress.h"
#include "etl/UExporterScriptInterface.h"
#endif
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

#include <cstdio>
#include <optional>
#include <string>

#ifndef BREVAN_VERSION
// Used only when the build defines no version; --version prints it.
#define BREVAN_VERSION "0.0.0"
#endif

namespace brevan {

namespace {

// Printed for --help, and after the message of each usage error.
const char* const kSynopsis =
    "Usage: brevan-etl [-INI | --settings FILE] [--params FILE] [--quiet] [--dry-run]\n"
    "                  -AUTO SCRIPT[,SCRIPT...] ...\n"
    "                  [NAME=VALUE ...]\n"
    "                  [-- ARGUMENT ...]\n"
    "       brevan-etl [-INI]\n"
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
    "                   every later argument, up to a later -INI, is a script or NAME=VALUE;\n"
    "                   NAME=VALUE arguments are user parameters of the run, taken whole\n"
    "                   (X=a:b:c keeps its colons);\n"
    "                   one argument is one script name, blanks and all; commas join several;\n"
    "                   a name starting with /, ./ or ../ is used as it is, any other is read\n"
    "                   from ./scripts when that folder exists, else from ./;\n"
    "                   afterwards the stored date range moves forward by its own length\n"
    "  encrypt FILE     replace FILE (a script) by its encrypted form (the word must come first)\n"
    "  decrypt FILE     replace an encrypted FILE by its plain form (the word must come first)\n"
    "                   (the encrypted form hides a script from casual reading; it is not protection)\n"
    "\n"
    "Options (anywhere on the line, any letter case):\n"
    "  --params FILE    NAME=VALUE lines (# starts a comment line) taken before the ones on\n"
    "                   the command line, so secrets need not show in ps\n"
    "  --settings FILE  the settings file of this job (also --settings=FILE); log.txt, the\n"
    "                   run lock and scripts/ (when it exists) are beside it; FILE must exist\n"
    "  -INI             keep the settings file and log.txt beside the program instead of\n"
    "                   in $XDG_CONFIG_HOME/Brevan ETL/ (default ~/.config/Brevan ETL/);\n"
    "                   it also ends the scripts of a -AUTO before it\n"
    "  --quiet          no progress line on a terminal (errors and warnings still show)\n"
    "  --dry-run        with -AUTO: run the scripts, writers included, inside transactions\n"
    "                   that are rolled back; print each dataset's SQL, parameters and row\n"
    "                   count on stdout; publish, upload and start nothing, and leave the\n"
    "                   date window, the sequence counters and the log table as they were\n"
    "  --               ends the options: later arguments are scripts or NAME=VALUE even\n"
    "                   when they start with \"-\"\n"
    "  --help, --version\n"
    "Any other argument that starts with \"-\", and an argument with no -AUTO before it,\n"
    "is refused with this usage and exit status 1.\n"
    "\n"
    "The settings file is the program's name with .ini; the run log is log.txt in the\n"
    "same folder. Exit status: 0 when the run ended without error, 1 when an error was\n"
    "logged (a failed script, a failed file command, a bad command line).\n";

// A command line that does not follow the grammar: the usage is printed too.
class EUsageError : public Exception {
public:
    using Exception::Exception;
};

// An option the program knows but that does not apply here: said without the usage.
class EOptionRefused : public Exception {
public:
    using Exception::Exception;
};

const char* const kBannerRule =
    "=======================================================================================";

// Unattended run of the named scripts; returns false when a script failed.
bool RunAutomaticMode(const std::string& scriptsDir, const std::vector<std::string>& userParams,
                      const std::vector<std::string>& scriptNames, [[maybe_unused]] bool showProgress,
                      [[maybe_unused]] bool dryRun) {
#if BREVAN_HAS_ETL
    // The run stops at its next safe point on the first SIGINT or SIGTERM:
    // what is half written is dropped and the date window stays.
    TStopCheckScope stopAtSafePoints;
    // Left empty when --quiet is given or stderr cannot take a status line. It is declared before
    // facade, so it is destroyed after facade and the Progress pointer stays valid for facade's
    // whole life.
    std::optional<TTerminalProgress> statusLine;
    if (showProgress)
        statusLine.emplace([](const std::string& line) {
            // An empty line clears the status line; any other line replaces it.
            if (line.empty()) ClearStatusLine();
            else ShowStatusLine(line);
        });
    TExportScriptInterface facade(scriptsDir, userParams);
    facade.DryRun = dryRun;
    if (statusLine) facade.ScriptList().Progress = &*statusLine;
    return facade.ExecuteAuto(scriptNames);
#else
    // Joins the names with ", "; for example, a and b give "a, b".
    std::string names;
    for (const std::string& name : scriptNames) names += (names.empty() ? "" : ", ") + name;
    throw Exception("Automatic mode is not available: this build has no ETL engine (scripts \"" + names +
                    "\" not run)");
#endif
}

int RunInteractiveMode() {
#if BREVAN_HAS_UI
    throw Exception("The main window is not available in this build");
#else
    throw Exception("This build has no window (built with BREVAN_GUI=OFF): run scripts with -AUTO (see --help)");
#endif
}

// Runs the chosen mode; returns false when it reported a failure without raising.
bool RunMode(const TStartupArgs& args) {
    if (args.AutoRequested) {
        // -AUTO alone, or one that leaves no name after splitting (for example "-AUTO ,"), fails
        // here rather than in the scanner.
        if (args.ScriptNames.empty()) throw Exception("É necessário preencher com os scripts a ser executados");
        // AutoMode and DryRun are process-wide flags; RunStartup resets them before each start.
        AutoMode = true;
        DryRun = args.DryRun;
        // A parameters file comes first, so the command line overrides it.
        std::vector<std::string> params;
        if (!args.ParamsFile.empty()) params = ReadParamsFile(args.ParamsFile);
        params.insert(params.end(), args.UserParams.begin(), args.UserParams.end());
        WarnAboutReadableSecrets(args.ParamsFile, GetSettingsFileName());
        return RunAutomaticMode(GetScriptsDir(), params, args.ScriptNames,
                                !args.Quiet && StderrTakesStatusLine(), args.DryRun);
    }
    if (args.FileCommand == "encrypt") {
        // The source and the destination are the same path, so FILE is replaced by its encrypted
        // form.
        EncodeFile(args.FileTarget, args.FileTarget);
        return true;
    }
    if (args.FileCommand == "decrypt") {
        DecodeFileInPlace(args.FileTarget);
        return true;
    }
    return RunInteractiveMode() == 0;
}

enum class TOption {
    opUnknown, opAuto, opIni, opHelp, opVersion, opQuiet, opDryRun, opEndOfOptions, opSettings, opParams
};

// Every option the command line knows, compared without regard to letter case.
const struct {
    const char* Name;
    TOption Option;
} kOptions[] = {
    {"-AUTO", TOption::opAuto},       {"-INI", TOption::opIni},       {"--help", TOption::opHelp},
    {"--version", TOption::opVersion}, {"--quiet", TOption::opQuiet}, {"--dry-run", TOption::opDryRun},
    {"--", TOption::opEndOfOptions},  {"--settings", TOption::opSettings},
    {"--params", TOption::opParams},
};

TOption FindOption(const std::string& arg) {
    for (const auto& known : kOptions)
        if (SameText(arg, known.Name)) return known.Option;
    return TOption::opUnknown;
}

// A lone "-" counts as option-like and, matching no option, is refused as unknown.
bool IsOptionLike(const std::string& arg) { return !arg.empty() && arg[0] == '-'; }

// The first reason a line breaks the grammar is the one reported.
void RefuseLine(TStartupArgs& result, const std::string& reason) {
    if (result.UsageError.empty()) result.UsageError = reason;
}

// file-command := ("encrypt" | "decrypt") FILE ["-INI" ...]
void ScanFileCommand(const std::vector<std::string>& args, TStartupArgs& result) {
    // Lower-cased so that RunMode can compare it exactly with "encrypt" and "decrypt", which the
    // scan matched in any letter case.
    result.FileCommand = LowerCase(args[0]);
    // -INI is honoured anywhere after the word, even on a refused line, because RunStartup sets
    // SettingsBesideProgram before it writes the log.
    for (size_t i = 1; i < args.size(); ++i)
        if (SameText(args[i], "-INI")) result.SettingsBesideProgram = true;
    // For example, "encrypt -INI" is refused: the FILE slot must not look like an option.
    if (args.size() < 2 || args[1].empty() || IsOptionLike(args[1])) {
        RefuseLine(result, result.FileCommand + " needs a FILE right after it");
        return;
    }
    result.FileTarget = args[1];
    for (size_t i = 2; i < args.size(); ++i) {
        if (!SameText(args[i], "-INI")) RefuseLine(result, result.FileCommand + " takes one FILE and no other argument but -INI");
    }
}

// One argument after -AUTO names one script, or several joined by commas.
void AddScriptNames(const std::string& arg, std::vector<std::string>& names) {
    // Testing from <= size also visits a last piece that is empty. For example, "a, b,,c," is cut
    // into a, b, (empty), c, (empty), and the empty pieces are dropped after trimming.
    size_t from = 0;
    while (from <= arg.size()) {
        size_t comma = arg.find(',', from);
        if (comma == std::string::npos) comma = arg.size();
        std::string name = Trim(arg.substr(from, comma - from));
        if (!name.empty()) names.push_back(name);
        from = comma + 1;
    }
}

// line := { option | "-AUTO" { SCRIPT | NAME=VALUE } } [ "--" { SCRIPT | NAME=VALUE } ]
// "--name FILE" or "--name=FILE" into target; i moves past FILE.
void ScanFileOption(const std::vector<std::string>& args, size_t& i, const char* name, std::string& target,
                    TStartupArgs& result) {
    const std::string& arg = args[i];
    const size_t equals = arg.find('=');
    std::string file;
    // With "=", the rest is the file even when it is empty, so "--settings=" is refused. Without
    // it, the next argument is taken whatever it looks like, and i moves past it.
    if (equals != std::string::npos) file = arg.substr(equals + 1);
    else if (i + 1 < args.size()) file = args[++i];
    // A bare "--settings" at the end of the line leaves file empty and is refused.
    if (file.empty()) RefuseLine(result, std::string(name) + " needs a FILE after it");
    else if (!target.empty()) RefuseLine(result, std::string(name) + " is given twice");
    // A second value replaces the first; the refusal recorded above is what stops the run.
    target = file;
}

void ScanOptionsAndScripts(const std::vector<std::string>& args, TStartupArgs& result) {
    bool optionsEnded = false;
    bool collecting = false;  // after -AUTO, up to a later -INI
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The =FILE forms are tested first because FindOption matches whole names only.
        if (!optionsEnded && StartsText("--settings=", arg)) {
            ScanFileOption(args, i, "--settings", result.SettingsFile, result);
        } else if (!optionsEnded && StartsText("--params=", arg)) {
            ScanFileOption(args, i, "--params", result.ParamsFile, result);
        } else if (!optionsEnded && IsOptionLike(arg)) {
            switch (FindOption(arg)) {
            case TOption::opSettings: ScanFileOption(args, i, "--settings", result.SettingsFile, result); break;
            case TOption::opParams: ScanFileOption(args, i, "--params", result.ParamsFile, result); break;
            case TOption::opUnknown: RefuseLine(result, "unknown option \"" + arg + "\""); break;
            // After -INI, AutoRequested stays set and only collecting stops, so a later bare word
            // is refused with the -INI wording.
            case TOption::opAuto: result.AutoRequested = collecting = true; break;
            case TOption::opIni: result.SettingsBesideProgram = true; collecting = false; break;
            case TOption::opHelp: result.HelpRequested = true; break;
            case TOption::opVersion: result.VersionRequested = true; break;
            case TOption::opQuiet: result.Quiet = true; break;
            case TOption::opDryRun: result.DryRun = true; break;
            // After --, every argument falls to the branches below: before any -AUTO each one is
            // refused, and after -AUTO even "-INI" becomes a script name.
            case TOption::opEndOfOptions: optionsEnded = true; break;
            }
        } else if (!collecting) {
            RefuseLine(result, "\"" + arg + "\"" +
                                   (result.AutoRequested ? " comes after -INI, which ends the scripts of -AUTO"
                                                         : " is not an option and no -AUTO comes before it"));
        } else if (arg.find('=') != std::string::npos) {
            result.UserParams.push_back(arg);
        } else {
            AddScriptNames(arg, result.ScriptNames);
        }
    }
    // This is checked after the loop, so the order of the two options does not matter.
    if (!result.SettingsFile.empty() && result.SettingsBesideProgram)
        RefuseLine(result, "--settings and -INI cannot be used together: each says where the settings file is");
}

// The file --settings names, made absolute; it must exist (a typo must not
// run against the default settings).
std::string GivenSettingsFile(const std::string& file) {
    std::string path = file;
    // A relative name is joined to the working folder as it is at startup.
    if (!path.starts_with('/')) path = IncludeTrailingPathDelimiter(GetCurrentDir()) + path;
    if (!FileExists(path)) throw Exception("The settings file \"" + file + "\" does not exist");
    return path;
}

// Handed to InstallStopSignals and called with the signal's name; WorkDone tells a stop after a
// completed run from a stop during one.
void LogStop(const char* signalName) {
    if (WorkDone()) {
        // Nothing is lost: the run had completed and moved its window.
        WriteLog(std::string(signalName) + " came after the run had completed");
        WriteLog("Ending Brevan ETL...");
        return;
    }
    WriteLog(std::string("Stopped by ") + signalName);
    // Only a stop that cuts a run short is also shown as an error line.
    WriteErrorLine("", std::string("Stopped by ") + signalName);
    WriteLog("Ending Brevan ETL...");
}

}  // namespace

TStartupArgs ScanArguments(const std::vector<std::string>& args) {
    TStartupArgs result;
    // The echo for the log banner is the argument count, then each argument after " : ", each one
    // passed through MaskSecretArgument first.
    result.Echo = std::to_string(args.size());
    for (const std::string& arg : args) result.Echo += " : " + MaskSecretArgument(arg);
    // Only the first argument chooses the file-command grammar; a later "encrypt" is a script name
    // or is refused.
    if (!args.empty() && (SameText(args[0], "encrypt") || SameText(args[0], "decrypt"))) {
        ScanFileCommand(args, result);
    } else {
        ScanOptionsAndScripts(args, result);
    }
    return result;
}

int RunStartup(int argc, char** argv) {
    TStartupArgs scanned = ScanArguments(std::vector<std::string>(argv + 1, argv + argc));
    // Help and version are answered only for a line with no grammar error, and they write no log
    // and install no signal handling.
    if (scanned.UsageError.empty() && scanned.HelpRequested) {
        std::fputs(kSynopsis, stdout);
        std::fputs(kDescription, stdout);
        return 0;
    }
    if (scanned.UsageError.empty() && scanned.VersionRequested) {
        std::printf("brevan-etl %s\n", BREVAN_VERSION);
        return 0;
    }

    InstallStopSignals(LogStop);
    LogDataAccessFailures();
    // Scripts are written in one dialect; each product's rules rewrite them.
    SQLTransformations().SetEnabled(true);
    // Reset here so that nothing from an earlier start in the same process carries over.
    AutoMode = false;
    DryRun = false;
    SettingsBesideProgram = false;
    SettingsFileGiven.clear();
    bool ok = false;
    try {
        SettingsBesideProgram = scanned.SettingsBesideProgram;
        // A --settings file that does not exist raises here, before the banner is written.
        if (scanned.UsageError.empty() && !scanned.SettingsFile.empty())
            SettingsFileGiven = GivenSettingsFile(scanned.SettingsFile);
        WriteLog(std::string(kBannerRule) + "\r\n Starting Brevan ETL (" + scanned.Echo + ")");
        // Raised only after the banner, so a refused line is logged with its echo.
        if (!scanned.UsageError.empty()) throw EUsageError(scanned.UsageError);
        if (scanned.DryRun && !scanned.AutoRequested)
            throw EOptionRefused("--dry-run works only with -AUTO: it runs the named scripts without delivering anything");
        ok = RunMode(scanned);
    } catch (const EUsageError& e) {
        std::fprintf(stderr, "brevan-etl: %s\n%s", e.what(), kSynopsis);
        WriteLog(std::string("Exception: ") + e.what());
    } catch (const EOptionRefused& e) {
        std::fprintf(stderr, "brevan-etl: %s\n", e.what());
        WriteLog(std::string("Exception: ") + e.what());
    } catch (const std::exception& e) {
        // A stop is logged once, by EndIfStopRequested below.
        if (!StopRequested()) {
            WriteLog(std::string("Exception: ") + e.what());
            WriteErrorLine("", e.what());
        }
    }
    // Runs on every path, after whichever handler caught the exception.
    EndIfStopRequested();
    WriteLog("Ending Brevan ETL...");
    // Status 1 covers usage errors, refused options, any exception, and a mode that returned
    // false.
    return ok ? 0 : 1;
}

}  // namespace brevan
