/*
 * Converts between the ODBC date, time and timestamp structures and TDateTime, using the runtime's
 * encode and decode functions.
 */
#include "XALDAC/ODBCDateTime.h"

namespace brevan {

TDateTime DateStructToDateTime(const SQL_DATE_STRUCT& value) {
    return EncodeDate(value.year, value.month, value.day);
}

TDateTime TimeStructToDateTime(const SQL_TIME_STRUCT& value) {
    // The time structure has no fraction, so milliseconds are 0.
    return EncodeTime(value.hour, value.minute, value.second, 0);
}

TDateTime Time2StructToDateTime(const SQL_SS_TIME2_STRUCT& value) {
    return EncodeTime(value.hour, value.minute, value.second, 0);
}

TDateTime TimestampStructToDateTime(const SQL_TIMESTAMP_STRUCT& value) {
    TDateTime date = EncodeDate(value.year, value.month, value.day);
    TDateTime time = EncodeTime(value.hour, value.minute, value.second,
                                static_cast<int>(value.fraction / 1000000));
    // Subtracting for a negative date moves the value away from zero, so the time of day adds to
    // the magnitude.
    return date >= 0 ? date + time : date - time;
}

SQL_DATE_STRUCT DateTimeToDateStruct(TDateTime value) {
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    // The decoded ints are narrowed to the structure's field types.
    return SQL_DATE_STRUCT{static_cast<SQLSMALLINT>(year), static_cast<SQLUSMALLINT>(month),
                           static_cast<SQLUSMALLINT>(day)};
}

SQL_TIME_STRUCT DateTimeToTimeStruct(TDateTime value) {
    int hour = 0, minute = 0, second = 0, msec = 0;
    // msec is decoded but not stored, since the time structure has no fraction.
    DecodeTime(value, hour, minute, second, msec);
    return SQL_TIME_STRUCT{static_cast<SQLUSMALLINT>(hour), static_cast<SQLUSMALLINT>(minute),
                           static_cast<SQLUSMALLINT>(second)};
}

SQL_TIMESTAMP_STRUCT DateTimeToTimestampStruct(TDateTime value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    DecodeDateTime(value, year, month, day, hour, minute, second, msec);
    SQL_TIMESTAMP_STRUCT result{};
    result.year = static_cast<SQLSMALLINT>(year);
    result.month = static_cast<SQLUSMALLINT>(month);
    result.day = static_cast<SQLUSMALLINT>(day);
    result.hour = static_cast<SQLUSMALLINT>(hour);
    result.minute = static_cast<SQLUSMALLINT>(minute);
    result.second = static_cast<SQLUSMALLINT>(second);
    // The fraction is always zero.
    result.fraction = 0;
    return result;
}

}  // namespace brevan
