/*
 * Checks the read side of TODBCQuery on every statement target. Each parameterised test builds a
 * query with test::MakeQuery on the fixture's TStatementDatabase, opens it, and checks how rows
 * are fetched, named, searched, bookmarked and walked, and which messages refuse changes. The
 * messages are compared as exact text captured by MessageOf, so rewording one breaks these tests.
 * The two plain tests at the end run only on SQLite: one needs SQLite to keep text longer than its
 * column, the other builds its own query and connects it by hand.
 */
#include <gtest/gtest.h>

#include "DataSetTestSupport.h"
#include "ErrorMessage.h"
#include "rtl/FormatSettings.h"

namespace brevan {
namespace {

using test::MessageOf;
using test::TStatementDatabase;
using test::TStatementTarget;

// Every test gets its own database for the target's driver, built when the fixture is constructed
// from GetParam().
class DataSetEdgeCases : public testing::TestWithParam<TStatementTarget> {
protected:
    TODBCDrvType Driver() const { return GetParam().Driver; }
    TStatementDatabase FDatabase{GetParam().Driver};
};

TEST_P(DataSetEdgeCases, RowsAreFetchedOnDemandIntoChunksOf32) {
    auto query = test::MakeQuery(FDatabase, test::NumbersSQL(Driver(), 100));
    query->Open();
    EXPECT_EQ(query->FetchedCount(), 0) << "opening fetches nothing";
    EXPECT_EQ(query->ChunkCount(), 0);
    // After how many Next calls from the first record: rows fetched, chunks.
    struct TStep {
        int Nexts;
        int Fetched;
        int Chunks;
    };
    // Each step is cumulative from the first record. Opening and reading row 1 fetches one row
    // into one chunk. 31 Next calls reach row 32, still in chunk 1. The 32nd Next fetches row 33
    // and starts chunk 2. 64 Next calls reach row 65 in chunk 3. So rows are fetched one at a time
    // as they are reached, and each chunk holds 32 of them.
    const TStep steps[] = {{0, 1, 1}, {31, 32, 1}, {32, 33, 2}, {64, 65, 3}};
    // done is not reset between steps, so each step adds only the Next calls it still lacks.
    int done = 0;
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 1);
    for (const TStep& step : steps) {
        for (; done < step.Nexts; ++done)
            query->Next();
        EXPECT_EQ(query->FieldByName("ID").AsInteger(), step.Nexts + 1);
        EXPECT_EQ(query->FetchedCount(), step.Fetched) << step.Nexts;
        EXPECT_EQ(query->ChunkCount(), step.Chunks) << step.Nexts;
    }
}

TEST_P(DataSetEdgeCases, RecordCountFetchesEveryRowAndStaysOnTheFirst) {
    auto query = test::MakeQuery(FDatabase, test::NumbersSQL(Driver(), 100));
    query->Open();
    // Counting forces all 100 rows to be fetched, but the cursor stays on row 1 and Bof stays
    // true.
    EXPECT_EQ(query->RecordCount(), 100);
    EXPECT_EQ(query->FetchedCount(), 100);
    EXPECT_EQ(query->RecNo(), 1);
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 1);
    EXPECT_TRUE(query->Bof());
    query->Last();
    EXPECT_EQ(query->FieldByName("NAME").AsString(), "row 100");
    EXPECT_TRUE(query->Eof());
    query->Prior();
    EXPECT_EQ(query->RecNo(), 99);
    // A record number past the end lands on the last record, 100, and does not fail.
    query->SetRecNo(1000);
    EXPECT_EQ(query->RecNo(), 100);
}

TEST_P(DataSetEdgeCases, FieldNamesAreMadeUnique) {
    struct TCase {
        const char* SQL;
        std::vector<std::string> Names;
        bool SQLiteOnly;
    };
    // A repeated name gets _1, _2 suffixes. In the second case the third "ID" becomes ID_2,
    // because the second column already holds ID_1. Unnamed columns are named COLUMN plus their
    // position.
    const TCase cases[] = {
        {"select 1 as \"ID\", 2 as \"ID\", 3 as \"ID\"", {"ID", "ID_1", "ID_2"}, false},
        {"select 1 as \"ID\", 2 as \"ID_1\", 3 as \"ID\"", {"ID", "ID_1", "ID_2"}, false},
        {"select 1 as \"\", 2 as \"\"", {"COLUMN1", "COLUMN2"}, true},  // only SQLite has unnamed columns
    };
    for (const TCase& c : cases) {
        if (c.SQLiteOnly && Driver() != drvtSQLLite)
            continue;
        auto query = test::MakeQuery(FDatabase, c.SQL);
        query->Open();
        std::vector<std::string> names;
        for (int i = 0; i < query->FieldCount(); ++i)
            names.push_back(query->Fields(i).FieldName());
        EXPECT_EQ(names, c.Names) << c.SQL;
    }
}

TEST_P(DataSetEdgeCases, AnAutoIncrementingColumnIsAnAutoIncField) {
    FDatabase.Exec(Driver() == drvtPostgreSQL ? "create table T (ID serial primary key, N integer)"
                                              : "create table T (ID integer primary key autoincrement, N integer)");
    FDatabase.Exec("insert into T (N) values (7)");
    auto query = test::MakeQuery(FDatabase, "select ID, N from T");
    query->Open();
    // The serial or autoincrement key is reported as ftAutoInc, while the plain integer column N
    // stays ftInteger.
    EXPECT_EQ(query->Fields(0).DataType(), ftAutoInc);
    EXPECT_EQ(query->Fields(1).DataType(), ftInteger);
    EXPECT_EQ(query->Fields(0).AsInteger(), 1);
}

TEST_P(DataSetEdgeCases, DataSetsAreReadOnly) {
    auto query = test::MakeQuery(FDatabase, test::NumbersSQL(Driver(), 3));
    query->Open();
    // Each edit path is refused with its own message. The final count of 3 shows that none of them
    // changed the rows.
    EXPECT_FALSE(query->CanModify());
    EXPECT_EQ(MessageOf([&] { query->Insert(); }), "Cannot insert into dataset. (No insert query)");
    EXPECT_EQ(MessageOf([&] { query->Append(); }), "Cannot insert into dataset. (No insert query)");
    EXPECT_EQ(MessageOf([&] { query->Edit(); }), "Cannot update. (No update query)");
    EXPECT_EQ(MessageOf([&] { query->Delete(); }), "Cannot delete from dataset. (No delete query)");
    EXPECT_EQ(MessageOf([&] { query->FieldByName("ID").SetValue(Variant(5)); }), "Field 'ID' cannot be modified");
    EXPECT_EQ(query->RecordCount(), 3);
}

TEST_P(DataSetEdgeCases, LocateComparesStringsTrimmedAndByOptions) {
    FDatabase.Exec("create table T (ID integer, NAME varchar(20))");
    FDatabase.Exec("insert into T values (1, 'XYZ'), (2, 'ABCD  '), (3, 'AÇÃO'), (4, 'abc'), (5, NULL)");
    auto query = test::MakeQuery(FDatabase, "select ID, NAME from T order by ID");
    query->Open();
    struct TCase {
        Variant Key;
        TLocateOptions Options;
        int Found;  // 0: not found
    };
    // Traces: "ab", partial and case-insensitive, first matches row 2 'ABCD  '. Case-sensitive
    // partial skips to row 4 'abc'. A whole-value "ab" matches nothing. 'ABCD' equals 'ABCD  '
    // because trailing blanks are trimmed. Case folding also covers accented letters: 'ação' finds
    // 'AÇÃO' only with loCaseInsensitive. A null key finds the NULL in row 5.
    const TCase cases[] = {
        {"ab", loPartialKey | loCaseInsensitive, 2},
        {"ab", loPartialKey, 4},
        {"ab", loCaseInsensitive, 0},
        {"ABCD", 0, 2},
        {"abcd", loCaseInsensitive, 2},
        {"açã", loPartialKey | loCaseInsensitive, 3},
        {"ação", loCaseInsensitive, 3},
        {"ação", 0, 0},
        {Variant::Null(), 0, 5},
    };
    for (const TCase& c : cases) {
        // Every search starts from row 1, which is what the not-found check relies on.
        query->SetRecNo(1);
        const bool found = query->Locate("NAME", {c.Key}, c.Options);
        EXPECT_EQ(found, c.Found != 0) << c.Key.AsString() << " " << c.Options;
        // Not found: back where it started.
        EXPECT_EQ(query->FieldByName("ID").AsInteger(), c.Found ? c.Found : 1) << c.Key.AsString();
    }
    // Several fields are named in one string split by ';', with one key value for each field in
    // the same order.
    EXPECT_TRUE(query->Locate("ID;NAME", {Variant(4), Variant("abc")}));
    EXPECT_EQ(query->RecNo(), 4);
    // The text key "3" matches the integer ID 3, and the result lists the values in the order the
    // field list names them.
    EXPECT_EQ(query->Lookup("ID", {Variant("3")}, "NAME;ID"), (std::vector<Variant>{Variant("AÇÃO"), Variant(3)}));
    EXPECT_TRUE(query->Lookup("ID", {Variant(9)}, "NAME")[0].IsNull());
}

TEST_P(DataSetEdgeCases, ABookmarkIsRestoredAfterRefresh) {
    FDatabase.Exec("create table T (ID integer)");
    FDatabase.Exec("insert into T values (1), (2), (3), (4), (5), (6)");
    auto query = test::MakeQuery(FDatabase, "select ID from T order by ID");
    query->Open();
    query->SetRecNo(5);
    const TBookmark bookmark = query->GetBookmark();
    // Refresh keeps the cursor on the fifth record while that record still exists.
    query->Refresh();
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 5) << "Refresh keeps the position";
    query->First();
    query->GotoBookmark(bookmark);
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 5);
    EXPECT_EQ(query->CompareBookmarks(bookmark, query->GetBookmark()), 0);
    // An empty bookmark compares as less than a valid one.
    EXPECT_EQ(query->CompareBookmarks(TBookmark(), bookmark), -1);
    // A bookmark beyond what is still there.
    FDatabase.Exec("delete from T where ID > 2");
    // With rows 3 to 6 gone, Refresh falls back to the first row, and the old bookmark to row 5 is
    // rejected.
    query->Refresh();
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(MessageOf([&] { query->GotoBookmark(bookmark); }), "Invalid Bookmark.");
}

TEST_P(DataSetEdgeCases, AStatementWithoutResultOpensNothingAndExecSQLRunsIt) {
    auto create = test::MakeQuery(FDatabase, "create table T (ID integer)");
    create->Open();  // runs, gives no cursor: the open is abandoned silently
    EXPECT_FALSE(create->Active());
    auto insert = test::MakeQuery(FDatabase, "insert into T values (:ID)");
    for (int id : {1, 2}) {
        insert->Params().ParamByName("ID").SetAsInteger(id);
        // The parameter value is read at each ExecSQL, so one prepared insert adds both rows.
        insert->ExecSQL();
        EXPECT_EQ(insert->RowsAffected(), 1);
    }
    auto query = test::MakeQuery(FDatabase, "select ID as \"ID\" from T");
    // The flag is set by an open and cleared when it is read, so it reports true exactly once per
    // reopen.
    EXPECT_FALSE(query->ReopenedSinceLastAsked());
    query->Open();
    EXPECT_EQ(query->RecordCount(), 2);
    EXPECT_TRUE(query->ReopenedSinceLastAsked());
    EXPECT_FALSE(query->ReopenedSinceLastAsked());
    // Asking for a writable blob stream hits the same read-only refusal as setting a value.
    EXPECT_EQ(MessageOf([&] { query->CreateBlobStream(query->Fields(0), bmWrite); }),
              "Field 'ID' cannot be modified");
    query->SetSQLText("select ID, ID * 10 as TEN from T order by ID");
    EXPECT_FALSE(query->Active()) << "new SQL closes";
    query->Open();
    EXPECT_EQ(query->FieldCount(), 2);
}

TEST_P(DataSetEdgeCases, NavigationReportsBofAndEof) {
    // "where 1 = 0" gives no rows: fields read as null, RecNo is 0 and the dataset is empty.
    auto empty = test::MakeQuery(FDatabase, test::NumbersSQL(Driver(), 0) + " where 1 = 0");
    empty->Open();
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->FieldByName("ID").IsNull());
    EXPECT_EQ(empty->RecNo(), 0);
    EXPECT_EQ(empty->RecordCount(), 0);

    auto query = test::MakeQuery(FDatabase, test::NumbersSQL(Driver(), 2));
    std::vector<int> afterScroll;
    // Expected {2, 1}: Open does not fire AfterScroll, and the extra Next at the end and the extra
    // Prior at the start do not fire it either, because the cursor does not move.
    query->AfterScroll = [&](const TDataSet& d) { afterScroll.push_back(d.FieldByName("ID").AsInteger()); };
    int opened = 0, closed = 0;
    query->AfterOpen = [&](TDataSet&) { ++opened; };
    query->AfterClose = [&](TDataSet&) { ++closed; };
    query->Open();
    EXPECT_TRUE(query->Bof());
    EXPECT_FALSE(query->Eof());
    query->Next();
    query->Next();  // at the end: no move
    EXPECT_TRUE(query->Eof());
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 2);
    query->Prior();
    query->Prior();
    EXPECT_TRUE(query->Bof());
    EXPECT_EQ(afterScroll, (std::vector<int>{2, 1}));
    query->Close();
    // Close drops the fields, which is why FieldByName below reports the field as not found.
    EXPECT_EQ(query->FieldCount(), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(MessageOf([&] { query->Next(); }), "Cannot perform this operation on a closed dataset");
    EXPECT_EQ(MessageOf([&] { query->FieldByName("ID"); }), "Field 'ID' not found");
}

// Only SQLite keeps text longer than the declared size.
TEST(DataSetOnSQLite, TextLongerThanItsDeclaredSizeArrivesWhole) {
    TStatementDatabase database(drvtSQLLite);
    // The column is declared four characters wide, yet SQLite stores the longer values, and they
    // must come back whole, multi-byte characters included.
    database.Exec("create table T (ID integer, NAME varchar(4))");
    database.Exec("insert into T values (1, 'ação e coração'), (2, 'abc'), (3, 'ãçé€ãçé€ãçé€ãçé€ãçé€ãçé€')");
    auto query = test::MakeQuery(database, "select NAME from T order by ID");
    query->Open();
    std::vector<std::string> names;
    for (; !query->Eof(); query->Next())
        names.push_back(query->FieldByName("NAME").AsString());
    query->First();
    EXPECT_EQ(query->FieldByName("NAME").AsString(), "ação e coração") << "kept in the cache";
    EXPECT_EQ(names, (std::vector<std::string>{"ação e coração", "abc", "ãçé€ãçé€ãçé€ãçé€ãçé€ãçé€"}));
}

TEST(DataSetOnSQLite, TheConnectionIsNeededAndClosesItsDataSets) {
    // A query with no connection refuses to open. It cannot be moved to another connection while
    // open. Closing the connection closes the query, and the next Open reconnects. Detaching after
    // Close leaves the connection with no datasets registered.
    TODBCQuery query;
    query.SetSQLText("select 1 as ID");
    EXPECT_EQ(MessageOf([&] { query.Open(); }), "Connection property not assigned");
    TStatementDatabase database(drvtSQLLite);
    query.SetConnection(&database.Connection());
    query.Open();
    EXPECT_EQ(MessageOf([&] { query.SetConnection(nullptr); }), "Cannot perform this operation on an open dataset");
    database.Connection().Close();
    EXPECT_FALSE(query.Active());
    query.Open();  // opens the connection again
    EXPECT_TRUE(database.Connection().Connected());
    EXPECT_EQ(query.FieldByName("ID").AsInteger(), 1);
    query.Close();
    query.SetConnection(nullptr);
    EXPECT_EQ(database.Connection().DataSetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DataSetEdgeCases, testing::ValuesIn(test::StatementTargets), test::TargetName);

}  // namespace
}  // namespace brevan
