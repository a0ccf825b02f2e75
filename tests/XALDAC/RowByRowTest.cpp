// SQLite's driver reads a forward-only SELECT row by row only in auto-commit
// mode and without parameters: the literals a query's parameters become
// there (each equal to the bound value, checked through the driver), and the
// reads themselves on a real database file.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACDatabase.h"
#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/ODBCParamLiterals.h"
#include "XALDAC/ODBCQuery.h"
#include "XALDAC/ODBCStatement.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "support/TestDatabases.h"

namespace brevan {
namespace {

using test::TSQLiteDatabase;

// A connection to a new SQLite file through TDACDatabase, which sets the
// lines row-by-row reads need; extra lines are added to the file's.
std::unique_ptr<TDACDatabase> OpenDatabase(const TSQLiteDatabase& file, const std::vector<std::string>& extra = {}) {
    auto database = std::make_unique<TDACDatabase>();
    database->LoginPrompt = false;
    TStringList params = file.Params();
    for (const std::string& line : extra)
        params.Add(line);
    database->SetParams(params);
    database->Open();
    return database;
}

std::unique_ptr<TODBCStatement> Statement(TODBCConnection& connection, const std::string& sql) {
    auto statement = std::make_unique<TODBCStatement>(&connection);
    statement->SetSQLText(sql);
    return statement;
}

// Every row of the open result from the current one, its columns' text
// joined by "|".
std::vector<std::string> Rows(TODBCStatement& statement) {
    std::vector<std::string> rows;
    TODBCCursor& cursor = statement.Cursor();
    for (; !cursor.Eof(); cursor.Next()) {
        std::string row;
        for (int c = 1; c < cursor.Columns().Count(); ++c)
            row += (c > 1 ? "|" : "") + cursor.Columns()[c].AsString();
        rows.push_back(row);
    }
    statement.Close();
    return rows;
}

// ---------------------------------------------------------------- literals

struct TLiteralCase {
    const char* Name;
    std::function<void(TODBCParam&)> Set;
    // The literal; "*" for one not spelled out here, null for none (the
    // parameter stays bound).
    const char* Literal;
};

void PrintTo(const TLiteralCase& c, std::ostream* out) { *out << c.Name; }

const TLiteralCase LiteralCases[] = {
    {"Null", [](TODBCParam& p) { p.SetAsVariant(Variant::Null()); }, "NULL"},
    {"Text", [](TODBCParam& p) { p.SetAsString("abc"); }, "'abc'"},
    {"EmptyText", [](TODBCParam& p) { p.SetAsString(""); }, "''"},
    {"Quotes", [](TODBCParam& p) { p.SetAsString("it's ''x'"); }, "'it''s ''''x'''"},
    {"MarkersAndComments", [](TODBCParam& p) { p.SetAsString("? :X -- /* */ \""); }, "'? :X -- /* */ \"'"},
    {"Unicode", [](TODBCParam& p) { p.SetAsString("ação € 😀"); }, "'ação € 😀'"},
    {"LineBreaks", [](TODBCParam& p) { p.SetAsString("a\nb\r\nc"); }, "'a\nb\r\nc'"},
    {"TextWithNul", [](TODBCParam& p) { p.SetAsString(std::string("a\0b", 3)); }, nullptr},
    {"LongText", [](TODBCParam& p) {
         p.SetDataType(ftMemo);
         p.SetAsMemo("memo's text");
     }, "'memo''s text'"},
    {"Zero", [](TODBCParam& p) { p.SetAsInteger(0); }, "(0+0)"},
    {"Negative", [](TODBCParam& p) { p.SetAsInteger(-1); }, "(-1+0)"},
    {"Int32Min", [](TODBCParam& p) { p.SetAsInteger(std::numeric_limits<std::int32_t>::min()); }, "(-2147483648+0)"},
    {"SmallInt", [](TODBCParam& p) { p.SetAsSmallInt(-32768); }, "(-32768+0)"},
    {"Int64Max", [](TODBCParam& p) { p.SetAsLargeInt(std::numeric_limits<std::int64_t>::max()); },
     "(9223372036854775807+0)"},
    {"Int64Min", [](TODBCParam& p) { p.SetAsLargeInt(std::numeric_limits<std::int64_t>::min()); },
     "(-9223372036854775807-1)"},
    {"Boolean", [](TODBCParam& p) { p.SetAsBoolean(true); }, "(1+0)"},
    {"PointOne", [](TODBCParam& p) { p.SetAsFloat(0.1); }, "((3602879701896397+0.0)/36028797018963968)"},
    {"Half", [](TODBCParam& p) { p.SetAsFloat(-2.5); }, "((-5+0.0)/2)"},
    {"WholeDouble", [](TODBCParam& p) { p.SetAsFloat(3.0); }, "((3+0.0))"},
    {"PositiveZero", [](TODBCParam& p) { p.SetAsFloat(0.0); }, "0.0"},
    {"NegativeZero", [](TODBCParam& p) { p.SetAsFloat(-0.0); }, "(-0.0)"},
    {"Huge", [](TODBCParam& p) { p.SetAsFloat(1e308); }, "*"},
    {"Largest", [](TODBCParam& p) { p.SetAsFloat(std::numeric_limits<double>::max()); }, "*"},
    {"SmallestNormal", [](TODBCParam& p) { p.SetAsFloat(std::numeric_limits<double>::min()); }, "*"},
    {"Subnormal", [](TODBCParam& p) { p.SetAsFloat(std::numeric_limits<double>::denorm_min()); }, "*"},
    // A decimal of 17 digits that SQLite 3.40 does not parse back exactly.
    {"Tiny", [](TODBCParam& p) { p.SetAsFloat(-2.2606631148481385e-299); }, "*"},
    {"Single", [](TODBCParam& p) { p.SetAsSingle(0.1f); }, "*"},
    {"Infinity", [](TODBCParam& p) { p.SetAsFloat(std::numeric_limits<double>::infinity()); }, nullptr},
    {"NaN", [](TODBCParam& p) { p.SetAsFloat(std::numeric_limits<double>::quiet_NaN()); }, nullptr},
    {"FirstDayOfWindow", [](TODBCParam& p) { p.SetAsDateTime(EncodeDate(2026, 1, 1)); }, "'2026-01-01'"},
    {"LastDayOfWindow", [](TODBCParam& p) { p.SetAsDate(EncodeDate(2026, 1, 7) + 0.5); }, "'2026-01-07'"},
    {"Timestamp", [](TODBCParam& p) { p.SetAsDateTime(EncodeDate(2026, 1, 7) + EncodeTime(23, 59, 59, 0)); },
     "'2026-01-07 23:59:59.000'"},
    {"Time", [](TODBCParam& p) { p.SetAsTime(EncodeTime(18, 30, 5, 0)); }, "'18:30:05'"},
    {"Bytes", [](TODBCParam& p) { p.SetAsBlob(TBytes{0x00, 0xFF, 'a'}); }, "X'00FF61'"},
    {"NoBytes", [](TODBCParam& p) { p.SetAsBlob(TBytes{}); }, nullptr},
    {"Guid", [](TODBCParam& p) { p.SetAsGuid(SQLGUID{}); }, nullptr},
};

class ParamLiteral : public testing::TestWithParam<TLiteralCase> {
protected:
    static void SetUpTestSuite() {
        file_ = new TSQLiteDatabase();
        // No StepAPI line: this connection always binds.
        binding_ = new TODBCConnection();
        binding_->LoginPrompt = false;
        binding_->SetParams(file_->Params());
        binding_->Open();
        ExecuteText(*binding_, "create table V (K integer, X)");  // no affinity: values stay as given
        rowByRow_ = OpenDatabase(*file_).release();
    }
    static void TearDownTestSuite() {
        delete rowByRow_;
        delete binding_;
        delete file_;
    }
    static TSQLiteDatabase* file_;
    static TODBCConnection* binding_;
    static TDACDatabase* rowByRow_;
};

TSQLiteDatabase* ParamLiteral::file_ = nullptr;
TODBCConnection* ParamLiteral::binding_ = nullptr;
TDACDatabase* ParamLiteral::rowByRow_ = nullptr;

TEST_P(ParamLiteral, WritesTheValueTheDriverBinds) {
    const TLiteralCase& c = GetParam();
    ASSERT_FALSE(binding_->RowByRowReads());
    ASSERT_TRUE(rowByRow_->RowByRowReads());
    TODBCParams params;
    const TDriverTraits& sqlite = DriverTraits(drvtSQLLite);
    TODBCParam& param = params.Add();
    param.SetParamType(ptInput);
    param.Driver = &sqlite;
    c.Set(param);
    std::string literal;
    const bool written = WriteSQLiteLiteral(param, ParamBinding(param, sqlite), literal);
    ASSERT_EQ(written, c.Literal != nullptr) << literal;
    if (!written)
        return;
    if (std::string(c.Literal) != "*") {
        EXPECT_EQ(literal, c.Literal);
    }

    // Stored through a bound parameter into a column without affinity, which
    // keeps type and value as bound; then side by side with the literal,
    // compared by SQLite.
    ExecuteText(*binding_, "delete from V");
    auto insert = Statement(*binding_, "insert into V (K, X) values (1, :X)");
    c.Set(insert->Params()[0]);
    insert->Execute();
    const std::vector<TTextRow> side = QueryTextRows(
        *binding_, "select typeof(X), typeof(" + literal + "), X IS " + literal + ", quote(X), quote(" + literal +
                       ") from V");
    ASSERT_EQ(side.size(), 1u);
    ASSERT_EQ(side[0].size(), 5u);
    EXPECT_EQ(side[0][0], side[0][1]);
    EXPECT_EQ(side[0][2], "1");
    EXPECT_EQ(side[0][3], side[0][4]);

    // Found again by a query that reads row by row with the value written in.
    auto found = Statement(*rowByRow_, "select K from V where X IS :X1 and typeof(X) = typeof(:X2)");
    c.Set(found->Params()[0]);
    c.Set(found->Params()[1]);
    found->Execute();
    EXPECT_NE(found->LiteralSQL(), "");
    EXPECT_EQ(Rows(*found), std::vector<std::string>{"1"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ParamLiteral, testing::ValuesIn(LiteralCases),
                         [](const testing::TestParamInfo<TLiteralCase>& info) { return info.param.Name; });

TEST(ParamLiterals, LiteralsReplaceTheMarkersOnlyAndKeepTheTextAroundThem) {
    TODBCParams params;
    std::vector<size_t> markers;
    const std::string text = params.ParseSQL("select ':A', \"?\" /* :B */ from T where X=:B-:A and Y=?", true, &markers);
    ASSERT_EQ(params.Count(), 3);
    params[0].SetAsInteger(-2);
    params[1].SetAsString("a'");
    params[2].SetAsVariant(Variant::Null());
    std::string out;
    ASSERT_TRUE(WriteParamLiterals(text, markers, params, DriverTraits(drvtSQLLite), out));
    // "-" before a literal never makes a "--" comment of it.
    EXPECT_EQ(out, "select ':A', \"?\" /* :B */ from T where X= (-2+0) - 'a'''  and Y= NULL ");
    // A driver without row-by-row reads, or markers that do not match, write nothing.
    EXPECT_FALSE(WriteParamLiterals(text, markers, params, DriverTraits(drvtPostgreSQL), out));
    EXPECT_FALSE(WriteParamLiterals(text, {0, 1, 2}, params, DriverTraits(drvtSQLLite), out));
}

TEST(ParamLiterals, OnlyASelectIsLeftToReadRowByRow) {
    for (const char* select : {"select 1", "  -- c\n /* c */ SELECT\n1", "Select*from T"})
        EXPECT_TRUE(SQLiteSelect(select)) << select;
    for (const char* other : {"with x as (select 1) select * from x", "pragma table_info(T)", "explain select 1",
                              "insert into T select 1", "(select 1)", "/* select */ update T set A = 1",
                              "selected", ""})
        EXPECT_FALSE(SQLiteSelect(other)) << other;
}

// ---------------------------------------------------------------- reads

// A table of 40 rows dated 30 December 2025 to 8 January 2026, and the
// window 1 to 7 January.
class RowByRow : public testing::Test {
protected:
    void SetUp() override {
        database_ = OpenDatabase(file_);
        ExecuteText(*database_, "create table T (ID integer, NAME varchar(20), D date)");
        ExecuteText(*database_,
                    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 40) "
                    "insert into T select i, 'nome ' || i, date('2025-12-30', '+' || (i % 10) || ' days') from n");
    }

    std::unique_ptr<TODBCStatement> WindowQuery() {
        auto statement = Statement(*database_, "select ID, D from T where D between :DATAINI and :DATAFIM order by ID");
        statement->Params().ParamByName("DATAINI").SetAsDateTime(EncodeDate(2026, 1, 1));
        statement->Params().ParamByName("DATAFIM").SetAsDateTime(EncodeDate(2026, 1, 7));
        return statement;
    }

    // Whether the driver reads the open result of statement row by row:
    // switching auto-commit off under such a read (straight through ODBC,
    // past the connection's refusal) ends it, and the next fetch then finds
    // no row. Ends the read.
    bool DriverReadsRowByRow(TODBCStatement& statement) {
        TODBCCursor& cursor = statement.Cursor();  // on its first row
        ODBC().SQLSetConnectAttr(database_->Handle(), SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
        cursor.Next();
        const bool ended = cursor.Eof();
        ODBC().SQLSetConnectAttr(database_->Handle(), SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
        statement.Close();
        return ended;
    }

    TSQLiteDatabase file_;
    std::unique_ptr<TDACDatabase> database_;
};

TEST_F(RowByRow, WindowQueryReadsRowByRowWithTheWindowsEdgeDays) {
    auto inAutoCommit = WindowQuery();
    inAutoCommit->Execute();
    EXPECT_EQ(inAutoCommit->LiteralSQL(),
              "select ID, D from T where D between  '2026-01-01'  and  '2026-01-07'  order by ID\r\n");
    const std::vector<std::string> rows = Rows(*inAutoCommit);
    database_->StartTransaction();
    auto inTransaction = WindowQuery();
    inTransaction->Execute();
    EXPECT_EQ(inTransaction->LiteralSQL(), "");
    EXPECT_EQ(Rows(*inTransaction), rows);
    inTransaction->Execute();
    EXPECT_FALSE(DriverReadsRowByRow(*inTransaction));
    database_->Rollback();

    // Days 2 to 8 of every ten rows: the first and the last day are inside.
    ASSERT_EQ(rows.size(), 28u);
    EXPECT_EQ(rows.front(), "2|2026-01-01");
    EXPECT_EQ(rows[6], "8|2026-01-07");
    inAutoCommit->Execute();
    EXPECT_TRUE(DriverReadsRowByRow(*inAutoCommit));
    // Executed again with other values: written in anew.
    inAutoCommit->Params().ParamByName("DATAFIM").SetAsDateTime(EncodeDate(2026, 1, 1));
    inAutoCommit->Execute();
    EXPECT_EQ(Rows(*inAutoCommit).size(), 4u);
}

TEST_F(RowByRow, AQueryBindsWhileAnotherReadsRowByRow) {
    auto first = Statement(*database_, "select ID from T");
    first->Execute();
    EXPECT_EQ(database_->RowByRowReader(), first.get());
    auto second = Statement(*database_, "select ID from T where ID > :N");
    second->Params().ParamByName("N").SetAsInteger(10);
    second->Execute();
    EXPECT_EQ(second->LiteralSQL(), "");
    EXPECT_EQ(Rows(*second).size(), 30u);
    while (!first->Cursor().Eof())
        first->Cursor().Next();
    EXPECT_EQ(database_->RowByRowReader(), nullptr);  // at its end: the driver ended it
    second->Execute();
    EXPECT_NE(second->LiteralSQL(), "");
    EXPECT_EQ(Rows(*second).size(), 30u);
}

TEST_F(RowByRow, NoTransactionStartsUnderARowByRowRead) {
    auto statement = WindowQuery();
    statement->Execute();
    TODBCCursor& cursor = statement->Cursor();
    int rows = 0;
    for (; !cursor.Eof() && rows < 3; cursor.Next())
        ++rows;
    const std::string refused = "Cannot start a transaction while the statement \"select ID, D from T where D "
                                "between :DATAINI and :DATAFIM or...\" reads its result row by row on this "
                                "connection: close it first";
    try {
        database_->StartTransaction();
        ADD_FAILURE() << "started";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), refused);
    }
    EXPECT_THROW(database_->SetAttribute(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                                         SQL_IS_UINTEGER),
                 EDatabaseError);
    EXPECT_FALSE(database_->InTransaction());
    for (; !cursor.Eof(); cursor.Next())
        ++rows;
    EXPECT_EQ(rows, 28);  // every row, none cut off
    database_->StartTransaction();  // at its end the read is over
    database_->Rollback();
}

TEST_F(RowByRow, NoTransactionStartsUnderAUniDirectionalDataSet) {
    TODBCQuery query;
    query.Name = "VENDAS";
    query.SetConnection(database_.get());
    query.SetUniDirectional(true);
    query.SetSQLText("select ID, NAME from T where ID > :N");
    query.Params().ParamByName("N").SetAsInteger(0);
    query.Open();
    int rows = 0;
    for (; !query.Eof() && rows < 2; query.Next())
        ++rows;
    try {
        database_->StartTransaction();
        ADD_FAILURE() << "started";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("(TODBCQuery VENDAS) reads its result row by row"), std::string::npos)
            << e.Message();
    }
    for (; !query.Eof(); query.Next())
        ++rows;
    EXPECT_EQ(rows, 40);
    query.Close();
}

// The driver types a computed column from its first row only when it reads
// the result whole: a query with one reads whole, as in a transaction.
TEST_F(RowByRow, ComputedColumnsReadWholeWithTheirTypes) {
    for (const char* sql : {"select ID * :C as P, :A from T where ID <= :N", "select ID * 0.5 from T where ID <= 3"}) {
        SCOPED_TRACE(sql);
        const auto run = [&] {
            auto statement = Statement(*database_, sql);
            TODBCParams& params = statement->Params();
            if (params.Count() > 0) {
                params.ParamByName("C").SetAsFloat(0.5);
                params.ParamByName("A").SetAsString("a");
                params.ParamByName("N").SetAsInteger(3);
            }
            statement->Execute();
            EXPECT_EQ(statement->LiteralSQL(), "");
            std::vector<std::string> rows;
            for (int c = 1; c < statement->Cursor().Columns().Count(); ++c)
                rows.push_back(std::to_string(statement->Cursor().Columns()[c].SQLType()));
            for (const std::string& row : Rows(*statement))
                rows.push_back(row);
            statement->Execute();
            return std::make_pair(rows, DriverReadsRowByRow(*statement));
        };
        const auto [rows, rowByRow] = run();
        database_->StartTransaction();
        const auto [boundRows, boundRowByRow] = run();
        database_->Rollback();
        EXPECT_FALSE(rowByRow);
        EXPECT_FALSE(boundRowByRow);
        EXPECT_EQ(rows, boundRows);
        EXPECT_EQ(rows[0], std::to_string(SQL_DOUBLE));
    }
}

// A whole number in ORDER BY names a result column; a parameter there is a
// value, and so is its literal.
TEST_F(RowByRow, AWholeNumberInOrderByStaysAValue) {
    auto statement = Statement(*database_, "select ID from T where ID <= :N order by :K, ID desc");
    statement->Params().ParamByName("N").SetAsInteger(3);
    statement->Params().ParamByName("K").SetAsInteger(5);
    statement->Execute();
    EXPECT_NE(statement->LiteralSQL(), "");
    EXPECT_EQ(Rows(*statement), (std::vector<std::string>{"3", "2", "1"}));
}

// Texts the driver would run only as their rows are fetched, run for their
// effect by each way the layer runs a text.
TEST_F(RowByRow, TextsOtherThanSelectRunWholeAtOnce) {
    const auto count = [&] { return QueryTextRows(*database_, "select count(*) from T")[0][0].value(); };
    const std::string insert = "with x(a) as (select 100) insert into T (ID) select a from x";
    Statement(*database_, insert)->Execute();
    EXPECT_EQ(count(), "41");
    ExecuteText(*database_, insert);
    EXPECT_EQ(count(), "42");
    Statement(*database_, insert)->ExecuteImediate();
    EXPECT_EQ(count(), "43");
    auto pragma = Statement(*database_, "pragma user_version = 7");
    pragma->Execute();
    EXPECT_EQ(QueryTextRows(*database_, "pragma user_version")[0][0].value(), "7");
    // The statement's handle changes with the kind of its text.
    pragma->SetSQLText("select ID from T where ID = :ID");
    pragma->Params()[0].SetAsInteger(100);
    pragma->Execute();
    EXPECT_NE(pragma->LiteralSQL(), "");
    EXPECT_EQ(Rows(*pragma), (std::vector<std::string>{"100", "100", "100"}));
    pragma->SetSQLText(insert);
    pragma->Execute();
    EXPECT_EQ(count(), "44");
}

struct TLinesCase {
    std::vector<std::string> Extra;
    bool RowByRow;
};

class RowByRowLines : public testing::TestWithParam<TLinesCase> {};

// StepAPI is the program's to set; JDConv=1 binds dates as Julian days,
// which no literal says: such a connection keeps binding.
TEST_P(RowByRowLines, TheProgramTurnsRowByRowReadsOn) {
    const TLinesCase& c = GetParam();
    TSQLiteDatabase file;
    auto database = OpenDatabase(file, c.Extra);
    EXPECT_EQ(database->Params().Values("StepAPI"), "1");
    EXPECT_EQ(database->RowByRowReads(), c.RowByRow);
    ExecuteText(*database, "create table T (ID integer)");
    ExecuteText(*database, "insert into T values (1)");
    auto statement = Statement(*database, "select ID from T where ID = :X");
    statement->Params()[0].SetAsInteger(1);
    statement->Execute();
    EXPECT_EQ(statement->LiteralSQL().empty(), !c.RowByRow);
    EXPECT_EQ(Rows(*statement), std::vector<std::string>{"1"});
}

INSTANTIATE_TEST_SUITE_P(Lines, RowByRowLines,
                         testing::Values(TLinesCase{{}, true}, TLinesCase{{"StepAPI=0"}, true},
                                         TLinesCase{{"JDConv=1"}, false}));

}  // namespace
}  // namespace brevan
