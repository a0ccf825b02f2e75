// The demo as `make demo` runs it: demo/run on the program of this build, in
// a private folder; the files it writes are compared with demo-expected/.
#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>

namespace brevan::test {
namespace {

namespace fs = std::filesystem;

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
}

}  // namespace
}  // namespace brevan::test
