// Integer text, and the strict readers of integer and float text.
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace brevan {

namespace {

// Writes value in uppercase hexadecimal, padded with leading zeros to digits characters (at most
// 64): Hex(255, 4) gives "00FF", and a digits value below the length pads nothing.
std::string Hex(uint64_t value, int digits) {
    char buf[20];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, 16);
    std::string out;
    const auto len = static_cast<int>(res.ptr - buf);
    if (digits > len) out.append(static_cast<size_t>(std::min(digits, 64) - len), '0');
    // to_chars writes lowercase letters; subtracting 32 turns 'a'..'f' into 'A'..'F'.
    for (const char* p = buf; p < res.ptr; ++p) out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 32) : *p;
    return out;
}

// Reads [blanks] [sign] (digits | ("$" | "0x" | "x") hexdigits) up to the end.
// Decimal values must fit in [-2^(bits-1), 2^(bits-1)-1]; hexadecimal values
// fill the type's bits and are read as two's complement.
bool ParseInteger(std::string_view s, int bits, int64_t& value) {
    size_t i = 0;
    while (i < s.size() && IsBlankByte(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    }
    // An empty text, or one that ends after the sign or the hexadecimal prefix, is rejected.
    if (i >= s.size()) return false;
    const uint64_t hexLimit = bits == 64 ? std::numeric_limits<uint64_t>::max() : (uint64_t{1} << bits) - 1;
    // The negative range reaches one further: for 32 bits the limit is 2147483648 after "-" and
    // 2147483647 otherwise.
    const uint64_t decLimit = (uint64_t{1} << (bits - 1)) - (negative ? 0 : 1);
    const uint64_t limit = hex ? hexLimit : decLimit;
    const unsigned base = hex ? 16 : 10;
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        unsigned d;
        if (c >= '0' && c <= '9') {
            d = static_cast<unsigned>(c - '0');
        } else if (hex && c >= 'a' && c <= 'f') {
            d = static_cast<unsigned>(c - 'a' + 10);
        } else if (hex && c >= 'A' && c <= 'F') {
            d = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        // Checks before multiplying that v * base + d stays within limit, so v itself never
        // overflows; with 32 bits "2147483648" fails at its last digit.
        if (v > (limit - d) / base) return false;
        v = v * base + d;
    }
    // A hexadecimal value with its top bit set becomes negative: "$FFFFFFFF" read with 32 bits
    // gives -1.
    if (hex && bits < 64 && (v >> (bits - 1)) != 0) v |= ~hexLimit;  // sign-extend the top bit
    const auto sv = static_cast<int64_t>(v);
    // Negating in unsigned arithmetic keeps the lowest value in range: "-9223372036854775808"
    // gives v = 2^63 and the result is the minimum int64_t.
    value = negative ? static_cast<int64_t>(0ULL - v) : sv;
    return true;
}

[[noreturn]] void InvalidInteger(std::string_view s) {
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

[[noreturn]] void InvalidFloat(std::string_view s) {
    throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
}

}  // namespace

std::string IntToStr(int64_t value) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string IntToHex(int32_t value, int digits) { return Hex(static_cast<uint32_t>(value), digits); }
std::string IntToHex(int64_t value, int digits) { return Hex(static_cast<uint64_t>(value), digits); }
std::string IntToHex(uint32_t value, int digits) { return Hex(value, digits); }
std::string IntToHex(uint64_t value, int digits) { return Hex(value, digits); }

bool TryStrToInt64(std::string_view s, int64_t& value) { return ParseInteger(s, 64, value); }

bool TryStrToInt(std::string_view s, int& value) {
    int64_t v;
    if (!ParseInteger(s, 32, v)) return false;
    // ParseInteger with 32 bits has already kept v within the range of a 32-bit signed value.
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) InvalidInteger(s);
    return v;
}

int64_t StrToInt64(std::string_view s) {
    int64_t v;
    if (!TryStrToInt64(s, v)) InvalidInteger(s);
    return v;
}

int StrToIntDef(std::string_view s, int def) {
    int v;
    return TryStrToInt(s, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view s, int64_t def) {
    int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& fs) {
    // An empty DecimalSeparator reads as '.'.
    const std::string_view sep = fs.DecimalSeparator.empty() ? std::string_view(".") : fs.DecimalSeparator;
    size_t i = 0;
    size_t end = s.size();
    while (i < end && IsBlankByte(s[i])) ++i;
    while (end > i && IsBlankByte(s[end - 1])) --end;
    // Rebuilt in the form from_chars reads: [-]digits[.digits][e[-]digits].
    std::string text;
    text.reserve(end - i + 2);
    // A leading '+' is dropped because from_chars accepts only '-'.
    if (i < end && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') text += '-';
        ++i;
    }
    int mantissaDigits = 0;
    int leadingIntDigits = 0;  // integer digits after leading zeros: the magnitude
    bool nonZeroSeen = false;
    bool point = false;
    while (i < end) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            text += c;
            ++mantissaDigits;
            if (c != '0') nonZeroSeen = true;
            if (!point && nonZeroSeen) ++leadingIntDigits;
            ++i;
        } else if (!point && s.substr(i, sep.size()) == sep) {
            text += '.';
            point = true;
            i += sep.size();
        } else {
            break;
        }
    }
    // A digit is needed before any exponent, so "", "-", the separator alone and "e5" all fail.
    if (mantissaDigits == 0) return false;
    int64_t exponent = 0;
    if (i < end && (s[i] == 'e' || s[i] == 'E')) {
        text += 'e';
        ++i;
        bool negativeExp = false;
        if (i < end && (s[i] == '+' || s[i] == '-')) {
            negativeExp = s[i] == '-';
            if (negativeExp) text += '-';
            ++i;
        }
        const size_t digitsStart = i;
        while (i < end && s[i] >= '0' && s[i] <= '9') {
            // The exponent is counted only up to 100000 so it cannot overflow; that is enough to
            // tell too large from too small below.
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
            text += s[i++];
        }
        // An 'e' with no digits after it, as in "1e" or "1e+", is rejected.
        if (i == digitsStart) return false;
        if (negativeExp) exponent = -exponent;
    }
    // Anything left over, such as a second separator, a letter or a blank inside the number,
    // rejects the whole text.
    if (i != end) return false;
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // from_chars must consume the whole rebuilt text.
    if (res.ptr != text.data() + text.size()) return false;
    // On a range error from_chars leaves v untouched, so the result is decided from the decimal
    // magnitude: "1e400" gives 1 + 400 > 0 and fails, while "0.001e-400" gives 0 - 400 and becomes
    // zero.
    if (res.ec == std::errc::result_out_of_range) {
        // An all-zero mantissa is zero whatever its exponent.
        if (!nonZeroSeen) {
            v = 0;
        } else if (leadingIntDigits + exponent > 0) {
            return false;  // too large for a double
        } else {
            // An underflow keeps the sign, so "-1e-400" gives -0.0.
            v = text[0] == '-' ? -0.0 : 0.0;  // too small: zero
        }
    } else if (res.ec != std::errc()) {
        return false;
    }
    value = v;
    return true;
}


double StrToFloat(std::string_view s, const TFormatSettings& fs) {
    double v;
    if (!TryStrToFloat(s, v, fs)) InvalidFloat(s);
    return v;
}


double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs) {
    double v;
    return TryStrToFloat(s, v, fs) ? v : def;
}


}  // namespace brevan
