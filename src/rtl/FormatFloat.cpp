// FormatFloat: numbers laid out by a picture such as "#,##0.00;(#,##0.00);-".
#include "rtl/FloatDecimal.h"
#include "rtl/Format.h"

#include <array>
#include <cmath>

namespace brevan {

namespace {

bool IsQuote(char c) { return c == '\'' || c == '"'; }

// Index just past a quoted literal that starts at i.
size_t SkipQuoted(std::string_view s, size_t i) {
    // The closing quote is the same character as the opening one; an unclosed quote runs to the
    // end.
    const size_t close = s.find(s[i], i + 1);
    return close == std::string_view::npos ? s.size() : close + 1;
}

// "E+", "E-", "e+", "e-" at i starts the exponent of a scientific picture.
bool IsExponentAt(std::string_view s, size_t i) {
    // The sign is required: a lone E or e is copied as text by Emit.
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Up to three sections separated by ';' outside quotes; anything after a
// third ';' is ignored.
std::array<std::string_view, 3> SplitSections(std::string_view picture) {
    // "#,##0.00;(#,##0.00);-" gives three sections and "0;;" gives "0" and two empty ones;
    // FormatFloat falls back to the first section for an empty one, and ';' inside quotes does not
    // split.
    std::array<std::string_view, 3> sections{};
    size_t start = 0;
    int n = 0;
    size_t i = 0;
    while (i < picture.size()) {
        if (IsQuote(picture[i])) {
            i = SkipQuoted(picture, i);
            continue;
        }
        if (picture[i] == ';') {
            sections[n++] = picture.substr(start, i - start);
            start = i + 1;
            if (n == 3) return sections;
        }
        ++i;
    }
    sections[n] = picture.substr(start);
    return sections;
}

// Example "#,#00.0#": intPlaces 4, minIntDigits 2, fracPlaces 2, minFracDigits 1, thousands on;
// ',' is no placeholder.
struct Layout {
    int intPlaces = 0;     // '0' and '#' before the decimal point
    int minIntDigits = 0;  // from the first '0' to the point
    int fracPlaces = 0;
    int minFracDigits = 0;  // up to the last '0' after the point
    bool thousands = false;
    bool scientific = false;
};

Layout ScanSection(std::string_view s) {
    Layout l;
    bool afterPoint = false;
    int firstZero = -1;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (IsQuote(c)) {
            i = SkipQuoted(s, i);
            continue;
        }
        if (c == '0' || c == '#') {
            if (afterPoint) {
                ++l.fracPlaces;
                if (c == '0') l.minFracDigits = l.fracPlaces;
            } else {
                if (c == '0' && firstZero < 0) firstZero = l.intPlaces;
                ++l.intPlaces;
            }
        } else if (c == '.') {
            afterPoint = true;
        } else if (c == ',') {
            l.thousands = true;
        } else if (IsExponentAt(s, i)) {
            // Only the first exponent counts; its zeros give the exponent width in Emit and are
            // not digit places.
            if (!l.scientific) {
                l.scientific = true;
                i += 2;
                while (i < s.size() && s[i] == '0') ++i;  // exponent digits, not placeholders
                continue;
            }
        }
        ++i;
    }
    if (firstZero >= 0) l.minIntDigits = l.intPlaces - firstZero;
    return l;
}

// The digits to show, already rounded and trimmed to the picture.
struct Digits {
    std::string integer;
    std::string fraction;
    int exponent = 0;
    bool zero = true;
};

// Rounds magnitude to the picture and returns its digit strings; tooLarge asks FormatFloat to fall
// back to FloatToStr when the fixed form needs more than 18 integer digits.
Digits LayOut(double magnitude, const Layout& l, bool& tooLarge) {
    Digits d;
    tooLarge = false;
    TFloatRec rec;
    if (l.scientific) {
        // As many significant digits as placeholders (1..18), the exponent shifted so intPlaces
        // digits stand before the point: 1234.5 with "0.00E+00" keeps 123, rec.exponent 4,
        // exponent 3, giving 1.23E+03.
        rec = FloatToDecimal(magnitude, std::min(std::max(l.intPlaces + l.fracPlaces, 1), 18));
        d.exponent = rec.IsZero() ? 0 : rec.exponent - l.intPlaces;
        for (int i = 0; i < l.intPlaces; ++i) d.integer += rec.DigitAt(i);
        for (int i = 0; i < l.fracPlaces; ++i) d.fraction += rec.DigitAt(l.intPlaces + i);
    } else {
        // 15 significant digits rounded to fracPlaces decimals; rec.exponent serves as the count
        // of digits before the point.
        rec = FloatToDecimal(magnitude, 15, l.fracPlaces);
        if (rec.exponent > 18) {
            tooLarge = true;
            return d;
        }
        for (int i = 0; i < rec.exponent; ++i) d.integer += rec.DigitAt(i);
        for (int i = 0; i < l.fracPlaces; ++i) d.fraction += rec.DigitAt(rec.exponent + i);
    }
    d.zero = rec.IsZero();
    // Leading zeros go while more than minIntDigits digits remain, then zeros are added up to
    // minIntDigits: 0.5 gives an empty integer part with "#.##" but "0" with "0.##".
    size_t lead = 0;
    while (lead < d.integer.size() && d.integer[lead] == '0' &&
           d.integer.size() - lead > static_cast<size_t>(l.minIntDigits)) {
        ++lead;
    }
    d.integer.erase(0, lead);
    if (d.integer.size() < static_cast<size_t>(l.minIntDigits)) {
        d.integer.insert(0, l.minIntDigits - d.integer.size(), '0');
    }
    // Trailing zeros beyond minFracDigits go: 1.5 with "0.0#" turns "50" into "5".
    while (d.fraction.size() > static_cast<size_t>(l.minFracDigits) && d.fraction.back() == '0') {
        d.fraction.pop_back();
    }
    return d;
}

// Writes section s with the digits at its placeholders and other characters copied; minus adds a
// leading '-'.
void Emit(std::string& out, std::string_view s, const Layout& l, const Digits& d, bool minus,
          const TFormatSettings& fs) {
    if (minus) out += '-';
    // Separators follow digit position from the right, every three digits, so where ',' stands in
    // the picture does not matter.
    const std::string_view sep = l.thousands ? std::string_view(fs.ThousandSeparator) : std::string_view();
    const int len = static_cast<int>(d.integer.size());
    // Digits beyond the integer placeholders are all written at the first one, and a negative
    // excess leaves leading placeholders empty: 12345 with "#,##0" (excess 1) gives "12,345", 5
    // (excess -3) writes only at the last placeholder.
    const int excess = len - l.intPlaces;
    auto putIntDigit = [&](int idx) {
        out += d.integer[idx];
        const int left = len - 1 - idx;
        if (left > 0 && left % 3 == 0) out += sep;
    };
    int intSeen = 0;
    int fracSeen = 0;
    bool afterPoint = false;
    bool exponentDone = false;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (IsQuote(c)) {
            const size_t close = s.find(c, i + 1);
            const size_t textEnd = close == std::string_view::npos ? s.size() : close;
            out.append(s.substr(i + 1, textEnd - i - 1));
            i = textEnd + 1;
            continue;
        }
        if ((c == '0' || c == '#') && !afterPoint) {
            if (intSeen == 0) {
                for (int k = 0; k < excess; ++k) putIntDigit(k);
            }
            const int idx = excess + intSeen;
            if (idx >= 0) putIntDigit(idx);
            ++intSeen;
        } else if (c == '0' || c == '#') {
            // Placeholders past the trimmed fraction write nothing, which is how unused '#' places
            // vanish.
            if (fracSeen < static_cast<int>(d.fraction.size())) out += d.fraction[fracSeen];
            ++fracSeen;
        } else if (c == '.') {
            // Only the first '.' acts; later ones are dropped.
            if (!afterPoint) {
                if (l.intPlaces == 0) {  // no integer places: the integer digits go before the point
                    for (int k = 0; k < len; ++k) putIntDigit(k);
                }
                // No fraction digits means no separator: 3 with "0.##" gives "3".
                if (!d.fraction.empty()) out += fs.DecimalSeparator;
                afterPoint = true;
            }
        } else if (c == ',') {
            // only switches grouping on
        } else if (!exponentDone && l.scientific && IsExponentAt(s, i)) {
            exponentDone = true;
            i += 2;
            int zeros = 0;
            while (i < s.size() && s[i] == '0') ++i, ++zeros;
            // The character before the zeros is the picture's sign; the letter as written and at
            // most four exponent digits go to AppendExponent.
            AppendExponent(out, c, d.exponent, s[i - zeros - 1] == '+', std::min(zeros, 4));
            continue;
        } else {
            out += c;
        }
        ++i;
    }
}

}  // namespace

std::string FormatFloat(std::string_view picture, double value, const TFormatSettings& fs) {
    // NaN, infinities and a picture whose sections are all empty use the general format.
    if (std::isnan(value) || std::isinf(value)) return FloatToStr(value, fs);
    const auto sections = SplitSections(picture);
    if (sections[0].empty() && sections[1].empty() && sections[2].empty()) return FloatToStr(value, fs);

    int index = value > 0 ? 0 : value < 0 ? 1 : 2;
    if (sections[index].empty()) index = 0;
    std::string_view section = sections[index];
    Layout layout = ScanSection(section);
    bool tooLarge = false;
    Digits digits = LayOut(std::fabs(value), layout, tooLarge);
    if (tooLarge) return FloatToStr(value, fs);
    if (digits.zero && index != 2 && !sections[2].empty()) {
        // Rounded to nothing: the zero section takes over.
        index = 2;
        section = sections[2];
        layout = ScanSection(section);
        // Laid out from 0.0 so the zero section shows its own zero digits.
        digits = LayOut(0.0, layout, tooLarge);
    }
    std::string out;
    out.reserve(section.size() + 16);
    // '-' is written only when the first section serves a negative value that did not round to
    // zero; a negative section writes its own signs, such as the parentheses of "(#,##0.00)".
    Emit(out, section, layout, digits, value < 0 && index == 0 && !digits.zero, fs);
    return out;
}


}  // namespace brevan
