/*
 * Tests TExportScriptInterface, the facade that reads the settings file into its Settings and runs
 * a script from them. One test loads settings with GetIniDefinitions and checks their defaults.
 * The other tests call Execute against a SQLite test database. They check that the date window
 * moves on after a run and stays put when the run lock is held elsewhere. SetUp points the config
 * home and the settings file at a temp folder, so each test writes its own etl.ini.
 */
#include "etl/UExporterScriptInterface.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "rtl/DateTime.h"
#include "rtl/FileDescriptor.h"
#include "rtl/Files.h"
#include "support/TestDatabases.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

namespace brevan {
namespace {

using test::TempDir;

class Facade : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
        facade.Settings.SettingsFile = dir.File("etl.ini");
    }
    TempDir dir;
    TExportScriptInterface facade{"", {}};
};

TEST_F(Facade, UnattendedSettingsAndTheirDefaults) {
    // METHOD=GET reads as 1, while POST or no METHOD line gives 0.
    const std::pair<const char*, int> methods[] = {{"METHOD=GET\n", 1}, {"METHOD=POST\n", 0}, {"", 0}};
    for (const auto& [line, method] : methods) {
        dir.Write("etl.ini", std::string("[HTTP]\n") + line + "[DIRECTORY]\nOUTPUT=.\\Output\n");
        // The day before and after the call: a run across midnight takes either.
        const double before = std::trunc(Now());
        facade.GetIniDefinitions();
        const double after = std::trunc(Now());
        EXPECT_EQ(facade.Settings.Http.Method, method) << line;
        // The relative OUTPUT with a backslash resolves under the current folder, and Output comes
        // back as output.
        EXPECT_EQ(facade.Settings.OutputDir, IncludeTrailingPathDelimiter(GetCurrentDir()) + "output");
        const double day = facade.Settings.DataFim;
        EXPECT_TRUE(day == before || day == after) << day;
        EXPECT_EQ(facade.Settings.DataIni, day - 1);  // no PARAMS section: yesterday to today
    }
}

TEST_F(Facade, AnInteractiveRunHandsBackTheNextPeriod) {
    test::TSQLiteDatabase db;
    test::UseTestODBCConfig();
    facade.Settings.Source.Type = 3;
    facade.Settings.Source.Database = db.FileName();
    facade.Settings.DataIni = 46082;
    facade.Settings.DataFim = 46088;
    // Days 46082 to 46088 span seven days, so after the run the window moves to 46089 to 46095.
    EXPECT_TRUE(facade.Execute(TStringList(), TStringList()));
    EXPECT_EQ(facade.Settings.DataIni, 46089);
    EXPECT_EQ(facade.Settings.DataFim, 46095);
}

// The window's run waits for the settings file's run lock as an unattended
// run does; with RUNLOCKTIMEOUT=0 it ends at once and leaves the window.
TEST_F(Facade, AnInteractiveRunTakesTheRunLockToo) {
    test::TSQLiteDatabase db;
    test::UseTestODBCConfig();
    dir.Write("etl.ini", "[PARAMS]\nRUNLOCKTIMEOUT=0\n");
    TFileDescriptor otherRun(::open(dir.File("etl.ini.run").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    // This descriptor holds an exclusive lock on the .run file beside etl.ini, standing in for
    // another run. LOCK_NB makes the assert fail instead of waiting if the lock is already taken.
    ASSERT_EQ(::flock(otherRun.Get(), LOCK_EX | LOCK_NB), 0);
    facade.Settings.Source.Type = 3;
    facade.Settings.Source.Database = db.FileName();
    facade.Settings.DataIni = 46082;
    facade.Settings.DataFim = 46088;
    EXPECT_NE(test::MessageOf([&] { facade.Execute(TStringList(), TStringList()); })
                  .find("Another run still holds \"" + dir.File("etl.ini.run") + "\""),
              std::string::npos);
    // With the lock refused, the window is not advanced and the settings file is left unchanged
    // byte for byte.
    EXPECT_EQ(facade.Settings.DataIni, 46082);
    EXPECT_EQ(TempDir::Read(dir.File("etl.ini")), "[PARAMS]\nRUNLOCKTIMEOUT=0\n");
}

}  // namespace
}  // namespace brevan
