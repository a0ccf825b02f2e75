/*
 * Tests LoadRunSettings, which reads one settings file in a single pass into TRunSettings. It
 * takes the working folder that defaults such as the output folder are built from. Values are
 * trimmed. An empty value takes the default, as a missing one does. A value of the wrong kind
 * throws a message naming the key, the value and the section, ending with a request to correct the
 * file. The formats come along with their description, so a file without [FORMATS] gets that
 * section written.
 */
#include "app/RunSettings.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "rtl/DateTime.h"

#include <cmath>
#include <gtest/gtest.h>

namespace brevan {

using test::TempDir;

TEST(RunSettings, EveryKeyFromOneReading) {
    TempDir dir;
    const std::string file = dir.Write("etl.ini",
                                       "[DATABASE]\nTYPE=4\nSERVER=db:5432\nDATABASE=loja\n"
                                       "[DEST_DATABASE]\nDATABASE=central\n"
                                       "[DIRECTORY]\nOUTPUT=/srv/out\n"
                                       "[HTTP]\nSERVER=https://h/up\nUSERNAME=u\nPASSWORD=p\nQUERY=q=1\nMETHOD=GET\nTIMEOUT=0\n"
                                       "[ENCRYPTION]\nHASENCRYPTION= true \nENCRYPTIONPASSWORD=k\n"
                                       "[PARAMS]\nDATAINI=46023.75\nDATAFIM=46029\nSELECTED_STORES='001','002'\nROUNDQNT=4\n"
                                       "[EXECUTE]\nAFTERSCRIPT=/bin/true\nAFTERFILE=/bin/echo\n"
                                       "[LOG]\nLOGTYPE=3\n"
                                       "[vendas.etl]\nROUNDCURR=5\n"
                                       "[SCRIPTS]\nvendas.etl=0\nstock.etl=1\n");
    const TRunSettings s = LoadRunSettings(file, "/work");
    EXPECT_EQ(s.SettingsFile, file);
    EXPECT_EQ(s.Source.Type, 4);
    EXPECT_EQ(s.Source.Server, "db:5432");
    EXPECT_EQ(s.Source.Database, "loja");
    // Giving only DATABASE leaves TypeGiven false, so Type was not given.
    EXPECT_FALSE(s.Destination.TypeGiven);
    EXPECT_EQ(s.Destination.Database, "central");
    EXPECT_EQ(s.OutputDir, "/srv/out");
    EXPECT_EQ(s.Http.Server, "https://h/up");
    EXPECT_EQ(s.Http.Method, 1);
    // A timeout of 0 is raised to 1.
    EXPECT_EQ(s.Http.Timeout, 1);  // at least one second
    EXPECT_TRUE(s.Http.HasEncryption);
    EXPECT_EQ(s.Http.EncryptionPassword, "k");
    // A fractional day is cut to the whole day: 46023.75 gives 46023.
    EXPECT_EQ(s.DataIni, 46023);
    EXPECT_EQ(s.DataFim, 46029);
    EXPECT_EQ(s.SelectedStores, "'001','002'");
    EXPECT_EQ(s.ExecuteAfterScript, "/bin/true");
    EXPECT_EQ(s.ExecuteAfterFile, "/bin/echo");
    EXPECT_EQ(s.LogType, 3);
    // A script's own section gives all three roundings; others take PARAMS.
    EXPECT_EQ(s.RoundingFor("VENDAS.ETL").RoundCurr, 5);
    // The script's own section gives the RoundQnt default of 3, not the 4 from PARAMS. Lookup by
    // script name ignores case.
    EXPECT_EQ(s.RoundingFor("vendas.etl").RoundQnt, 3);
    EXPECT_EQ(s.RoundingFor("stock.etl").RoundQnt, 4);
    // A script listed as 0 is not ticked, one listed as 1 is, and an unlisted script counts as
    // ticked.
    EXPECT_FALSE(s.ScriptTicked("vendas.etl"));
    EXPECT_TRUE(s.ScriptTicked("stock.etl"));
    EXPECT_TRUE(s.ScriptTicked("other.etl"));
    EXPECT_NE(s.FormatsDescription.find("written to [FORMATS]"), std::string::npos);
}

TEST(RunSettings, DefaultsOfAnEmptyFile) {
    TempDir dir;
    const std::string file = dir.Write("etl.ini", "");
    // Reading the clock before and after the load lets the check pass if midnight passes during
    // it.
    const double before = std::trunc(Now());
    const TRunSettings s = LoadRunSettings(file, "/work");
    const double after = std::trunc(Now());
    EXPECT_EQ(s.Source.Type, 0);
    EXPECT_EQ(s.OutputDir, "/work/output");
    EXPECT_EQ(s.Http.Method, 0);
    EXPECT_EQ(s.Http.Timeout, 300);
    EXPECT_FALSE(s.Http.HasEncryption);
    // With no window given, DataFim is today's day number and DataIni is the day before.
    EXPECT_TRUE(s.DataFim == before || s.DataFim == after);  // yesterday to today
    EXPECT_EQ(s.DataFim - s.DataIni, 1);
    EXPECT_EQ(s.LogType, 0);
    EXPECT_EQ(s.RoundingFor("x.etl").RoundCurr, 2);
    EXPECT_EQ(s.Formats.ShortDateFormat, "yyyy-mm-dd");
}

TEST(RunSettings, ADestinationTypeAloneIsADestination) {
    TempDir dir;
    const TRunSettings s = LoadRunSettings(dir.Write("etl.ini", "[DEST_DATABASE]\nTYPE=3\n"), "/work");
    EXPECT_TRUE(s.Destination.TypeGiven);
    EXPECT_EQ(s.Destination.Type, 3);
}

TEST(RunSettings, AValueNotOfItsKindIsAnErrorNamingIt) {
    const struct {
        const char* lines;
        const char* message;
    } cases[] = {
        {"[DATABASE]\nTYPE=4 ; PostgreSQL\n", "The setting TYPE=4 ; PostgreSQL in [DATABASE] is not a whole number"},
        {"[LOG]\nLOGTYPE=file\n", "The setting LOGTYPE=file in [LOG] is not a whole number"},
        {"[HTTP]\nTIMEOUT=30s\n", "The setting TIMEOUT=30s in [HTTP] is not a whole number"},
        {"[PARAMS]\nROUNDCURR=2.5\n", "The setting ROUNDCURR=2.5 in [PARAMS] is not a whole number"},
        {"[vendas.etl]\nROUNDQNT=x\n", "The setting ROUNDQNT=x in [vendas.etl] is not a whole number"},
        {"[ENCRYPTION]\nHASENCRYPTION=yes\n", "The setting HASENCRYPTION=yes in [ENCRYPTION] is not TRUE or FALSE"},
        {"[SCRIPTS]\nvendas.etl=sim\n", "The setting vendas.etl=sim in [SCRIPTS] is not a whole number"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string file = dir.Write("etl.ini", c.lines);
        EXPECT_EQ(test::MessageOf([&] { LoadRunSettings(file, "/work"); }),
                  std::string(c.message) + "; correct it in the settings file");
    }
    // Empty values take the defaults, as missing ones do.
    TempDir dir;
    // " 2 " is trimmed to 2, while the empty keys fall back to their defaults.
    const TRunSettings s = LoadRunSettings(
        dir.Write("etl.ini", "[DATABASE]\nTYPE=\n[ENCRYPTION]\nHASENCRYPTION=\n[LOG]\nLOGTYPE= 2 \n[DIRECTORY]\nOUTPUT=\n"),
        "/w");
    EXPECT_EQ(s.Source.Type, 0);
    EXPECT_FALSE(s.Http.HasEncryption);
    EXPECT_EQ(s.LogType, 2);
    EXPECT_EQ(s.OutputDir, "/w/output");
}

// A day outside the calendar would run no pass, or billions of them, and
// move the stored window by as much: it is refused, naming key and value.
TEST(RunSettings, AWindowDayOutsideTheCalendarIsAnError) {
    // The cases cover values far too large or too small, one day past the top, and 0 and -1 below
    // the bottom.
    const char* const wrong[] = {"1e12", "2147483647", "1e18", "-1e18", "2958466", "0", "-1"};
    for (const char* value : wrong) {
        TempDir dir;
        const std::string file = dir.Write("etl.ini", std::string("[PARAMS]\nDATAINI=46023\nDATAFIM=") + value + "\n");
        EXPECT_EQ(test::MessageOf([&] { LoadRunSettings(file, "/work"); }),
                  std::string("The setting DATAFIM=") + value +
                      " in [PARAMS] is not a day number from 1 (31 December 1899) to 2958465 (31 December 9999); "
                      "correct it in the settings file");
    }
    TempDir dir;
    // Both ends of the range are accepted, and the fraction of 2958465.5 is cut off.
    const TRunSettings s = LoadRunSettings(dir.Write("etl.ini", "[PARAMS]\nDATAINI=1\nDATAFIM=2958465.5\n"), "/w");
    EXPECT_EQ(s.DataIni, 1);
    EXPECT_EQ(s.DataFim, 2958465);
}

TEST(RunSettings, ADamagedWindowIsAnError) {
    TempDir dir;
    const std::string file = dir.Write("etl.ini", "[PARAMS]\nDATAINI=ontem\n");
    EXPECT_EQ(test::MessageOf([&] { LoadRunSettings(file, "/work"); }),
              "The setting DATAINI=ontem in [PARAMS] is not a day number; correct it in the settings file");
}

}  // namespace brevan
