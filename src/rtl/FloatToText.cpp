// FloatToDecimal and the fixed kinds of float text: FloatToStrF, FloatToStr,
// CurrToStr, and the same kinds for exact decimals (DecimalToStrF).
#include "rtl/FloatDecimal.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace brevan {

namespace {

// Digits taken from the exact binary value before any rounding of ours; far
// more than a double holds, so that only our half-away rounding decides.
constexpr int SourceDigits = 40;

// Rounds rec to keep digits (half away from zero on the next digit).
void RoundAt(TFloatRec& rec, int keep) {
    // keep counts digits from the first significant one. A cut left of that digit drops every
    // digit: the first dropped position is an implicit zero, so nothing rounds up, and the empty
    // record becomes zero in StripTrailingZeros.
    if (keep >= rec.count) return;
    if (keep < 0) {
        rec.count = 0;
        return;
    }
    // Only the first dropped digit decides; the sign lives apart in negative, so rounding the
    // magnitude up is half away from zero.
    const bool up = rec.digits[keep] >= '5';
    rec.count = keep;
    if (!up) return;
    // The carry passes over trailing nines: digits "12996" kept to 4 finds '6', skips the two
    // nines and gives "13", that is 1.3.
    int i = keep - 1;
    while (i >= 0 && rec.digits[i] == '9') --i;
    // Also reached when keep is 0: 0.6 to 0 decimals has exponent 0 and digits "6", and rounds up
    // to digits "1" with exponent 1, which is 1.
    if (i < 0) {  // all nines: 999.5 -> 1000
        rec.digits[0] = '1';
        rec.count = 1;
        ++rec.exponent;
        return;
    }
    ++rec.digits[i];
    rec.count = i + 1;
}

void StripTrailingZeros(TFloatRec& rec) {
    while (rec.count > 0 && rec.digits[rec.count - 1] == '0') --rec.count;
    // A value that rounded away is plain zero, so -0.001 at two decimals prints without a minus.
    if (rec.count == 0) {
        rec.exponent = 0;
        rec.negative = false;
    }
}

int ClampInt(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// The fixed-point body: integer digits (at least "0") and exactly decimals
// decimal places, with or without grouping.
void AppendFixed(std::string& out, const TFloatRec& rec, int decimals, bool grouped, const TFormatSettings& fs) {
    // Room for the integer part: PlainDecimalToDecimal refuses more than 330 integer digits,
    // rounding may add one, and FloatToStrF switches to general form when a double has more
    // integer digits than precision.
    char intDigits[340];
    int n = 0;
    // Positions past count are zeros: digits "12" with exponent 4 give "1200".
    for (int i = 0; i < rec.exponent; ++i) intDigits[n++] = rec.DigitAt(i);
    if (n == 0) intDigits[n++] = '0';
    if (grouped) {
        AppendGroupedDigits(out, std::string_view(intDigits, n), fs.ThousandSeparator);
    } else {
        out.append(intDigits, n);
    }
    if (decimals <= 0) return;
    out += fs.DecimalSeparator;
    // Positions before the first digit or past count read as '0': 0.05 (exponent -1, digits "5")
    // with 3 decimals gives "050", so "0.050".
    for (int i = 0; i < decimals; ++i) out += rec.DigitAt(rec.exponent + i);
}

void AppendGeneral(std::string& out, const TFloatRec& rec, int precision, int expDigits, const TFormatSettings& fs) {
    if (rec.IsZero()) {
        out += '0';
        return;
    }
    if (rec.negative) out += '-';
    // Scientific form when the integer part is longer than precision or the value is under
    // 0.00001: 0.00001 has exponent -4 and stays "0.00001", while 0.000001 has exponent -5 and
    // becomes "1E-6".
    if (rec.exponent > precision || rec.exponent < -4) {
        out += rec.digits[0];
        if (rec.count > 1) {
            out += fs.DecimalSeparator;
            out.append(rec.digits + 1, rec.count - 1);
        }
        // rec means 0.d × 10^exponent, while the text shows d.ddd, one power lower.
        AppendExponent(out, 'E', rec.exponent - 1, false, expDigits);
        return;
    }
    if (rec.exponent <= 0) {
        out += '0';
        out += fs.DecimalSeparator;
        // 0.0012 has exponent -2, giving "0." then "00" then "12".
        out.append(static_cast<size_t>(-rec.exponent), '0');
        out.append(rec.digits, rec.count);
        return;
    }
    for (int i = 0; i < rec.exponent; ++i) out += rec.DigitAt(i);
    if (rec.count > rec.exponent) {
        out += fs.DecimalSeparator;
        out.append(rec.digits + rec.exponent, rec.count - rec.exponent);
    }
}

// number carries no sign; CurrencyFormat places the symbol for positives, NegCurrFormat places
// sign and symbol for negatives, and values outside the listed cases take the default layouts.
void AppendCurrency(std::string& out, const TFloatRec& rec, int decimals, const TFormatSettings& fs) {
    std::string number;
    AppendFixed(number, rec, decimals, true, fs);
    const std::string& cs = fs.CurrencyString;
    if (!rec.negative) {
        switch (fs.CurrencyFormat) {
            case 1: out += number + cs; break;
            case 2: out += cs + " " + number; break;
            case 3: out += number + " " + cs; break;
            default: out += cs + number; break;
        }
        return;
    }
    switch (fs.NegCurrFormat) {
        case 0: out += "(" + cs + number + ")"; break;
        case 2: out += cs + "-" + number; break;
        case 3: out += cs + number + "-"; break;
        case 4: out += "(" + number + cs + ")"; break;
        case 5: out += "-" + number + cs; break;
        case 6: out += number + "-" + cs; break;
        case 7: out += number + cs + "-"; break;
        case 8: out += "-" + number + " " + cs; break;
        case 9: out += "-" + cs + " " + number; break;
        case 10: out += number + " " + cs + "-"; break;
        case 11: out += cs + " " + number + "-"; break;
        case 12: out += cs + " -" + number; break;
        case 13: out += number + "- " + cs; break;
        case 14: out += "(" + cs + " " + number + ")"; break;
        case 15: out += "(" + number + " " + cs + ")"; break;
        default: out += "-" + cs + number; break;
    }
}

}  // namespace

namespace {

// The digits of a scientific to_chars text ("d.ddde+x") into rec.
void ReadScientific(const char* p, const char* end, TFloatRec& rec) {
    rec.digits[rec.count++] = *p++;
    if (p < end && *p == '.') ++p;
    while (p < end && *p != 'e') rec.digits[rec.count++] = *p++;
    int exp10 = 0;
    // p is at 'e'; skipping it and a '+' leaves what from_chars reads, including a '-'. "1.5e+02"
    // gives exp10 2 and exponent 3, for 0.15 × 10^3.
    std::from_chars(p + 1 + (p[1] == '+'), end, exp10);
    rec.exponent = exp10 + 1;
}

// The value's shortest round-trip digits when there are at most 15 of them
// and the value is normal: then they are also the exact value rounded to 15
// significant digits, since every decimal of up to 15 digits comes back
// unchanged from the nearest double. Far cheaper than writing 40 digits.
bool TryShortestDigits(double a, TFloatRec& rec) {
    // Zero never gets here, and subnormal values take the 40-digit path.
    if (a < std::numeric_limits<double>::min()) return false;
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    const char* e = std::find(buf, res.ptr, 'e');
    // Characters before 'e' less the point: "1.25e+00" has 3 digits and "5e-01" has 1.
    const auto digits = (e - buf) - (e - buf > 1 ? 1 : 0);
    if (digits > 15) return false;
    ReadScientific(buf, res.ptr, rec);
    return true;
}

}  // namespace

TFloatRec FloatToDecimal(double value, int precision, int decimals) {
    TFloatRec rec;
    if (std::isnan(value)) {
        rec.special = TFloatRec::NaN;
        return rec;
    }
    // The sign is set before the infinity test so that -inf gives "-INF"; zero clears it, so -0.0
    // is plain zero.
    rec.negative = value < 0;
    if (std::isinf(value)) {
        rec.special = TFloatRec::Inf;
        return rec;
    }
    const double a = std::fabs(value);
    if (a == 0) {
        rec.negative = false;
        return rec;
    }
    // With precision exactly 15, the shortest digits (when there are at most 15) already are the
    // rounded result and skip RoundAt; every other case rounds the 40 source digits half away to
    // precision clamped to 1..40.
    if (precision != 15 || !TryShortestDigits(a, rec)) {
        char buf[80];
        const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, SourceDigits - 1);
        ReadScientific(buf, res.ptr, rec);
        RoundAt(rec, ClampInt(precision, 1, SourceDigits));
    }
    // decimals count from the point: 2.345 with 2 decimals has exponent 1 and digits "2345", so
    // keep is 3 and the '5' rounds up to 2.35.
    if (decimals < NoDecimalLimit) RoundAt(rec, rec.exponent + decimals);
    StripTrailingZeros(rec);
    return rec;
}

void AppendGroupedDigits(std::string& out, std::string_view digits, std::string_view sep) {
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        const size_t left = n - 1 - i;
        // left is how many digits follow; a separator goes where that is a positive multiple of
        // three, so "1234567" becomes "1,234,567".
        if (left > 0 && left % 3 == 0) out += sep;
    }
}

std::string SpecialFloatText(const TFloatRec& rec) {
    if (rec.special == TFloatRec::NaN) return "NAN";
    return rec.negative ? "-INF" : "INF";
}

void AppendExponent(std::string& out, char letter, int exponent, bool alwaysSign, int minDigits) {
    out += letter;
    if (exponent < 0) {
        out += '-';
    } else if (alwaysSign) {
        out += '+';
    }
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, exponent < 0 ? -exponent : exponent);
    const auto len = static_cast<int>(res.ptr - buf);
    // Zeros pad the exponent to minDigits: 5 with 3 gives "005".
    if (len < minDigits) out.append(static_cast<size_t>(minDigits - len), '0');
    out.append(buf, res.ptr);
}

namespace {

// The exponent form: one digit, the point and precision - 1 more, "E",
// sign and at least expDigits exponent digits.
void AppendExponentForm(std::string& out, const TFloatRec& rec, int precision, int expDigits,
                        const TFormatSettings& fs) {
    if (rec.negative) out += '-';
    // Exactly precision digits, padded with zeros: 1.5 with precision 4 and expDigits 2 gives
    // "1.500E+00".
    out += rec.DigitAt(0);
    if (precision > 1) {
        out += fs.DecimalSeparator;
        for (int i = 1; i < precision; ++i) out += rec.DigitAt(i);
    }
    // Zero has exponent 0, which would print -1; here it prints 0.
    AppendExponent(out, 'E', rec.IsZero() ? 0 : rec.exponent - 1, true, expDigits);
}

// The fixed kinds, from digits already rounded to decimals places.
void AppendFixedKind(std::string& out, const TFloatRec& rec, TFloatFormat format, int decimals,
                     const TFormatSettings& fs) {
    if (format == ffCurrency) {
        AppendCurrency(out, rec, decimals, fs);
        return;
    }
    // Values that rounded away lost their sign in StripTrailingZeros, so no "-0.00" appears.
    if (rec.negative) out += '-';
    AppendFixed(out, rec, decimals, format == ffNumber, fs);
}

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

static_assert(sizeof(TFloatRec::digits) == MaxDecimalDigits, "a record holds every digit of an exact decimal");

[[noreturn]] void NotAPlainDecimal(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a decimal number of at most " +
                        std::to_string(MaxDecimalDigits) + " significant digits");
}

}  // namespace

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    // Float text is limited to 1..18 significant digits whatever the caller asks.
    precision = ClampInt(precision, 1, 18);
    std::string out;
    switch (format) {
        case ffGeneral:
        case ffExponent: {
            const TFloatRec rec = FloatToDecimal(value, precision);
            if (rec.special != TFloatRec::None) return SpecialFloatText(rec);
            digits = ClampInt(digits, 0, 4);
            if (format == ffGeneral)
                AppendGeneral(out, rec, precision, digits, fs);
            else
                AppendExponentForm(out, rec, precision, digits, fs);
            return out;
        }
        case ffFixed:
        case ffNumber:
        case ffCurrency: {
            digits = ClampInt(digits, 0, 18);
            // Fixed kinds round to at most 15 significant digits and then to digits places.
            const TFloatRec rec = FloatToDecimal(value, std::min(precision, 15), digits);
            if (rec.special != TFloatRec::None) return SpecialFloatText(rec);
            // More integer digits than precision gives general form instead: 1e20 with precision
            // 15 has exponent 21 and prints "1E20".
            if (rec.exponent > precision) return FloatToStrF(value, ffGeneral, precision, 0, fs);
            AppendFixedKind(out, rec, format, digits, fs);
            return out;
        }
    }
    return out;
}

bool IsPlainDecimal(std::string_view text) {
    // Accepts an optional '-', one or more digits and, if a point follows, one or more digits
    // after it: "5.", ".5", "+5", "1.2.3" and "" fail, and without a point the fraction counts as
    // present.
    if (text.starts_with('-')) text.remove_prefix(1);
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
    auto digits = [](std::string_view part) { return !part.empty() && std::all_of(part.begin(), part.end(), IsDigitChar); };
    return digits(whole) && digits(fraction);
}

int SignificantDigits(std::string_view text) {
    size_t first = text.find_first_of("123456789");
    if (first == std::string_view::npos) return 0;
    const size_t point = text.find('.');
    size_t end = text.size();
    if (point != std::string_view::npos)
        while (end > point + 1 && text[end - 1] == '0') --end;
    int count = 0;
    for (size_t i = first; i < end; ++i) count += IsDigitChar(text[i]) ? 1 : 0;
    return count;
}

bool PlainDecimalToDecimal(std::string_view text, TFloatRec& rec, int precision, int decimals) {
    rec = TFloatRec();
    if (!IsPlainDecimal(text)) return false;
    rec.negative = text.starts_with('-');
    if (rec.negative) text.remove_prefix(1);
    // npos is larger than any size, so a text without a point gets point = size.
    const size_t point = std::min(text.find('.'), text.size());
    size_t first = text.find_first_of("123456789");
    if (first == std::string_view::npos) {  // zero
        rec.negative = false;
        return true;
    }
    // The first significant digit before the point gives a positive
    // exponent, one after it a negative (or zero) one.
    rec.exponent = first < point ? static_cast<int>(point - first) : -static_cast<int>(first - point - 1);
    // From the exponent just computed: "0123.45" gives first 1, point 4 and exponent 3, while
    // "0.0045" gives first 4, point 1 and exponent -2, i.e. 0.45 × 10^-2. More than 330 integer
    // digits are refused, which keeps AppendFixed's buffer large enough.
    if (rec.exponent > 330) return false;
    for (size_t i = first; i < text.size(); ++i) {
        // Skips the point; digits are copied from the first significant one.
        if (!IsDigitChar(text[i])) continue;
        if (rec.count == static_cast<int>(sizeof rec.digits)) {
            // Only zeros may follow what the record holds.
            if (text.find_first_of("123456789", i) != std::string_view::npos) return false;
            break;
        }
        rec.digits[rec.count++] = text[i];
    }
    // Trailing zeros of the text ("00" in "-0123.4500") are dropped, so count holds significant
    // digits only.
    StripTrailingZeros(rec);
    // A precision under 1 still keeps one digit.
    if (precision < NoDecimalLimit) RoundAt(rec, std::max(precision, 1));
    if (decimals < NoDecimalLimit) RoundAt(rec, rec.exponent + decimals);
    StripTrailingZeros(rec);
    return true;
}

std::string DecimalToStrF(std::string_view text, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& fs) {
    TFloatRec rec;
    const bool general = format == ffGeneral || format == ffExponent;
    if (general) precision = ClampInt(precision, 1, MaxDecimalDigits);
    // General kinds round only to precision significant digits and fixed kinds only to digits
    // places, so a fixed decimal keeps every integer digit and never switches to exponent form.
    digits = general ? ClampInt(digits, 0, 4) : ClampInt(digits, 0, MaxDecimalDigits);
    if (!PlainDecimalToDecimal(text, rec, general ? precision : NoDecimalLimit, general ? NoDecimalLimit : digits))
        NotAPlainDecimal(text);
    std::string out;
    if (format == ffGeneral)
        AppendGeneral(out, rec, precision, digits, fs);
    else if (format == ffExponent)
        AppendExponentForm(out, rec, precision, digits, fs);
    else
        AppendFixedKind(out, rec, format, digits, fs);
    return out;
}

std::string DecimalToStr(std::string_view text, const TFormatSettings& fs) {
    if (!IsPlainDecimal(text)) NotAPlainDecimal(text);
    const size_t point = text.find('.');
    // Without a point the text is returned as given, so "-007" stays "-007"; otherwise only the
    // point is swapped for DecimalSeparator.
    if (point == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, point));
    out += fs.DecimalSeparator;
    out += text.substr(point + 1);
    return out;
}

// Precision 15 lets FloatToDecimal use the shortest round-trip digits.
std::string FloatToStr(double value, const TFormatSettings& fs) { return FloatToStrF(value, ffGeneral, 15, 0, fs); }


std::string CurrToStr(double value, const TFormatSettings& fs) {
    // 15 significant digits first, then 4 decimal places; after that no nonzero amount has an
    // exponent below -3, so the small-value switch of AppendGeneral cannot fire.
    const TFloatRec rec = FloatToDecimal(value, 15, 4);
    if (rec.special != TFloatRec::None) return SpecialFloatText(rec);
    std::string out;
    AppendGeneral(out, rec, 19, 0, fs);  // a currency amount never switches to scientific form
    return out;
}


}  // namespace brevan
