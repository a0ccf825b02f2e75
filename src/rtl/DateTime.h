// Date-time values as day numbers: a TDateTime is a double whose integer part
// counts days from 1899-12-30 and whose fraction is the time of day.
//
// Negative values keep the day in the integer part and count the time forward
// from that day's midnight in the fraction's absolute value: -1.25 is
// 1899-12-29 06:00. Every decoding rounds the time to whole milliseconds once
// (a time that rounds to 24:00 moves to the next day), so the date, the time
// and formatted text always agree.
#pragma once

#include <cstdint>
#include <string_view>

namespace brevan {

using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;
// Days from 0001-01-01 (day 1) to 1899-12-30.
inline constexpr int DateDelta = 693594;
// Days from 1899-12-30 to 1970-01-01.
inline constexpr int UnixDateDelta = 25569;
inline constexpr TDateTime MinDateTime = -693593.0;  // 0001-01-01
inline constexpr TDateTime MaxDateTime = 2958465.99999999;  // 9999-12-31 23:59:59.999

// A value split into its day number and its milliseconds since midnight
// (0 .. MSecsPerDay-1). valid is false for values outside 0001-01-01 ..
// 9999-12-31 and for NaN or infinities; the other fields are then zero.
struct TDayTime {
    int64_t day = 0;
    int msOfDay = 0;
    bool valid = false;
};
TDayTime SplitDateTime(TDateTime value);
// The value of a day number and a time of day, honouring the negative-day rule.
TDateTime JoinDateTime(int64_t day, int msOfDay);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// A day written yyyy-mm-dd, exactly (no time, no other separator).
bool TryISODayToDate(std::string_view text, TDateTime& date);
// Raises EConvertError "Invalid argument to date encode".
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
// Raises EConvertError "Invalid argument to time encode".
TDateTime EncodeTime(int hour, int min, int sec, int msec = 0);
// A date plus a time of day (0 <= time < 1), honouring the negative-day rule.
TDateTime ComposeDateTime(TDateTime date, TDateTime time);

// Values outside the supported range decode as 0/0/0 and 00:00:00.000.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);

// The date part (midnight of the same day) and the time part (0 <= t < 1).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime IncDay(TDateTime value, int64_t days = 1);
// Moves by whole months; a day beyond the new month's last day becomes its last day.
TDateTime IncMonth(TDateTime value, int months = 1);
// Whole days between two moments, always >= 0.
int64_t DaysBetween(TDateTime a, TDateTime b);

// Local clock.
TDateTime Now();
// Today (in test builds, BREVAN_TEST_TODAY=yyyy-mm-dd when set).
TDateTime Date();
TDateTime Time();

// Seconds since 1970-01-01 00:00 (the value is taken as is: no time zone).
int64_t DateTimeToUnix(TDateTime value);
TDateTime UnixToDateTime(int64_t seconds);

// Current year of the local clock.
int CurrentYear();

}  // namespace brevan
