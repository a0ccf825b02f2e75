/*
 * Runs TExportScript end to end against a SQLite test database whose table t holds three rows. The
 * tests check what the run reports through TRunProgress, how cancelling stops it, which passes
 * open a pooled connection, and that an empty day range runs nothing. The fixture opens the
 * database, then creates and fills t in one committed transaction. It registers the database with
 * SetAppDatabase, writes a one-dataset xml script and points the output at an empty out folder.
 * Each test then calls Execute with the shared TRunSettings and compares the recorder's event
 * list.
 */
#include "etl/UExportScript.h"

#include "AppCommon/UDBCommon.h"
#include "TempDir.h"
#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "XALDAC/SQLTransformation.h"
#include "support/TestDatabases.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace brevan {
namespace {

using test::TempDir;

// Records what a run reports; may ask the run to stop when a dataset opens.
class TRecorder : public TRunProgress {
public:
    void ScriptStarted(const std::string&) override { Events.push_back("started"); }
    void ScriptEnded(const std::string&, bool ok) override { Events.push_back(ok ? "ended ok" : "ended failed"); }
    void PassStarted(int day, int row) override {
        Events.push_back("pass " + std::to_string(day) + "/" + std::to_string(row));
    }
    void DataSetOpened(const std::string& name) override {
        Events.push_back("opened " + name);
        // Cancelling inside the open lets a test stop a run after its first dataset opens and
        // before any rows are written.
        if (CancelOnOpen) CancelOnOpen->Cancel();
    }
    void RowsWritten(const std::string& name, std::int64_t rows) override {
        Events.push_back(name + " " + std::to_string(rows) + " rows");
    }
    void FilePublished(const std::string& path, std::uintmax_t size) override {
        // Only the file name and whether the file has bytes are recorded, so the events do not
        // depend on the temp folder's path.
        Events.push_back("file " + std::filesystem::path(path).filename().string() + (size > 0 ? " not empty" : ""));
    }
    std::vector<std::string> Events;
    TRunCancel* CancelOnOpen = nullptr;
};

class ExportScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings looked up through the config home then land in the temp folder rather than the
        // user's.
        setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
        SQLTransformations().SetEnabled(true);
        database.LoginPrompt = false;
        database.SetParams(db.Params());
        database.Open();
        auto transaction = TDACTransaction::CreateNewTransaction(&database, "read_committed");
        for (const char* sql : {"create table t (id integer, name varchar(20))", "insert into t values (1, 'um')",
                                "insert into t values (2, 'dois')", "insert into t values (3, 'três')"})
            TDACSQL(&database, transaction.get(), sql).ExecQuery();
        transaction->Commit();
        // TearDown clears the app-wide database again, so that nothing after this fixture keeps a
        // pointer to a database it destroys.
        SetAppDatabase(&database);
        std::filesystem::create_directories(dir.File("out"));
        dir.Write("t.etl", "<CONFIG><OUTPUTYPE>xml</OUTPUTYPE><FILENAME>t.xml</FILENAME></CONFIG>\n"
                           "<DATASET><NAME>T</NAME><SQL>select id, name from t order by id</SQL></DATASET>\n");
        script.SetDatabase(&database);
        script.SetScriptName(dir.File("t.etl"));
        // DATAINI to DATAFIM spans days 46023 to 46029.
        script.AddParam(ftDate, "DATAINI", false, Variant::FromDate(46023));
        script.AddParam(ftDate, "DATAFIM", false, Variant::FromDate(46029));
        settings.OutputDir = dir.File("out");
        settings.SettingsFile = dir.File("etl.ini");
        script.Progress = &recorder;
    }
    void TearDown() override { SetAppDatabase(nullptr); }

    TempDir dir;
    test::TSQLiteDatabase db;
    TDACDatabase database;
    TExportScript script;
    TRunSettings settings;
    TRecorder recorder;
};

TEST_F(ExportScriptRun, ReportsItsProgress) {
    EXPECT_TRUE(script.Execute(settings));
    // PassStarted gets 1 and 1 for the single pass, and the dataset writes all three rows of t
    // before the file is published.
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"started", "pass 1/1", "opened T", "T 3 rows",
                                                         "file t.xml not empty", "ended ok"}));
}

TEST_F(ExportScriptRun, ACancelledRunPublishesNothingMore) {
    TRunCancel cancel;
    recorder.CancelOnOpen = &cancel;
    script.Cancel = &cancel;
    EXPECT_FALSE(script.Execute(settings));
    // The run stops right after the open, so there are no rows and no file, and the script ends as
    // failed.
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"started", "pass 1/1", "opened T", "ended failed"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
}

// A pass reads on the database's own connection until it writes; only a
// pass that writes borrows a pooled connection for its transaction.
TEST_F(ExportScriptRun, OnlyAPassThatWritesOpensAnotherConnection) {
    struct Case {
        const char* Script;
        int NewConnections;
    };
    const Case cases[] = {
        {"<DATASET><NAME>T</NAME><SQL>select id, name from t order by id</SQL></DATASET>", 0},
        {"<DATASET><SQL>update t set name = 'um!' where id = 1</SQL></DATASET>"
         "<DATASET><NAME>T</NAME><SQL>select id, name from t order by id</SQL></DATASET>",
         1},
    };
    for (const Case& c : cases) {
        dir.Write("c.etl", std::string("<CONFIG><OUTPUTYPE>xml</OUTPUTYPE><FILENAME>c.xml</FILENAME></CONFIG>\n") +
                               c.Script);
        TExportScript run;
        run.SetDatabase(&database);
        run.SetScriptName(dir.File("c.etl"));
        run.AddParam(ftDate, "DATAINI", false, Variant::FromDate(46023));
        run.AddParam(ftDate, "DATAFIM", false, Variant::FromDate(46029));
        // The pool is trimmed before each case so that the connection count below reflects only
        // the connections this case's run opens.
        database.Pool().Trim(true);
        int opened = 0;
        database.OnNewConnection = [&opened](TODBCConnection&) { ++opened; };
        EXPECT_TRUE(run.Execute(settings)) << c.Script;
        // The callback holds a reference to a local variable, so it is cleared before that
        // variable goes out of scope.
        database.OnNewConnection = nullptr;
        EXPECT_EQ(opened, c.NewConnections) << c.Script;
    }
}

TEST_F(ExportScriptRun, ADayRangeEndingBeforeItStartsRunsNoPass) {
    dir.Write("d.etl", "<CONFIG><SEPARATE_BY_DAY>TRUE</SEPARATE_BY_DAY><FILENAME>d.xml</FILENAME></CONFIG>\n"
                       "<DATASET><NAME>T</NAME><SQL>select id from t</SQL></DATASET>\n");
    script.SetScriptName(dir.File("d.etl"));
    // DATAINI 46030 is after the DATAFIM 46029 set in SetUp, so with SEPARATE_BY_DAY there is no
    // day to run.
    script.AddParam(ftDate, "DATAINI", false, Variant::FromDate(46030));
    EXPECT_TRUE(script.Execute(settings));
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{"started", "ended ok"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("out")));
}

}  // namespace
}  // namespace brevan
