/*
 * Converts between TBcd, a packed decimal of two digits per byte with precision, scale and sign,
 * and text, doubles and 64-bit integers. Text, doubles and integers reach a TBcd through
 * StrToBcdChecked: it expands exponent notation, cuts the fraction to 11 decimals and drops
 * thousand separators, then validates and packs the digits. The way back to text or a double, and
 * comparison, all go through BcdToStr.
 */
#include "XALDAC/ODBCBcd.h"

#include <algorithm>
#include <charconv>

#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Digits kept after the decimal point: plain text is cut to this many, and exponent text is
// rounded to it.
constexpr int MaxDecimals = 11;
constexpr int ExponentSignificantDigits = 18;

// The message quotes the caller's original text, not the normalized text being parsed.
[[noreturn]] void InvalidBcd(std::string_view text) {
    throw EBcdException(std::string(text) + " is not a valid BCD value");
}

// A decimal as text: digits (no sign, no separator) and the scale.
struct TDigits {
    bool Negative = false;
    std::string Digits;
    int Scale = 0;
};

// Packs validated digits; leading zeros of the integer part are dropped.
TBcd Pack(TDigits value, std::string_view input) {
    // Integer digits are those before the last Scale, and only these lose leading zeros: "007.50"
    // (digits 00750, scale 2) packs as 750 with precision 3, scale 2.
    size_t integerDigits = value.Digits.size() - value.Scale;
    size_t leading = 0;
    while (leading < integerDigits && value.Digits[leading] == '0')
        ++leading;
    value.Digits.erase(0, leading);
    // Only an all-zero integer with no fraction empties the digits, as "000" does; "0.00" keeps
    // its two fraction zeros.
    if (value.Digits.empty())
        return ZeroBcd();
    // More digits than a TBcd holds raise rather than dropping any.
    if (value.Digits.size() > MaxBcdDigits)
        InvalidBcd(input);
    TBcd result;
    result.Precision = static_cast<std::uint8_t>(value.Digits.size());
    result.Scale = static_cast<std::uint8_t>(value.Scale);
    // A value whose digits are all zero, like "-0.00", is stored as not negative.
    result.Negative = value.Negative && value.Digits.find_first_not_of('0') != std::string::npos;
    for (size_t i = 0; i < value.Digits.size(); ++i)
        result.SetDigit(static_cast<int>(i), value.Digits[i] - '0');
    return result;
}

// Step 3: only "-" (leading), digits and one decimal separator.
TBcd ConvertPlain(std::string_view text, std::string_view decimalSeparator, std::string_view input) {
    // An empty text counts as zero; a lone "-" has no digits and raises below.
    if (text.empty() || text == "0")
        return ZeroBcd();
    TDigits value;
    size_t pos = 0;
    if (text[0] == '-') {
        value.Negative = true;
        pos = 1;
    }
    bool separatorSeen = false;
    while (pos < text.size()) {
        char c = text[pos];
        if (c >= '0' && c <= '9') {
            value.Digits += c;
            if (separatorSeen)
                ++value.Scale;
            ++pos;
        } else if (!separatorSeen && !decimalSeparator.empty() && text.substr(pos).starts_with(decimalSeparator)) {
            separatorSeen = true;
            pos += decimalSeparator.size();
        } else {
            InvalidBcd(input);
        }
    }
    if (value.Digits.empty())
        InvalidBcd(input);
    return Pack(std::move(value), input);
}

// A floating text rounded to 18 significant digits, shown with 11 decimals.
std::string ExponentToPlain(std::string_view text, std::string_view decimalSeparator, std::string_view input) {
    // from_chars needs "." and rejects a leading "+". The whole text must be consumed, so trailing
    // characters or a value outside double range raise.
    std::string normal = Trim(text);
    if (!decimalSeparator.empty() && decimalSeparator != ".")
        normal = StringReplace(normal, decimalSeparator, ".");
    double x = 0;
    const char* begin = normal.data();
    const char* end = begin + normal.size();
    if (!normal.empty() && *begin == '+')
        ++begin;
    auto [last, error] = std::from_chars(begin, end, x);
    if (error != std::errc() || last != end)
        InvalidBcd(input);
    // 18 significant digits, then the exact decimal form of that rounding
    // (to_chars: the same digits in every locale).
    char scientific[64];
    // Precision counts digits after the point, so 17 gives 18 significant digits: 1000 becomes
    // "1.00000000000000000e+03". from_chars takes no "+" in the exponent, so it is skipped below.
    const char* scientificEnd =
        std::to_chars(scientific, scientific + sizeof scientific, x, std::chars_format::scientific,
                      ExponentSignificantDigits - 1).ptr;
    const char* e = std::find(static_cast<const char*>(scientific), scientificEnd, 'e');
    std::string mantissa(static_cast<const char*>(scientific), e);
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), scientificEnd, exponent);
    bool negative = mantissa[0] == '-';
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9')
            digits += c;
    // digits[0] sits at 10^exponent; place the point.
    int integerDigits = exponent + 1;
    // The exponent sets how many digits precede the point: 3 gives integer part "1000". An
    // exponent of -3 pads two zeros in front, so every digit falls in the fraction, as in 0.0015.
    if (integerDigits <= 0) {
        digits.insert(0, static_cast<size_t>(-integerDigits), '0');
        integerDigits = 0;
    } else if (integerDigits > static_cast<int>(digits.size())) {
        digits.append(static_cast<size_t>(integerDigits) - digits.size(), '0');
    }
    std::string integerPart = digits.substr(0, integerDigits);
    std::string fractionPart = digits.substr(integerDigits);
    // Round half away from zero to 11 decimals.
    fractionPart.append(MaxDecimals + 1, '0');
    bool roundUp = fractionPart[MaxDecimals] >= '5';
    std::string kept = (integerPart.empty() ? "0" : integerPart) + fractionPart.substr(0, MaxDecimals);
    // The carry runs left through nines into the integer part. When every kept digit is 9, a
    // leading 1 is inserted: kept "999999999999" (9.99999999999) becomes "1000000000000", printed
    // as 10.00000000000.
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0)
            ++kept[i];
        else
            kept.insert(0, "1");
    }
    std::string result = negative ? "-" : "";
    // The last 11 kept digits are the fraction, so the text always has exactly 11 decimals.
    result += kept.substr(0, kept.size() - MaxDecimals) + '.' + kept.substr(kept.size() - MaxDecimals);
    return result;
}

}  // namespace

int TBcd::Digit(int index) const {
    // Two digits per byte, with the even index in the high nibble: digit 3 is the low nibble of
    // Fraction[1].
    std::uint8_t byte = Fraction[index / 2];
    return index % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

void TBcd::SetDigit(int index, int digit) {
    std::uint8_t& byte = Fraction[index / 2];
    if (index % 2 == 0)
        byte = static_cast<std::uint8_t>((byte & 0x0F) | (digit << 4));
    else
        byte = static_cast<std::uint8_t>((byte & 0xF0) | digit);
}

TBcd ZeroBcd() {
    // Parsing returns this same shape for "", "0" and an all-zero integer without fraction,
    // whatever the text looked like.
    TBcd zero;
    zero.Precision = 8;
    zero.Scale = 2;
    return zero;
}

TBcd StrToBcdChecked(std::string_view text, std::string_view decimalSeparator,
                     std::string_view thousandSeparator) {
    std::string work;
    // An e or E anywhere selects the exponent path. Its output uses "." and has no thousand
    // separators, so both are reset for the plain parse.
    if (text.find_first_of("eE") != std::string_view::npos) {
        work = ExponentToPlain(text, decimalSeparator, text);
        decimalSeparator = ".";
        thousandSeparator = "";
    } else {
        work = text;
        // Plain text is cut, not rounded, after 11 decimals: "1.123456789012345" becomes
        // "1.12345678901". decimals is only used when the separator was found.
        size_t separator = decimalSeparator.empty() ? std::string::npos : work.find(decimalSeparator);
        size_t decimals = separator + decimalSeparator.size();
        if (separator != std::string::npos && work.size() - decimals > MaxDecimals)
            work.resize(decimals + MaxDecimals);
    }
    // A thousand separator equal to the decimal separator is left alone so the decimal point
    // survives.
    if (!thousandSeparator.empty() && thousandSeparator != decimalSeparator)
        work = StringReplace(work, thousandSeparator, "");
    return ConvertPlain(work, decimalSeparator, text);
}

TBcd FloatToBcdValue(double x) {
    // 14 significant digits, plain or with an exponent as printf's %.14G
    // chooses, written the same in every locale.
    char text[64];
    // 0.1 gives "0.1" rather than its longer binary expansion. Very large or small magnitudes come
    // out with an exponent, which StrToBcdChecked expands.
    const char* end = std::to_chars(text, text + sizeof text, x, std::chars_format::general, 14).ptr;
    return StrToBcdChecked(std::string_view(text, static_cast<size_t>(end - text)), ".", "");
}

std::string BcdToStr(const TBcd& value, std::string_view decimalSeparator) {
    // Integer digits are precision minus scale, which is negative when the scale exceeds the
    // precision: precision 2, scale 4, digits 12 gives "0.0012".
    int integerDigits = value.Precision - value.Scale;
    std::string integerPart;
    for (int i = 0; i < integerDigits; ++i)
        if (!integerPart.empty() || value.Digit(i) != 0)
            integerPart += static_cast<char>('0' + value.Digit(i));
    std::string fractionPart;
    for (int i = std::max(integerDigits, 0); i < value.Precision; ++i)
        fractionPart += static_cast<char>('0' + value.Digit(i));
    if (integerDigits < 0)
        fractionPart.insert(0, static_cast<size_t>(-integerDigits), '0');
    // Trailing fraction zeros are dropped, so precision 5, scale 2, digits 01230 prints "12.3". A
    // zero prints "0" with no sign.
    while (!fractionPart.empty() && fractionPart.back() == '0')
        fractionPart.pop_back();
    std::string result = value.Negative && !(integerPart.empty() && fractionPart.empty()) ? "-" : "";
    result += integerPart.empty() ? "0" : integerPart;
    if (!fractionPart.empty())
        result += std::string(decimalSeparator) + fractionPart;
    return result;
}

double BcdToDouble(const TBcd& value) {
    return StrToFloat(BcdToStr(value), CFormats());
}

TBcd Int64ToBcd(std::int64_t value) {
    // Goes through decimal text with "." and no thousand separator, so it meets the same
    // validation and digit limit.
    return StrToBcdChecked(IntToStr(value), ".", "");
}

int BcdCompare(const TBcd& a, const TBcd& b) {
    std::string x = BcdToStr(a);
    std::string y = BcdToStr(b);
    // A sign difference decides at once; zero never carries "-", since BcdToStr drops it.
    bool xNegative = x[0] == '-';
    bool yNegative = y[0] == '-';
    if (xNegative != yNegative)
        return xNegative ? -1 : 1;
    auto split = [](const std::string& s, bool negative) {
        std::string body = negative ? s.substr(1) : s;
        size_t point = body.find('.');
        std::string integer = body.substr(0, point);
        std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
        return std::pair{integer, fraction};
    };
    auto [xi, xf] = split(x, xNegative);
    auto [yi, yf] = split(y, yNegative);
    int result = 0;
    // BcdToStr strips leading zeros, so a longer integer part is the larger magnitude: 12.5
    // against 9.75 gives 1. Equal lengths compare digit by digit as strings.
    if (xi.size() != yi.size())
        result = xi.size() < yi.size() ? -1 : 1;
    else if (xi != yi)
        result = xi < yi ? -1 : 1;
    else {
        // Fractions are padded to equal width, so "5" and "25" compare as 50 against 25.
        size_t width = std::max(xf.size(), yf.size());
        xf.resize(width, '0');
        yf.resize(width, '0');
        result = xf == yf ? 0 : (xf < yf ? -1 : 1);
    }
    // Between two negatives the larger magnitude is the smaller value, so the result flips.
    return xNegative ? -result : result;
}

}  // namespace brevan
