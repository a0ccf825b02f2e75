// The decimal value of the ODBC layer: a fixed-point number of up to 64
// digits with a sign and a number of decimal places, exact in both directions
// between text and value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Exception.h"

namespace brevan {

class EBcdException : public Exception {
public:
    using Exception::Exception;
};

constexpr int MaxBcdDigits = 64;

struct TBcd {
    std::uint8_t Precision = 0;  // number of digits held
    std::uint8_t Scale = 0;      // how many of them follow the decimal point
    bool Negative = false;
    // The digits, two per byte (high nibble first), most significant first.
    std::array<std::uint8_t, MaxBcdDigits / 2> Fraction{};

    int Digit(int index) const;
    void SetDigit(int index, int digit);
};

// Zero as the conversions produce it: precision 8, 2 decimal places.
TBcd ZeroBcd();

// Text to decimal by the layer's rules, with the given separators:
// (1) a text with "e"/"E" is read as a floating value and rounded to 18
//     significant digits and 11 decimals; otherwise a text with more than 11
//     characters after the first decimal separator is cut after the 11th;
// (2) the thousands separator (when it differs) is removed everywhere;
// (3) only "-", digits and the decimal separator remain allowed.
// Failure: EBcdException "%s is not a valid BCD value" with the input.
TBcd StrToBcdChecked(std::string_view text, std::string_view decimalSeparator,
                     std::string_view thousandSeparator);

// x in general format with 14 significant digits, converted as above.
TBcd FloatToBcdValue(double x);

// Plain text: "-" when negative, the integer digits (at least "0"), then the
// separator and the decimals without trailing zeros, if any remain.
std::string BcdToStr(const TBcd& value, std::string_view decimalSeparator = ".");
double BcdToDouble(const TBcd& value);
TBcd Int64ToBcd(std::int64_t value);
// Numeric comparison (-1, 0, 1); precision and scale do not matter.
int BcdCompare(const TBcd& a, const TBcd& b);
inline bool operator==(const TBcd& a, const TBcd& b) { return BcdCompare(a, b) == 0; }

}  // namespace brevan
