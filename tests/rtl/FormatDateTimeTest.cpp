/*
 * Checks FormatDateTime's picture letters and the text-to-date and text-to-time parsers, mostly at
 * the fixed moment kValue under the C settings or a day-month-year variant. Pictures are read
 * without regard to case, quoted text is copied as is, and '/' and ':' print as the settings'
 * separators. Parsing follows the field order of ShortDateFormat. The last test feeds
 * DateTimeToStr output back through StrToDateTime to check that the two agree to the second.
 */
#include "rtl/Exception.h"
#include "rtl/FormatDateTime.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace brevan {

namespace {

// Monday 2026-01-05 14:03:09.045
const TDateTime kValue = EncodeDate(2026, 1, 5) + EncodeTime(14, 3, 9, 45);

// C settings switched to day-month-year order with a slash separator, used to show that printing
// and parsing follow ShortDateFormat.
TFormatSettings DayMonthYear() {
    TFormatSettings fs = CFormatSettings();
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.DateSeparator = "/";
    return fs;
}

}  // namespace

TEST(FormatDateTime, EveryElementOnAFixedMoment) {
    struct Case {
        const char* picture;
        const char* expected;
    };
    // An m right after an h means minutes ("hh:mm"), otherwise month ("mm/dd hh"). ddddd is the
    // short date, dddddd the long date, and c or an empty picture is the short date plus the long
    // time. '/' prints as the "-" separator. An am/pm marker makes the hour 12-hour, and 'ampm'
    // prints PM with a padded hour. Letters with no meaning and an unterminated quote are copied.
    const Case cases[] = {
        {"d", "5"},           {"dd", "05"},         {"ddd", "Mon"},        {"dddd", "Monday"},
        {"ddddd", "2026-01-05"},                    {"dddddd", "Monday, January 5, 2026"},
        {"m", "1"},           {"mm", "01"},         {"mmm", "Jan"},        {"mmmm", "January"},
        {"y", "26"},          {"yy", "26"},         {"yyy", "2026"},       {"yyyy", "2026"},
        {"h", "14"},          {"hh", "14"},         {"n", "3"},            {"nn", "03"},
        {"s", "9"},           {"ss", "09"},         {"z", "45"},           {"zzz", "045"},
        {"t", "14:03"},       {"tt", "14:03:09"},   {"c", "2026-01-05 14:03:09"},
        {"", "2026-01-05 14:03:09"},
        {"hh:mm", "14:03"},   {"h:m", "14:3"},      {"hh mm ss dd/mm", "14 03 09 05-01"},
        {"mm/dd hh", "01-05 14"},
        {"h:nn am/pm", "2:03 pm"},                  {"h:nn AM/PM", "2:03 PM"},
        {"h:nn a/p", "2:03 p"},                     {"h:nn A/P", "2:03 P"},
        {"hh:nn ampm", "02:03 PM"},                 {"hh:nn 'am/pm'", "14:03 am/pm"},
        {"hh \"h\" nn", "14 h 03"},                 {"'dd' dd", "dd 05"},
        {"yyyymmdd\"T\"hh:nn:ss", "20260105T14:03:09"},
        {"YYYY-MM-DD HH:NN:SS.ZZZ", "2026-01-05 14:03:09.045"},
        {"Week", "Week"},     {"x_y!", "x_26!"},    {"'unterminated", "unterminated"},
        {"DdMm", "0501"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.picture, kValue, CFormatSettings()), c.expected) << c.picture;
    }
}

TEST(FormatDateTime, SeparatorsNamesAndTwelveHourClock) {
    TFormatSettings fs = CFormatSettings();
    fs.DateSeparator = ".";
    fs.TimeSeparator = "h";
    fs.LongMonthNames[0] = "janeiro";
    fs.ShortDayNames[1] = "seg";
    // '/' prints as "." and ':' as "h", giving 14h03. Month and day names come from the settings,
    // indexed from January and Sunday.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", kValue, fs), "05.01.2026 14h03");
    EXPECT_EQ(FormatDateTime("ddd, d 'de' mmmm", kValue, fs), "seg, 5 de janeiro");

    const TDateTime midnight = EncodeDate(2026, 1, 5);
    // Midnight is 12 am and noon is 12 pm. In "h a/p h" only the hour before the marker is on the
    // 12-hour clock; the one after stays 18.
    EXPECT_EQ(FormatDateTime("h am/pm", midnight, CFormatSettings()), "12 am");
    EXPECT_EQ(FormatDateTime("h am/pm", midnight + 0.5, CFormatSettings()), "12 pm");
    EXPECT_EQ(FormatDateTime("h a/p h", midnight + 0.75, CFormatSettings()), "6 p 18");
}

TEST(FormatDateTime, MidnightAndRoundingRules) {
    const TFormatSettings fs = CFormatSettings();
    const TDateTime day = EncodeDate(2026, 1, 5);
    // DateTimeToStr leaves the time out only at exact midnight; one millisecond later it prints
    // 00:00:00.
    EXPECT_EQ(DateTimeToStr(day, fs), "2026-01-05");
    EXPECT_EQ(DateTimeToStr(day + EncodeTime(0, 0, 0, 1), fs), "2026-01-05 00:00:00");
    EXPECT_EQ(DateTimeToStr(kValue, fs), "2026-01-05 14:03:09");
    EXPECT_EQ(DateToStr(kValue, fs), "2026-01-05");
    EXPECT_EQ(TimeToStr(kValue, fs), "14:03:09");
    // Never 24:00: a time a fraction of a millisecond before midnight is the next day.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", day + 0.9999999999, fs), "2026-01-06 00:00:00.000");
    // The negative day prints forward from 12-29 as 06:00, and NaN prints as zero fields.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -1.25, fs), "1899-12-29 06:00");
    EXPECT_EQ(FormatDateTime("yyyymmdd", 0, fs), "18991230");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", std::numeric_limits<double>::quiet_NaN(), fs), "00-00-0000");

    TFormatSettings selfish = fs;
    selfish.ShortDateFormat = "ddddd c";  // names itself: expansion stops, no endless loop
    EXPECT_FALSE(FormatDateTime("c", day, selfish).empty());

    TFormatSettings dotted = CFormatSettings();
    dotted.ShortDateFormat = "dd/mm/yyyy";
    dotted.DateSeparator = ".";
    // DateTimeToStr lays the date out by ShortDateFormat with the settings' DateSeparator.
    EXPECT_EQ(DateTimeToStr(kValue, dotted), "05.01.2026 14:03:09");
}

TEST(StrToDate, FollowsTheShortDateOrder) {
    struct Case {
        const char* text;
        bool dmy;
        int y, m, d;
    };
    const int year = CurrentYear();
    // Fields are read in ShortDateFormat order, spaces around the text are trimmed and single
    // digits are fine. A leading four-digit field is the year even under day-month-year, a
    // two-digit year expands, and two fields mean month and day in the current year.
    const Case cases[] = {
        {"2026-01-05", false, 2026, 1, 5},  {" 2026-1-5 ", false, 2026, 1, 5},
        {"26-01-05", false, 2026, 1, 5},    {"01-05", false, year, 1, 5},
        {"05/01/2026", true, 2026, 1, 5},   {"5/1/2026", true, 2026, 1, 5},
        {"2026/01/05", true, 2026, 1, 5},   {"05/01", true, year, 1, 5},
        {"29/02/2024", true, 2024, 2, 29},
    };
    for (const auto& c : cases) {
        const TFormatSettings fs = c.dmy ? DayMonthYear() : CFormatSettings();
        TDateTime v = -1;
        // ASSERT stops at the first failed parse, so the compare never reads a stale value.
        ASSERT_TRUE(TryStrToDate(c.text, v, fs)) << c.text;
        EXPECT_EQ(v, EncodeDate(c.y, c.m, c.d)) << c.text;
    }
    // Two-digit years fall within 50 years around the current year.
    const std::string later = "1/2/" + std::to_string((year + 10) % 100);
    const std::string earlier = "1/2/" + std::to_string((year - 10) % 100);
    // A two-digit year ten ahead or ten behind the current one is expanded to the nearer century.
    EXPECT_EQ(StrToDate(later, DayMonthYear()), EncodeDate(year + 10, 2, 1));
    EXPECT_EQ(StrToDate(earlier, DayMonthYear()), EncodeDate(year - 10, 2, 1));

    TFormatSettings mdy = DayMonthYear();
    mdy.ShortDateFormat = "m/d/yyyy";
    EXPECT_EQ(StrToDate("1/5/2026", mdy), EncodeDate(2026, 1, 5));

    // Rejected: a day past month end, a separator other than DateSeparator, trailing text, a
    // missing field, an empty field, a time after the date, non-digits and an overflowing year.
    // Each leaves the output at -1.
    for (const char* bad : {"", " ", "2026-02-30", "2026/01/05", "2026-01-05x", "2026-01", "2026--01-05",
                            "2026-01-05 10:00", "a-b-c", "99999999999-1-1"}) {
        TDateTime v = -1;
        EXPECT_FALSE(TryStrToDate(bad, v, CFormatSettings())) << bad;
        EXPECT_EQ(v, -1);
    }
    try {
        StrToDate("x", CFormatSettings());
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid date");
    }
}

TEST(StrToTime, HoursMinutesSecondsAndAmPm) {
    struct Case {
        const char* text;
        int h, n, s, z;
    };
    // Missing minutes or seconds are zero, and AM/PM may come before or after. 12 AM is hour 0,
    // and digits after '.' are a fraction of a second, so .5 is 500 ms and .045 is 45.
    const Case cases[] = {
        {"14:03:09", 14, 3, 9, 0},   {"14:03", 14, 3, 0, 0},      {" 7 ", 7, 0, 0, 0},
        {"2:03 PM", 14, 3, 0, 0},    {"12:00 AM", 0, 0, 0, 0},    {"12:00 pm", 12, 0, 0, 0},
        {"PM 2:03", 14, 3, 0, 0},    {"14:03:09.045", 14, 3, 9, 45}, {"14:03:09.5", 14, 3, 9, 500},
    };
    for (const auto& c : cases) {
        TDateTime v = -1;
        ASSERT_TRUE(TryStrToTime(c.text, v, CFormatSettings())) << c.text;
        EXPECT_EQ(v, EncodeTime(c.h, c.n, c.s, c.z)) << c.text;
    }
    // Rejected: hour 25, and hours outside 1..12 with AM or PM. Also rejected are a dangling
    // colon, four fields, minute 60 and '.' between hour and minute.
    for (const char* bad : {"", "25:00", "13:00 PM", "0:30 am", "14:", "abc", "14:03:09:01", "14:60", "14.03"}) {
        TDateTime v = -1;
        EXPECT_FALSE(TryStrToTime(bad, v, CFormatSettings())) << bad;
    }
    EXPECT_THROW(StrToTime("x", CFormatSettings()), EConvertError);
}

TEST(StrToDateTime, DateThenOptionalTime) {
    const TFormatSettings fs = CFormatSettings();
    // A date may be followed by a time after a space; a time alone is taken on day 0.
    EXPECT_EQ(StrToDateTime("2026-01-05 14:03:09", fs), EncodeDate(2026, 1, 5) + EncodeTime(14, 3, 9));
    EXPECT_EQ(StrToDateTime("2026-01-05", fs), EncodeDate(2026, 1, 5));
    EXPECT_EQ(StrToDateTime("14:03", fs), EncodeTime(14, 3, 0));
    EXPECT_EQ(StrToDateTime("1899-12-29 06:00", fs), -1.25);
    for (const char* bad : {"2026-01-05 25:00", "2026-01-05x", "2026-01-05 14:03 x", ""}) {
        TDateTime v = -1;
        EXPECT_FALSE(TryStrToDateTime(bad, v, fs)) << bad;
    }
    try {
        StrToDateTime("x", fs);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x' is not a valid date and time");
    }
    // What DateTimeToStr writes, StrToDateTime reads back (to the second).
    for (const TDateTime v : {kValue - EncodeTime(0, 0, 0, 45), EncodeDate(2026, 1, 5), -1.25,
                              EncodeDate(1, 1, 1) + 0.5}) {
        // kValue drops its 45 ms because DateTimeToStr writes whole seconds. The negative day and
        // year 1 noon must also come back exactly under both field orders.
        EXPECT_EQ(StrToDateTime(DateTimeToStr(v, fs), fs), v) << DateTimeToStr(v, fs);
        EXPECT_EQ(StrToDateTime(DateTimeToStr(v, DayMonthYear()), DayMonthYear()), v);
    }
}

}  // namespace brevan
