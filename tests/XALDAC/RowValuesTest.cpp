// Values in the data that a double or a TDateTime cannot hold as they are:
// exact decimals of more than 15 significant digits, and dates out of range
// or that are no dates, read where the row is fetched.
#include <gtest/gtest.h>

#include <optional>

#include "DataSetTestSupport.h"
#include "XALDAC/FieldValueError.h"
#include "rtl/DateTime.h"

namespace brevan {
namespace {

using test::TStatementDatabase;

struct TDateCase {
    std::string Type;
    std::string Stored;                   // SQL literal of row 2 (row 1 holds a good value)
    std::string Error;                    // the read's error ("": none)
    std::optional<TDateTime> Value = {};  // else the value read (nullopt: null)
};

// Each case through a dataset and through a plain statement cursor: both
// fail at row 2 with the same message, or read the same value.
void CheckDates(TStatementDatabase& database, const std::vector<TDateCase>& cases) {
    int id = 0;
    for (const TDateCase& c : cases) {
        SCOPED_TRACE(c.Type + " " + c.Stored);
        const std::string table = "D" + std::to_string(++id);
        database.Exec("create table " + table + " (ID integer, v " + c.Type + ")");
        const char* good = c.Type == "time" ? "'10:00:00'" : "'2026-01-02'";
        database.Exec("insert into " + table + " values (1, " + good + ")");
        database.Exec("insert into " + table + " values (2, " + c.Stored + ")");
        const std::string select = "select ID, v from " + table + " order by ID";

        auto query = test::MakeQuery(database, select, true);
        query->Open();
        query->First();
        TODBCStatement statement(&database.Connection());
        statement.SetSQLText(select);
        statement.Execute();
        if (!c.Error.empty()) {
            try {
                query->Next();
                ADD_FAILURE() << "the dataset read the row";
            } catch (const EFieldValueError& e) {
                EXPECT_EQ(e.Message(), c.Error);
                EXPECT_EQ(e.Row(), 2);
                EXPECT_EQ(e.Column(), "v");
            }
            try {
                statement.Cursor().Next();
                ADD_FAILURE() << "the statement read the row";
            } catch (const EFieldValueError& e) {
                EXPECT_EQ(e.Message(), c.Error);
            }
            continue;
        }
        query->Next();
        statement.Cursor().Next();
        const TField& field = query->FieldByName("v");
        const TODBCColumn& column = statement.Cursor().Columns()[2];
        EXPECT_EQ(field.IsNull(), !c.Value);
        EXPECT_EQ(column.IsNull(), !c.Value);
        if (c.Value) {
            EXPECT_EQ(field.AsDateTime(), *c.Value);
            EXPECT_EQ(column.AsDateTime(), *c.Value);
        }
    }
}

TEST(DatesInTheData, OnSQLiteTextThatIsNoDateOrOutOfRangeFailsTheReadWithTheValue) {
    TStatementDatabase database(drvtSQLLite);
    CheckDates(database, {
        {"date", "'12000-01-01'",
         "Invalid date: row 2, column v (date): \"12000-01-01\" is outside the range of dates (0001-01-01 to "
         "9999-12-31)"},
        {"date", "'2026-13-45'", "Invalid date: row 2, column v (date): \"2026-13-45\" is not a valid date (expected yyyy-mm-dd)"},
        {"date", "'2026-02-30'", "Invalid date: row 2, column v (date): \"2026-02-30\" is not a valid date (expected yyyy-mm-dd)"},
        {"date", "'garbage'", "Invalid date: row 2, column v (date): \"garbage\" is not a valid date (expected yyyy-mm-dd)"},
        {"date", "''", "Invalid date: row 2, column v (date): \"\" is not a valid date (expected yyyy-mm-dd)"},
        {"date", "'" + std::string(70, 'x') + "'",
         "Invalid date: row 2, column v (date): \"" + std::string(64, 'x') +
             "...\" is not a valid date (expected yyyy-mm-dd)"},
        {"time", "'25:00:00'", "Invalid time: row 2, column v (time): \"25:00:00\" is not a valid time (expected hh:nn:ss)"},
        {"timestamp", "'2026-01-02 24:00:00'",
         "Invalid date: row 2, column v (date and time): \"2026-01-02 24:00:00\" is not a valid date and time "
         "(expected yyyy-mm-dd hh:nn:ss)"},
        {"date", "'0000-00-00'", "", TDateTime(0)},
        {"timestamp", "'0000-00-00 00:00:00'", "", TDateTime(0)},
        {"date", "'1899-12-30'", "", TDateTime(0)},
        {"date", "'2024-02-29'", "", EncodeDate(2024, 2, 29)},
        {"date", "null", ""},
    });
}

// The PostgreSQL driver gives a date before year 1 as a negative year: the
// struct is checked on every driver, and the value named as the driver reads it.
TEST(DatesInTheData, OnPostgreSQLADateBeforeYear1FailsTheReadWithTheValue) {
    TStatementDatabase database(drvtPostgreSQL);
    CheckDates(database, {
        {"timestamp", "'0044-03-15 10:00:00 BC'",
         "Invalid date: row 2, column v (date and time): \"0044-03-15 10:00:00 BC\" is outside the range of dates "
         "and times (0001-01-01 00:00:00 to 9999-12-31 23:59:59)"},
        {"timestamp", "'9999-12-31 23:59:59'", "", EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0)},
        {"date", "null", ""},
    });
}

TEST(ExactDecimals, AFieldGivesTheDriversTextOfMoreThan15SignificantDigits) {
    TStatementDatabase database(drvtPostgreSQL);
    struct TCase {
        const char* Stored;
        const char* Exact;  // "" when the double reads it exactly
    };
    const TCase cases[] = {
        {"12345678901234567890", "12345678901234567890.0000000000"},
        {"-98765432109.8765432109", "-98765432109.8765432109"},
        {"-0.12345678901234567", ""},  // the column's scale leaves 10 digits
        {"1234567890123456.78", "1234567890123456.7800000000"},
        {"123456789012345", ""},
        {"10000000000000000", "10000000000000000.0000000000"},
        {"0.5", ""},
    };
    database.Exec("create table N (ID integer, V numeric(38,10), W double precision)");
    int id = 0;
    for (const TCase& c : cases)
        database.Exec("insert into N values (" + std::to_string(++id) + ", " + c.Stored + ", 1234567890.1234567)");
    auto query = test::MakeQuery(database, "select V, W from N order by ID", true);
    query->Open();
    for (const TCase& c : cases) {
        ASSERT_FALSE(query->Eof());
        EXPECT_EQ(query->FieldByName("V").ExactDecimalText(), c.Exact) << c.Stored;
        EXPECT_EQ(query->FieldByName("W").ExactDecimalText(), "");  // a double is what it is
        query->Next();
    }
}

}  // namespace
}  // namespace brevan
