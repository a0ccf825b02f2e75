/*
 * Checks the conversions between TDateTime day counts and the ODBC date, time and timestamp
 * structures. Stamp builds a timestamp from plain ints. The first table feeds each stamp through
 * TimestampStructToDateTime. The second test runs the reverse functions, checks that they drop
 * milliseconds, and round-trips the values. The last test shows that impossible calendar values
 * raise EConvertError.
 */
#include <gtest/gtest.h>

#include "XALDAC/ODBCDateTime.h"
#include "rtl/Exception.h"

namespace brevan {
namespace {

SQL_TIMESTAMP_STRUCT Stamp(int y, int mo, int d, int h, int mi, int s, SQLUINTEGER fraction = 0) {
    SQL_TIMESTAMP_STRUCT t{};
    t.year = static_cast<SQLSMALLINT>(y);
    t.month = static_cast<SQLUSMALLINT>(mo);
    t.day = static_cast<SQLUSMALLINT>(d);
    t.hour = static_cast<SQLUSMALLINT>(h);
    t.minute = static_cast<SQLUSMALLINT>(mi);
    t.second = static_cast<SQLUSMALLINT>(s);
    t.fraction = fraction;
    return t;
}

TEST(ODBCDateTime, TimestampSignRule) {
    struct Case {
        SQL_TIMESTAMP_STRUCT Stamp;
        TDateTime Value;
    };
    // Before day zero the value is the day count minus the time of day. So noon on the day before
    // gives -1 - 0.5 = -1.5, not -0.5, and six in the morning on day zero gives 6/24 = 0.25. A
    // fraction of 500000000 ns is 500 ms, half a second, hence 0.5/SecsPerDay. A fraction of
    // 999999 ns is under one millisecond and vanishes.
    const Case cases[] = {
        {Stamp(1899, 12, 30, 0, 0, 0), 0.0},
        {Stamp(1899, 12, 30, 6, 0, 0), 0.25},
        {Stamp(1899, 12, 29, 12, 0, 0), -1.5},  // D = -1, T = 0.5: D - T
        {Stamp(1899, 12, 29, 0, 0, 0), -1.0},
        {Stamp(1800, 1, 1, 18, 0, 0), -36522.75},
        {Stamp(2024, 2, 29, 18, 0, 0), 45351.75},
        // The fraction counts nanoseconds; milliseconds are kept.
        {Stamp(2000, 1, 1, 0, 0, 0, 500000000), 36526.0 + 0.5 / SecsPerDay},
        {Stamp(2000, 1, 1, 0, 0, 0, 999999), 36526.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TimestampStructToDateTime(c.Stamp), c.Value)
            << c.Stamp.year << "-" << c.Stamp.month << "-" << c.Stamp.day << " " << c.Stamp.hour;
}

TEST(ODBCDateTime, ToStructsDropMilliseconds) {
    // EncodeTime carries 500 ms here. The struct checks below still expect second 15 and fraction
    // 0, so the milliseconds are dropped rather than rounded up.
    TDateTime value = EncodeDate(2024, 3, 5) + EncodeTime(13, 14, 15, 500);
    SQL_TIMESTAMP_STRUCT stamp = DateTimeToTimestampStruct(value);
    EXPECT_EQ(stamp.year, 2024);
    EXPECT_EQ(stamp.month, 3);
    EXPECT_EQ(stamp.day, 5);
    EXPECT_EQ(stamp.hour, 13);
    EXPECT_EQ(stamp.minute, 14);
    EXPECT_EQ(stamp.second, 15);
    EXPECT_EQ(stamp.fraction, 0u);

    SQL_DATE_STRUCT date = DateTimeToDateStruct(value);
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(date.month, 3);
    EXPECT_EQ(date.day, 5);
    SQL_TIME_STRUCT time = DateTimeToTimeStruct(value);
    EXPECT_EQ(time.hour, 13);
    EXPECT_EQ(time.minute, 14);
    EXPECT_EQ(time.second, 15);

    // Round trip through the structure, and the sign rule backwards.
    EXPECT_DOUBLE_EQ(TimestampStructToDateTime(DateTimeToTimestampStruct(-1.5)), -1.5);
    EXPECT_DOUBLE_EQ(DateStructToDateTime(DateTimeToDateStruct(value)), EncodeDate(2024, 3, 5));
    EXPECT_DOUBLE_EQ(TimeStructToDateTime(time), EncodeTime(13, 14, 15));
    // The SS_TIME2 fraction of 123456700 ns is dropped as well, because the result equals 13:14:15
    // with no milliseconds.
    EXPECT_DOUBLE_EQ(Time2StructToDateTime(SQL_SS_TIME2_STRUCT{13, 14, 15, 123456700}), EncodeTime(13, 14, 15));
}

TEST(ODBCDateTime, InvalidStructuresRaise) {
    // 2023 has no 29 February, and month 13 and hour 24 are out of range. Each of these raises an
    // error instead of rolling over into the next unit.
    EXPECT_THROW(DateStructToDateTime(SQL_DATE_STRUCT{2023, 2, 29}), EConvertError);
    EXPECT_THROW(TimestampStructToDateTime(Stamp(2023, 13, 1, 0, 0, 0)), EConvertError);
    EXPECT_THROW(TimeStructToDateTime(SQL_TIME_STRUCT{24, 0, 0}), EConvertError);
}

}  // namespace
}  // namespace brevan
