/*
 * Exercises the settings functions against INI files in temporary folders. Reads are checked per
 * value kind, including defaults and case-insensitive section and key names. Writes must produce a
 * 0600 file with sections in the order of first write and keep symlinks and their target's mode.
 * Rounding comes from the script section when it exists, and the settings file is found in the
 * user config folder or beside the program depending on SettingsBesideProgram.
 */
#include "app/Settings.h"

#include "TempDir.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "rtl/Exception.h"
#include "rtl/Process.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevan {

using test::TempDir;
namespace keys = settings;

TEST(Settings, ValueKindsAndDefaults) {
    TempDir dir;
    std::string file = dir.Write("etl.ini",
                                 "[PARAMS]\nDATAINI=46023.75\nROUNDCURR=4\nBAD=12x\nHEX=$1F\n"
                                 "[SCRIPTS]\nvendas.etl=1\nstock.etl=0\nodd.etl=7\nword.etl=yes\n"
                                 "[HTTP]\nMETHOD=GET\n");
    // Each case names the kind to read, where to look, the default as text, and the value the read
    // must return.
    struct Case { TSettingKind kind; const char* section; const char* key; const char* def; TSettingValue expected; };
    // The cases show how values are read. BAD=12x falls back to its default 5. $1F reads as hex
    // 31. A missing key whose default is not a number gives 0. odd.etl=7 reads as true. A missing
    // section returns the default parsed to the kind, so 1.5 here.
    const Case cases[] = {
        {TSettingKind::Float, "PARAMS", "DATAINI", "0", 46023.75},
        {TSettingKind::Integer, "params", "roundcurr", "2", std::int64_t{4}},
        {TSettingKind::Integer, "PARAMS", "ROUNDQNT", "3", std::int64_t{3}},
        {TSettingKind::Integer, "PARAMS", "BAD", "5", std::int64_t{5}},
        {TSettingKind::Integer, "PARAMS", "HEX", "0", std::int64_t{31}},
        {TSettingKind::Integer, "PARAMS", "MISSING", "not a number", std::int64_t{0}},
        {TSettingKind::Boolean, "SCRIPTS", "vendas.etl", "1", true},
        {TSettingKind::Boolean, "SCRIPTS", "stock.etl", "1", false},
        {TSettingKind::Boolean, "SCRIPTS", "odd.etl", "0", true},
        {TSettingKind::Boolean, "SCRIPTS", "word.etl", "1", true},
        {TSettingKind::Boolean, "SCRIPTS", "new.etl", "1", true},
        {TSettingKind::Text, "HTTP", "METHOD", "POST", std::string("GET")},
        {TSettingKind::Text, "HTTP", "SERVER", "", std::string("")},
        {TSettingKind::Text, "DIRECTORY", "OUTPUT", ".\\output", std::string(".\\output")},
        {TSettingKind::Float, "none", "none", "1.5", 1.5},
    };
    for (const Case& c : cases) {
        // Streaming the section and key labels any failing row of the table.
        EXPECT_EQ(ReadSetting(c.kind, c.section, c.key, file, c.def), c.expected) << c.section << "." << c.key;
    }
    // DATAINI=46023.75 comes back as the whole day 46023, with its fraction dropped.
    EXPECT_EQ(ReadDaySetting(keys::SecParams, keys::KeyDataIni, 0, file), 46023);
    EXPECT_EQ(ReadDaySetting(keys::SecParams, keys::KeyDataFim, 46030, file), 46030);
    // A settings file that does not exist yields the default instead of an error.
    EXPECT_EQ(ReadTextSetting("x", "y", "d", dir.File("missing.ini")), "d");
}

TEST(Settings, WritesEachKindAndCreatesThePrivateFile) {
    TempDir dir;
    std::string file = dir.File("etl.ini");
    // The float 46023.0 is written as "46023", with no decimal part.
    WriteSetting(TSettingKind::Float, "PARAMS", "DATAINI", file, 46023.0);
    // A string is accepted for a Float setting and written as given.
    WriteSetting(TSettingKind::Float, "PARAMS", "RATE", file, std::string("0.125"));
    WriteSetting(TSettingKind::Integer, "LOG", "LOGTYPE", file, std::string("3"));
    // Booleans are written as 0 or 1; the integer 5 below becomes 1.
    WriteSetting(TSettingKind::Boolean, "SCRIPTS", "vendas.etl", file, false);
    WriteSetting(TSettingKind::Boolean, "SCRIPTS", "stock.etl", file, std::int64_t{5});
    WriteSetting(TSettingKind::Text, "HTTP", "SERVER", file, std::string("http://127.0.0.1:8080/up"));
    // Each section is followed by a blank line, and lines end in LF.
    EXPECT_EQ(TempDir::Read(file),
              "[PARAMS]\nDATAINI=46023\nRATE=0.125\n\n[LOG]\nLOGTYPE=3\n\n"
              "[SCRIPTS]\nvendas.etl=0\nstock.etl=1\n\n[HTTP]\nSERVER=http://127.0.0.1:8080/up\n\n");
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // A settings file created by a write gets mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Text that is not a number is refused for an Integer setting with EConvertError, not written.
    EXPECT_THROW(WriteSetting(TSettingKind::Integer, "LOG", "LOGTYPE", file, std::string("three")), EConvertError);
    // The section lookup ignores letter case, and the section text joins its key=value lines with
    // CRLF; a missing section gives "".
    EXPECT_EQ(ReadSectionText("scripts", file), "vendas.etl=0\r\nstock.etl=1\r\n");
    EXPECT_EQ(ReadSectionText("none", file), "");
    EXPECT_TRUE(SettingsSectionExists("http", file));
    // A key name is not mistaken for a section name.
    EXPECT_FALSE(SettingsSectionExists("vendas.etl", file));
}

// A write through a symlink must update the linked file in place, so the link survives and the
// 0640 mode is kept.
TEST(Settings, ALinkedSettingsFileStaysLinkedAndKeepsItsMode) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("shared"));
    std::string real = dir.Write("shared/etl.ini", "[LOG]\nLOGTYPE=1\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The link target is relative, so it resolves against the link's own folder.
    std::filesystem::create_symlink("shared/etl.ini", dir.File("etl.ini"));
    WriteSetting(TSettingKind::Integer, "LOG", "LOGTYPE", dir.File("etl.ini"), std::int64_t{3});
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("etl.ini")));
    EXPECT_EQ(TempDir::Read(real), "[LOG]\nLOGTYPE=3\n\n");
    struct stat st {};
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// When a [vendas.etl] section exists, all three values come from it. Its missing ROUNDCURR and
// ROUNDTOT take the defaults 2 and 2, not the PARAMS values 5 and 6. stock.etl has no section, so
// it reads PARAMS, and a missing file gives the defaults.
TEST(Settings, RoundingComesFromTheScriptSectionWhenItExists) {
    TempDir dir;
    std::string file = dir.Write("etl.ini", "[PARAMS]\nROUNDCURR=5\nROUNDTOT=6\nROUNDQNT=7\n[vendas.etl]\nROUNDQNT=4\n");
    TRoundingSettings vendas = ReadRoundingSettings("vendas.etl", file);
    EXPECT_EQ(vendas.RoundCurr, 2);
    EXPECT_EQ(vendas.RoundTot, 2);
    EXPECT_EQ(vendas.RoundQnt, 4);
    TRoundingSettings stock = ReadRoundingSettings("stock.etl", file);
    EXPECT_EQ(stock.RoundCurr, 5);
    EXPECT_EQ(stock.RoundTot, 6);
    EXPECT_EQ(stock.RoundQnt, 7);
    TRoundingSettings none = ReadRoundingSettings("x.etl", dir.File("missing.ini"));
    EXPECT_EQ(none.RoundCurr, 2);
    EXPECT_EQ(none.RoundQnt, 3);
}

// GetAppDataDir creates the folder it returns. SettingsBesideProgram is a global, so the test puts
// it back to false before leaving.
TEST(Settings, FileLivesInTheUserFolderOrBesideTheProgram) {
    TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    SettingsBesideProgram = false;
    EXPECT_EQ(GetAppDataDir(), dir.Path() + "/Brevan ETL/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() + "/Brevan ETL"));
    EXPECT_EQ(GetSettingsFileName(), dir.Path() + "/Brevan ETL/test_app.ini");
    // An empty file name here, and a blank one in the read below, both resolve to the default
    // settings file.
    WriteSetting(TSettingKind::Integer, "LOG", "LOGTYPE", "", std::int64_t{2});
    EXPECT_EQ(ReadIntegerSetting("LOG", "LOGTYPE", "0", "  "), 2);

    SettingsBesideProgram = true;
    EXPECT_EQ(GetAppDataDir(), GetExecutableDir());
    EXPECT_EQ(GetSettingsFileName(), GetExecutableDir() + "test_app.ini");
    SettingsBesideProgram = false;

    // Without XDG_CONFIG_HOME the folder falls back to HOME plus "/.config".
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", dir.Path().c_str(), 1);
    EXPECT_EQ(GetAppDataDir(), dir.Path() + "/.config/Brevan ETL/");
}

}  // namespace brevan
