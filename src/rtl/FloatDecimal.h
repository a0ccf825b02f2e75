// Decimal digits of a double, rounded the way the number formatters need:
// half away from zero, first to a number of significant digits and then to a
// number of decimal places. Shared by FloatToStrF, FormatFloat and Format.
#pragma once

#include "rtl/FormatSettings.h"

#include <string>
#include <string_view>

namespace brevan {

struct TFloatRec {
    enum Special { None, NaN, Inf };
    Special special = None;
    bool negative = false;
    // value = 0.d1d2d3... * 10^exponent; zero has no digits and exponent 0.
    int exponent = 0;
    int count = 0;  // significant digits, without trailing zeros
    // 40 from a double, up to MaxDecimalDigits from an exact decimal.
    char digits[80] = {};

    bool IsZero() const { return special == None && count == 0; }
    // The digit at a position (0 = first significant digit); '0' outside.
    char DigitAt(int i) const { return i >= 0 && i < count ? digits[i] : '0'; }
};

inline constexpr int NoDecimalLimit = 9999;

// precision: significant digits kept (1..40); decimals: decimal places kept.
// A value that rounds to zero is zero and not negative.
TFloatRec FloatToDecimal(double value, int precision, int decimals = NoDecimalLimit);
// The digits of a plain decimal ("-0123.4500"), exactly, rounded to
// precision significant digits and then to decimals places, like
// FloatToDecimal; false when it is not plain or has more significant digits
// than a TFloatRec holds or more than 330 integer digits.
bool PlainDecimalToDecimal(std::string_view text, TFloatRec& rec, int precision = NoDecimalLimit,
                           int decimals = NoDecimalLimit);

// Appends integer digits with the thousands separator between groups of three.
void AppendGroupedDigits(std::string& out, std::string_view digits, std::string_view thousandSeparator);

// Text of the special values: "NAN", "INF", "-INF".
std::string SpecialFloatText(const TFloatRec& rec);

// Appends the exponent part: letter, sign ('+' always or only '-') and at
// least minDigits digits.
void AppendExponent(std::string& out, char letter, int exponent, bool alwaysSign, int minDigits);

}  // namespace brevan
