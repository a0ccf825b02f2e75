/*
 * Table-driven tests of ScanArguments, the command-line scanner. They check the echo line, user
 * parameters, script names, the -AUTO and -INI flags and the usage error it reports. The second
 * test checks flag options and file commands. Errors are reported in the result rather than
 * thrown, so every field is still compared when an error is set.
 */
#include "app/Startup.h"

#include <gtest/gtest.h>

namespace brevan {

using TNames = std::vector<std::string>;

TEST(Startup, ArgumentScanFollowsTheCommandLineGrammar) {
    // One row: the arguments and every field ScanArguments is expected to fill from them, with ""
    // meaning no usage error.
    struct Case {
        TNames args;
        std::string echo;
        TNames userParams, scriptNames;
        bool autoRequested, beside;
        std::string error;
    };
    // Echo is the argument count followed by each argument after " : ", with the DB_PWD value
    // masked as ***. Options match in any case. NAME=VALUE arguments after -AUTO are parameters
    // wherever they stand. A comma list of scripts is split and its blank items dropped. -INI ends
    // the script list. After -AUTO, "--" turns even "-b.etl" and "--" into script names, while
    // "-X=1" stays a parameter. Scanning goes on after an error, which names only the first
    // problem.
    const Case cases[] = {
        {{}, "0", {}, {}, false, false, ""},
        {{"-AUTO", "vendas.etl", "LOJA=1"}, "3 : -AUTO : vendas.etl : LOJA=1", {"LOJA=1"}, {"vendas.etl"}, true, false, ""},
        {{"-INI", "-AUTO", "vendas.etl", "stock.etl", "LOJA=12", "TIPO=2"},
         "6 : -INI : -AUTO : vendas.etl : stock.etl : LOJA=12 : TIPO=2", {"LOJA=12", "TIPO=2"},
         {"vendas.etl", "stock.etl"}, true, true, ""},
        {{"-AUTO", "vendas.etl,stock.etl"}, "2 : -AUTO : vendas.etl,stock.etl", {}, {"vendas.etl", "stock.etl"}, true, false, ""},
        {{"-AUTO", "a.etl, ,b.etl,"}, "2 : -AUTO : a.etl, ,b.etl,", {}, {"a.etl", "b.etl"}, true, false, ""},
        {{"-AUTO", "my script.etl"}, "2 : -AUTO : my script.etl", {}, {"my script.etl"}, true, false, ""},
        {{"-AUTO", "/srv/job/x.etl", "./y.etl"}, "3 : -AUTO : /srv/job/x.etl : ./y.etl", {}, {"/srv/job/x.etl", "./y.etl"}, true, false, ""},
        {{"-auto", "vendas.etl", "-ini"}, "3 : -auto : vendas.etl : -ini", {}, {"vendas.etl"}, true, true, ""},
        {{"-AUTO", "HORA=10:30", "a.etl"}, "3 : -AUTO : HORA=10:30 : a.etl", {"HORA=10:30"}, {"a.etl"}, true, false, ""},
        {{"-AUTO", "a.etl", "X=a:b:c", "Y=\"q:r\" s"}, "4 : -AUTO : a.etl : X=a:b:c : Y=\"q:r\" s", {"X=a:b:c", "Y=\"q:r\" s"}, {"a.etl"}, true, false, ""},
        {{"-AUTO", "LOJA=1"}, "2 : -AUTO : LOJA=1", {"LOJA=1"}, {}, true, false, ""},
        {{"-AUTO", "a.etl", "DB_PWD=x:y"}, "3 : -AUTO : a.etl : DB_PWD=***", {"DB_PWD=x:y"}, {"a.etl"}, true, false, ""},
        {{"--QUIET", "-AUTO", "a.etl", "--Quiet"}, "4 : --QUIET : -AUTO : a.etl : --Quiet", {}, {"a.etl"}, true, false, ""},
        {{"-AUTO", "a.etl", "--", "-b.etl", "-X=1", "--"}, "6 : -AUTO : a.etl : -- : -b.etl : -X=1 : --", {"-X=1"},
         {"a.etl", "-b.etl", "--"}, true, false, ""},
        {{"-INI"}, "1 : -INI", {}, {}, false, true, ""},
        // Options that are not known.
        {{"-AUOT", "a.etl"}, "2 : -AUOT : a.etl", {}, {}, false, false, "unknown option \"-AUOT\""},
        {{"--auto"}, "1 : --auto", {}, {}, false, false, "unknown option \"--auto\""},
        {{"-AUTO", "a.etl", "-x"}, "3 : -AUTO : a.etl : -x", {}, {"a.etl"}, true, false, "unknown option \"-x\""},
        {{"-INIX", "-AUTOMATIC"}, "2 : -INIX : -AUTOMATIC", {}, {}, false, false, "unknown option \"-INIX\""},
        {{"-h"}, "1 : -h", {}, {}, false, false, "unknown option \"-h\""},
        {{"-"}, "1 : -", {}, {}, false, false, "unknown option \"-\""},
        {{"--settings", "s.ini", "-AUTO", "a.etl"}, "4 : --settings : s.ini : -AUTO : a.etl", {}, {"a.etl"}, true, false, ""},
        {{"-AUTO", "a.etl", "--SETTINGS=/j/s.ini"}, "3 : -AUTO : a.etl : --SETTINGS=/j/s.ini", {}, {"a.etl"}, true, false, ""},
        {{"-AUTO", "a.etl", "--settings"}, "3 : -AUTO : a.etl : --settings", {}, {"a.etl"}, true, false,
         "--settings needs a FILE after it"},
        {{"-INI", "--settings", "s.ini"}, "3 : -INI : --settings : s.ini", {}, {}, false, true,
         "--settings and -INI cannot be used together: each says where the settings file is"},
        {{"--settings=a.ini", "--settings=b.ini"}, "2 : --settings=a.ini : --settings=b.ini", {}, {}, false, false,
         "--settings is given twice"},
        // Arguments with no -AUTO before them.
        {{"lojas.etl"}, "1 : lojas.etl", {}, {}, false, false, "\"lojas.etl\" is not an option and no -AUTO comes before it"},
        {{"-INI", "lojas.etl"}, "2 : -INI : lojas.etl", {}, {}, false, true, "\"lojas.etl\" is not an option and no -AUTO comes before it"},
        {{"LOJA=1", "-AUTO", "a.etl"}, "3 : LOJA=1 : -AUTO : a.etl", {}, {"a.etl"}, true, false,
         "\"LOJA=1\" is not an option and no -AUTO comes before it"},
        {{"-AUTO", "v.etl", "-INI", "lojas.etl"}, "4 : -AUTO : v.etl : -INI : lojas.etl", {}, {"v.etl"}, true, true,
         "\"lojas.etl\" comes after -INI, which ends the scripts of -AUTO"},
        {{"--", "-AUTO", "a.etl"}, "3 : -- : -AUTO : a.etl", {}, {}, false, false,
         "\"-AUTO\" is not an option and no -AUTO comes before it"},
        {{"-AUTO", "a.etl", "encrypt", "f.etl"}, "4 : -AUTO : a.etl : encrypt : f.etl", {}, {"a.etl", "encrypt", "f.etl"}, true, false, ""},
        // File commands keep their own grammar.
        {{"encrypt", "f.etl"}, "2 : encrypt : f.etl", {}, {}, false, false, ""},
        {{"DECRYPT", "f.etl", "-ini"}, "3 : DECRYPT : f.etl : -ini", {}, {}, false, true, ""},
        {{"encrypt"}, "1 : encrypt", {}, {}, false, false, "encrypt needs a FILE right after it"},
        {{"decrypt", "-INI", "f.etl"}, "3 : decrypt : -INI : f.etl", {}, {}, false, true, "decrypt needs a FILE right after it"},
        {{"encrypt", "f.etl", "g.etl"}, "3 : encrypt : f.etl : g.etl", {}, {}, false, false,
         "encrypt takes one FILE and no other argument but -INI"},
        {{"-INI", "encrypt", "f.etl"}, "3 : -INI : encrypt : f.etl", {}, {}, false, true,
         "\"encrypt\" is not an option and no -AUTO comes before it"},
    };
    // Echo labels each failing row, since it lists the arguments.
    for (const Case& c : cases) {
        TStartupArgs scanned = ScanArguments(c.args);
        EXPECT_EQ(scanned.Echo, c.echo);
        EXPECT_EQ(scanned.UserParams, c.userParams) << c.echo;
        EXPECT_EQ(scanned.ScriptNames, c.scriptNames) << c.echo;
        EXPECT_EQ(scanned.AutoRequested, c.autoRequested) << c.echo;
        EXPECT_EQ(scanned.SettingsBesideProgram, c.beside) << c.echo;
        EXPECT_EQ(scanned.UsageError, c.error) << c.echo;
    }
    // --settings and --params each take their FILE either as the next argument or after "=", in
    // any letter case and at any position.
    EXPECT_EQ(ScanArguments({"-AUTO", "a.etl", "--SETTINGS=/j/s.ini"}).SettingsFile, "/j/s.ini");
    EXPECT_EQ(ScanArguments({"--settings", "job/s.ini", "-AUTO", "a.etl"}).SettingsFile, "job/s.ini");
    EXPECT_EQ(ScanArguments({"-AUTO", "a.etl", "--params", "p.txt"}).ParamsFile, "p.txt");
    EXPECT_EQ(ScanArguments({"--PARAMS=p.txt", "-AUTO", "a.etl"}).ParamsFile, "p.txt");
    EXPECT_EQ(ScanArguments({"-AUTO", "a.etl", "--params"}).UsageError, "--params needs a FILE after it");
}

// --help, --version, --quiet and --dry-run are found anywhere in any case but not after "--". A
// file command is stored in lower case, and its target may hold spaces.
TEST(Startup, FlagOptionsAreFoundAnywhereInAnyLetterCase) {
    struct Case {
        TNames args;
        bool help, version, quiet, dryRun;
        std::string fileCommand, fileTarget;
    };
    const Case cases[] = {
        {{"--help"}, true, false, false, false, "", ""},
        {{"-AUTO", "a.etl", "--HELP"}, true, false, false, false, "", ""},
        {{"-INI", "--Version"}, false, true, false, false, "", ""},
        {{"-AUTO", "a.etl", "--quiet"}, false, false, true, false, "", ""},
        {{"--dry-run", "-AUTO", "a.etl"}, false, false, false, true, "", ""},
        {{"-AUTO", "--", "--help", "--dry-run"}, false, false, false, false, "", ""},
        {{"Encrypt", "f.etl"}, false, false, false, false, "encrypt", "f.etl"},
        {{"decrypt", "my file.etl", "-INI"}, false, false, false, false, "decrypt", "my file.etl"},
    };
    for (const Case& c : cases) {
        TStartupArgs scanned = ScanArguments(c.args);
        EXPECT_EQ(scanned.HelpRequested, c.help) << scanned.Echo;
        EXPECT_EQ(scanned.VersionRequested, c.version) << scanned.Echo;
        EXPECT_EQ(scanned.Quiet, c.quiet) << scanned.Echo;
        EXPECT_EQ(scanned.DryRun, c.dryRun) << scanned.Echo;
        EXPECT_EQ(scanned.FileCommand, c.fileCommand) << scanned.Echo;
        EXPECT_EQ(scanned.FileTarget, c.fileTarget) << scanned.Echo;
    }
}

}  // namespace brevan
