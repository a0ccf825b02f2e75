// Readers of date and time text: StrToDate, StrToTime, StrToDateTime.
#include "rtl/Exception.h"
#include "rtl/FormatDateTime.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Which field comes first in a date picture. Only the first field letter is used to decide.
enum class DateOrder { MDY, DMY, YMD };

// The order of day, month and year in a date picture (quoted text skipped).
DateOrder DateOrderOf(std::string_view picture) {
    // quote holds the open quote character, and everything up to the matching quote is skipped. In
    // "'day' mm/dd" the quoted d is skipped, so the order is MDY.
    char quote = 0;
    for (char c : picture) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            continue;
        }
        switch (c) {
            case '\'': case '"': quote = c; break;
            case 'y': case 'Y': return DateOrder::YMD;
            case 'd': case 'D': return DateOrder::DMY;
            case 'm': case 'M': return DateOrder::MDY;
            default: break;
        }
    }
    // A picture without any y, d or m letter reads as month first.
    return DateOrder::MDY;
}

class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}

    void SkipBlanks() {
        while (pos_ < s_.size() && IsBlankByte(s_[pos_])) ++pos_;
    }
    bool AtEnd() {
        SkipBlanks();
        return pos_ >= s_.size();
    }
    size_t Pos() const { return pos_; }

    // Digits after optional blanks; digits receives their count.
    bool Number(int& value, int& digits) {
        SkipBlanks();
        value = 0;
        digits = 0;
        while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') {
            // Stops at nine digits, so the value stays below 2^31. A tenth digit makes the whole
            // number fail.
            if (digits == 9) return false;
            value = value * 10 + (s_[pos_++] - '0');
            ++digits;
        }
        return digits > 0;
    }

    // A given text after optional blanks (not consumed when absent).
    bool Text(std::string_view text, bool ignoreCase = false) {
        if (text.empty()) return false;
        const size_t save = pos_;
        // A blank separator matches any run of one or more blanks. Without at least one blank it
        // fails, and nothing has been consumed.
        if (IsBlank(text)) {  // a blank separator: any run of blanks
            SkipBlanks();
            return pos_ > save;
        }
        SkipBlanks();
        // pos_ never passes the end, so the subtraction cannot wrap around.
        if (s_.size() - pos_ >= text.size()) {
            const std::string_view here = s_.substr(pos_, text.size());
            if (ignoreCase ? SameText(here, text) : here == text) {
                pos_ += text.size();
                return true;
            }
        }
        // Gives back the leading blanks skipped before a failed match.
        pos_ = save;
        return false;
    }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

int ExpandTwoDigitYear(int year, int window) {
    // The year is first put into the century of base (the current year minus window). With a
    // positive window, a result below base moves up a century. For example, in 2026 with window
    // 50, base is 1976: 30 becomes 2030 and 80 becomes 1980. With window 0, the year stays in the
    // current century.
    const int base = CurrentYear() - window;
    year += base / 100 * 100;
    if (window > 0 && year < base) year += 100;
    return year;
}

bool ScanDate(Scanner& sc, const TFormatSettings& fs, TDateTime& date) {
    int n1, n2, l1, l2;
    // A date needs at least two numbers with the date separator between them.
    if (!sc.Number(n1, l1) || !sc.Text(fs.DateSeparator) || !sc.Number(n2, l2)) return false;
    int y, m, d;
    if (sc.Text(fs.DateSeparator)) {
        int n3, l3, yearDigits;
        if (!sc.Number(n3, l3)) return false;
        DateOrder order = DateOrderOf(fs.ShortDateFormat);
        // A first number of three or more digits is always the year.
        if (l1 > 2) order = DateOrder::YMD;  // 2026-01-05 whatever the order
        switch (order) {
            case DateOrder::MDY: m = n1; d = n2; y = n3; yearDigits = l3; break;
            case DateOrder::DMY: d = n1; m = n2; y = n3; yearDigits = l3; break;
            default: y = n1; m = n2; d = n3; yearDigits = l1; break;
        }
        // Only a year of one or two digits is expanded. A three-digit year such as 123 is kept as
        // year 123.
        if (yearDigits <= 2) y = ExpandTwoDigitYear(y, fs.TwoDigitYearCenturyWindow);
    } else {
        // A two-field date takes the current year. A YMD picture is then read as month and day.
        y = CurrentYear();
        if (DateOrderOf(fs.ShortDateFormat) == DateOrder::DMY) {
            d = n1; m = n2;
        } else {
            m = n1; d = n2;
        }
    }
    return TryEncodeDate(y, m, d, date);
}

// 0 none, 1 am, 2 pm.
int ScanAmPm(Scanner& sc, const TFormatSettings& fs) {
    // The locale's strings are tried first, then English, ignoring case. An empty locale string
    // never matches, because Text refuses empty text.
    if (sc.Text(fs.TimeAMString, true) || sc.Text("AM", true)) return 1;
    if (sc.Text(fs.TimePMString, true) || sc.Text("PM", true)) return 2;
    return 0;
}

bool ScanTime(Scanner& sc, const TFormatSettings& fs, TDateTime& time) {
    int ampm = ScanAmPm(sc, fs);
    int h, n = 0, s = 0, ms = 0, digits;
    if (!sc.Number(h, digits)) return false;
    if (sc.Text(fs.TimeSeparator)) {
        if (!sc.Number(n, digits)) return false;
        if (sc.Text(fs.TimeSeparator)) {
            if (!sc.Number(s, digits)) return false;
            if (sc.Text(fs.DecimalSeparator)) {
                // A fraction of a second: ".5" is 500 ms.
                if (!sc.Number(ms, digits)) return false;
                // Scales the fraction to milliseconds, truncating: ".1234" becomes 123.
                for (; digits < 3; ++digits) ms *= 10;
                for (; digits > 3; --digits) ms /= 10;
            }
        }
    }
    if (ampm == 0) ampm = ScanAmPm(sc, fs);
    if (ampm != 0) {
        // On a 12-hour clock the hour must be 1 to 12. 12 AM becomes 0 and 1 PM becomes 13.
        if (h == 0 || h > 12) return false;
        if (ampm == 2 && h < 12) h += 12;
        if (ampm == 1 && h == 12) h = 0;
    }
    return TryEncodeTime(h, n, s, ms, time);
}

[[noreturn]] void Invalid(std::string_view s, const char* what) {
    throw EConvertError("'" + std::string(s) + "' is not a valid " + what);
}

}  // namespace

bool TryStrToDate(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime date;
    // The whole text must be used up; only trailing blanks may remain.
    if (!ScanDate(sc, fs, date) || !sc.AtEnd()) return false;
    value = date;
    return true;
}

bool TryStrToTime(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime time;
    if (!ScanTime(sc, fs, time) || !sc.AtEnd()) return false;
    value = time;
    return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& value, const TFormatSettings& fs) {
    Scanner sc(s);
    TDateTime date;
    TDateTime time = 0;
    // Text that does not start with a date is read as a time alone. A date alone keeps time 0,
    // which is midnight.
    if (!ScanDate(sc, fs, date)) return TryStrToTime(s, value, fs);
    // After a date, the rest must be a complete time; otherwise the whole text is tried again as a
    // time. For example, "10:30" fails as a date with the separator "/" and is then read as a
    // time.
    if (!sc.AtEnd() && (!ScanTime(sc, fs, time) || !sc.AtEnd())) return TryStrToTime(s, value, fs);
    value = ComposeDateTime(date, time);
    return true;
}


TDateTime StrToDate(std::string_view s, const TFormatSettings& fs) {
    TDateTime v;
    // Invalid raises EConvertError with a message such as "'x' is not a valid date".
    if (!TryStrToDate(s, v, fs)) Invalid(s, "date");
    return v;
}

TDateTime StrToTime(std::string_view s, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToTime(s, v, fs)) Invalid(s, "time");
    return v;
}

TDateTime StrToDateTime(std::string_view s, const TFormatSettings& fs) {
    TDateTime v;
    if (!TryStrToDateTime(s, v, fs)) Invalid(s, "date and time");
    return v;
}



}  // namespace brevan
