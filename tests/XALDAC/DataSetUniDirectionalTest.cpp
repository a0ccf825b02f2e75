/*
 * Runs each test against every statement target, opening a forward-only TODBCQuery over the
 * generated numbers select. One test reads a large result and checks the row count, sum, texts and
 * fetched count, and that the query never holds more than two record slots or more than one chunk.
 * The other checks which navigation calls fail with the unidirectional message, that the current
 * row survives those failures, and that Refresh starts again from the first row.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DataSetTestSupport.h"
#include "ErrorMessage.h"
#include "rtl/FormatSettings.h"

namespace brevan {
namespace {

using test::MessageOf;
using test::TStatementDatabase;
using test::TStatementTarget;

// MessageOf returns the whole text, so each refused call must throw exactly this message.
const char* const UniDirectionalMessage = "Operation not allowed on a unidirectional dataset";

class UniDirectionalDataSet : public testing::TestWithParam<TStatementTarget> {
protected:
    TODBCDrvType Driver() const { return GetParam().Driver; }
    TStatementDatabase FDatabase{GetParam().Driver};
};

// With Rows = 100000 the expected sum is 100000 * 100001 / 2 = 5000050000, which is beyond int, so
// both the running sum and the check use long long.
TEST_P(UniDirectionalDataSet, HoldsTwoRowsWhileReading100000) {
    constexpr int Rows = 100000;
    auto query = test::MakeQuery(FDatabase, test::NumbersSQL(Driver(), Rows), true);
    int mostSlots = 0;
    int rows = 0;
    long long sum = 0;
    bool textsMatch = true;
    query->Open();
    const TField& id = query->FieldByName("ID");
    const TField& name = query->FieldByName("NAME");
    for (; !query->Eof(); query->Next()) {
        ++rows;
        sum += id.AsInteger();
        // NAME is built by the SQL as 'row ' || i, so it must match the ID on the same row. For
        // example, ID 7 must come with "row 7".
        textsMatch = textsMatch && name.Text() == "row " + id.Text();
        mostSlots = std::max(mostSlots, query->RecordSlots());
    }
    EXPECT_EQ(rows, Rows);
    EXPECT_EQ(sum, static_cast<long long>(Rows) * (Rows + 1) / 2);
    EXPECT_TRUE(textsMatch);
    EXPECT_EQ(query->FetchedCount(), Rows);
    // Two slots at most over the whole read means memory does not grow with Rows.
    EXPECT_EQ(mostSlots, 2);
    EXPECT_EQ(query->ChunkCount(), 1);
}

TEST_P(UniDirectionalDataSet, RefusesWhatNeedsRowsAlreadyPassed) {
    auto query = test::MakeQuery(FDatabase, test::NumbersSQL(Driver(), 10), true);
    query->Open();
    query->Next();
    query->First();  // two rows came so far: the first is still there
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 1);
    query->Next();
    query->Next();
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 3);
    // Each entry pairs a call's name, printed if its check fails, with a lambda that needs an
    // earlier row, a position or the whole result.
    const std::pair<const char*, std::function<void()>> refused[] = {
        {"Prior", [&] { query->Prior(); }},
        {"First", [&] { query->First(); }},
        {"Last", [&] { query->Last(); }},
        {"RecordCount", [&] { query->RecordCount(); }},
        {"RecNo", [&] { query->RecNo(); }},
        {"SetRecNo", [&] { query->SetRecNo(1); }},
        {"GetBookmark", [&] { query->GetBookmark(); }},
        {"GotoBookmark", [&] { query->GotoBookmark(0); }},
        {"BookmarkValid", [&] { query->BookmarkValid(0); }},
        {"Locate", [&] { query->Locate("ID", {Variant(1)}); }},
        {"Lookup", [&] { query->Lookup("ID", {Variant(1)}, "NAME"); }},
    };
    for (const auto& [name, call] : refused)
        EXPECT_EQ(MessageOf(call), UniDirectionalMessage) << name;
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 3) << "the current row is still there";
    query->Next();
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 4);
    // Turning unidirectional off is refused while the dataset is open, and it fails with the
    // open-dataset message, not the unidirectional one.
    EXPECT_EQ(MessageOf([&] { query->SetUniDirectional(false); }),
              "Cannot perform this operation on an open dataset");
    query->Refresh();  // runs again, from the first row
    EXPECT_EQ(query->FieldByName("ID").AsInteger(), 1);
}

INSTANTIATE_TEST_SUITE_P(Drivers, UniDirectionalDataSet, testing::ValuesIn(test::StatementTargets),
                         test::TargetName);

}  // namespace
}  // namespace brevan
