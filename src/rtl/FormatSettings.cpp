/*
 * Fills TFormatSettings from the C library's locale data, starting from the built-in C formats and
 * overwriting the fields the locale gives. The locale of each category is found from the
 * environment as the C library does; categories resolving to C keep the defaults, and when all
 * three are C no locale is opened. Otherwise newlocale opens it, the numeric, monetary and time
 * readers copy its langinfo texts into the settings, and freelocale releases it. Time patterns
 * come as strftime patterns, which StrftimeToPicture turns into FormatDateTime pictures while
 * picking out their separator.
 */
#include "rtl/FormatSettings.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace brevan {

namespace {

// The locale name that governs a category, as the C library chooses it.
std::string LocaleNameOf(const char* category) {
    // LC_ALL overrides the category, which overrides LANG; empty variables are skipped, and with
    // none set the locale is "C".
    for (const char* var : {"LC_ALL", category, "LANG"}) {
        const char* v = std::getenv(var);
        if (v != nullptr && *v != '\0') return v;
    }
    return "C";
}

bool IsCLocale(const std::string& name) {
    // Names such as "C.UTF-8" count as C as well.
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Appends literal text, quoting ASCII letters so that they are not read as
// picture elements.
void AppendLiteral(std::string& out, char c) {
    // A letter such as the 'h' of "%Hh%M" would otherwise become an hour element; quoted, it
    // prints as itself.
    if (IsAsciiLetter(c)) {
        out += '"';
        out += c;
        out += '"';
    } else {
        out += c;
    }
}

std::string LangInfo(nl_item item, locale_t loc) {
    const char* v = nl_langinfo_l(item, loc);
    return v != nullptr ? std::string(v) : std::string();
}

// Removes the seconds element (and the separator before it) from a time picture.
std::string WithoutSeconds(const std::string& picture) {
    // The first entry of the list that is found is removed, once: "hh:nn:ss" gives "hh:nn" and
    // "hh:nn:ss ampm" gives "hh:nn ampm".
    std::string out = picture;
    for (const char* s : {":ss", ":s", " ss", "ss"}) {
        const size_t at = out.find(s);
        if (at != std::string::npos) {
            out.erase(at, std::string_view(s).size());
            break;
        }
    }
    return out;
}

void ReadNumeric(TFormatSettings& fs, locale_t loc) {
    const std::string radix = LangInfo(RADIXCHAR, loc);
    // An empty radix keeps the default; the thousands separator is taken as given, even empty, so
    // grouping in FormatFloat then adds nothing.
    if (!radix.empty()) fs.DecimalSeparator = radix;
    fs.ThousandSeparator = LangInfo(THOUSEP, loc);
}

void ReadMonetary(TFormatSettings& fs, locale_t loc) {
    const std::string symbol = LangInfo(CRNCYSTR, loc);
    // CRNCYSTR starts with '-' when the symbol goes before the amount and '+' when after; any
    // other form, or a sign alone, keeps the default currency settings.
    if (symbol.size() > 1 && (symbol[0] == '-' || symbol[0] == '+')) {
        const bool before = symbol[0] == '-';
        fs.CurrencyString = symbol.substr(1);
        fs.CurrencyFormat = before ? 0 : 3;
        fs.NegCurrFormat = before ? 1 : 8;
    }
    const char* digits = nl_langinfo_l(FRAC_DIGITS, loc);
    // The first byte is the count itself, not a digit character; counts outside 0..18 keep the
    // default.
    if (digits != nullptr && *digits >= 0 && *digits <= 18) fs.CurrencyDecimals = *digits;
}

void ReadTimeNames(TFormatSettings& fs, locale_t loc) {
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = LangInfo(static_cast<nl_item>(ABMON_1 + i), loc);
        fs.LongMonthNames[i] = LangInfo(static_cast<nl_item>(MON_1 + i), loc);
    }
    for (int i = 0; i < 7; ++i) {
        fs.ShortDayNames[i] = LangInfo(static_cast<nl_item>(ABDAY_1 + i), loc);
        fs.LongDayNames[i] = LangInfo(static_cast<nl_item>(DAY_1 + i), loc);
    }
    const std::string am = LangInfo(AM_STR, loc);
    const std::string pm = LangInfo(PM_STR, loc);
    // Both texts are needed: locales with a 24-hour clock may give empty ones, and the defaults
    // then stay.
    if (!am.empty() && !pm.empty()) {
        fs.TimeAMString = am;
        fs.TimePMString = pm;
    }
}

void ReadTime(TFormatSettings& fs, locale_t loc) {
    ReadTimeNames(fs, loc);
    // The separator starts as the current one, so a pattern without one keeps it; "%d.%m.%Y" gives
    // the picture "dd/mm/yyyy" with DateSeparator ".".
    std::string dateSep = fs.DateSeparator;
    const std::string date = StrftimeToPicture(LangInfo(D_FMT, loc), '/', &dateSep);
    // An empty pattern leaves the date settings; LongDateFormat is never set here.
    if (!date.empty()) {
        fs.ShortDateFormat = date;
        fs.DateSeparator = dateSep;
    }
    std::string timeSep = fs.TimeSeparator;
    const std::string time = StrftimeToPicture(LangInfo(T_FMT, loc), ':', &timeSep);
    if (!time.empty()) {
        fs.LongTimeFormat = time;
        fs.ShortTimeFormat = WithoutSeconds(time);
        fs.TimeSeparator = timeSep;
    }
}

}  // namespace

// The first ASCII character after an element that is neither blank nor letter becomes the
// separator; it and each later occurrence turn into placeholder, which FormatDateTime prints as
// the settings' separator.
std::string StrftimeToPicture(std::string_view pattern, char placeholder, std::string* separator) {
    std::string out;
    bool haveSeparator = false;
    bool afterElement = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c != '%') {
            // The first literal after an element is the separator; it becomes
            // the placeholder wherever it appears.
            if (afterElement && !haveSeparator && c != ' ' && !IsAsciiLetter(c) &&
                static_cast<unsigned char>(c) < 0x80) {
                haveSeparator = true;
                if (separator != nullptr) *separator = std::string(1, c);
            }
            if (haveSeparator && separator != nullptr && *separator == std::string(1, c)) {
                out += placeholder;
            } else {
                AppendLiteral(out, c);
            }
            continue;
        }
        // A '%' at the end of the pattern is dropped.
        if (++i >= pattern.size()) break;
        char d = pattern[i];
        // The E and O modifiers are skipped and the letter after them converted as usual.
        if ((d == 'E' || d == 'O') && i + 1 < pattern.size()) d = pattern[++i];
        afterElement = true;
        switch (d) {
            case 'd': out += "dd"; break;
            case 'e': out += "d"; break;
            case 'm': out += "mm"; break;
            case 'y':  // a four-digit year is never ambiguous
            case 'Y': out += "yyyy"; break;
            case 'b': case 'h': out += "mmm"; break;
            case 'B': out += "mmmm"; break;
            case 'a': out += "ddd"; break;
            case 'A': out += "dddd"; break;
            case 'H': out += "hh"; break;
            case 'k': out += "h"; break;
            case 'I': out += "hh"; break;
            case 'l': out += "h"; break;
            case 'M': out += "nn"; break;
            case 'S': out += "ss"; break;
            case 'p': case 'P': out += "ampm"; break;
            case 'D':
                out += "mm/dd/yyyy";
                if (separator != nullptr && !haveSeparator) *separator = "/";
                haveSeparator = true;
                break;
            case 'F':
                // The '/' placeholders take "-" as separator when none was chosen before, so the
                // date prints with dashes.
                out += "yyyy/mm/dd";
                if (separator != nullptr && !haveSeparator) *separator = "-";
                haveSeparator = true;
                break;
            case 'T':
            case 'R':
            case 'r':
                out += d == 'R' ? "hh:nn" : "hh:nn:ss";
                if (d == 'r') out += " ampm";
                if (separator != nullptr && !haveSeparator) *separator = ":";
                haveSeparator = true;
                break;
            case 'n': case 't': out += ' '; break;
            case '%': out += '%'; break;
            // Unknown conversions write nothing, and a literal after them is not taken as the
            // separator.
            default: afterElement = false; break;  // not a date or time element
        }
    }
    return out;
}

TFormatSettings CFormatSettings() { return TFormatSettings{}; }

TFormatSettings LocaleFormatSettings() {
    TFormatSettings fs;
    const std::string numeric = LocaleNameOf("LC_NUMERIC");
    const std::string monetary = LocaleNameOf("LC_MONETARY");
    const std::string time = LocaleNameOf("LC_TIME");
    if (IsCLocale(numeric) && IsCLocale(monetary) && IsCLocale(time)) return fs;
    // With "" each category follows the environment, the same names LocaleNameOf found.
    locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return fs;  // a locale that is not installed
    // Only categories not resolved to C are read, so LC_NUMERIC=C with another LC_TIME keeps the
    // default radix.
    if (!IsCLocale(numeric)) ReadNumeric(fs, loc);
    if (!IsCLocale(monetary)) ReadMonetary(fs, loc);
    if (!IsCLocale(time)) ReadTime(fs, loc);
    freelocale(loc);
    return fs;
}

std::string TimeLocaleName() {
    const std::string name = LocaleNameOf("LC_TIME");
    return IsCLocale(name) ? "C" : name;
}

TFormatSettings LocaleTimeFormats() {
    TFormatSettings fs;
    const std::string name = TimeLocaleName();
    if (name == "C") return fs;
    // Only LC_TIME is opened; the other fields keep the C defaults.
    locale_t loc = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return fs;  // a locale that is not installed
    ReadTime(fs, loc);
    freelocale(loc);
    return fs;
}

// Replaces only the month and day names and the AM/PM texts in fs; a C-like name restores the
// defaults, and a locale that cannot be opened returns false with fs unchanged.
bool TryReadTimeNames(TFormatSettings& fs, const std::string& localeName) {
    const TFormatSettings c;
    if (IsCLocale(localeName)) {
        fs.ShortMonthNames = c.ShortMonthNames;
        fs.LongMonthNames = c.LongMonthNames;
        fs.ShortDayNames = c.ShortDayNames;
        fs.LongDayNames = c.LongDayNames;
        fs.TimeAMString = c.TimeAMString;
        fs.TimePMString = c.TimePMString;
        return true;
    }
    locale_t loc = newlocale(LC_TIME_MASK, localeName.c_str(), static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) return false;
    ReadTimeNames(fs, loc);
    freelocale(loc);
    return true;
}

const TFormatSettings& CFormats() {
    // Built on the first call and shared by every caller.
    static const TFormatSettings formats;
    return formats;
}

}  // namespace brevan
