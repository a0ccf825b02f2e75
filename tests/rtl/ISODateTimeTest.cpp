/*
 * Checks conversion between TDateTime values and ISO 8601 text in both directions. Writing takes
 * the date separator per call, and a zero separator writes none. Reading accepts several
 * separators, a date alone or a time alone. Errors are compared by their exact message through
 * MessageOf, and IsISODateTime must agree with whether reading succeeds. A round trip then checks
 * that writing and reading agree within one second.
 */
#include "rtl/ISODateTime.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

// Returns the message of the Exception that reading throws, or a fixed text when nothing is
// thrown, so a missing throw fails as a plain mismatch in the Errors table.
std::string MessageOf(std::string_view iso) {
    try {
        ISOToDateTime(iso);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no exception)";
}

TEST(ISODateTime, Writing) {
    const TDateTime moment = EncodeDate(2013, 1, 5) + EncodeTime(14, 7, 0);
    struct Case {
        TDateTime value;
        char separator;
        const char* iso;
    };
    // In the last two cases, -1.25 is day -1 (1899-12-29) plus a quarter day forward, so it writes
    // 06:00 and the fraction is not taken as negative; the value 0.4 ms early rounds up to
    // 14:07:00 rather than truncating to 14:06:59.
    const Case cases[] = {
        {moment, '-', "2013-01-05T14:07:00"},
        {moment, 0, "20130105T14:07:00"},
        {moment, '/', "2013/01/05T14:07:00"},
        {EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59), 0, "19991231T23:59:59"},
        {EncodeDate(2024, 2, 29), '-', "2024-02-29T00:00:00"},
        {moment - 0.4 / MSecsPerDay, '-', "2013-01-05T14:07:00"},  // a hair before: milliseconds round
        {-1.25, '-', "1899-12-29T06:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(DateTimeToISO(c.value, c.separator), c.iso);
}

TEST(ISODateTime, Reading) {
    struct Case {
        const char* iso;
        TDateTime value;
    };
    // Reading takes '-', '/', no separator, or blanks around T; an all-zero date counts as day 0,
    // so 12:00 gives 0.5.
    const Case cases[] = {
        {"2013-01-05T14:07:00", EncodeDate(2013, 1, 5) + EncodeTime(14, 7, 0)},
        {"20130105T14:07:00", EncodeDate(2013, 1, 5) + EncodeTime(14, 7, 0)},
        {"2013/01/05 T 14:07:00", EncodeDate(2013, 1, 5) + EncodeTime(14, 7, 0)},
        {"2013-01-05", EncodeDate(2013, 1, 5)},
        {"20130105T", EncodeDate(2013, 1, 5)},
        {"14:07:00", EncodeTime(14, 7, 0)},  // a time alone
        {"0000-00-00T12:00:00", 0.5},        // an empty date keeps the time
        {"1899-12-29T06:00:00", -1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_NEAR(ISOToDateTime(c.iso), c.value, 1e-9);
        EXPECT_TRUE(IsISODateTime(c.iso));
    }
}

TEST(ISODateTime, Errors) {
    struct Case {
        const char* iso;
        const char* message;
    };
    // The messages show each field is read at a fixed width, four characters for the year and two
    // for the rest: in 'T2013010' the year field is 'T201', in '1:2:3:45' the first field is '1:',
    // and a missing seconds field is read as ''.
    const Case cases[] = {
        {"2013", "Invaild ISO DateTime format: 2013."},
        {"", "Invaild ISO DateTime format: ."},
        {"14.07.00", "Invaild ISO DateTime format: 14.07.00."},
        {"2013-13-05", "Invalid argument to date encode"},
        {"2013-02-30", "Invalid argument to date encode"},
        {"0000-01-01", "Invalid argument to date encode"},
        {"2013-01-05T25:00:00", "Invalid argument to time encode"},
        {"2013-01-05T14:07", "'' is not a valid integer value"},
        {"25:61:00", "Invalid argument to time encode"},
        {"1:2:3:45", "'1:' is not a valid integer value"},
        {"T2013010", "'T201' is not a valid integer value"},
        {"2013T0105", "'T0' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        EXPECT_EQ(MessageOf(c.iso), c.message);
        EXPECT_FALSE(IsISODateTime(c.iso));
    }
    // Format errors throw EConvertError in particular, while the table above only catches the base
    // Exception.
    EXPECT_THROW(ISOToDateTime("2013"), EConvertError);
}

TEST(ISODateTime, RoundTrip) {
    for (TDateTime value : {0.0, 36526.5, 41279.588194444445, 2958465.0, -693593.0}) {
        for (char separator : {'\0', '-'}) {
            std::string iso = DateTimeToISO(value, separator);
            SCOPED_TRACE(iso);
            // The text keeps whole seconds only, so the tolerance is one second, expressed in
            // days.
            EXPECT_NEAR(ISOToDateTime(iso), value, 1.0 / SecsPerDay);
        }
    }
}

}  // namespace
}  // namespace brevan
