// Date-time text: FormatDateTime pictures and the readers of date and time text.
//
// Picture elements (any letter case): d dd (day), ddd dddd (short/long day
// name), ddddd (short date format), dddddd (long date format); m mm (month, or
// minutes right after an hour element), mmm mmmm (short/long month name);
// y yy (two-digit year), yyy yyyy (year); h hh (hour, 1..12 when an am/pm
// element follows before the next hour element); n nn (minutes); s ss
// (seconds); z (milliseconds), zzz (three digits); t tt (short/long time
// format); am/pm, a/p (as written in the picture), ampm (the settings' AM/PM
// texts); c (short date, then a blank and the long time unless the time is
// exactly midnight); "/" and ":" (the settings' separators); text in single
// or double quotes; any other character as is. An empty picture means "c".
#pragma once

#include "rtl/DateTime.h"
#include "rtl/FormatSettings.h"

#include <string>
#include <string_view>

namespace brevan {

std::string FormatDateTime(std::string_view picture, TDateTime value, const TFormatSettings& fs);
// Appends the formatted text to out.
void AppendFormatDateTime(std::string& out, std::string_view picture, TDateTime value, const TFormatSettings& fs);

// Short date; long time; short date + long time (the time left out at midnight).
std::string DateToStr(TDateTime value, const TFormatSettings& fs);
std::string TimeToStr(TDateTime value, const TFormatSettings& fs);
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs);

// Dates: two or three numbers separated by the date separator, in the order
// of d, m and y in the short date format (a missing year is the current
// year; a year of one or two digits falls in the century window; a first
// number of three or more digits is always the year, as in 2026-01-05).
// Times: hour [":" minutes [":" seconds ["." milliseconds]]], with the time
// separator and decimal separator of the settings, and an optional AM/PM text
// before or after. Blanks before and after are allowed.
bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& fs);
bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& fs);
// A date, optionally followed by blanks and a time; or a time alone.
bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& fs);
// Raise EConvertError "'<s>' is not a valid date" / "... valid time" /
// "... valid date and time".
TDateTime StrToDate(std::string_view s, const TFormatSettings& fs);
TDateTime StrToTime(std::string_view s, const TFormatSettings& fs);
TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs);

}  // namespace brevan
