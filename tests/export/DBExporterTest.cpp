// The database writer between real databases: SQLite into PostgreSQL and
// PostgreSQL into SQLite, one transaction per writer.
#include <gtest/gtest.h>

#include <fstream>

#include "ErrorMessage.h"
#include "SourceDatabase.h"
#include "TempDir.h"
#include "export/UDBExporter.h"

namespace brevan {
namespace {

// One copy direction: the database product that is read and the one that is written.
struct TCopyDirection {
    const char* Source;
    const char* Destination;
};

// gtest uses this to print the parameter in failure messages.
void PrintTo(const TCopyDirection& direction, std::ostream* out) {
    *out << direction.Source << " to " << direction.Destination;
}

// Builds the test-name suffix, such as "SQLiteToPostgreSQL". gtest only accepts letters, digits
// and underscores here.
std::string DirectionName(const testing::TestParamInfo<TCopyDirection>& info) {
    return std::string(info.param.Source) + "To" + info.param.Destination;
}

// A CONFIG block named after the dataset SALES. Its :ID, :NAME and :STORE parameters are bound
// from the dataset columns of the same names.
constexpr const char* kUpsert =
    "<SALES><UPDATE>update DEST set NAME = :NAME, STORE = :STORE where ID = :ID</UPDATE>"
    "<INSERT>insert into DEST (ID, NAME, STORE) values (:ID, :NAME, :STORE)</INSERT></SALES>";

class DBExporterTest : public testing::TestWithParam<TCopyDirection> {
protected:
    // GetParam is usable in the constructor of a parameterised test. The source has three rows,
    // with row 2's STORE null. The destination already holds ID 2, which gets updated, and ID 7,
    // which no row touches. AUDIT records the start and end scripts.
    DBExporterTest() : FSource(GetParam().Source), FDestination(GetParam().Destination) {
        FSource.Exec("create table SALES (ID integer, NAME varchar(40), STORE integer)");
        FSource.Exec("insert into SALES values (1, 'one', 10)");
        FSource.Exec("insert into SALES values (2, 'two', null)");
        FSource.Exec("insert into SALES values (3, 'three', 30)");
        FDestination.Exec("create table DEST (ID integer primary key, NAME varchar(40), STORE integer)");
        FDestination.Exec("insert into DEST values (2, 'old two', 99)");
        FDestination.Exec("insert into DEST values (7, 'seven', 70)");
        FDestination.Exec("create table AUDIT (NOTE varchar(20))");
        WriteSettings(true);
    }

    // Opening the ofstream creates or empties the file. With false the settings file is left
    // empty, so no destination is set.
    void WriteSettings(bool withDestination) {
        std::ofstream ini(SettingsFile());
        // Returning here writes nothing, leaving the settings file empty.
        if (!withDestination)
            return;
        const bool postgres = FDestination.IsPostgres();
        // Writes TYPE 4 for PostgreSQL and 3 otherwise, followed by the driver's section with the
        // destination's connection parameters.
        ini << "[DEST_DATABASE]\nDATABASE=" << FDestination.DatabaseName() << "\nTYPE=" << (postgres ? 4 : 3)
            << "\n[" << (postgres ? "ODBCPostgreSQL" : "ODBCSQLite") << "]\n";
        for (int i = 0; i < FDestination.Params().Count(); ++i)
            ini << FDestination.Params()[i] << "\n";
    }
    std::string SettingsFile() const { return FFolder.Path() + "/settings.ini"; }

    // Wraps config in CONFIG, adds the source query as dataset SALES, loads the settings file,
    // builds the plan and writes it through one TDBExporter.
    void Run(const std::string& config, const std::string& sourceSQL = "select ID, NAME, STORE from SALES order by ID") {
        FModule.SetDataSets("<CONFIG>" + config + "</CONFIG>");
        FModule.AddDataSet(FSource.Query(sourceSQL), "SALES");
        const TRunSettings settings = LoadRunSettings(SettingsFile(), FFolder.Path());
        const TExportPlan plan = FModule.BuildPlan("copy.etl");
        TDBExporter(TWriterContext{.Settings = settings, .Plan = plan}).Write();
    }
    // Rows come back as "ID|NAME|STORE" joined by ";", with NULL written as "null".
    std::string Destination() { return FDestination.Rows("select ID, NAME, STORE from DEST order by ID"); }

    test::TempDir FFolder;
    test::TSourceDatabase FSource;
    test::TSourceDatabase FDestination;
    TReportDataModuleEx FModule;
};

// Row 2 is updated from the source, rows 1 and 3 are inserted, and row 7 is left alone. The end
// script turns the start script's 'started' into 'ended'.
TEST_P(DBExporterTest, UpdatesRowsThatExistAndInsertsTheOthers) {
    Run(std::string("<START_SCRIPT>insert into AUDIT (NOTE) values ('started')</START_SCRIPT>") + kUpsert +
        "<END_SCRIPT>update AUDIT set NOTE = 'ended' where NOTE = 'started'</END_SCRIPT>");
    // Row 2's old NAME and STORE are replaced, including STORE becoming null.
    EXPECT_EQ(Destination(), "1|one|10;2|two|null;3|three|30;7|seven|70");
    EXPECT_EQ(FDestination.Rows("select NOTE from AUDIT"), "ended");
}

// A parameter that names no column would write NULL into every row: it
// fails before any row is written.
TEST_P(DBExporterTest, InsertOnlyInsertsEveryRowAndAParameterNamingNoColumnFails) {
    // Empties DEST so that only inserted rows appear.
    FDestination.Exec("delete from DEST");
    // :EXTRA names no column of SALES, so the run throws before writing any row.
    EXPECT_EQ(test::MessageOf([&] {
                  Run("<SALES><INSERT>insert into DEST (ID, NAME, STORE) values (:ID, :NAME, :EXTRA)</INSERT></SALES>");
              }),
              "The INSERT statement of the CONFIG block SALES names :EXTRA, which is no column of the dataset SALES");
    EXPECT_EQ(Destination(), "");
    // STORE is left out of the INSERT, so it comes out null in every row.
    Run("<SALES><INSERT>insert into DEST (ID, NAME) values (:ID, :NAME)</INSERT></SALES>");
    EXPECT_EQ(Destination(), "1|one|null;2|two|null;3|three|null");
}

// The query maps IDs 1, 2, 3 to 11, 12, 11. The third row repeats primary key 11 and fails.
TEST_P(DBExporterTest, AnErrorInTheThirdRowLeavesTheDestinationAsItWas) {
    const std::string before = Destination();
    // The third row repeats the key of the first.
    EXPECT_THROW(Run(std::string("<START_SCRIPT>insert into AUDIT (NOTE) values ('started')</START_SCRIPT>") +
                         "<SALES><INSERT>insert into DEST (ID, NAME, STORE) values (:ID, :NAME, :STORE)</INSERT></SALES>",
                     "select case when ID = 3 then 11 else ID + 10 end as ID, NAME, STORE from SALES order by SALES.ID"),
                 Exception);
    // The whole transaction is rolled back: DEST is unchanged, and even the start script's AUDIT
    // row is gone.
    EXPECT_EQ(Destination(), before);
    EXPECT_EQ(FDestination.Rows("select NOTE from AUDIT"), "");
}

// There is no block for SALES, and the OTHER block's INSERT is not valid SQL.
TEST_P(DBExporterTest, ADatasetWithoutItsTableBlockFailsAndRollsBack) {
    const std::string before = Destination();
    const std::string message = test::MessageOf(
        [&] { Run("<START_SCRIPT>delete from DEST</START_SCRIPT><OTHER><INSERT>x</INSERT></OTHER>"); });
    // The failure carries the database's parsing error. The start script's delete is undone, so
    // DEST keeps its rows.
    EXPECT_TRUE(message.starts_with("Error parsing SQL")) << message;
    EXPECT_EQ(Destination(), before);
}

// The empty settings file names no destination, so the run fails before connecting and DEST keeps
// its rows.
TEST_P(DBExporterTest, WithoutADestinationNothingIsConnected) {
    WriteSettings(false);
    EXPECT_EQ(test::MessageOf([&] { Run(kUpsert); }), "Destination database not set.");
    EXPECT_EQ(Destination(), "2|old two|99;7|seven|70");
}

// Every test runs in both directions.
INSTANTIATE_TEST_SUITE_P(Products, DBExporterTest,
                         testing::Values(TCopyDirection{"SQLite", "PostgreSQL"}, TCopyDirection{"PostgreSQL", "SQLite"}),
                         DirectionName);

}  // namespace
}  // namespace brevan
