/*
 * Sends each case's value through an insert parameter into a fresh one-column table, then reads it
 * back through a select column, on each target database. Cases() builds the list: fixed cases for
 * numbers, dates and text, a null case for every column type, text and blob cases at three sizes,
 * and an empty blob. Cases marked PostgresOnly are skipped on other drivers. TypeName turns the
 * portable type names into each database's own. A second test checks how many pieces a long
 * parameter is sent in.
 */
#include <gtest/gtest.h>

#include "StatementTestSupport.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace brevan {
namespace {

using test::TStatementDatabase;
using test::TStatementTarget;

// One value sent through a parameter and read back through a column.
struct TRoundTrip {
    const char* Name;
    const char* Type;  // portable column type
    std::function<void(TODBCParam&)> Set;
    std::function<void(const TODBCColumn&)> Check;
    bool PostgresOnly = false;
};

// Joins count copies of text; a count of 0 gives an empty string.
std::string Repeat(const std::string& text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// Since 7 is odd, each block of 256 bytes holds all 256 values, and the i / 256 term shifts each
// block: byte 0 is 0 but byte 256 is 1.
std::string Bytes(size_t count) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return out;
}

TBytes AsBytes(const std::string& text) { return TBytes(text.begin(), text.end()); }

const std::string Portuguese = "ação, coração e café à pé";
// 300 characters, 600 bytes in UTF-8, stored in the varchar(300) of its case.
const std::string Long300 = Repeat("ãçé", 100);

std::vector<TRoundTrip> Cases() {
    // Values at the edges of their types: the largest int, 2^53 + 1 as a bigint (a double would
    // round it), the smallest smallint, and doubles near the bottom of the range.
    std::vector<TRoundTrip> cases = {
        {"integer", "integer", [](TODBCParam& p) { p.SetAsInteger(2147483647); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsInteger(), 2147483647); }},
        {"negative_integer", "integer", [](TODBCParam& p) { p.SetAsVariant(Variant(-5)); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsVariant(), Variant(-5)); }},
        {"bigint", "bigint", [](TODBCParam& p) { p.SetAsLargeInt(9007199254740993); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsLargeInt(), 9007199254740993); }},
        {"smallint", "smallint", [](TODBCParam& p) { p.SetAsSmallInt(-32768); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsInteger(), -32768); }},
        {"numeric_12_3", "numeric(12,3)", [](TODBCParam& p) { p.SetAsVariant(Variant::FromDecimalText("123456789.123")); },
         [](const TODBCColumn& c) {
             // The decimal comes back as the exact text written, and also as its nearest double.
             EXPECT_EQ(c.AsString(), "123456789.123");
             EXPECT_DOUBLE_EQ(c.AsFloat(), 123456789.123);
         }},
        {"numeric_12_3_from_float", "numeric(12,3)", [](TODBCParam& p) { p.SetAsFloat(-0.125); },
         [](const TODBCColumn& c) { EXPECT_DOUBLE_EQ(c.AsFloat(), -0.125); }},
        {"numeric_18_2", "numeric(18,2)", [](TODBCParam& p) { p.SetAsString("123456789012.34"); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsString(), "123456789012.34"); }},
        {"numeric_18_2_all_digits", "numeric(18,2)",
         [](TODBCParam& p) { p.SetAsVariant(Variant::FromDecimalText("9234567890123456.78")); },
         [](const TODBCColumn& c) {
             // Eighteen significant digits are more than a double holds, so only the text and the
             // decimal variant can match exactly.
             EXPECT_EQ(c.AsString(), "9234567890123456.78");
             EXPECT_EQ(c.AsVariant(), Variant::FromDecimalText("9234567890123456.78"));
         },
         true},
        {"double", "double", [](TODBCParam& p) { p.SetAsFloat(0.1); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsFloat(), 0.1); }},
        {"double_tiny", "double", [](TODBCParam& p) { p.SetAsVariant(Variant(-1.23456789012345e-300)); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsFloat(), -1.23456789012345e-300); }},
        // The SQLite driver reads floating values through 15-digit text.
        {"double_17_digits", "double", [](TODBCParam& p) { p.SetAsVariant(Variant(-1.2345678901234567e-300)); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsFloat(), -1.2345678901234567e-300); }, true},
        {"date", "date", [](TODBCParam& p) { p.SetAsDate(EncodeDate(2024, 2, 29)); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsDateTime(), EncodeDate(2024, 2, 29)); }},
        {"time", "time", [](TODBCParam& p) { p.SetAsTime(EncodeTime(23, 59, 58)); },
         [](const TODBCColumn& c) { EXPECT_NEAR(c.AsDateTime(), EncodeTime(23, 59, 58), 1e-9); }},
        {"timestamp", "timestamp",
         [](TODBCParam& p) { p.SetAsDateTime(EncodeDate(2023, 12, 31) + EncodeTime(10, 30, 15, 500)); },
         [](const TODBCColumn& c) {  // the fraction is sent as 0
             // The 1e-9 tolerance is in days, under a tenth of a millisecond: it covers rounding
             // of the day fraction, not the 500 ms that is lost.
             EXPECT_NEAR(c.AsDateTime(), EncodeDate(2023, 12, 31) + EncodeTime(10, 30, 15, 0), 1e-9);
         }},
        {"varchar_portuguese", "varchar(100)", [](TODBCParam& p) { p.SetAsString(Portuguese); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsString(), Portuguese); }},
        {"varchar_300", "varchar(300)", [](TODBCParam& p) { p.SetAsString(Long300); },
         [](const TODBCColumn& c) { EXPECT_EQ(c.AsString(), Long300); }},
    };
    // One null case for each portable type, so every column type must accept and return SQL NULL.
    for (const char* type : {"integer", "bigint", "smallint", "numeric(12,3)", "numeric(18,2)", "double", "date",
                             "time", "timestamp", "varchar(100)", "text", "blob"})
        cases.push_back({"null", type, [](TODBCParam& p) { p.SetAsVariant(Variant::Null()); },
                         [](const TODBCColumn& c) {
                             // A null column must read as null both through IsNull and through the
                             // variant.
                             EXPECT_TRUE(c.IsNull());
                             EXPECT_TRUE(c.AsVariant().IsNull());
                         }});
    // Sizes of one byte, exactly 65536 bytes, and a million bytes.
    for (size_t size : {size_t(1), size_t(65536), size_t(1000000)}) {
        // Each ação- takes 7 bytes, so size / 7 + 2 copies always exceed size; for size 1 that is
        // 2 copies, 14 bytes.
        std::string text = Repeat("ação-", size / 7 + 2);
        // The text is cut to the length Utf8SafeCut gives and then padded with x to exactly size
        // bytes.
        text.resize(Utf8SafeCut(text, size));
        text.append(size - text.size(), 'x');
        // The lambdas capture text and bytes by value because both locals end with the loop
        // iteration.
        cases.push_back({"text", "text", [text](TODBCParam& p) { p.SetAsMemo(text); },
                         [text](const TODBCColumn& c) { EXPECT_EQ(c.AsString(), text); }});
        std::string bytes = Bytes(size);
        cases.push_back({"blob", "blob", [bytes](TODBCParam& p) { p.SetAsBlob(AsBytes(bytes)); },
                         [bytes](const TODBCColumn& c) { EXPECT_EQ(c.AsBlob(), AsBytes(bytes)); }});
    }
    // Long values of 0 bytes come back as null.
    cases.push_back({"empty_blob", "blob", [](TODBCParam& p) { p.SetAsBlob(TBytes{}); },
                     [](const TODBCColumn& c) { EXPECT_TRUE(c.IsNull()); }});
    return cases;
}

class StatementRoundTrip : public testing::TestWithParam<TStatementTarget> {
protected:
};

TEST_P(StatementRoundTrip, ValuesComeBackUnchanged) {
    const TStatementTarget& target = GetParam();
    TStatementDatabase database(target.Driver);
    int id = 0;
    // Cases() is rebuilt on each call, so the large values are built once per target.
    for (const TRoundTrip& c : Cases()) {
        if (c.PostgresOnly && target.Driver != drvtPostgreSQL)
            continue;
        // Adds the case name and type to every failure inside this iteration.
        SCOPED_TRACE(std::string(c.Name) + " " + c.Type);
        // id counts only the cases that run, so table names and row IDs stay consecutive on each
        // driver.
        ++id;
        const std::string table = "RT" + std::to_string(id);
        // Each case gets a table of its own, so a failed case leaves no row for a later select to
        // find.
        database.Exec("create table " + table + " (ID integer, V " + target.TypeName(c.Type) + ")");
        TODBCStatement insert(&database.Connection());
        insert.SetSQLText("insert into " + table + " (ID, V) values (:ID, :V)");
        insert.Params().ParamByName("ID").SetAsInteger(id);
        c.Set(insert.Params().ParamByName("V"));
        // An insert error is reported and the case skipped, so one value a driver refuses does not
        // stop the cases after it.
        try {
            insert.Execute();
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message();
            continue;
        }
        EXPECT_EQ(insert.RowsAffected(), 1);

        TODBCStatement select(&database.Connection());
        select.SetSQLText("select V from " + table + " where ID = :ID");
        select.Params().ParamByName("ID").SetAsInteger(id);
        select.Execute();
        ASSERT_TRUE(select.IsCursorOpen());
        // RecordCount is already 1 after Execute because the first row is fetched on open.
        ASSERT_EQ(select.Cursor().RecordCount(), 1);
        c.Check(select.Cursor().Columns().ColumnByName("v"));
        // Next past the only row must reach Eof.
        select.Cursor().Next();
        EXPECT_TRUE(select.Cursor().Eof());
    }
}

TEST_P(StatementRoundTrip, LongValuesTravelInPiecesOf32768Bytes) {
    TStatementDatabase database(GetParam().Driver);
    database.Exec("create table P (V " + GetParam().TypeName("blob") + ")");
    TODBCStatement insert(&database.Connection());
    insert.SetSQLText("insert into P (V) values (:V)");
    // With pieces of 32768 bytes, 65536 bytes fill exactly two, one byte more needs a third, and 1
    // or 0 bytes still take one.
    for (auto [size, pieces] : {std::pair{65536, 2}, {65537, 3}, {1, 1}, {0, 1}}) {
        insert.Params().ParamByName("V").SetAsBlob(AsBytes(Bytes(static_cast<size_t>(size))));
        insert.Execute();
        EXPECT_EQ(insert.LastPutDataPieces(), pieces) << size;
        // Close runs before the same statement executes again with the next value.
        insert.Close();
    }
}

// One instance per target, named after it.
INSTANTIATE_TEST_SUITE_P(Drivers, StatementRoundTrip, testing::ValuesIn(test::StatementTargets),
                         [](const testing::TestParamInfo<TStatementTarget>& info) {
                             return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace brevan
