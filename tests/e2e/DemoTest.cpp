// The demo as `make demo` runs it: demo/run on the program of this build, in
// a private folder; the files it writes are compared with demo-expected/.
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>

namespace brevan::test {
namespace {

namespace fs = std::filesystem;

// The locale that governs dates in this test's environment ("C" when none).
std::string ExpectedTimeLocale() {
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
            return std::string(value) == "C.UTF-8" || std::string(value) == "POSIX" ? "C" : value;
    return "C";
}

std::string ExpectedShortDate() { return ExpectedTimeLocale().starts_with("pt_") ? "dd/mm/yyyy" : "yyyy-mm-dd"; }

TEST(Demo, WritesTheExpectedFilesAndMovesTheWindow) {
    TempDir dir;
    std::string command = "DEMO_DIR='" + dir.File("demo") + "' bash '" + BREVAN_SOURCE_DIR + "/demo/run' '" +
                          BREVAN_BINARY_DIR + "' >'" + dir.File("stdout.txt") + "' 2>&1";
    int status = std::system(command.c_str());
    std::string printed = TempDir::Read(dir.File("stdout.txt"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;

    std::string expected = std::string(BREVAN_SOURCE_DIR) + "/tests/e2e/demo-expected";
    std::set<std::string> wanted, written;
    for (const auto& entry : fs::directory_iterator(expected)) {
        std::string name = entry.path().filename().string();
        wanted.insert(name);
        EXPECT_EQ(TempDir::Read(dir.File("demo/output/" + name)), TempDir::Read(entry.path().string())) << name;
        EXPECT_NE(printed.find(name), std::string::npos) << "the demo lists " << name << "\n" << printed;
    }
    for (const auto& entry : fs::directory_iterator(dir.File("demo/output"))) written.insert(entry.path().filename().string());
    EXPECT_EQ(written, wanted);
    EXPECT_NE(printed.find("DATAINI=46030"), std::string::npos) << printed;
    EXPECT_NE(printed.find("DATAFIM=46036"), std::string::npos) << printed;

    // The first run writes the date formats of the locale it runs in, so that
    // later runs from cron or a terminal write the same bytes.
    const std::string settings = TempDir::Read(dir.File("demo/config/Brevan ETL/brevan-etl.ini"));
    EXPECT_NE(settings.find("[FORMATS]\nSHORTDATEFORMAT=" + ExpectedShortDate()), std::string::npos) << settings;
    EXPECT_NE(settings.find("LOCALE=" + ExpectedTimeLocale() + "\n"), std::string::npos) << settings;
}

}  // namespace
}  // namespace brevan::test
