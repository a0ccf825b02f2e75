/*
 * Tests how a log-table value is read and checked, and how run-log rows reach a database table.
 * ParseLogTableValue splits a value of up to three semicolon-separated fields into table, script
 * name and update mode. CheckLogTableValue throws a message naming the value. WriteLogToDB does
 * not throw on a bad value or a failed write; it records the failure in the run log, which
 * LoggedMessages reads back. The fixture points XDG_CONFIG_HOME at a fresh temporary folder for
 * each test and clears the application database afterwards. The database cases run once for each
 * product in test::TestProducts.
 */
#include "app/LogTable.h"

#include "AppCommon/UDBCommon.h"
#include "ErrorMessage.h"
#include "TempDir.h"
#include "app/RunLog.h"
#include "rtl/StrUtils.h"
#include "support/DACTestDatabase.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

// The messages of the run log's entries, in order.
std::vector<std::string> LoggedMessages() {
    std::vector<std::string> messages;
    std::string text = test::TempDir::Read(LogFileName());
    // An entry is "(pid) date - message" followed by "\r ", so "\r (" marks where the next entry
    // starts. The increment finds that same position again, because the body sets at to end. An
    // empty or missing log has no ") " and yields an empty vector.
    for (size_t at = text.find(") "); at != std::string::npos; at = text.find("\r (", at)) {
        size_t start = text.find(" - ", at) + 3;
        size_t end = text.find("\r (", start);
        // The last entry has no following "\r (", so its trailing "\r " (2 characters) is cut. For
        // "(1) d - a\r (1) d - b\r " this gives "a" and then "b".
        messages.push_back(text.substr(start, end == std::string::npos ? text.size() - start - 2 : end - start));
        if (end == std::string::npos)
            break;
        at = end;
    }
    return messages;
}

class LogTableTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", Dir.Path().c_str(), 1); }
    void TearDown() override {
        // Resetting the database here means the next test starts with no application database
        // unless it sets one.
        SetAppDatabase(nullptr);
        unsetenv("XDG_CONFIG_HOME");
    }
    test::TempDir Dir;
};

TEST_F(LogTableTest, FieldsOfTheValue) {
    struct Case {
        const char* Value;
        const char* Table;
        const char* ScriptName;
        bool Update;
    };
    // Only a table given means the script name is the script file's name. Fields are trimmed. A
    // third field of false, in any case, gives update mode true, and true gives false. An unquoted
    // script name stops at the first space. A quoted field keeps its spaces, and a doubled quote
    // inside it becomes one literal quote.
    const Case cases[] = {
        {"ETL_LOG", "ETL_LOG", "vendas.etl", false},
        {"ETL_LOG;VENDAS;false", "ETL_LOG", "VENDAS", true},
        {" ETL_LOG ; VENDAS ; FaLsE ", "ETL_LOG", "VENDAS", true},
        {"ETL_LOG;Vendas diarias", "ETL_LOG", "Vendas", false},
        {"ETL_LOG;\"Vendas diarias\";true", "ETL_LOG", "Vendas diarias", false},
        {"\"\"\"Etl_Log\"\"\"", "\"Etl_Log\"", "vendas.etl", false},
        {"etl.ETL_LOG;VENDAS", "etl.ETL_LOG", "VENDAS", false},
        {"\"\"\"Etl\"\".\"\"Log\"\"\"", "\"Etl\".\"Log\"", "vendas.etl", false},
    };
    for (const Case& c : cases) {
        TLogTableTarget target = ParseLogTableValue("/scripts/vendas.etl", c.Value);
        EXPECT_EQ(target.TableName, c.Table) << c.Value;
        EXPECT_EQ(target.ScriptName, c.ScriptName) << c.Value;
        EXPECT_EQ(target.UpdateMode, c.Update) << c.Value;
    }
}

std::string NotAnIdentifier(const std::string& name) {
    return "the table name \"" + name +
           "\" is not an identifier (letters, digits and \"_\", not starting with a digit; schema.table for a "
           "table of a schema)";
}

TEST_F(LogTableTest, ATableNameThatIsNoIdentifierFailsTheScriptNamingTheValue) {
    // An empty value is accepted.
    EXPECT_NO_THROW(CheckLogTableValue("/s/a.etl", ""));
    EXPECT_NO_THROW(CheckLogTableValue("/s/a.etl", "main.ETL_LOG;VENDAS"));
    // The message names the setting, the whole value and CONFIG, then the reason for the first
    // field alone.
    EXPECT_EQ(test::MessageOf([] { CheckLogTableValue("/s/a.etl", "etl-log;VENDAS"); }),
              "LOG_DB_TABLE \"etl-log;VENDAS\" in CONFIG: " + NotAnIdentifier("etl-log"));
    EXPECT_EQ(test::MessageOf([] { CheckLogTableValue("/s/a.etl", "A;B;C;D"); }),
              "LOG_DB_TABLE \"A;B;C;D\" in CONFIG: Bad script configuration! (incorrect field count)");
}

TEST_F(LogTableTest, BadValuesNeverReachTheDatabase) {
    // Without an application database, any database access would log the assertion.
    struct Case {
        const char* Value;
        std::vector<std::string> Logged;
    };
    const std::string header = "------------ Error --------------", saving = "Error saving the log to the Database!";
    // A field-count error logs its reason on the same line as "Bad script configuration!". An
    // identifier error logs the reason as a separate fourth message.
    const Case cases[] = {
        {"A B C D", {header, saving, "Bad script configuration! (incorrect field count)"}},
        {"ETL_LOG(x)", {header, saving, "Bad script configuration!", NotAnIdentifier("ETL_LOG(x)")}},
        {"1LOG", {header, saving, "Bad script configuration!", NotAnIdentifier("1LOG")}},
        {"a.b.c", {header, saving, "Bad script configuration!", NotAnIdentifier("a.b.c")}},
        {"\"\"\"a.b\"\"\"", {header, saving, "Bad script configuration!", NotAnIdentifier("\"a.b\"")}},
    };
    for (const Case& c : cases) {
        // The log is removed before each case so that LoggedMessages sees only that case's
        // entries.
        std::remove(LogFileName().c_str());
        WriteLogToDB("/s/a.etl", c.Value, "message", 45000);
        EXPECT_EQ(LoggedMessages(), c.Logged) << c.Value;
    }
    std::remove(LogFileName().c_str());
    // A value of only spaces is skipped: nothing is written and nothing is logged.
    WriteLogToDB("/s/a.etl", "  ", "message", 45000);
    EXPECT_EQ(LoggedMessages(), std::vector<std::string>{});
}

class LogTableOnDatabase : public LogTableTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LogTableOnDatabase, InsertAndUpdateModes) {
    test::TDACTestDatabase db(GetParam());
    db.Execute({"CREATE TABLE ETL_LOG (script_name VARCHAR(100), script_date INTEGER, script_file VARCHAR(200), "
                "logmsg VARCHAR(500), logtime TIMESTAMP)"});
    // TearDown sets this back to nullptr before db is destroyed.
    SetAppDatabase(&db.Database);
    // Each look ends its read, so that the next entry's commit never waits
    // on the test's own transaction.
    auto value = [&](const std::string& sql) {
        db.Transaction->Commit();
        std::string found = db.Value(sql);
        db.Transaction->Commit();
        return found;
    };
    auto rows = [&](const std::string& where) { return value("select count(*) from ETL_LOG where " + where); };

    // A value naming only the table inserts one row per call. Both script_name and script_file
    // come from the file name, and script_date is the day passed in.
    WriteLogToDB("/scripts/vendas.etl", "ETL_LOG", "first", 45000);
    WriteLogToDB("/scripts/vendas.etl", "ETL_LOG", "second", 45000);
    EXPECT_EQ(rows("script_name = 'vendas.etl' and script_file = 'vendas.etl' and script_date = 45000"), "2");

    // With update mode on, a second write for the same script and day replaces the first row's
    // message ("two" wins). A new day (45002) adds a row, so VENDAS ends with 2 rows, each with a
    // logtime.
    WriteLogToDB("/scripts/vendas.etl", "ETL_LOG;VENDAS;false", "one", 45001);
    WriteLogToDB("/scripts/vendas.etl", "ETL_LOG;VENDAS;false", "two", 45001);
    WriteLogToDB("/scripts/vendas.etl", "ETL_LOG;VENDAS;false", "other day", 45002);
    EXPECT_EQ(rows("script_name = 'VENDAS' and script_date = 45001"), "1");
    EXPECT_EQ(value("select logmsg from ETL_LOG where script_name = 'VENDAS' and script_date = 45001"), "two");
    EXPECT_EQ(rows("script_name = 'VENDAS' and logtime is not null"), "2");
    // No entry containing "Error" reached the run log.
    EXPECT_FALSE(test::TempDir::Read(LogFileName()).find("Error") != std::string::npos);
}

// The files were delivered before the row is written: a table that cannot
// take it is a warning, and the caller goes on.
TEST_P(LogTableOnDatabase, AMissingTableIsAWarningAndTheCallerGoesOn) {
    test::TDACTestDatabase db(GetParam());
    SetAppDatabase(&db.Database);
    WriteLogToDB("/scripts/vendas.etl", "NO_SUCH_LOG", "message", 45000);
    std::vector<std::string> logged = LoggedMessages();
    ASSERT_EQ(logged.size(), 1u);
    const std::string start =
        "Warning: vendas.etl: the log table NO_SUCH_LOG did not get the row of this run (the files were delivered): ";
    EXPECT_EQ(logged[0].substr(0, start.size()), start);
    // The database's own error text follows the fixed start. Its table name is compared in upper
    // case because products may report it in another case.
    EXPECT_NE(UpperCase(logged[0].substr(start.size())).find("NO_SUCH_LOG"), std::string::npos) << logged[0];
}

INSTANTIATE_TEST_SUITE_P(Products, LogTableOnDatabase, ::testing::ValuesIn(test::TestProducts));

}  // namespace
}  // namespace brevan
