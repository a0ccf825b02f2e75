// The number and date formats used by every formatting and parsing routine.
//
// One set is process-wide (FormatSettings()); it starts from the locale of the
// environment and the program changes it where the system asks for it (the
// writers set "." as decimal separator, scripts may set the short date
// format). Every routine also has an overload that takes an explicit set.
//
// Separators are texts (usually one character; UTF-8 allowed); an empty
// thousands separator means none.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace brevan {

struct TFormatSettings {
    std::string DecimalSeparator = ".";
    std::string ThousandSeparator = ",";
    std::string CurrencyString;
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    int CurrencyFormat = 0;
    // 0 "($1)" 1 "-$1" 2 "$-1" 3 "$1-" 4 "(1$)" 5 "-1$" 6 "1-$" 7 "1$-" 8 "-1 $" 9 "-$ 1"
    // 10 "1 $-" 11 "$ 1-" 12 "$ -1" 13 "1- $" 14 "($ 1)" 15 "(1 $)".
    int NegCurrFormat = 1;
    int CurrencyDecimals = 2;
    std::string DateSeparator = "-";
    std::string TimeSeparator = ":";
    // Pictures in FormatDateTime's language ("/" and ":" stand for the separators).
    std::string ShortDateFormat = "yyyy-mm-dd";
    std::string LongDateFormat = "dddd, mmmm d, yyyy";
    std::string ShortTimeFormat = "hh:nn";
    std::string LongTimeFormat = "hh:nn:ss";
    std::string TimeAMString = "AM";
    std::string TimePMString = "PM";
    // Index 0 is January / Sunday.
    std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
    // Two-digit years read by StrToDate fall within this many years before
    // the current year and the years after it (0: always the current century).
    int TwoDigitYearCenturyWindow = 50;
};

// The process-wide set, created from the environment's locale on first use.
TFormatSettings& FormatSettings();

// The formats of the C/POSIX locale (the member defaults above).
TFormatSettings CFormatSettings();
// The formats of the environment's locale (LC_ALL, LC_NUMERIC, LC_TIME,
// LC_MONETARY, LANG); the C defaults for categories in the C/POSIX locale or
// in a locale that is not installed.
TFormatSettings LocaleFormatSettings();
// Puts the process-wide set back to the C defaults (used by tests).
void ResetFormatSettings();

// Turns a strftime date or time pattern (%d %m %Y %H %M %S %p ...) into a
// picture. The first separator found between the elements is written as
// placeholder ('/' for dates, ':' for times) and stored in *separator.
// Two-digit years become four-digit ones.
std::string StrftimeToPicture(std::string_view pattern, char placeholder, std::string* separator);

}  // namespace brevan
