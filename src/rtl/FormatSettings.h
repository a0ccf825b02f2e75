// The number and date formats of the formatting and parsing routines.
//
// Formats are a value, never process-wide state: a run builds its set once
// and hands it down (each writer holds its own copy with its CONFIG keys),
// and every routine that depends on formats takes a set explicitly. Texts
// that must read the same in every locale use CFormats().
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

// The formats of the C/POSIX locale (the member defaults above).
TFormatSettings CFormatSettings();
const TFormatSettings& CFormats();
// The formats of the environment's locale (LC_ALL, LC_NUMERIC, LC_TIME,
// LC_MONETARY, LANG); the C defaults for categories in the C/POSIX locale or
// in a locale that is not installed.
TFormatSettings LocaleFormatSettings();
// The locale that governs dates and times (LC_ALL, LC_TIME, LANG): its name,
// "C" for the C and POSIX locales and when none is set.
std::string TimeLocaleName();
// The C formats with the date and time part of that locale: pictures,
// separators, month and day names, AM/PM (the C defaults when it is C or
// not installed).
TFormatSettings LocaleTimeFormats();
// Sets the month and day names and the AM/PM texts of fs from the named
// locale ("C" and "POSIX": the C names); false when it is not installed.
bool TryReadTimeNames(TFormatSettings& fs, const std::string& localeName);

// Turns a strftime date or time pattern (%d %m %Y %H %M %S %p ...) into a
// picture. The first separator found between the elements is written as
// placeholder ('/' for dates, ':' for times) and stored in *separator.
// Two-digit years become four-digit ones.
std::string StrftimeToPicture(std::string_view pattern, char placeholder, std::string* separator);

}  // namespace brevan
