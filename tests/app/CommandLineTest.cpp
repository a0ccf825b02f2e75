// Runs the real program, copied into a private folder and started with -INI so
// that its settings and log.txt stay in that folder.
#include "ProgramRun.h"
#include "app/EncryptedFile.h"
#include "support/TestDatabases.h"

#include <filesystem>

namespace brevan {

using test::TempDir;
using test::ProgramRun;

// -AUTO with no script names fails with exit status 1. The regex captures the first line's
// opening, a number in parentheses and two space-free words, so later lines can be compared
// without knowing those values.
TEST_F(ProgramRun, AutoWithoutScriptsLogsTheErrorAndFails) {
    EXPECT_EQ(Run("-INI -AUTO"), 1);
    std::string log = TempDir::Read(dir.File("log.txt"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(^\((\d+)\) (\S+ \S+) - =)")));
    // Drops the match's final '=', so the prefix ends with "- ".
    std::string prefix = m[0].str().substr(0, m[0].length() - 1);
    // The first line is the prefix, 87 '=' and CRLF, which is prefix.size() + 87 + 2 =
    // prefix.size() + 89 characters.
    EXPECT_EQ(log.substr(0, prefix.size() + 89), prefix + std::string(87, '=') + "\r\n");
    // The second line is indented by the prefix's width in spaces. It gives the argument count, 2,
    // and the arguments joined by " : ".
    std::string second = std::string(prefix.size(), ' ') + " Starting Brevan ETL (2 : -INI : -AUTO)\r ";
    EXPECT_EQ(log.substr(prefix.size() + 89, second.size()), second);
    EXPECT_EQ(Log(), Banner("2 : -INI : -AUTO") +
                         "<P>Exception: É necessário preencher com os scripts a ser executados\r "
                         "<P>Ending Brevan ETL...\r ");
}

// The command names are matched without regard to case. Encrypting an encrypted file or decrypting
// a plain one leaves its bytes as they are and still exits 0. Each of the four runs adds its own
// banner and closing line to the same log.
TEST_F(ProgramRun, EncryptAndDecryptReplaceTheFile) {
    std::string plain = "<CONFIG>\r\nOUTPUTYPE=csv\r\n</CONFIG>\r\n";
    dir.Write("vendas.etl", plain);
    EXPECT_EQ(Run("encrypt vendas.etl -INI"), 0);
    std::string encrypted = TempDir::Read(dir.File("vendas.etl"));
    EXPECT_EQ(encrypted, EncodeBytes(plain));
    EXPECT_EQ(Run("ENCRYPT vendas.etl -INI"), 0);  // already encrypted: untouched
    EXPECT_EQ(TempDir::Read(dir.File("vendas.etl")), encrypted);
    EXPECT_EQ(Run("decrypt vendas.etl -INI"), 0);
    EXPECT_EQ(TempDir::Read(dir.File("vendas.etl")), plain);
    EXPECT_EQ(Run("decrypt vendas.etl -INI"), 0);  // plain: untouched
    EXPECT_EQ(TempDir::Read(dir.File("vendas.etl")), plain);
    EXPECT_EQ(Log(), Banner("3 : encrypt : vendas.etl : -INI") + "<P>Ending Brevan ETL...\r " +
                         Banner("3 : ENCRYPT : vendas.etl : -INI") + "<P>Ending Brevan ETL...\r " +
                         Banner("3 : decrypt : vendas.etl : -INI") + "<P>Ending Brevan ETL...\r " +
                         Banner("3 : decrypt : vendas.etl : -INI") + "<P>Ending Brevan ETL...\r ");
}

TEST_F(ProgramRun, DamagedOrMissingFilesAreLoggedAndFail) {
    // Keeps only the first 8 bytes of a valid encoding, so the file is taken as encrypted but its
    // stream ends early. Decrypting fails with exit 1, logs the decompression error and leaves the
    // file unchanged.
    std::string damaged = EncodeBytes(std::string(500, 'a')).substr(0, 8);
    dir.Write("bad.etl", damaged);
    EXPECT_EQ(Run("decrypt bad.etl -INI"), 1);
    EXPECT_EQ(TempDir::Read(dir.File("bad.etl")), damaged);
    EXPECT_NE(Log().find("<P>Exception: Decompression error: "), std::string::npos) << Log();
    EXPECT_EQ(Run("encrypt missing.etl -INI"), 1);
    EXPECT_NE(Log().find("<P>Exception: Cannot open file \"missing.etl\""), std::string::npos) << Log();
}

// An unattended run with a script but no database settings logs the formats it wrote, then why the
// date window was kept, then "Database not defined", and exits 1.
TEST_F(ProgramRun, AnUnattendedRunWithoutADatabaseAndTheMissingWindowSayWhy) {
    EXPECT_EQ(Run("-INI -AUTO vendas.etl LOJA=1"), 1);
    std::string log = Log();
    EXPECT_NE(log.find(Banner("4 : -INI : -AUTO : vendas.etl : LOJA=1") + "<P> Formats: short date yyyy-mm-dd, "),
              std::string::npos) << log;
    EXPECT_NE(log.find(" (written to [FORMATS] from the locale C)\r <P> The run did not complete: the date window stays "),
              std::string::npos) << log;
    EXPECT_NE(log.find("<P>Exception: Database not defined\r <P>Ending Brevan ETL..."), std::string::npos) << log;
    // An empty command line starts interactive mode. Without -INI its log is read from "Brevan
    // ETL/log.txt", and Banner("0") reflects the zero arguments. Either message is accepted, so
    // the test holds with or without the window.
    EXPECT_EQ(Run(""), 1);  // interactive mode
    std::string userLog = Log("Brevan ETL/log.txt");
    // A build without the window (BREVAN_GUI=OFF) says so in its own words.
    EXPECT_EQ(userLog.find(Banner("0") + "<P>Exception: "), 0u) << userLog;
    EXPECT_TRUE(userLog.find("The main window is not available") != std::string::npos ||
                userLog.find("This build has no window (built with BREVAN_GUI=OFF)") != std::string::npos)
        << userLog;
}

TEST_F(ProgramRun, ALineOutsideTheGrammarIsRefusedWithTheUsageAndNeverOpensTheWindow) {
    const std::pair<const char*, const char*> cases[] = {
        {"-INI -AUOT vendas.etl", "unknown option \"-AUOT\""},
        {"-INI --auto vendas.etl", "unknown option \"--auto\""},
        {"-INI -x", "unknown option \"-x\""},
        {"-INI lojas.etl", "\"lojas.etl\" is not an option and no -AUTO comes before it"},
        {"-AUTO v.etl -INI lojas.etl", "\"lojas.etl\" comes after -INI, which ends the scripts of -AUTO"},
        {"-INI encrypt", "\"encrypt\" is not an option and no -AUTO comes before it"},
        {"encrypt -INI", "encrypt needs a FILE right after it"},
    };
    for (const auto& [args, reason] : cases) {
        // Removes the log first so that Log() holds only this case's run.
        std::filesystem::remove(dir.File("log.txt"));
        EXPECT_EQ(Run(args), 1) << args;
        std::string stderrText = TempDir::Read(dir.File("stderr.txt"));
        // rfind(…, 0) == 0 is a starts-with check: the reason comes first on stderr, followed by
        // the usage text.
        EXPECT_EQ(stderrText.rfind("brevan-etl: " + std::string(reason) + "\nUsage: brevan-etl ", 0), 0u) << stderrText;
        std::string log = Log();
        EXPECT_NE(log.find("<P>Exception: " + std::string(reason) + "\r <P>Ending Brevan ETL...\r "), std::string::npos) << log;
        // No case reaches the main window, because the line is refused before the interactive
        // path.
        EXPECT_EQ(log.find("main window"), std::string::npos) << log;
    }
}

TEST_F(ProgramRun, DryRunWithoutAutoIsRefusedAndQuietIsAccepted) {
    const std::string reason = "--dry-run works only with -AUTO: it runs the named scripts without delivering anything";
    // Unlike a grammar error, this refusal writes only the reason to stderr, with no usage text.
    EXPECT_EQ(Run("-INI --DRY-RUN"), 1);
    EXPECT_EQ(TempDir::Read(dir.File("stderr.txt")), "brevan-etl: " + reason + "\n");
    EXPECT_EQ(Log(), Banner("2 : -INI : --DRY-RUN") + "<P>Exception: " + reason + "\r <P>Ending Brevan ETL...\r ");
    std::filesystem::remove(dir.File("log.txt"));
    // --quiet is accepted; the run still fails for the missing scripts and reports that once on
    // stderr.
    EXPECT_EQ(Run("--quiet -INI -AUTO"), 1);
    EXPECT_EQ(TempDir::Read(dir.File("stderr.txt")),
              "brevan-etl: É necessário preencher com os scripts a ser executados\n");
    EXPECT_EQ(Log(), Banner("3 : --quiet : -INI : -AUTO") +
                         "<P>Exception: É necessário preencher com os scripts a ser executados\r "
                         "<P>Ending Brevan ETL...\r ");
}

TEST_F(ProgramRun, HelpAndVersionPrintWithoutLogging) {
    // --help and --version exit 0 even after other arguments and in any case, and none of these
    // runs creates log.txt.
    EXPECT_EQ(Run("--help"), 0);
    std::string usage = TempDir::Read(dir.File("stdout.txt"));
    for (const char* word : {"-INI", "-AUTO", "NAME=VALUE", "encrypt FILE", "decrypt FILE", "log.txt", "Exit status"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    for (const char* word : {"--quiet", "--dry-run", "--", "./"}) {
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(Run("-AUTO vendas.etl --HELP"), 0);
    EXPECT_EQ(TempDir::Read(dir.File("stdout.txt")), usage);
    EXPECT_EQ(Run("--version"), 0);
    EXPECT_EQ(TempDir::Read(dir.File("stdout.txt")).rfind("brevan-etl ", 0), 0u);
    EXPECT_EQ(Run("-INI --Version"), 0);
    EXPECT_EQ(TempDir::Read(dir.File("stdout.txt")).rfind("brevan-etl ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("log.txt")));
}

// One settings file per job: the log goes beside the file --settings names,
// and a file that does not exist is an error, never the default settings.
TEST_F(ProgramRun, TheSettingsFileOfAJobKeepsItsLogBesideIt) {
    // With only a [LOG] section the run fails for lack of scripts, yet the log lands in
    // job/log.txt with a banner counting 3 arguments.
    std::filesystem::create_directories(dir.File("job"));
    dir.Write("job/etl.ini", "[LOG]\nLOGTYPE=1\n");
    EXPECT_EQ(Run("--settings job/etl.ini -AUTO"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir.File("job/log.txt")));
    EXPECT_NE(TempDir::Read(dir.File("job/log.txt")).find("Starting Brevan ETL (3 : --settings : job/etl.ini : -AUTO)"),
              std::string::npos);

    // Scripts are read from scripts/ beside the settings file when it exists.
    test::UseTestODBCConfig();
    std::filesystem::create_directories(dir.File("job/scripts"));
    dir.Write("job/store.db", "");
    // The settings point DATABASE at an empty job/store.db and OUTPUT at job, so um.csv is written
    // there.
    dir.Write("job/etl.ini", "[DATABASE]\nTYPE=3\nDATABASE=" + dir.File("job/store.db") + "\n[DIRECTORY]\nOUTPUT=" +
                                 dir.File("job") + "\n[PARAMS]\nDATAINI=46023\nDATAFIM=46029\n");
    dir.Write("job/scripts/um.etl", "<CONFIG><OUTPUTYPE>csv</OUTPUTYPE><FILENAME>um.csv</FILENAME>"
                                    "<FILEFORMAT>unix</FILEFORMAT><UM>[d0:]</UM></CONFIG>"
                                    "<DATASET><NAME>UM</NAME><SQL>select 1 as n</SQL></DATASET>");
    // The command line names only um.etl; it is found in job/scripts.
    EXPECT_EQ(Run("--settings job/etl.ini -AUTO um.etl"), 0) << TempDir::Read(dir.File("job/log.txt"));
    EXPECT_EQ(TempDir::Read(dir.File("job/um.csv")), "1;\n");

    // Parameters from a file come before the command line's, which win; a
    // file others may read is worth a warning.
    dir.Write("job/scripts/dois.etl", "<CONFIG><OUTPUTYPE>csv</OUTPUTYPE><FILENAME>dois.csv</FILENAME>"
                                      "<FILEFORMAT>unix</FILEFORMAT><P>[s0:][s1:]</P></CONFIG>"
                                      "<DATASET><NAME>P</NAME><SQL>select :LOJA as l, :API_TOKEN as t</SQL></DATASET>");
    // The parameters file has a comment line and a blank line. Mode 0644 makes it readable by
    // group and others, which triggers the stderr warning. LOJA=002 on the command line overrides
    // the file's 001. The token reaches the query but never the log.
    const std::string params = dir.Write("job/params.txt", "# the job's parameters\nLOJA=001\n\nAPI_TOKEN=tok-3456\n");
    ASSERT_EQ(::chmod(params.c_str(), 0644), 0);
    EXPECT_EQ(Run("--settings job/etl.ini --params job/params.txt -AUTO dois.etl LOJA=002"), 0)
        << TempDir::Read(dir.File("job/log.txt"));
    EXPECT_EQ(TempDir::Read(dir.File("job/dois.csv")), "\"002\";\"TOK-3456\";\n");
    EXPECT_EQ(TempDir::Read(dir.File("stderr.txt")), "brevan-etl: warning: The parameters file \"job/params.txt\" can be "
                                                     "read by group or others; chmod 600 it\n");
    EXPECT_EQ(TempDir::Read(dir.File("job/log.txt")).find("TOK-3456"), std::string::npos);

    // The --settings=value form is accepted. A settings file that does not exist fails the run and
    // is not created.
    EXPECT_EQ(Run("-AUTO vendas.etl --settings=job/etl.inx"), 1);
    EXPECT_EQ(TempDir::Read(dir.File("stderr.txt")), "brevan-etl: The settings file \"job/etl.inx\" does not exist\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("job/etl.inx")));
}

}  // namespace brevan
