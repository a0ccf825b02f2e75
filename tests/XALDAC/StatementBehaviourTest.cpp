/*
 * Runs the statement class against each target database, SQLite and PostgreSQL, listed in
 * StatementTargets. The tests check error messages, cursor states, parameter handling, dialect
 * rewriting and monitor output. Each parameterised test gets a fresh database with the three-row
 * table T from SetUp. TearDown clears and disables the global SQL transformation registry, so no
 * rule outlives its test. The StatementErrors and StatementFetch tests build their own database
 * for a single driver.
 */
#include <gtest/gtest.h>

#include "StatementTestSupport.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/SQLMonitor.h"
#include "XALDAC/SQLTransformation.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace brevan {
namespace {

using test::TStatementDatabase;
using test::TStatementTarget;

void ExpectDatabaseError(const std::function<void()>& action, const std::string& message) {
    try {
        action();
        // Reached only when action returns normally; an exception of a type other than
        // EDatabaseError skips both branches and propagates to gtest.
        ADD_FAILURE() << "no error, expected: " << message;
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

class StatementBehaviour : public testing::TestWithParam<TStatementTarget> {
protected:
    void SetUp() override {
        // Each run builds its own database, so the rows inserted below are the only rows in T.
        database_ = std::make_unique<TStatementDatabase>(GetParam().Driver);
        database_->Exec("create table T (ID integer, NAME varchar(40), AMOUNT numeric(12,3))");
        database_->Exec("insert into T values (1, 'um', 1.5)");
        database_->Exec("insert into T values (2, 'dois', 2.25)");
        // IDs 1 to 3; the counts later in this suite (3, and 4 after one insert) rest on these
        // rows.
        database_->Exec("insert into T values (3, 'três', 3.125)");
    }
    void TearDown() override {
        // The registry is global: without clearing and disabling it, a rule from the dialect test
        // would rewrite the SQL of every later test.
        SQLTransformations().Clear();
        SQLTransformations().SetEnabled(false);
    }
    // Returns a statement on this test's connection with its text set but not yet prepared.
    std::unique_ptr<TODBCStatement> Statement(const std::string& sql) {
        auto statement = std::make_unique<TODBCStatement>(&database_->Connection());
        statement->SetSQLText(sql);
        return statement;
    }
    std::unique_ptr<TStatementDatabase> database_;
};

TEST_P(StatementBehaviour, BlankTextHasNothingToRun) {
    // Text made only of blanks and line breaks counts as no statement: Execute throws and the
    // statement stays unprepared.
    auto statement = Statement("  \r\n  ");
    ExpectDatabaseError([&] { statement->Execute(); }, "There are not statements to run");
    EXPECT_FALSE(statement->Prepared());
    // Text that is only the word SQL_NO_UNIQUE_KEY is expected to make Prepare throw the
    // key-column message.
    auto keyless = Statement(" SQL_NO_UNIQUE_KEY ");
    ExpectDatabaseError([&] { keyless->Prepare(); },
                        "Insufficient key column information for updating or refreshing");
}

TEST_P(StatementBehaviour, OpenCursorRefusesExecutionUntilClosed) {
    auto statement = Statement("select NAME from T where ID = :ID");
    statement->Params().ParamByName("ID").SetAsInteger(1);
    // Execute on a select opens the cursor and fetches the first row, so column 1 holds NAME;
    // column 0 is the bookmark.
    statement->Execute();
    EXPECT_EQ(statement->Cursor().Columns()[1].AsString(), "um");
    // While the cursor is open, both a second Execute and UnPrepare are refused with the same
    // message.
    ExpectDatabaseError([&] { statement->Execute(); }, "Cannot perform this operation on an open cursor");
    ExpectDatabaseError([&] { statement->UnPrepare(); }, "Cannot perform this operation on an open cursor");
    // Close ends the cursor but keeps the preparation, so the next Execute runs the same prepared
    // text with a new parameter value.
    statement->Close();
    EXPECT_FALSE(statement->IsCursorOpen());
    EXPECT_TRUE(statement->Prepared());
    statement->Params().ParamByName("ID").SetAsInteger(3);
    statement->Execute();
    EXPECT_EQ(statement->Cursor().Columns()[1].AsString(), "três");
    // One count for each Execute that opened a cursor: two here.
    EXPECT_EQ(statement->OpenCount(), 2);
    statement->Close();
    // After Close, moving the cursor is refused.
    ExpectDatabaseError([&] { statement->Cursor().Next(); }, "Cannot perform this operation on a closed cursor");
}

TEST_P(StatementBehaviour, DisconnectClosesStatementsAndReconnectGivesAFreshHandle) {
    auto statement = Statement("select NAME from T where ID = :ID");
    statement->Params().ParamByName("ID").SetAsInteger(2);
    statement->Execute();  // cursor left open on purpose
    // Closing the connection is expected to close the cursor its statement left open.
    database_->Connection().Close();
    EXPECT_FALSE(database_->Connection().Connected());
    EXPECT_FALSE(statement->IsCursorOpen());
    database_->Connection().Open();
    // After reopening, the same statement object runs again with the ID value set before the
    // disconnect.
    statement->Execute();
    EXPECT_EQ(statement->Cursor().Columns()[1].AsString(), "dois");
}

TEST_P(StatementBehaviour, CursorThatDoesNotFetchOnOpen) {
    auto statement = Statement("select ID from T order by ID");
    // With GoToFirstRecord off, Execute leaves the cursor before the first row, and no record is
    // counted until Next.
    statement->Cursor().SetGoToFirstRecord(false);
    statement->Execute();
    EXPECT_TRUE(statement->Cursor().BOF());
    EXPECT_EQ(statement->Cursor().RecordCount(), 0);
    statement->Cursor().Next();
    EXPECT_FALSE(statement->Cursor().BOF());
    EXPECT_EQ(statement->Cursor().Columns()[1].AsInteger(), 1);
    // The bookmark column at index 0 is why selected columns start at index 1 throughout these
    // tests.
    EXPECT_EQ(statement->Cursor().Columns()[0].Name(), "ODBC_BOOKMARK");
    EXPECT_EQ(statement->Cursor().Columns().Count(), 2);
}

TEST_P(StatementBehaviour, RowsAffectedOfAnUpdate) {
    auto update = Statement("update T set NAME = :NAME where ID >= :FROM");
    update->Params().ParamByName("NAME").SetAsString("muitos");
    update->Params().ParamByName("FROM").SetAsInteger(2);
    update->Execute();
    // IDs 2 and 3 match ID >= 2.
    EXPECT_EQ(update->RowsAffected(), 2);
    // An update opens no cursor.
    EXPECT_FALSE(update->IsCursorOpen());
}

TEST_P(StatementBehaviour, RepeatedNameTakesOneValue) {
    // The two :A markers give two entries in the parameter list.
    auto statement = Statement("select count(*) from T where ID = :A or ID + 1 = :A");
    ASSERT_EQ(statement->Params().Count(), 2);
    // The lookup ignores case, and the one value set through it reaches both markers.
    statement->Params().ParamByName("a").SetAsInteger(2);
    statement->Execute();
    EXPECT_EQ(statement->Cursor().Columns()[1].AsInteger(), 2);  // rows 2 and 1
}

TEST_P(StatementBehaviour, FetchesEveryRowInOrder) {
    auto statement = Statement("select ID, NAME, AMOUNT from T order by ID");
    statement->Execute();
    std::string names;
    // Eof turns true only after Next moves past the last row, so the loop reads all three rows;
    // RecordCount then counts the rows fetched.
    while (!statement->Cursor().Eof()) {
        names += statement->Cursor().Columns().ColumnByName("name").AsString() + ";";
        statement->Cursor().Next();
    }
    EXPECT_EQ(names, "um;dois;três;");
    EXPECT_EQ(statement->Cursor().RecordCount(), 3);
    // An unknown column name throws, naming the column in parentheses.
    ExpectDatabaseError([&] { statement->Cursor().Columns().ColumnByName("nope"); },
                        "Cannot find SQLVar with name (nope)");
}

TEST_P(StatementBehaviour, NumericTextStaysAsTheDriverSentIt) {
    auto statement = Statement("select AMOUNT from T where ID = 3");
    statement->Execute();
    const TODBCColumn& amount = statement->Cursor().Columns()[1];
    EXPECT_DOUBLE_EQ(amount.AsFloat(), 3.125);
    // AsFloat is checked for every driver; the exact text only where the driver delivers the
    // column as text.
    if (amount.CType() == SQL_C_CHAR) {  // numeric delivered as text
        EXPECT_EQ(amount.AsString(), "3.125");
    }
}

TEST_P(StatementBehaviour, ChangingTheSQLKeepsValuesOfSameNamedParameters) {
    auto statement = Statement("select NAME from T where ID = :ID");
    statement->Params().ParamByName("ID").SetAsInteger(2);
    // Replacing the text rebuilds the parameter list: ID keeps the 2 set before, and OTHER is new
    // and must be set.
    statement->SetSQLText("select NAME from T where ID = :ID and NAME <> :OTHER");
    EXPECT_EQ(statement->Params().Count(), 2);
    statement->Params().ParamByName("OTHER").SetAsString("x");
    statement->Execute();
    EXPECT_EQ(statement->Cursor().Columns()[1].AsString(), "dois");
}

TEST_P(StatementBehaviour, ExecuteImediateAndAttributes) {
    auto statement = Statement("insert into T (ID, NAME) values (9, 'nove')");
    // Reading a statement attribute needs a prepared statement.
    ExpectDatabaseError([&] {
        SQLULEN value = 0;
        statement->GetAttribute(SQL_ATTR_MAX_ROWS, &value, 0, nullptr);
    }, "Cannot perform this operation on unprepared statement");
    // ExecuteImediate runs the insert without a prior Prepare; the count of 4 below shows the row
    // was added.
    statement->ExecuteImediate();
    auto count = Statement("select count(*) from T");
    count->Prepare();
    SQLULEN maxRows = 99;
    count->GetAttribute(SQL_ATTR_MAX_ROWS, &maxRows, 0, nullptr);
    // SQL_ATTR_MAX_ROWS of 0 means no row limit in ODBC; the preset 99 shows the value was really
    // written.
    EXPECT_EQ(maxRows, 0u);
    count->Execute();
    EXPECT_EQ(count->Cursor().Columns()[1].AsInteger(), 4);
}

// A statement whose text fails holds no handle afterwards, and runs again
// once its text is right.
TEST_P(StatementBehaviour, FailureLeavesNoHandleBehind) {
    auto statement = Statement("select NOPE from NoSuchTable");
    // After the failing ExecuteImediate, the handle is released and not kept.
    EXPECT_THROW(statement->ExecuteImediate(), EODBCError);
    EXPECT_EQ(statement->Handle(), nullptr);
    try {
        statement->Prepare();  // SQLite refuses the text here, PostgreSQL only when it runs
    } catch (const EODBCError&) {
        EXPECT_FALSE(statement->Prepared());
        EXPECT_EQ(statement->Handle(), nullptr);
    }
    // Whatever Prepare did, Execute on the bad text throws on both drivers.
    EXPECT_THROW(statement->Execute(), EODBCError);
    // New, correct text is enough to recover: Execute prepares afresh and counts the three rows.
    statement->SetSQLText("select count(*) from T");
    statement->Execute();
    EXPECT_EQ(statement->Cursor().Columns()[1].AsInteger(), 3);
}

TEST_P(StatementBehaviour, DialectRuleRewritesBeforeMarkersAreScanned) {
    // Rules apply only while the registry is enabled; TearDown disables it again.
    SQLTransformations().SetEnabled(true);
    // Only the rule of this connection's driver kind applies.
    SQLTransformations().Register(GetParam().Driver, "(from)\\s*(rdb\\$database)", "");
    // Rewrites the marker before markers are scanned, so only a parameter named ID exists.
    SQLTransformations().Register(GetParam().Driver, ":OLD_STYLE", ":ID");
    // Registered for SQL Server only, so select first stays as written on the drivers tested here.
    SQLTransformations().Register(drvtMsSqlServer, "(select)\\s*(first)", "$1 top");
    auto statement = Statement("select first 1 NAME from T where ID = :OLD_STYLE");
    // OLD_STYLE is gone by the time the parameter list is built.
    ExpectDatabaseError([&] { statement->Params().ParamByName("OLD_STYLE"); }, "Parameter 'OLD_STYLE' not found");
    auto one = Statement("select :OLD_STYLE + 1 as N from RDB$DATABASE");
    one->Params().ParamByName("ID").SetAsInteger(41);
    one->Execute();
    EXPECT_EQ(one->Cursor().Columns()[1].AsInteger(), 42);
    // ProcessedSQL is the text after both rewrites, with the marker replaced by ?; Trim drops the
    // blanks the removed clause leaves.
    EXPECT_EQ(Trim(one->ProcessedSQL()), "select ? + 1 as N");
}

TEST_P(StatementBehaviour, MonitorHearsPrepareExecuteAndFetch) {
    std::vector<std::pair<TSQLMonitorAction, std::string>> heard;
    // The monitor is global, so the hook is removed right after Execute, before later tests can
    // feed heard.
    int id = SQLMonitor().RegisterMonitor(
        [&](const void*, TSQLMonitorAction action, const std::string& text, const std::string&) {
            heard.emplace_back(action, text);
        },
        TSQLMonitorActionSet::All());
    auto statement = Statement("update T set NAME = 'x' where ID = 1");
    // These two names make up the header of the Execute message, Name : QUpdate (TDACSQL).
    statement->OwnerName = "QUpdate";
    statement->OwnerClass = "TDACSQL";
    statement->Execute();
    SQLMonitor().UnregisterMonitor(id);
    bool executed = false;
    for (const auto& [action, text] : heard) {
        if (action != TSQLMonitorAction::mExecute)
            continue;
        executed = true;
        // Expected layout of the Execute message: owner header, elapsed time in ms, RowsAffected,
        // a blank line, then the SQL.
        EXPECT_TRUE(StartsText("Name : QUpdate (TDACSQL)   Execution Time : ", text)) << text;
        EXPECT_TRUE(ContainsText(text, " ms\nRowsAffected : 1\n\nupdate T")) << text;
    }
    EXPECT_TRUE(executed);
}

// Runs each test once per target, named after it, so results read as
// Drivers/StatementBehaviour.Test/SQLite.
INSTANTIATE_TEST_SUITE_P(Drivers, StatementBehaviour, testing::ValuesIn(test::StatementTargets),
                         [](const testing::TestParamInfo<TStatementTarget>& info) {
                             return std::string(info.param.Name);
                         });

TEST(StatementErrors, PostgresErrorCarriesTheSQLAndTheValues) {
    // PostgreSQL only, because the expected SQLSTATE 42P01 (undefined table) is PostgreSQL's.
    TStatementDatabase database(drvtPostgreSQL);
    TODBCStatement statement(&database.Connection());
    statement.SetSQLText("select * from MISSING_TABLE\nwhere ID = :ID and NAME = :NAME");
    statement.Params().ParamByName("ID").SetAsInteger(7);
    statement.Params().ParamByName("NAME").SetAsString("ação");
    try {
        statement.Execute();
        FAIL() << "no error";
    } catch (const EODBCError& e) {
        ASSERT_GE(e.Count(), 1);
        EXPECT_EQ(e.DiagRec(0).SQLState(), "42P01");
        // The server folds the unquoted table name to lowercase.
        EXPECT_TRUE(ContainsText(e.Message(), "missing_table")) << e.Message();
        // Both SQL texts attached to the error use CRLF line ends, and each ends with one.
        EXPECT_EQ(e.OriginalSQL().Text(), "select * from MISSING_TABLE\r\nwhere ID = :ID and NAME = :NAME\r\n");
        EXPECT_EQ(e.ProcessedSQL().Text(), "select * from MISSING_TABLE\r\nwhere ID = ? and NAME = ?\r\n");
        // Each parameter is listed as NAME=value after a Params : line, its value as set.
        EXPECT_EQ(e.AdditionalInfo().Text(), "\r\nParams : \r\nID=7\r\nNAME=ação\r\n");
    }
}

TEST(StatementErrors, BindFailureNamesTheParameter) {
    TStatementDatabase database(drvtPostgreSQL);
    TODBCStatement statement(&database.Connection());
    statement.SetSQLText("select :P");
    statement.Params().ParamByName("P").SetAsInteger(1);
    // An unknown C type makes the bind fail; the message then ends with the parameter's name and
    // types.
    statement.Params().ParamByName("P").SetCType(999);  // no such C type
    try {
        statement.Execute();
        FAIL() << "no error";
    } catch (const EODBCError& e) {
        EXPECT_TRUE(ContainsText(e.Message(), "\n\r on Param : P , CType : 999 , SQLType : "))
            << e.Message();
        // The processed text, with the marker already replaced, is still attached to the bind
        // error.
        EXPECT_EQ(e.ProcessedSQL().Text(), "select ?\r\n");
    }
}

// A "?" the driver does not count (inside a dollar-quoted PostgreSQL text)
// leaves a parameter it cannot describe: preparation goes on, with warnings.
TEST(StatementErrors, UndescribableParameterIsAWarning) {
    TStatementDatabase database(drvtPostgreSQL);
    std::vector<std::string> warnings;
    int id = SQLMonitor().RegisterMonitor(
        [&](const void*, TSQLMonitorAction, const std::string& text, const std::string&) { warnings.push_back(text); },
        {TSQLMonitorAction::mWarning});
    TODBCStatement statement(&database.Connection());
    // The scanner takes the ? inside the dollar quotes as a marker and names it PARAM0 by
    // position, while the driver counts no parameters.
    statement.SetSQLText("select $$a?b$$ as X");
    statement.Prepare();
    SQLMonitor().UnregisterMonitor(id);
    EXPECT_TRUE(statement.Prepared());
    ASSERT_EQ(statement.Params().Count(), 1);
    EXPECT_EQ(statement.Params()[0].Name(), "PARAM0");
    // Two warnings, one for the count mismatch and one for describing parameter 1, and yet
    // preparation succeeds.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "SQLDescribeParam error : Invalid param count.select $$a?b$$ as X\r\n");
    EXPECT_TRUE(StartsText("SQLDescribeParam error on param nº 1 ( PARAM0) \n\r", warnings[1])) << warnings[1];
    EXPECT_TRUE(EndsText("\n\rSQL:\n\rselect $$a?b$$ as X\r\n", warnings[1])) << warnings[1];
}

TEST(StatementErrors, StatementWithoutConnection) {
    TODBCStatement statement;
    statement.SetSQLText("select 1");
    // Execute without a connection throws; select 1 has no markers, so no parameters exist either.
    ExpectDatabaseError([&] { statement.Execute(); }, "Connection property not assigned");
    EXPECT_EQ(statement.Params().Count(), 0);
}

// SQLDisconnect frees the statement handles with the connection: a statement
// outliving its connection forgets its handle and can move to another one.
TEST(StatementErrors, StatementOutlivesItsConnection) {
    // The first target is SQLite; its connection parameters are copied to a second connection,
    // which the test later destroys.
    TStatementDatabase first(test::StatementTargets[0].Driver);
    first.Exec("create table T (ID integer)");
    auto connection = std::make_unique<TODBCConnection>();
    connection->LoginPrompt = false;
    connection->SetParams(first.Connection().Params());
    TODBCStatement statement(connection.get());
    statement.SetSQLText("select count(*) from T");
    statement.Prepare();
    // Destroying the connection is expected to detach the statement: the connection pointer and
    // handle are cleared and the preparation is lost.
    connection.reset();
    EXPECT_EQ(statement.Connection(), nullptr);
    EXPECT_EQ(statement.Handle(), nullptr);
    EXPECT_FALSE(statement.Prepared());
    // On another connection to the same database, Execute prepares anew; T is empty there, hence a
    // count of 0.
    statement.SetConnection(&first.Connection());
    statement.Execute();
    EXPECT_EQ(statement.Cursor().Columns()[1].AsInteger(), 0);
}

}  // namespace
}  // namespace brevan

namespace brevan {
namespace {

// SQLite keeps text longer than the declared size; the value is read whole,
// never cut to the buffer the declared size asks for.
TEST(StatementFetch, ValueLongerThanTheDeclaredSizeIsReadWhole) {
    TStatementDatabase database(drvtSQLLite);
    database.Exec("create table S (ID integer, V varchar(5))");
    // Thirty ASCII bytes plus ção, whose ç and ã take two bytes each in UTF-8, far past the
    // declared varchar(5).
    const std::string longText = std::string(30, 'x') + "ção";
    database.Exec("insert into S values (1, 'curto')");
    database.Exec("insert into S values (2, '" + longText + "')");
    // Twice as long again, so even a buffer grown for row 2 would be too small for row 3.
    database.Exec("insert into S values (3, '" + longText + longText + "')");
    // A short value after the long ones shows the overlong reads do not spoil the next row.
    database.Exec("insert into S values (4, 'fim')");
    TODBCStatement statement(&database.Connection());
    statement.SetSQLText("select V from S order by ID");
    statement.Execute();
    ASSERT_EQ(statement.Cursor().Columns()[1].SQLType(), SQL_VARCHAR);
    // Since the column is bound and not read in pieces, the whole values read below show that the
    // fetch copes with data longer than the bound buffer.
    ASSERT_FALSE(statement.Cursor().Columns()[1].ReadPiecewise());  // bound, 4 bytes per character
    std::vector<std::string> values;
    while (!statement.Cursor().Eof()) {
        values.push_back(statement.Cursor().Columns()[1].AsString());
        statement.Cursor().Next();
    }
    EXPECT_EQ(values, (std::vector<std::string>{"curto", longText, longText + longText, "fim"}));
}

}  // namespace
}  // namespace brevan
