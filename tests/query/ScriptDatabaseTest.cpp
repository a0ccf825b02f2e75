// The script API on real databases: statements, datasets by handle,
// parameters, stores, temporary tables, select lists and generators.
#include "query/Script.h"

#include "ErrorMessage.h"
#include "rtl/StrUtils.h"
#include "support/DACTestDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace brevan {
namespace {

// Code that prints T or F for each condition.
std::string Flags(std::initializer_list<std::string> conditions) {
    std::string code;
    for (const std::string& condition : conditions)
        code += "if " + condition + " then Write('T') else Write('F');";
    return code;
}

class ScriptOnDatabase : public ::testing::TestWithParam<const char*> {
protected:
    // Each product gets a table T with ids 1 to 3 and names a to c. The script is bound to that
    // database and to its transaction.
    void SetUp() override {
        Db = std::make_unique<test::TDACTestDatabase>(GetParam());
        Db->Execute({"CREATE TABLE T (ID INTEGER, NAME VARCHAR(20))", "INSERT INTO T VALUES (1, 'a')",
                     "INSERT INTO T VALUES (2, 'b')", "INSERT INTO T VALUES (3, 'c')"});
        Script.Database = &Db->Database;
        Script.Transaction = Db->Transaction.get();
    }
    TScriptResult Run(const std::string& code) {
        TScriptResult result;
        // Every run in a test passes the same Params list, so values a test sets before a run are
        // seen by the script.
        Script.ExecuteScript(code, &Params, result);
        return result;
    }
    std::string Output(const std::string& code) {
        TScriptResult result = Run(code);
        // A non-zero code fails the test and prints the result text alongside.
        EXPECT_EQ(result.ResultCode, 0) << result.ResultString;
        return result.ResultString;
    }

    // Statements of the connection the datasets run on.
    int HeldStatements() { return Db->Transaction->GetConnection()->StatementCount(); }

    std::unique_ptr<test::TDACTestDatabase> Db;
    TDACParams Params;
    TScript Script;
};

TEST_P(ScriptOnDatabase, DatasetsWalkASelectByHandle) {
    Params.CreateParam(ftInteger, "MINID", ptInput).SetAsInteger(1);
    // DS_Execute binds :MINID from Params. BOF is true on the first row before any DS_Next. Each
    // row writes its name, then the id as an integer and as a float, and FloatToStr gives 1 for
    // 1.0. After DS_Free the handle variable is reused for a CTE count.
    const char* walk = R"(program P; var h: Integer; f: TFieldResult;
begin
  h := DS_Execute('select ID, NAME from T where ID >= :MINID order by ID');
  if DS_BOF(h) then Write('bof ');
  while not DS_EOF(h) do begin
    f := DS_GetFieldByName(h, 'NAME');
    Write(f.AsString + IntToStr(DS_GetFieldByName(h, 'ID').AsInteger) + FloatToStr(DS_GetFieldByName(h, 'ID').AsFloat) + ';');
    DS_Next(h);
  end;
  DS_Free(h);
  h := DS_Execute('with x as (select ID from T) select count(*) as N from x');
  Write(' ' + DS_GetFieldByName(h, 'N').AsString);
end.)";
    EXPECT_EQ(Output(walk), "bof a11;b22;c33; 3");
    // ExecuteQuery returns the value of its one row, or an empty string when no row matches, so
    // 'a' plus an empty string gives 'a'.
    EXPECT_EQ(Output("Write(ExecuteQuery('select NAME from T where ID = :MINID') + ExecuteQuery('select NAME from T where ID > 9'))"), "a");
}

// A dataset whose result is read to its end lets its statement go, so a
// script that never calls DS_Free holds none for it (each statement held
// makes freeing every other one dearer in the driver manager); what the
// script reads stays as it was.
TEST_P(ScriptOnDatabase, DatasetsReadToTheirEndHoldNoStatement) {
    const int before = HeldStatements();
    std::vector<int> rows;
    // Fifty one-row results are each read to their end at once, so none of them adds to the held
    // count.
    for (int i = 0; i < 50; ++i) rows.push_back(Script.DS_Execute("select ID, NAME from T where ID = 2"));
    const int none = Script.DS_Execute("select ID from T where ID > 99");
    // An update has no result fields, so asking it for ID fails with the same message as an
    // unknown name.
    const int update = Script.DS_Execute("update T set NAME = NAME where ID > 99");
    EXPECT_EQ(HeldStatements(), before);
    EXPECT_EQ(test::MessageOf([&] { Script.DS_GetFieldByName(update, "ID"); }), "Cannot find SQLVar with name (ID)");
    for (int handle : {rows.front(), rows.back()}) {
        EXPECT_TRUE(Script.DS_BOF(handle) && !Script.DS_EOF(handle));
        // Field names are matched without case, so 'id' finds ID. A text field read as an integer
        // gives 0.
        const TFieldResultValue id = Script.DS_GetFieldByName(handle, "id");
        EXPECT_EQ(id.AsString + " " + std::to_string(id.AsInteger) + " " + std::to_string(id.AsFloat), "2 2 2.000000");
        EXPECT_EQ(Script.DS_GetFieldByName(handle, "NAME").AsInteger, 0);
        EXPECT_EQ(test::MessageOf([&] { Script.DS_GetFieldByName(handle, "X"); }), "Cannot find SQLVar with name (X)");
        Script.DS_Next(handle);
        // Past the last row the values of the last row stay.
        EXPECT_TRUE(Script.DS_EOF(handle) && !Script.DS_BOF(handle));
        EXPECT_EQ(Script.DS_GetFieldByName(handle, "NAME").AsString, "b");
    }
    // An empty result is at BOF and EOF together, and its fields read as empty text.
    EXPECT_TRUE(Script.DS_EOF(none) && Script.DS_BOF(none));
    EXPECT_EQ(Script.DS_GetFieldByName(none, "ID").AsString, "");

    // A longer result holds its statement while it is read, and only then.
    const int walk = Script.DS_Execute("select ID, NAME from T order by ID");
    // With three rows the statement stays held while the walk runs. Once the walk reaches the end,
    // the count is back to where it started.
    EXPECT_EQ(HeldStatements(), before + 1);
    std::string names;
    for (; !Script.DS_EOF(walk); Script.DS_Next(walk)) names += Script.DS_GetFieldByName(walk, "NAME").AsString;
    EXPECT_EQ(names, "abc");
    EXPECT_EQ(HeldStatements(), before);
    // After the end, the last row's ID of 3 can still be read.
    EXPECT_EQ(Script.DS_GetFieldByName(walk, "ID").AsInteger, 3);
    Script.DS_Next(walk);  // at the end it stays there
    EXPECT_TRUE(Script.DS_EOF(walk));
}

TEST_P(ScriptOnDatabase, AnUnknownOrFreedHandleIsAScriptError) {
    // Each code uses a handle the run does not know: one never made, one freed and then read, and
    // one freed twice. All of them fail with the same message.
    const char* const codes[] = {
        "DS_Next(12345)",
        "program P; var h: Integer; begin h := DS_Execute('select ID from T'); DS_Free(h); DS_EOF(h); end.",
        "program P; var h: Integer; begin h := DS_Execute('select ID from T'); DS_Free(h); DS_Free(h); end.",
    };
    for (const char* code : codes) {
        TScriptResult result = Run(code);
        EXPECT_NE(result.ResultCode, 0) << code;
        EXPECT_NE(result.ResultString.find("Invalid dataset handle"), std::string::npos) << result.ResultString;
    }
    // Datasets of a run end with it: the handle of a previous run is unknown.
    std::string handle = Output("Write(IntToStr(DS_Execute('select ID from T')))");
    EXPECT_NE(Run("DS_Next(" + handle + ")").ResultCode, 0);
}

TEST_P(ScriptOnDatabase, ParameterRoutines) {
    Params.CreateParam(ftString, "S", ptInput).SetAsString("text");
    Params.CreateParam(ftString, "EMPTY", ptInput).SetAsString("");
    Params.CreateParam(ftBoolean, "B", ptInput).SetAsBoolean(true);
    Params.CreateParam(ftInteger, "NUL", ptInput);
    // GetParamValue matches names without case and gives 'true' for a true boolean. A missing name
    // gives an empty string.
    EXPECT_EQ(Output("Write(GetParamValue('s') + GetParamAsString('B') + GetParamValue('MISSING'))"), "texttrue");
    // FindParam is false both for an empty string and for a param never given a value.
    // GetParamIsNull is also true for a name that does not exist.
    EXPECT_EQ(Output(Flags({"FindParam('S')", "FindParam('EMPTY')", "FindParam('NUL')", "GetParamIsNull('NUL')",
                            "GetParamIsNull('MISSING')", "GetParamIsNull('S')"})),
              "TFFTTF");
    // GetParam returns the declared name S even though 's' was asked for. An empty string counts
    // as null here.
    EXPECT_EQ(Output("program P; var p: TScriptParam; begin p := GetParam('s'); Write(p.Name + ' ' + p.AsString); "
                     "if p.IsNull then Write(' null'); if GetParam('EMPTY').IsNull then Write(' empty'); end."),
              "S text empty");
    // GetParam fails the run on a name that does not exist.
    TScriptResult missing = Run("GetParam('X')");
    EXPECT_NE(missing.ResultCode, 0);
    EXPECT_NE(missing.ResultString.find("Param \"X\" not found."), std::string::npos) << missing.ResultString;

    // A parameter a block creates is seen by the later SQL of the run.
    std::string sql = Script.ExecuteScripts(
        "<SCRIPT>SetParamValue('NEWP', 'b')</SCRIPT>x<SCRIPT>Write(ExecuteQuery('select ID from T where NAME = :NEWP'))"
        "</SCRIPT>",
        "SCRIPT", nullptr, &Params);
    EXPECT_EQ(sql, "x2");
    ASSERT_NE(Params.FindParam("newp"), nullptr);
    EXPECT_EQ(Params.FindParam("newp")->ParamType(), ptInputOutput);
    EXPECT_EQ(Params.FindParam("newp")->AsString(), "b");
}

TEST_P(ScriptOnDatabase, DatabaseFacts) {
    Db->Execute({"CREATE TABLE store_checked (user_id INTEGER, store_code VARCHAR(10), checked INTEGER)",
                 "INSERT INTO store_checked VALUES (7, '1', 1)", "INSERT INTO store_checked VALUES (7, '2', 0)",
                 "INSERT INTO store_checked VALUES (7, '3', 1)", "INSERT INTO store_checked VALUES (8, '4', 1)"});
    // GetSelectedStores joins with commas the store codes a user has checked = 1: user 7 gives
    // 1,3, and user 9, who has no rows, gives empty text.
    EXPECT_EQ(Output("Write(GetSelectedStores(7) + '|' + GetSelectedStores(9))"), "1,3|");
    EXPECT_EQ(Output(Flags({"TableExist('T')", "TableExist('NOPE')"})), "TF");
    EXPECT_EQ(Output("Write(DataBaseType)"), Db->IsPostgres() ? "DBPostgreSQL" : "DBSQLLite");
}

TEST_P(ScriptOnDatabase, GeneratorGrowsAcrossRuns) {
    // The generator lives in the database, so each run with step 1 returns one more than the run
    // before.
    std::int64_t first = std::stoll(Output("Write(IntToStr(GEN_ID('SCRIPT_GEN', 1)))"));
    std::int64_t second = std::stoll(Output("Write(IntToStr(GEN_ID('SCRIPT_GEN', 1)))"));
    EXPECT_EQ(second, first + 1);
    // Step 0 reads the current value without moving it.
    EXPECT_EQ(Output("Write(IntToStr(GEN_ID('SCRIPT_GEN', 0)))"), std::to_string(second));
}

TEST_P(ScriptOnDatabase, TemporaryTableWithValuesIndexAndEvent) {
    std::vector<std::string> events;
    // The event must fire with a null sender and the old and new names.
    Script.OnCreateTmpTable = [&](const void* sender, const std::string& oldName, const std::string& newName) {
        EXPECT_EQ(sender, nullptr);
        events.push_back(oldName + "=" + newName);
    };
    // CreateTempTable trims the name and makes a table named TMP_ followed by a number. It fills
    // the table from the comma list, skipping the empty entry to give A, B and C, and indexes it
    // under the table name plus _IDX.
    std::string name = Output("Write(CreateTempTable(' STORES ', 'CODE VARCHAR(10)', 'A, B,,C'))");
    ASSERT_EQ(name.substr(0, 4), "TMP_");
    EXPECT_EQ(events, std::vector<std::string>{"STORES=" + name});
    EXPECT_EQ(Output("Write(ExecuteQuery('select count(*) from " + name + " where CODE in (''A'', ''B'', ''C'')'))"),
              "3");
    // Each product is checked for the index in its own catalogue.
    const std::string index = Db->IsPostgres()
                                  ? "select count(*) from pg_indexes where upper(indexname) = '" + name + "_IDX'"
                                  : "select count(*) from sqlite_temp_master where type = 'index' and name = '" +
                                        name + "_IDX'";
    EXPECT_EQ(Db->Value(index), "1");

    // A blank list makes no table and fires nothing.
    EXPECT_EQ(Output("Write(CreateTempTable('OTHER', 'CODE VARCHAR(10)', ' '))"), "");
    EXPECT_EQ(events.size(), 1u);
    // The next table's number is one above the first, so the blank call used no number.
    std::string next = Output("Write(CreateTempTable('THIRD', 'CODE VARCHAR(10)', 'X'))");
    EXPECT_EQ(std::stoll(next.substr(4)), std::stoll(name.substr(4)) + 1);

    // A column definition holding a semicolon fails the run.
    TScriptResult bad = Run("CreateTempTable('X', 'CODE;DROP VARCHAR(10)', 'A')");
    EXPECT_NE(bad.ResultCode, 0);
}

TEST_P(ScriptOnDatabase, TableFieldsWithAliasesLargeColumnsLast) {
    Db->Execute({"CREATE TABLE SALES (ID INTEGER, QTY INTEGER)",
                 "CREATE TABLE STORES (NOTE TEXT, CODE VARCHAR(10))"});
    // Each column is written as table.column alias. An alias that differs from the table name also
    // prefixes the column alias, as S_ID. STORES' TEXT column NOTE comes after CODE even though it
    // was declared first.
    std::string fields = Output("Write('[' + GetTableFields('SALES,STORES', 'S,STORES') + ']')");
    EXPECT_EQ(UpperCase(fields), "[ S.ID S_ID, S.QTY S_QTY, STORES.CODE CODE, STORES.NOTE NOTE ]");
    // An empty alias list uses the table names as aliases.
    EXPECT_EQ(UpperCase(Output("Write('[' + GetTableFields('SALES', '') + ']')")), "[ SALES.ID ID, SALES.QTY QTY ]");
    // Two tables with only one alias fail on the count.
    TScriptResult mismatch = Run("GetTableFields('SALES,STORES', 'S')");
    EXPECT_NE(mismatch.ResultCode, 0);
    EXPECT_NE(mismatch.ResultString.find("Diferent table and alias items count."), std::string::npos);
}

// A block's time limit also cancels the statement it is waiting for: the
// block fails with the limit's error instead of running on.
TEST_P(ScriptOnDatabase, AStatementOutlivingTheBlocksTimeLimitIsCancelled) {
    // The recursive query below has no end of its own, so only this half-second limit can stop it.
    Script.Limits.Timeout = std::chrono::milliseconds(500);
    const bool mariadb = std::string(GetParam()) == "MariaDB";
    // On MariaDB the statement raises max_recursive_iterations so that the recursion is not cut
    // short by that setting before the time limit is reached.
    const std::string endless =
        std::string(mariadb ? "SET STATEMENT max_recursive_iterations = 4294967295 FOR " : "") +
        "with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) as N from n";
    const TScriptResult result = Run("DS_Execute('" + endless + "');");
    EXPECT_NE(result.ResultCode, 0);
    EXPECT_NE(result.ResultString.find("Time limit exceeded"), std::string::npos) << result.ResultString;
}

INSTANTIATE_TEST_SUITE_P(Products, ScriptOnDatabase, ::testing::ValuesIn(test::TestProducts));

}  // namespace
}  // namespace brevan
