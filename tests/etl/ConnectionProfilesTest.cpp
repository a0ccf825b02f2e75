/*
 * Tests for the connection profiles kept in the settings file. EnsureConnectionProfiles writes the
 * default sections into the file, and ReadSectionText reads one section back.
 * ApplyConnectionProfile copies a type's section into a TDACDatabase's Params and sets its server
 * and database names. CheckDatabaseType refuses a type number that has no profile. The tests
 * follow the order a run uses: the file is ensured first, then a profile is applied from it.
 */
#include "app/ConnectionProfiles.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "XALDAC/DACDatabase.h"
#include "app/Settings.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

using test::TempDir;

TEST(ConnectionProfiles, AnEmptySettingsFileGetsEverySectionKeyByKeyInOrder) {
    TempDir dir;
    std::string file = dir.File("etl.ini");
    // With nothing in the file, each of the six sections is written whole. The expected text fixes
    // both section order and key order, and each section ends with a blank line.
    EnsureConnectionProfiles(file);
    EXPECT_EQ(TempDir::Read(file),
              "[ODBCFirebird]\nDriver={Firebird/InterBase(r) driver}\nPWD=\nUID=SYSDBA\nCLIENT=fbclient.dll\n\n"
              "[ODBCMSSQL]\nDriver=SQL Native Client\nTrusted_Connection=Yes\nQuotedId=No\nAnsiNPW=No\n"
              "MARS_Connection=Yes\n\n"
              "[ODBCORACLE]\nDriver={Oracle in XE}\nCONNECT_DATA=(HS = OK) (SERVER = DEDICATED) (SERVICE_NAME = XE)\n\n"
              "[ODBCSQLite]\nDriver=SQLite3\nTimeout=5000\nJournalMode=WAL\n\n"
              "[ODBCPostgreSQL]\nDriver=PostgreSQL ANSI\nUseDeclareFetch=1\nFetch=10000\n\n"
              "[ODBCMariaDB]\nDriver=MariaDB Unicode\nCHARSET=utf8mb4\n\n");
}

TEST(ConnectionProfiles, AnAdministratorsSectionIsUsedUnchanged) {
    TempDir dir;
    std::string file = dir.Write("etl.ini", "[ODBCMSSQL]\nDriver=ODBC Driver 18 for SQL Server\n"
                                            "Trusted_Connection=No\nUID=etl\nPWD=s3cret\n");
    // A section that is already present is left as it is, and no default keys are merged into it.
    // ReadSectionText joins its lines with CRLF.
    EnsureConnectionProfiles(file);
    EXPECT_EQ(ReadSectionText("ODBCMSSQL", file),
              "Driver=ODBC Driver 18 for SQL Server\r\nTrusted_Connection=No\r\nUID=etl\r\nPWD=s3cret\r\n");
    TDACDatabase database;
    ApplyConnectionProfile(database, dtMSSQL, "srv1", "loja", file);
    // Params hold exactly the four lines of the administrator's section, which shows no default
    // key was added.
    EXPECT_EQ(database.Params().Count(), 4);
    EXPECT_EQ(database.Params().Values("PWD"), "s3cret");
}

TEST(ConnectionProfiles, ApplyingAProfileSetsLinesServerAndDatabase) {
    TempDir dir;
    std::string file = dir.File("etl.ini");
    EnsureConnectionProfiles(file);
    TDACDatabase database;
    ApplyConnectionProfile(database, dtOracle, "dbhost", "ORCL", file);
    EXPECT_EQ(database.Params().Text(),
              "Driver={Oracle in XE}\r\nCONNECT_DATA=(HS = OK) (SERVER = DEDICATED) (SERVICE_NAME = XE)\r\n");
    EXPECT_EQ(database.ServerName, "dbhost");
    EXPECT_EQ(database.DatabaseName, "ORCL");

    // Type 9 has no profile, so Params keep the dtOracle lines from the previous call while
    // ServerName still changes.
    ApplyConnectionProfile(database, 9, "other", "x.db", file);  // an unknown type keeps the lines
    EXPECT_EQ(database.Params().Values("Driver"), "{Oracle in XE}");
    EXPECT_EQ(database.ServerName, "other");
}

TEST(ConnectionProfiles, ATypeWithoutAProfileNamesTheKeyAndTheKnownTypes) {
    for (int type : {dtFirebird, dtMSSQL, dtOracle, dtSQLite, dtPostgreSQL, dtMariaDB})
        EXPECT_NO_THROW(CheckDatabaseType(type, "DATABASE"));
    // The message lists each known type with its number, 0 to 5, so the user sees which values
    // TYPE may take.
    const std::string known = "(known: 0 Firebird, 1 SQL Server, 2 Oracle, 3 SQLite, 4 PostgreSQL, 5 MariaDB)";
    EXPECT_EQ(test::MessageOf([] { CheckDatabaseType(99, "DATABASE"); }),
              "The setting TYPE=99 in [DATABASE] is not a database type " + known + "; correct it in the settings file");
    EXPECT_EQ(test::MessageOf([] { CheckDatabaseType(-2, "DEST_DATABASE"); }),
              "The setting TYPE=-2 in [DEST_DATABASE] is not a database type " + known +
                  "; correct it in the settings file");
}

}  // namespace
}  // namespace brevan
