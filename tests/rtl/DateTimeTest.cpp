/*
 * Checks the day-count date-time routines: a double counts days from day 0 (1899-12-30), and its
 * fraction is the time of day. The file also covers the calendar helpers, Unix-seconds conversion,
 * clock reads and the format settings built from the C locale or from LC_ALL. Most tests run
 * tables through encode and decode pairs and compare exactly, which works because whole days and
 * quarter days are exact doubles. On negative days the time still counts forward from the start of
 * the day, so -1.25 is 1899-12-29 06:00.
 */
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace brevan {

namespace {

// A calendar date and the day number it must encode to.
struct Ymd {
    int y, m, d;
    double day;
};

// Day 0 is 1899-12-30, so the 31st is 1 and the 29th is -1. The table spans year 1 to 9999 and
// crosses the 1900 non-leap and 2000 leap rules; 1970-01-01 at 25569 is the Unix epoch used
// further down.
const Ymd kDates[] = {
    {1899, 12, 30, 0},      {1899, 12, 31, 1},      {1900, 1, 1, 2},         {1899, 12, 29, -1},
    {1800, 1, 1, -36522},   {2000, 2, 29, 36585},   {2026, 1, 1, 46023},     {2026, 1, 5, 46027},
    {1, 1, 1, -693593},     {9999, 12, 31, 2958465}, {1970, 1, 1, 25569},    {2100, 3, 1, 73110},
};

}  // namespace

TEST(DateTime, EncodeAndDecodeDatesRoundTrip) {
    for (const auto& c : kDates) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.day) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        DecodeDate(c.day, y, m, d);
        // Packing the parts as y*10000+m*100+d compares all three at once and names the failing
        // day number.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.day;
        DecodeDate(ComposeDateTime(c.day, 0.75), y, m, d);  // the time of day does not change the date
        EXPECT_EQ(d, c.d) << c.day;
    }
}

TEST(DateTime, InvalidDatesAndTimesAreRejected) {
    // cppcheck-suppress unusedStructMember ; read in the loop below, through a braced list cppcheck does not follow
    struct Bad { int a, b, c; };
    // Each triple breaks one rule: a Feb 29 outside a leap year, a year outside 1..9999, a month
    // outside 1..12, or a day outside its month.
    for (const auto& b : {Bad{2026, 2, 29}, Bad{1900, 2, 29}, Bad{0, 1, 1}, Bad{10000, 1, 1},
                          Bad{2026, 13, 1}, Bad{2026, 0, 1}, Bad{2026, 4, 31}, Bad{2026, 1, 0}}) {
        // The -99 sentinel shows that a failed TryEncodeDate leaves its output untouched.
        TDateTime r = -99;
        EXPECT_FALSE(TryEncodeDate(b.a, b.b, b.c, r)) << b.a << "-" << b.b << "-" << b.c;
        EXPECT_EQ(r, -99);
    }
    EXPECT_THROW(EncodeDate(2026, 2, 30), EConvertError);
    try {
        EncodeTime(24, 0, 0);
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
    TDateTime t;
    EXPECT_FALSE(TryEncodeTime(0, 60, 0, 0, t));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, t));
    // Milliseconds must stay in 0..999; 1000 is refused, not carried into the next second.
    EXPECT_FALSE(TryEncodeTime(0, 0, 0, 1000, t));
    EXPECT_FALSE(TryEncodeTime(-1, 0, 0, 0, t));
    EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, t));
}

TEST(DateTime, TimesDecodeToTheMillisecond) {
    struct Case {
        double value;
        int y, m, d, h, n, s, z;
    };
    // A value within half a millisecond of the next day rounds into it: 0.999999999 is about 0.09
    // ms short and becomes day 1 00:00. 0.99999999 is 0.864 ms short, so it stays 23:59:59.999,
    // and 0.9999999 is 8.64 ms short, giving 991 ms. For -2.75 the date is day -2 (12-28), and
    // 0.75 forward is 18:00.
    const Case cases[] = {
        {46027 + EncodeTime(14, 3, 9, 45), 2026, 1, 5, 14, 3, 9, 45},
        {-1.25, 1899, 12, 29, 6, 0, 0, 0},           // negative day: time counted forward
        {-0.5, 1899, 12, 30, 12, 0, 0, 0},
        {-2.75, 1899, 12, 28, 18, 0, 0, 0},
        {0.999999999, 1899, 12, 31, 0, 0, 0, 0},      // rounds into the next day, never 24:00
        {-1.999999999, 1899, 12, 30, 0, 0, 0, 0},     // forward from 12-29 as well
        {46023 + 0.9999999, 2026, 1, 1, 23, 59, 59, 991},
        {46023.5, 2026, 1, 1, 12, 0, 0, 0},
        {0.99999999, 1899, 12, 30, 23, 59, 59, 999},
    };
    for (const auto& c : cases) {
        int y, m, d, h, n, s, z;
        DecodeDateTime(c.value, y, m, d, h, n, s, z);
        EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{c.y, c.m, c.d, c.h, c.n, c.s, c.z}))
            << c.value;
    }
    // Noon and the last millisecond of the day are included, so an off-by-one in the rounding
    // shows as a mismatch.
    for (int ms : {0, 1, 45, 999, 43'200'000, 86'399'999}) {
        int h, n, s, z;
        DecodeTime(static_cast<double>(ms) / MSecsPerDay, h, n, s, z);
        EXPECT_EQ(((h * 60 + n) * 60 + s) * 1000 + z, ms);
    }
    int y, m, d;
    // NaN, infinities and days outside year 1..9999 (3e6 lies past 2958465 and -700000 before
    // -693593) are expected to decode to zero fields.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 3e6, -700000.0}) {
        DecodeDate(bad, y, m, d);
        EXPECT_EQ(y + m + d, 0) << bad;
    }
}

TEST(DateTime, ComposeHonoursNegativeDays) {
    // Day -1 plus 06:00 composes to -1.25 rather than -0.75, because the time is added away from
    // zero on a negative day.
    EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0)), -1.25);
    EXPECT_EQ(ComposeDateTime(46023, 0.5), 46023.5);
    // The date part of -1.25 is -1 and its time is the positive 0.25.
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_EQ(TimeOf(-1.25), 0.25);
    EXPECT_EQ(DateOf(46023.75), 46023);
}

TEST(DateTime, CalendarHelpers) {
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2026));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(2100, 2), 28);
    EXPECT_EQ(DaysInMonth(2026, 12), 31);
    // A month outside 1..12 gives 0 days instead of throwing.
    EXPECT_EQ(DaysInMonth(2026, 13), 0);

    // Days run from 1 for Sunday to 7 for Saturday. Day 0 is a Saturday, 1899-12-24 is a Sunday
    // six days before it, and -1.25 (12-29) is a Friday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 1, 1)), 5);  // Thursday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 1, 4)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(0), 7);                       // Saturday
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);
    EXPECT_EQ(DayOfWeek(-1.25), 6);
}

// The day is clamped to the target month's length: Jan 31 plus one month is Feb 28 in 2026 and Feb
// 29 in 2024. Minus 13 months crosses two year boundaries.
TEST(DateTime, IncMonthClampsTheDayAndKeepsTheTime) {
    struct Case {
        int y, m, d, months, ey, em, ed;
    };
    const Case cases[] = {
        {2026, 1, 31, 1, 2026, 2, 28}, {2024, 1, 31, 1, 2024, 2, 29}, {2026, 3, 31, -1, 2026, 2, 28},
        {2026, 1, 15, -13, 2024, 12, 15}, {2026, 12, 5, 1, 2027, 1, 5}, {2026, 5, 31, 0, 2026, 5, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IncMonth(EncodeDate(c.y, c.m, c.d), c.months), EncodeDate(c.ey, c.em, c.ed))
            << c.y << "-" << c.m << "-" << c.d << " " << c.months;
    }
    // With the count left out, the date moves one month and the half-day time is kept.
    EXPECT_EQ(IncMonth(EncodeDate(2026, 1, 31) + 0.5), EncodeDate(2026, 2, 28) + 0.5);
    // 1900-01-29 06:00 minus one month is 1899-12-29 06:00, which is -1.25 and not -0.75.
    EXPECT_EQ(IncMonth(EncodeDate(1900, 1, 29) + 0.25, -1), -1.25);
    // Moving past 9999-12 raises instead of wrapping.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateTime, DayArithmeticAcrossDayZero) {
    EXPECT_EQ(IncDay(46023.5, 2), 46025.5);
    // Going from day -1 to day 0 keeps 06:00, so the value moves by 1.5 rather than 1.
    EXPECT_EQ(IncDay(-1.25, 1), 0.25);
    EXPECT_EQ(IncDay(0.25, -1), -1.25);
    EXPECT_EQ(IncDay(-1.25, -1), -2.25);
    // Only whole elapsed days count: 3.25 days give 3. From 12-29 18:00 to 12-30 06:00 is 12
    // hours, so the result is 0.
    EXPECT_EQ(DaysBetween(46023.75, 46020.5), 3);
    EXPECT_EQ(DaysBetween(46020.5, 46023.25), 2);
    EXPECT_EQ(DaysBetween(-1.25, 0.25), 1);
    EXPECT_EQ(DaysBetween(-1.75, 0.25), 0);  // 12-29 18:00 to 12-30 06:00
    EXPECT_EQ(DaysBetween(46023, 46023), 0);
}

TEST(DateTime, UnixTimeRoundTrips) {
    // There are 86400 seconds per day from day 25569: 1767225600 / 86400 = 20454, and 20454 +
    // 25569 = 46023. -64800 seconds is -0.75 day, giving 25568.25.
    EXPECT_EQ(UnixToDateTime(0), 25569);
    EXPECT_EQ(UnixToDateTime(1767225600), 46023);
    EXPECT_EQ(UnixToDateTime(-86400 + 21600), 25568.25);
    EXPECT_EQ(DateTimeToUnix(25569.5), 43200);
    EXPECT_EQ(DateTimeToUnix(46023), 1767225600);
    // -2209161600 is day 0 in seconds (25569 * 86400), and 1899-12-29 06:00 is 18 hours earlier.
    EXPECT_EQ(DateTimeToUnix(-1.25), -2209161600LL - 64800);  // 1899-12-29 06:00
    for (int64_t s : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{1234567890}, int64_t{-2209161600}}) {
        EXPECT_EQ(DateTimeToUnix(UnixToDateTime(s)), s);
    }
}

TEST(DateTime, ClockIsConsistent) {
    const TDateTime now = Now();
    // A margin of one day keeps these checks true even if the calls straddle midnight.
    EXPECT_GE(now, Date() - 1);
    EXPECT_LE(Date(), now + 1);
    EXPECT_GE(Time(), 0.0);
    EXPECT_LT(Time(), 1.0);
    EXPECT_GE(CurrentYear(), 2024);
}

TEST(FormatSettings, CDefaults) {
    const TFormatSettings fs = CFormatSettings();
    EXPECT_EQ(fs.ShortDateFormat, "yyyy-mm-dd");
    EXPECT_EQ(fs.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(fs.DateSeparator, "-");
    EXPECT_EQ(fs.TimeSeparator, ":");
    EXPECT_EQ(fs.DecimalSeparator, ".");
    EXPECT_EQ(fs.ThousandSeparator, ",");
    // Name arrays are zero-based, starting at January and at Sunday.
    EXPECT_EQ(fs.LongMonthNames[0], "January");
    EXPECT_EQ(fs.ShortDayNames[0], "Sun");

}

TEST(FormatSettings, CAndMissingLocalesGiveTheCDefaults) {
    // getenv's pointer may be invalidated by setenv, so the old value is copied first and restored
    // at the end.
    const char* saved = std::getenv("LC_ALL");
    std::optional<std::string> old = saved ? std::optional<std::string>(saved) : std::nullopt;
    // The plain C names and a locale that is not installed all give the C defaults instead of
    // failing.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        setenv("LC_ALL", name, 1);
        const TFormatSettings fs = LocaleFormatSettings();
        EXPECT_EQ(fs.ShortDateFormat, "yyyy-mm-dd") << name;
        EXPECT_EQ(fs.DecimalSeparator, ".") << name;
        EXPECT_EQ(fs.LongDayNames[1], "Monday") << name;
    }
    if (old) setenv("LC_ALL", old->c_str(), 1); else unsetenv("LC_ALL");
}

// Each strftime pattern becomes picture letters, and the found separator is replaced by the
// placeholder and written through the pointer. %y becomes yyyy, %e becomes d, %F and %T expand,
// and %p becomes ampm. Literal letters that are picture codes are each quoted separately.
TEST(FormatSettings, StrftimePatternsBecomePictures) {
    struct Case {
        const char* pattern;
        char placeholder;
        const char* picture;
        const char* separator;
    };
    const Case cases[] = {
        {"%d/%m/%Y", '/', "dd/mm/yyyy", "/"},
        {"%d.%m.%y", '/', "dd/mm/yyyy", "."},
        {"%Y-%m-%d", '/', "yyyy/mm/dd", "-"},
        {"%m/%d/%y", '/', "mm/dd/yyyy", "/"},
        {"%F", '/', "yyyy/mm/dd", "-"},
        {"%H:%M:%S", ':', "hh:nn:ss", ":"},
        {"%H.%M.%S", ':', "hh:nn:ss", "."},
        {"%I:%M:%S %p", ':', "hh:nn:ss ampm", ":"},
        {"%T", ':', "hh:nn:ss", ":"},
        {"%Y年%m月%d日", '/', "yyyy年mm月dd日", "?"},
        {"%e de %B de %Y", '/', "d \"d\"\"e\" mmmm \"d\"\"e\" yyyy", "?"},
    };
    for (const auto& c : cases) {
        // The separator starts as "?", so a pattern with no single separator leaves it unchanged.
        std::string sep = "?";
        EXPECT_EQ(StrftimeToPicture(c.pattern, c.placeholder, &sep), c.picture) << c.pattern;
        EXPECT_EQ(sep, c.separator) << c.pattern;
    }
}

}  // namespace brevan
