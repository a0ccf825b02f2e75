#include "rtl/ISODateTime.h"

#include "rtl/Exception.h"
#include "rtl/Format.h"

#include <cstdio>

namespace brevan {

namespace {

std::string TwoDigits(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

// Delphi-style Copy: 1-based start, clamped to the text.
std::string_view Copy(std::string_view s, size_t start, size_t count) {
    if (start < 1 || start > s.size()) return {};
    return s.substr(start - 1, count);
}

int Part(std::string_view d, size_t start, size_t count) { return StrToInt(Copy(d, start, count)); }

// Hours, minutes and seconds at 1-based start, start+3 and start+6, read in
// that order so the first bad part is the one reported.
TDateTime TimePart(std::string_view d, size_t start) {
    int hour = Part(d, start, 2);
    int min = Part(d, start + 3, 2);
    int sec = Part(d, start + 6, 2);
    return EncodeTime(hour, min, sec, 0);
}

}  // namespace

std::string DateTimeToISO(TDateTime value, char separator) {
    int year, month, day, hour, min, sec, msec;
    DecodeDateTime(value, year, month, day, hour, min, sec, msec);
    char yearText[16];
    std::snprintf(yearText, sizeof yearText, "%04d", year);
    std::string out = yearText;
    if (separator != 0) out += separator;
    out += TwoDigits(month);
    if (separator != 0) out += separator;
    out += TwoDigits(day) + "T" + TwoDigits(hour) + ":" + TwoDigits(min) + ":" + TwoDigits(sec);
    return out;
}

TDateTime ISOToDateTime(std::string_view s) {
    std::string d;
    for (char c : s) {
        if ((c >= '0' && c <= '9') || c == ':' || c == 'T') d += c;
    }
    if (d.find('T') == std::string::npos && d.size() == 8 && d.find(':') != std::string::npos) {
        return TimePart(d, 1);
    }
    if (d.size() < 8) throw EConvertError("Invaild ISO DateTime format: " + std::string(s) + ".");
    int year = Part(d, 1, 4);
    int month = Part(d, 5, 2);
    int day = Part(d, 7, 2);
    TDateTime date = (year == 0 && month == 0 && day == 0) ? 0.0 : EncodeDate(year, month, day);
    if (d.size() > 9) {
        TDateTime time = TimePart(d, 10);
        // Composed rather than added, so dates before 1899-12-30 keep their time.
        return ComposeDateTime(date, time);
    }
    return date;
}

bool IsISODateTime(std::string_view s) {
    try {
        ISOToDateTime(s);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

}  // namespace brevan
