// The run log as the program writes it.
#include "ProgramRun.h"

#include <filesystem>
#include <sys/stat.h>

namespace brevan {

using test::ProgramRun;
using test::TempDir;
namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

// Each process logs a banner of more than 100 KB (its argument echoed) beside
// the others; every banner must arrive in one piece.
TEST_F(ProgramRun, ConcurrentLargeEntriesNeverInterleave) {
    const std::string letters = "ABCDEFGHIJKLMNOP";
    std::string script = "for c in";
    for (char c : letters) script += std::string(" ") + c;
    script += "; do ./brevan-etl -INI \"$(head -c 100000 /dev/zero | tr '\\0' $c)\" & done; wait";
    dir.Write("many.sh", script);
    ASSERT_EQ(std::system(("cd '" + dir.Path() + "' && sh many.sh 2>/dev/null").c_str()), 0);
    std::string log = TempDir::Read(dir.File("log.txt"));
    for (char c : letters) EXPECT_EQ(Count(log, " : " + std::string(100000, c) + ")\r "), 1u) << c;
    EXPECT_EQ(Count(Log(), "<P>"), letters.size() * 3);
}

TEST_F(ProgramRun, TheLogIsPrivateAndHidesSecretParameters) {
    EXPECT_EQ(Run("-INI -AUTO a.etl DB_PASSWORD=s1 pwd=s2 ApiToken=s3 my_secret=s4 LOJA=1 PASS="), 1);
    std::string log = Log();
    EXPECT_NE(log.find("(9 : -INI : -AUTO : a.etl : DB_PASSWORD=*** : pwd=*** : ApiToken=*** : my_secret=*** : "
                       "LOJA=1 : PASS=***)"),
              std::string::npos) << log;
    EXPECT_EQ(log.find("s1"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("log.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The run's own error follows on stderr whether or not the log took it.
const std::string kNoScripts = "brevan-etl: É necessário preencher com os scripts a ser executados\n";

TEST_F(ProgramRun, ALogThatCannotBeWrittenIsReportedOnceWithoutWaiting) {
    fs::create_directory(dir.File("log.txt"));
    EXPECT_EQ(Run("-INI -AUTO"), 1);
    std::string stderrText = TempDir::Read(dir.File("stderr.txt"));
    EXPECT_EQ(stderrText, "Cannot write the run log (later entries that fail are dropped): Cannot open file \"" +
                              dir.File("log.txt") + "\": Is a directory\n" + kNoScripts);
}

TEST_F(ProgramRun, WithoutAnAbsoluteConfigFolderTheProgramSaysSo) {
    const std::pair<const char*, const char*> cases[] = {
        {"env -u HOME -u XDG_CONFIG_HOME", "HOME is not set to an absolute path and XDG_CONFIG_HOME is not set"},
        {"env -u XDG_CONFIG_HOME HOME=relative", "HOME is not set to an absolute path and XDG_CONFIG_HOME is not set"},
        {"XDG_CONFIG_HOME=relative", "XDG_CONFIG_HOME is not an absolute path (\"relative\")"},
    };
    for (const auto& [environment, reason] : cases) {
        SCOPED_TRACE(environment);
        EXPECT_EQ(Run("-AUTO", environment), 1);
        EXPECT_EQ(TempDir::Read(dir.File("stderr.txt")),
                  std::string("Cannot write the run log (later entries that fail are dropped): No folder for the "
                              "settings file and the run log: ") + reason + "\n" + kNoScripts);
        EXPECT_FALSE(fs::exists(dir.File(".config")));
        EXPECT_FALSE(fs::exists(dir.File("relative")));
    }
}

}  // namespace brevan
