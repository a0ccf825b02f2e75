// The ISO-like date-time form of parameter values: "yyyymmdd'T'hh:mm:ss",
// with or without a separator between the date parts.
#pragma once

#include "rtl/DateTime.h"

#include <string>
#include <string_view>

namespace brevan {

// "yyyymmdd'T'hh:mm:ss" without a separator (separator 0), else
// "yyyy" + c + "mm" + c + "dd'T'hh:mm:ss": 2013-01-05T14:07:00.
std::string DateTimeToISO(TDateTime value, char separator = 0);

// Reads the forms DateTimeToISO writes, separators ignored (only digits, ':'
// and 'T' are kept): a date, a date and time, or a time alone ("14:07:00").
// Raises EConvertError "Invaild ISO DateTime format: <s>." for too short a
// text, and the conversion errors of StrToInt/EncodeDate/EncodeTime for bad parts.
TDateTime ISOToDateTime(std::string_view s);
// True when ISOToDateTime would succeed.
bool IsISODateTime(std::string_view s);

}  // namespace brevan
