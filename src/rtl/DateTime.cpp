/*
 * Converts between TDateTime doubles and calendar fields through TDayTime. SplitDateTime turns a
 * value into a whole day number and milliseconds of the day, rounded once. JoinDateTime rebuilds a
 * value, applying the negative-day rule. Calendar dates are converted by counting days from
 * 1970-01-01 and shifting by UnixDateDelta. Arithmetic that may cross day 0 works on plain
 * milliseconds (InstantMs, FromInstantMs), because below zero the fraction no longer grows with
 * time. Now and Date read the local clock.
 */
#include "rtl/DateTime.h"

#include "rtl/Exception.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace brevan {

namespace {

constexpr int64_t MinDay = -693593;   // 0001-01-01
constexpr int64_t MaxDay = 2958465;   // 9999-12-31

// Days from 1970-01-01 of a proleptic Gregorian date (any year).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from 1 March so that the leap day falls at the end of a year. January and
    // February belong to the year before: 2024-02-29 is handled as year 2023.
    y -= m <= 2;
    // Floor division by 400, also for negative years. An era of 400 Gregorian years always has
    // 146097 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The day of the year counted from 1 March. 1 March gives 0. For February (index 11),
    // (153*11+2)/5 = 337, and the day of the month is added to that.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 this gives year 1969, era 4, doy 306 and doe 135080. Then 4*146097 + 135080 =
    // 719468, so the result is 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    // Inverse of DaysFromCivil: z is shifted to count from the same March-based origin and split
    // into 400-year eras, flooring for negative z.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The three subtractions remove the leap days already passed, so dividing by 365 gives the
    // year of the era, from 0 to 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 come back from the March-based year into the next calendar year.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Rounds toward negative infinity: FloorDiv(-1, 1000) is -1, whereas -1 / 1000 is 0.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Milliseconds since 1899-12-30 00:00 of the moment a value stands for.
int64_t InstantMs(const TDayTime& dt) { return dt.day * MSecsPerDay + dt.msOfDay; }

TDateTime FromInstantMs(int64_t ms) {
    // A floored day keeps the remainder between 0 and MSecsPerDay-1 even for negative ms. For
    // example, ms = -1 gives day -1 and 86399999.
    const int64_t day = FloorDiv(ms, MSecsPerDay);
    return JoinDateTime(day, static_cast<int>(ms - day * MSecsPerDay));
}

}  // namespace

TDayTime SplitDateTime(TDateTime value) {
    TDayTime r;
    // Written as a negated comparison so that NaN, which fails every comparison, is also rejected.
    // r is then still all zeros and not valid.
    if (!(value > static_cast<double>(MinDay - 1) && value < static_cast<double>(MaxDay + 1))) {
        return r;  // NaN, infinities and values outside the calendar
    }
    const double whole = std::trunc(value);
    r.day = static_cast<int64_t>(whole);
    // The time is the absolute value of the fraction, also for negative values. For -1.25 this
    // gives day -1 and 0.25 * 86400000 = 21600000 ms, which is 06:00.
    auto ms = static_cast<int64_t>(std::llround(std::fabs(value - whole) * MSecsPerDay));
    // Rounding can reach a full day, for example from a fraction of .9999999999. The time then
    // moves to the next day's midnight. On the last supported day it is held at 23:59:59.999
    // instead.
    if (ms >= MSecsPerDay) {
        if (r.day < MaxDay) {
            ++r.day;
            ms -= MSecsPerDay;
        } else {
            ms = MSecsPerDay - 1;
        }
    }
    r.msOfDay = static_cast<int>(ms);
    r.valid = true;
    return r;
}

TDateTime JoinDateTime(int64_t day, int msOfDay) {
    const double t = static_cast<double>(msOfDay) / MSecsPerDay;
    // Below day 0 the time is subtracted: day -1 at 06:00 gives -1.25.
    return day >= 0 ? static_cast<double>(day) + t : static_cast<double>(day) - t;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return false;
    }
    // Shifts the 1970-based count to the 1899-12-30 base: 1970-01-01 becomes 25569.
    result = static_cast<double>(DaysFromCivil(year, month, day) + UnixDateDelta);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) {
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000) {
        return false;
    }
    // For example, 12:00:00.000 is 43200000 ms, which is 0.5 of a day.
    result = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime r;
    if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
    const double day = std::trunc(date);
    const double t = std::fabs(time - std::trunc(time));
    // Only the size of the time's fraction is used, and the sign of the date decides its
    // direction, as JoinDateTime does.
    return day < 0 ? day - t : day + t;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    const TDayTime dt = SplitDateTime(value);
    if (!dt.valid) {
        year = month = day = 0;
        return;
    }
    CivilFromDays(dt.day - UnixDateDelta, year, month, day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
    const TDayTime dt = SplitDateTime(value);
    // An invalid value has msOfDay 0, so it decodes as 00:00:00.000.
    int ms = dt.msOfDay;
    msec = ms % 1000;
    ms /= 1000;
    sec = ms % 60;
    ms /= 60;
    min = ms % 60;
    hour = ms / 60;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec,
                    int& msec) {
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

int DayOfWeek(TDateTime value) {
    const TDayTime dt = SplitDateTime(value);
    // 0001-01-01 (day 1 counted from there) was a Monday.
    const int64_t n = dt.day + DateDelta;
    // With 0001-01-01 as n = 1, a Monday, n % 7 = 1 gives 2, which is Monday in the 1 = Sunday
    // numbering. Adding 7 before the second % keeps the result from 1 to 7 when n is negative.
    return static_cast<int>(((n % 7) + 7) % 7) + 1;
}

TDateTime DateOf(TDateTime value) { return JoinDateTime(SplitDateTime(value).day, 0); }

TDateTime TimeOf(TDateTime value) {
    return static_cast<double>(SplitDateTime(value).msOfDay) / MSecsPerDay;
}

TDateTime IncDay(TDateTime value, int64_t days) {
    const double moved = value + static_cast<double>(days);
    // Adding to the double is enough when both ends are at or above 0, because there the fraction
    // keeps its meaning. It is also used for moves of more than ten million days, which are beyond
    // the whole calendar.
    if ((value >= 0 && moved >= 0) || days > 10'000'000 || days < -10'000'000) return moved;
    // Crossing or below day 0 the time runs the other way in the fraction,
    // so move the moment itself.
    return FromInstantMs(InstantMs(SplitDateTime(value)) + days * MSecsPerDay);
}

TDateTime IncMonth(TDateTime value, int months) {
    int y, m, d;
    DecodeDate(value, y, m, d);
    // Months are counted from year 0. 2024-11 plus 3 gives 2024*12 + 10 + 3 = 24301, which is year
    // 2025, month 2. A day of 31 would then become 28.
    int64_t total = static_cast<int64_t>(y) * 12 + (m - 1) + months;
    const auto newYear = static_cast<int>(FloorDiv(total, 12));
    const auto newMonth = static_cast<int>(total - static_cast<int64_t>(newYear) * 12) + 1;
    // Only a year inside the calendar is clamped. Any other year makes EncodeDate raise
    // EConvertError.
    if (newYear >= 1 && newYear <= 9999) {
        const int maxDay = DaysInMonth(newYear, newMonth);
        if (d > maxDay) d = maxDay;
    }
    const TDateTime date = EncodeDate(newYear, newMonth, d);
    // The time of day of the original value is carried over unchanged.
    return JoinDateTime(static_cast<int64_t>(date), SplitDateTime(value).msOfDay);
}

int64_t DaysBetween(TDateTime a, TDateTime b) {
    const int64_t diff = InstantMs(SplitDateTime(a)) - InstantMs(SplitDateTime(b));
    // Compares moments in milliseconds and truncates. For example, 1.9 and 1.1 are 0.8 of a day
    // apart, so the result is 0.
    return (diff < 0 ? -diff : diff) / MSecsPerDay;
}

TDateTime Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    TDateTime date = 0;
    // The success flag is not checked. A local date that does not encode leaves date at 0.
    TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date);
    const int sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // leap second
    // Nanoseconds are truncated to whole milliseconds.
    const auto ms = static_cast<int>(ts.tv_nsec / 1000000);
    return JoinDateTime(static_cast<int64_t>(date), ((tm.tm_hour * 60 + tm.tm_min) * 60 + sec) * 1000 + ms);
}

TDateTime Date() {
#ifdef BREVAN_TEST_SEAMS
    TDateTime today = 0;
    // Used only when the text is exactly a valid yyyy-mm-dd day; otherwise the real clock is used.
    const char* given = std::getenv("BREVAN_TEST_TODAY");
    if (given && TryISODayToDate(given, today)) return today;
#endif
    return DateOf(Now());
}

bool TryISODayToDate(std::string_view text, TDateTime& date) {
    // The length and both dashes are checked first, so number() never reads past the text.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    auto number = [&](size_t from, size_t count, int& value) {
        value = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + (text[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0;
    // The ranges are checked by TryEncodeDate, so 2023-02-29 is rejected.
    return number(0, 4, year) && number(5, 2, month) && number(8, 2, day) && TryEncodeDate(year, month, day, date);
}

TDateTime Time() { return TimeOf(Now()); }

int CurrentYear() {
    int y, m, d;
    DecodeDate(Now(), y, m, d);
    return y;
}

int64_t DateTimeToUnix(TDateTime value) {
    const TDayTime dt = SplitDateTime(value);
    if (!dt.valid) return 0;
    const int64_t ms = InstantMs(dt) - static_cast<int64_t>(UnixDateDelta) * MSecsPerDay;
    // Adding 500 before the floor division rounds to the nearest second, halves upward, negatives
    // included. For example, -1500 ms gives FloorDiv(-1000, 1000) = -1.
    return FloorDiv(ms + 500, 1000);
}

TDateTime UnixToDateTime(int64_t seconds) {
    // Far beyond the calendar either way; keeps the arithmetic in range.
    constexpr int64_t limit = 400'000'000'000;
    // Holding seconds to about 4e11 keeps (seconds + days) * 1000 far inside int64.
    if (seconds > limit) seconds = limit;
    if (seconds < -limit) seconds = -limit;
    return FromInstantMs((seconds + static_cast<int64_t>(UnixDateDelta) * SecsPerDay) * 1000);
}

}  // namespace brevan
