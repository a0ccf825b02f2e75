// The ODBC date, time and timestamp structures to and from TDateTime.
#pragma once

#include <sqlext.h>

#include "XALDAC/ODBCTypes.h"
#include "rtl/DateTime.h"

namespace brevan {

// An invalid date or time raises EConvertError (from EncodeDate/EncodeTime).
TDateTime DateStructToDateTime(const SQL_DATE_STRUCT& value);
TDateTime TimeStructToDateTime(const SQL_TIME_STRUCT& value);
// The SQL Server time structure; the fraction is ignored.
TDateTime Time2StructToDateTime(const SQL_SS_TIME2_STRUCT& value);
// Milliseconds from the nanosecond fraction. Before 1899-12-30 the time of
// day carries the opposite sign: 1899-12-29 12:00 is -1.5.
TDateTime TimestampStructToDateTime(const SQL_TIMESTAMP_STRUCT& value);

// Milliseconds are dropped: timestamps go to the server in whole seconds.
SQL_DATE_STRUCT DateTimeToDateStruct(TDateTime value);
SQL_TIME_STRUCT DateTimeToTimeStruct(TDateTime value);
SQL_TIMESTAMP_STRUCT DateTimeToTimestampStruct(TDateTime value);

}  // namespace brevan
