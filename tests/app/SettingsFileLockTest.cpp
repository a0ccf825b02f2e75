// Two processes writing keys of one settings file at the same moment keep
// each other's keys: every write reads, changes and replaces the file under
// the file's write lock.
#include "app/Settings.h"
#include "app/SettingsFileLock.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brevan {
namespace {

using test::TempDir;

constexpr int kWrites = 150;

void WriteMany(const std::string& file, const char* section) {
    for (int i = 1; i <= kWrites; ++i)
        WriteSettings(TSettingKind::Integer, section, file, {{"N", std::int64_t(i)}});
}

TEST(SettingsFileLock, WritersInTwoProcessesKeepEachOthersKeys) {
    TempDir dir;
    const std::string file = dir.Write("etl.ini", "[PARAMS]\nDATAINI=46023\n");
    const pid_t child = ::fork();
    if (child == 0) {
        WriteMany(file, "OUTRO");
        ::_exit(0);
    }
    WriteMany(file, "ESTE");
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const TIniFile ini = ReadSettingsFile(file);
    EXPECT_EQ(ini.ReadString("ESTE", "N", ""), std::to_string(kWrites));
    EXPECT_EQ(ini.ReadString("OUTRO", "N", ""), std::to_string(kWrites));
    EXPECT_EQ(ini.ReadString("PARAMS", "DATAINI", ""), "46023");
}

// The thread that holds the lock may write again (nested writers).
TEST(SettingsFileLock, TheHolderMayTakeItAgain) {
    TempDir dir;
    const std::string file = dir.Write("etl.ini", "");
    TSettingsFileLock outer(file);
    WriteSettings(TSettingKind::Integer, "A", file, {{"N", std::int64_t(1)}});
    EXPECT_EQ(ReadSettingsFile(file).ReadString("A", "N", ""), "1");
}

}  // namespace
}  // namespace brevan
