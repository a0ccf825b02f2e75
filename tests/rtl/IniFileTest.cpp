/*
 * Checks TIniFile: case-insensitive lookup of sections and keys parsed from text, writing the
 * whole file with a chosen permission mode, and choosing the text encoding from a byte order mark.
 * It also checks two process queries.
 */
#include "rtl/IniFile.h"

#include "TempDir.h"
#include "rtl/Process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace brevan {

using test::TempDir;

TEST(IniFile, ReadsSectionsAndKeysWithoutRegardToCase) {
    TIniFile ini("");
    // Mixes CR LF and LF endings, ';' comments, blanks around '=' and a section given twice; the
    // two params blocks merge under the first spelling, as ReadSections and ReadSection show.
    ini.SetText("; top\r\n[Database]\r\nType = 1\r\nSERVER=srv\r\n; note\r\n\r\n[params]\nDATAINI=46023\n[PARAMS]\nX=1");
    EXPECT_EQ(ini.ReadString("DATABASE", "TYPE", "0"), "1");
    EXPECT_EQ(ini.ReadString("database", "server", ""), "srv");
    EXPECT_EQ(ini.ReadString("DATABASE", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("none", "TYPE", "def"), "def");
    EXPECT_TRUE(ini.SectionExists("PARAMS"));
    EXPECT_FALSE(ini.SectionExists("HTTP"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Database", "params"}));
    EXPECT_EQ(ini.ReadSection("PARAMS"), (std::vector<std::string>{"DATAINI", "X"}));
    EXPECT_EQ(ini.ReadSectionValues("database"), (std::vector<std::string>{"Type=1", "SERVER=srv"}));
}

TEST(IniFile, WritesWholeFileAtomicallyWithItsMode) {
    TempDir dir;
    std::string path = dir.File("etl.ini");
    {
        TIniFile ini(path);
        ini.WriteString("PARAMS", "DATAINI", "46023");
        // A second write under a different case replaces the value but keeps the first spelling of
        // both section and key.
        ini.WriteString("params", "dataini", "46024");
        ini.WriteString("LOG", "LOGTYPE", "1");
        ini.UpdateFile(0600);
    }
    // Each section is followed by an empty line.
    EXPECT_EQ(TempDir::Read(path), "[PARAMS]\nDATAINI=46024\n\n[LOG]\nLOGTYPE=1\n\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TIniFile again(path);
    // Deleting the only key leaves its section header, while erasing a section removes the header
    // too.
    again.DeleteKey("params", "DATAINI");
    again.EraseSection("log");
    again.UpdateFile();
    EXPECT_EQ(TempDir::Read(path), "[PARAMS]\n\n");
}

TEST(IniFile, ByteOrderMarksSelectTheEncoding) {
    TempDir dir;
    TIniFile utf8(dir.Write("a.ini", "\xEF\xBB\xBF[S]\r\nK=ação\r\n"));
    EXPECT_EQ(utf8.ReadString("S", "K", ""), "ação");
    // The length is passed because the bytes hold NULs; c.ini has no mark, and its bytes are read
    // as Latin-1.
    TIniFile utf16(dir.Write("b.ini", std::string("\xFF\xFE[\0S\0]\0\n\0K\0=\0\xE7\0", 16)));
    EXPECT_EQ(utf16.ReadString("S", "K", ""), "ç");
    TIniFile ansi(dir.Write("c.ini", "[S]\nK=a\xE7\xE3o\n"));
    EXPECT_EQ(ansi.ReadString("S", "K", ""), "ação");
}

TEST(Process, KnowsItsIdAndProgramFile) {
    EXPECT_GT(GetProcessId(), 0);
    // The directory part keeps its trailing separator, so what remains is the bare file name.
    EXPECT_EQ(GetExecutablePath().substr(GetExecutableDir().size()), "test_rtl");
}

}  // namespace brevan
