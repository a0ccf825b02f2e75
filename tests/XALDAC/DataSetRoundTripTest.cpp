/*
 * Writes one value of each portable column type through a TODBCStatement parameter and reads it
 * back through a dataset field. Cases() lists the writes and checks, plus a null case for several
 * types. PostgresOnly cases are skipped on other drivers. Each case gets its own table, with the
 * column type mapped by target.TypeName, and runs its Check on a buffered query and on a
 * uni-directional one. A second test reads catalogue results by their ODBC column names, including
 * after the connection was closed.
 */
#include <gtest/gtest.h>

#include "DataSetTestSupport.h"
#include "XALDAC/ODBCBlobStream.h"
#include "XALDAC/ODBCCatalogFunc.h"
#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace brevan {
namespace {

using test::TStatementDatabase;
using test::TStatementTarget;

// One value written through a statement parameter and read back through a
// dataset field, buffered and uni-directional.
struct TFieldRoundTrip {
    const char* Name;
    const char* Type;  // portable column type
    std::function<void(TODBCParam&)> Set;
    std::function<void(const TField&)> Check;
    bool PostgresOnly = false;
};

// Returns text repeated count times, or an empty string when count is 0.
std::string Repeat(const std::string& text, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

// Each byte is the low byte of i*7 + i/256. For example i=1 gives 7, i=37 gives 259, stored as 3,
// and i=256 gives 1793, stored as 1. The i/256 term shifts every 256-byte block by one, so equal
// offsets in different blocks hold different bytes.
TBytes EveryByte(size_t count) {
    TBytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF);
    return out;
}

const std::string Portuguese = "ação, coração e café à pé: 10 €";
// Each repeat is 10 UTF-8 bytes (three 2-byte letters, a 3-byte euro sign and a space), so the
// text is 400,000 bytes long.
const std::string LongText = Repeat("ãçé€ ", 40000);

std::vector<TFieldRoundTrip> Cases() {
    std::vector<TFieldRoundTrip> cases = {
        {"integer", "integer", [](TODBCParam& p) { p.SetAsInteger(-2147483647 - 1); },
         [](const TField& f) {
             EXPECT_EQ(f.DataType(), ftInteger);
             // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does
             // not fit in an int.
             EXPECT_EQ(f.AsInteger(), -2147483647 - 1);
             EXPECT_EQ(f.Text(), "-2147483648");
         }},
        {"smallint", "smallint", [](TODBCParam& p) { p.SetAsSmallInt(-32768); },
         [](const TField& f) {
             EXPECT_EQ(f.DataType(), ftSmallint);
             EXPECT_EQ(f.AsVariant(), Variant(std::int16_t(-32768)));
         }},
        {"bigint", "bigint", [](TODBCParam& p) { p.SetAsLargeInt(9007199254740993); },
         [](const TField& f) {
             EXPECT_EQ(f.DataType(), ftLargeint);
             // 9007199254740993 is 2^53 + 1, which no double can hold exactly, so the value must
             // not pass through a double on its way back.
             EXPECT_EQ(f.AsLargeInt(), 9007199254740993);
             EXPECT_EQ(f.AsString(), "9007199254740993");
         }},
        {"double", "double", [](TODBCParam& p) { p.SetAsFloat(0.1); },
         [](const TField& f) {
             EXPECT_EQ(f.DataType(), ftFloat);
             // Exact equality requires the double to come back bit for bit.
             EXPECT_EQ(f.AsFloat(), 0.1);
         }},
        {"numeric_12_3", "numeric(12,3)", [](TODBCParam& p) { p.SetAsVariant(Variant::FromDecimalText("-123456789.125")); },
         [](const TField& f) {
             EXPECT_EQ(f.AsBcd(), StrToBcdChecked("-123456789.125", ".", ","));
             EXPECT_DOUBLE_EQ(f.AsFloat(), -123456789.125);
             EXPECT_EQ(f.AsFloat(), f.AsVariant().AsDouble());
         }},
        {"numeric_18_2", "numeric(18,2)",
         [](TODBCParam& p) { p.SetAsVariant(Variant::FromDecimalText("9234567890123456.78")); },
         [](const TField& f) {
             EXPECT_EQ(f.DataType(), ftFMTBcd);
             // Size carries the scale, 2 digits, and Precision the 18 total digits. That is more
             // digits than a double keeps, so AsFloat is only compared with the variant's own
             // conversion.
             EXPECT_EQ(f.Size(), 2);
             EXPECT_EQ(f.Precision(), 18);
             EXPECT_EQ(f.AsString(), "9234567890123456.78");
             EXPECT_EQ(f.AsVariant(), Variant::FromDecimalText("9234567890123456.78"));
             EXPECT_EQ(f.AsFloat(), f.AsVariant().AsDouble());
             EXPECT_EQ(f.AsBcd(), StrToBcdChecked("9234567890123456.78", ".", ","));
         },
         true},
        {"date_before_1899", "date", [](TODBCParam& p) { p.SetAsDate(EncodeDate(1850, 6, 15)); },
         [](const TField& f) {
             EXPECT_EQ(f.DataType(), ftDate);
             // A date before the day-zero epoch is a negative day number and must survive both
             // directions.
             EXPECT_EQ(f.AsDateTime(), EncodeDate(1850, 6, 15));
             EXPECT_EQ(f.AsVariant(), Variant::FromDate(EncodeDate(1850, 6, 15)));
         }},
        {"date", "date", [](TODBCParam& p) { p.SetAsDate(EncodeDate(2024, 2, 29)); },
         [](const TField& f) { EXPECT_EQ(f.AsDateTime(), EncodeDate(2024, 2, 29)); }},
        {"time", "time", [](TODBCParam& p) { p.SetAsTime(EncodeTime(23, 59, 58)); },
         [](const TField& f) {
             EXPECT_EQ(f.DataType(), ftTime);
             // The time is compared with a tolerance because it is a fraction of a day held in a
             // double.
             EXPECT_NEAR(f.AsDateTime(), EncodeTime(23, 59, 58), 1e-9);
         }},
        {"timestamp_before_1899", "timestamp",
         [](TODBCParam& p) { p.SetAsDateTime(JoinDateTime(-1, 6 * 3600 * 1000)); },
         [](const TField& f) {
             EXPECT_EQ(f.DataType(), ftDateTime);
             // 6 * 3600 * 1000 ms is a quarter day. Day -1 joined with it reads as -1.25, so for a
             // negative day the time fraction is counted away from zero.
             EXPECT_EQ(f.AsDateTime(), -1.25);  // 1899-12-29 06:00
         }},
        {"varchar_portuguese", "varchar(100)", [](TODBCParam& p) { p.SetAsString(Portuguese); },
         [](const TField& f) {
             EXPECT_EQ(f.AsString(), Portuguese);
             EXPECT_EQ(f.AsVariant(), Variant(Portuguese));
         }},
        {"long_text", "text", [](TODBCParam& p) { p.SetAsMemo(LongText); },
         [](const TField& f) {
             EXPECT_TRUE(f.IsBlob());
             EXPECT_EQ(f.AsString(), LongText);
         }},
        {"binary", "blob", [](TODBCParam& p) { p.SetAsBlob(EveryByte(70000)); },
         [](const TField& f) {
             EXPECT_TRUE(f.DataType() == ftBlob || f.DataType() == ftBytes);  // as each driver reports it
             EXPECT_EQ(f.AsBytes(), EveryByte(70000));
             TODBCBlobStream stream(f);
             std::vector<std::uint8_t> part(10);
             // The stream is placed 10 bytes before the end and asked for 100. Read returns only
             // the 10 that remain.
             stream.Seek(-10, soEnd);
             EXPECT_EQ(stream.Read(part.data(), 100), 10);
             EXPECT_TRUE(std::equal(part.begin(), part.end(), EveryByte(70000).end() - 10));
         }},
    };
    // A null case is added for each of these types, and each must read back as null and as an
    // empty string.
    for (const char* type : {"integer", "bigint", "numeric(18,2)", "double", "date", "timestamp", "varchar(100)",
                             "text", "blob"})
        cases.push_back({"null", type, [](TODBCParam& p) { p.SetAsVariant(Variant::Null()); },
                         [](const TField& f) {
                             EXPECT_TRUE(f.IsNull());
                             EXPECT_TRUE(f.AsVariant().IsNull());
                             EXPECT_EQ(f.AsString(), "");
                         }});
    return cases;
}

class DataSetRoundTrip : public testing::TestWithParam<TStatementTarget> {
protected:
};

TEST_P(DataSetRoundTrip, EveryValueArrivesInTheFieldUnchanged) {
    const TStatementTarget& target = GetParam();
    TStatementDatabase database(target.Driver);
    int id = 0;
    for (const TFieldRoundTrip& c : Cases()) {
        if (c.PostgresOnly && target.Driver != drvtPostgreSQL)
            continue;
        SCOPED_TRACE(std::string(c.Name) + " " + c.Type);
        // id keeps counting across cases, so each case writes to a table of its own, RT1, RT2 and
        // so on.
        const std::string table = "RT" + std::to_string(++id);
        database.Exec("create table " + table + " (V " + target.TypeName(c.Type) + ")");
        TODBCStatement insert(&database.Connection());
        insert.SetSQLText("insert into " + table + " (V) values (:V)");
        c.Set(insert.Params().ParamByName("V"));
        insert.Execute();
        // The same check runs on a buffered query and on a uni-directional one.
        for (bool uniDirectional : {false, true}) {
            auto query = test::MakeQuery(database, "select V from " + table, uniDirectional);
            query->Open();
            ASSERT_FALSE(query->IsEmpty());
            c.Check(query->FieldByName("V"));
        }
    }
}

TEST_P(DataSetRoundTrip, CatalogueFunctionsGiveTheirRowsUnderODBCNames) {
    TStatementDatabase database(GetParam().Driver);
    database.Exec("create table CAT (ID integer primary key, NAME varchar(20))");
    // Each driver keeps the table name in its own case.
    const std::string table = GetParam().Driver == drvtPostgreSQL ? "cat" : "CAT";
    TODBCCatalogFunc catalog;
    catalog.SetConnection(&database.Connection());
    catalog.SQLColumns(std::nullopt, std::nullopt, std::nullopt, table);
    std::vector<std::string> columns;
    for (; !catalog.Eof(); catalog.Next())
        columns.push_back(UpperCase(catalog.FieldByName("COLUMN_NAME").AsString()));
    EXPECT_EQ(columns, (std::vector<std::string>{"ID", "NAME"}));
    // Closing the connection closes the dataset and frees its handle.
    database.Connection().Close();
    // The next catalogue call works after the close, reporting ID as key column 1.
    EXPECT_FALSE(catalog.Active());
    catalog.SQLPrimaryKeys(std::nullopt, std::nullopt, table);
    ASSERT_EQ(catalog.RecordCount(), 1);
    EXPECT_EQ(UpperCase(catalog.FieldByName("COLUMN_NAME").AsString()), "ID");
    EXPECT_EQ(catalog.FieldByName("KEY_SEQ").AsInteger(), 1);
    // Asking for column NAME of a table that does not exist gives an empty result, not an error.
    catalog.SQLColumns(std::nullopt, std::nullopt, std::string("NAME"), std::string("nothing_here"));
    EXPECT_TRUE(catalog.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, DataSetRoundTrip, testing::ValuesIn(test::StatementTargets), test::TargetName);

}  // namespace
}  // namespace brevan
