// The ODBC date, time and timestamp structures to and from TDateTime.
#pragma once

#include <sqlext.h>

#include "rtl/DateTime.h"

namespace brevan {

// The SQL Server time-with-fraction structure (C type SQL_C_BINARY, SQL type
// -154): hour, minute, second, then the fraction in nanoseconds.
struct TSQLTime2Struct {
    SQLUSMALLINT hour;
    SQLUSMALLINT minute;
    SQLUSMALLINT second;
    SQLUINTEGER fraction;
};

// An invalid date or time raises EConvertError (from EncodeDate/EncodeTime).
TDateTime DateStructToDateTime(const SQL_DATE_STRUCT& value);
TDateTime TimeStructToDateTime(const SQL_TIME_STRUCT& value);
// The fraction is ignored.
TDateTime Time2StructToDateTime(const TSQLTime2Struct& value);
// Milliseconds from the nanosecond fraction. Before 1899-12-30 the time of
// day carries the opposite sign: 1899-12-29 12:00 is -1.5.
TDateTime TimestampStructToDateTime(const SQL_TIMESTAMP_STRUCT& value);

// Milliseconds are dropped: timestamps go to the server in whole seconds.
SQL_DATE_STRUCT DateTimeToDateStruct(TDateTime value);
SQL_TIME_STRUCT DateTimeToTimeStruct(TDateTime value);
SQL_TIMESTAMP_STRUCT DateTimeToTimestampStruct(TDateTime value);

}  // namespace brevan
