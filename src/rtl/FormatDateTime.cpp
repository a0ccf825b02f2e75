// FormatDateTime and the fixed date/time texts built on it.
#include "rtl/FormatDateTime.h"

#include "rtl/StrUtils.h"

#include <charconv>

namespace brevan {

namespace {

// ASCII-only upper-casing, so picture letters match in any case while every other byte, including
// those of UTF-8 text, passes through unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// True when word appears at i, ignoring letter case; "AM/PM" and "Ampm" both match "am/pm" and
// "ampm".
bool StartsTextAt(std::string_view s, size_t i, std::string_view word) {
    return s.size() - i >= word.size() && SameText(s.substr(i, word.size()), word);
}

// Writes value in decimal, padded on the left with zeros to minDigits: (7, 2) gives "07" and
// (2026, 2) gives "2026"; a minDigits of 1 or less adds no padding.
void AppendNumber(std::string& out, int value, int minDigits) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    const auto len = static_cast<int>(res.ptr - buf);
    if (len < minDigits) out.append(static_cast<size_t>(minDigits - len), '0');
    out.append(buf, res.ptr);
}

// Writes one date-time value through a picture, decoding the value once in the constructor so that
// nested pictures (ddddd, t, c) reuse the same fields.
class DateTimeWriter {
public:
    DateTimeWriter(std::string& out, TDateTime value, const TFormatSettings& fs) : out_(out), fs_(fs) {
        const TDayTime dt = SplitDateTime(value);
        // valid_ gates only the day names, which write nothing for an invalid value.
        valid_ = dt.valid;
        DecodeDateTime(value, year_, month_, day_, hour_, min_, sec_, msec_);
        dayOfWeek_ = DayOfWeek(value);
    }

    // Elements are runs of one letter in any mix of case, so "dDd" is one short day name; level
    // counts nesting through the settings' formats, and levels 0 to 2 are written.
    void Write(std::string_view picture, int level) {
        if (level > 2) return;  // a format that names itself
        char last = ' ';        // the previous letter element, for m after h
        size_t i = 0;
        while (i < picture.size()) {
            const char c = picture[i];
            char token = Upper(c);
            const bool letter = token >= 'A' && token <= 'Z';
            if (letter) {
                // Only letters update last, so separators and blanks in between keep the link:
                // "hh:mm" and "h mm" give minutes, while any other letter between them makes m a
                // month again.
                if (token == 'M' && last == 'H') token = 'N';
                last = token;
            }
            int count = 1;
            // 'A' is not counted as a run because AmPm measures its own element and i advances by
            // its return value.
            if (letter && token != 'A') {
                while (i + count < picture.size() && Upper(picture[i + count]) == Upper(c)) ++count;
            }
            switch (token) {
                case 'Y':
                    // y and yy give the last two digits (2005 gives "05"); three or more y give
                    // the year with at least four digits.
                    if (count <= 2) {
                        AppendNumber(out_, year_ % 100, 2);
                    } else {
                        AppendNumber(out_, year_, 4);
                    }
                    break;
                case 'M':
                    // m is unpadded (1..12) and mm pads to two; mmm gives the short and four or
                    // more m the long name, empty for a month outside 1..12.
                    if (count <= 2) {
                        AppendNumber(out_, month_, count);
                    } else {
                        out_ += MonthName(count == 3);
                    }
                    break;
                // More than two letters still give two digits here, as for h and s.
                case 'N': AppendNumber(out_, min_, count > 2 ? 2 : count); break;
                case 'D':
                    if (count <= 2) {
                        AppendNumber(out_, day_, count);
                    } else if (count <= 4) {
                        out_ += DayName(count == 3);
                    } else {
                        Write(count == 5 ? fs_.ShortDateFormat : fs_.LongDateFormat, level + 1);
                    }
                    break;
                // The 12-hour form shows hour 0 as 12 and 13..23 as 1..11; the look-ahead starts
                // just after this hour run.
                case 'H': AppendNumber(out_, TwelveHourAhead(picture, i + count) ? Hour12() : hour_, count > 2 ? 2 : count); break;
                case 'S': AppendNumber(out_, sec_, count > 2 ? 2 : count); break;
                // z writes at least one digit; zzz or longer writes three (7 ms gives "007").
                case 'Z': AppendNumber(out_, msec_, count >= 3 ? 3 : 1); break;
                // t selects the short time format, tt or longer the long one.
                case 'T': Write(count == 1 ? fs_.ShortTimeFormat : fs_.LongTimeFormat, level + 1); break;
                case 'C':
                    Write(fs_.ShortDateFormat, level + 1);
                    // A time of exactly midnight leaves the time out, so "c" of a pure date shows
                    // only the date.
                    if (hour_ != 0 || min_ != 0 || sec_ != 0 || msec_ != 0) {
                        out_ += ' ';
                        Write(fs_.LongTimeFormat, level + 1);
                    }
                    break;
                // continue skips the shared advance by count, since AmPm already returned the
                // element's length.
                case 'A': i += AmPm(picture, i); continue;
                case '/': out_ += fs_.DateSeparator; break;
                case ':': out_ += fs_.TimeSeparator; break;
                case '\'':
                case '"': {
                    // An unclosed quote takes the rest of the picture as text; i then passes the
                    // end, which stops the loop.
                    const size_t close = picture.find(c, i + 1);
                    const size_t end = close == std::string_view::npos ? picture.size() : close;
                    out_.append(picture.substr(i + 1, end - i - 1));
                    i = end + 1;
                    continue;
                }
                // Other characters, and runs of letters that form no element (such as "xx"), are
                // copied as written.
                default: out_.append(picture.substr(i, static_cast<size_t>(count))); break;
            }
            i += static_cast<size_t>(count);
        }
    }

private:
    const std::string& MonthName(bool shortName) const {
        static const std::string none;
        if (month_ < 1 || month_ > 12) return none;
        return shortName ? fs_.ShortMonthNames[month_ - 1] : fs_.LongMonthNames[month_ - 1];
    }

    const std::string& DayName(bool shortName) const {
        static const std::string none;
        if (!valid_) return none;
        // dayOfWeek_ is used as 1..7, indexing the seven names.
        return shortName ? fs_.ShortDayNames[dayOfWeek_ - 1] : fs_.LongDayNames[dayOfWeek_ - 1];
    }

    int Hour12() const { return hour_ == 0 ? 12 : hour_ > 12 ? hour_ - 12 : hour_; }

    // True when an am/pm element follows before the next hour element.
    static bool TwelveHourAhead(std::string_view picture, size_t from) {
        // Quoted text is skipped, so an "am/pm" inside quotes does not count.
        char quote = 0;
        for (size_t j = from; j < picture.size(); ++j) {
            const char c = picture[j];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == 'a' || c == 'A') {
                // Only the three am/pm spellings count; an 'a' starting any other text ends the
                // search with false.
                return StartsTextAt(picture, j, "am/pm") || StartsTextAt(picture, j, "a/p") ||
                       StartsTextAt(picture, j, "ampm");
            } else if (c == 'h' || c == 'H') {
                return false;
            }
        }
        return false;
    }

    // Writes an am/pm element at i and returns its length (a lone "a" is text).
    size_t AmPm(std::string_view picture, size_t i) {
        const bool pm = hour_ >= 12;
        if (StartsTextAt(picture, i, "am/pm")) {
            // Writes the two letters as spelled in the picture: "AM/pm" gives "AM" before noon and
            // "pm" from 12:00 on.
            out_.append(picture.substr(pm ? i + 3 : i, 2));
            return 5;
        }
        if (StartsTextAt(picture, i, "a/p")) {
            // One letter, likewise in the picture's own case.
            out_ += picture[pm ? i + 2 : i];
            return 3;
        }
        if (StartsTextAt(picture, i, "ampm")) {
            out_ += pm ? fs_.TimePMString : fs_.TimeAMString;
            return 4;
        }
        out_ += picture[i];
        return 1;
    }

    std::string& out_;
    const TFormatSettings& fs_;
    bool valid_ = false;
    int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, min_ = 0, sec_ = 0, msec_ = 0, dayOfWeek_ = 1;
};

}  // namespace

void AppendFormatDateTime(std::string& out, std::string_view picture, TDateTime value, const TFormatSettings& fs) {
    // The writer is a temporary that appends into out.
    DateTimeWriter(out, value, fs).Write(picture.empty() ? std::string_view("c") : picture, 0);
}

std::string FormatDateTime(std::string_view picture, TDateTime value, const TFormatSettings& fs) {
    std::string out;
    out.reserve(picture.size() + 16);
    AppendFormatDateTime(out, picture, value, fs);
    return out;
}


std::string DateToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("ddddd", value, fs); }
// "tt" selects the long time format, as "ddddd" in DateToStr selects the short date format.
std::string TimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("tt", value, fs); }
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) { return FormatDateTime("c", value, fs); }

}  // namespace brevan
