// Number formatting and parsing with the rules of the scripts' language:
// Format with its % items, FormatFloat pictures, general float text
// with 15 significant digits, and the strict integer and float readers.
//
// Every routine that depends on formats takes a TFormatSettings: there are
// no process-wide formats. Errors are EConvertError with the system's texts.
//
// Rounding: decimal places are cut by rounding half away from zero on the
// value's 15 significant decimal digits, so a value stored as 1.005 shows as
// 1.01 with two decimals, as a reader of the number expects.
#pragma once

#include "rtl/FormatSettings.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace brevan {

// One argument of Format. Texts are held as views: the text must outlive the
// call (true for temporaries written in the argument list).
class FormatArg {
public:
    enum class Kind : uint8_t { Int, UInt, Float, String, Char, Bool, Decimal };

    template <class T>
        requires std::is_integral_v<T>
    FormatArg(T v) noexcept {  // NOLINT(google-explicit-constructor)
        if constexpr (std::is_same_v<T, bool>) {
            kind_ = Kind::Bool;
            int_ = v ? 1 : 0;
        } else if constexpr (std::is_same_v<T, char>) {
            kind_ = Kind::Char;
            char_ = v;
        } else if constexpr (std::is_signed_v<T> || sizeof(T) < sizeof(uint64_t)) {
            kind_ = Kind::Int;
            int_ = static_cast<int64_t>(v);
            wide_ = sizeof(T) > 4;
        } else {
            kind_ = Kind::UInt;
            uint_ = static_cast<uint64_t>(v);
            wide_ = true;
        }
    }
    FormatArg(double v) noexcept : kind_(Kind::Float), float_(v) {}  // NOLINT
    FormatArg(float v) noexcept : kind_(Kind::Float), float_(v) {}   // NOLINT
    FormatArg(long double v) noexcept : kind_(Kind::Float), float_(static_cast<double>(v)) {}  // NOLINT
    FormatArg(const char* s) noexcept : kind_(Kind::String), text_(s != nullptr ? s : "") {}  // NOLINT
    FormatArg(std::string_view s) noexcept : kind_(Kind::String), text_(s) {}  // NOLINT
    FormatArg(const std::string& s) noexcept : kind_(Kind::String), text_(s) {}  // NOLINT
    // An exact decimal in plain form ("-12345678901234567.8900": optional
    // "-", digits, optionally "." and digits), which the float items write
    // digit for digit instead of through a double.
    static FormatArg Decimal(std::string_view plainText) noexcept {
        FormatArg arg(plainText);
        arg.kind_ = Kind::Decimal;
        return arg;
    }

    Kind kind() const { return kind_; }
    int64_t AsInt() const { return int_; }
    uint64_t AsUInt() const { return uint_; }
    double AsFloat() const { return float_; }
    // The text of a String, Char or Decimal argument.
    std::string_view AsText() const { return kind_ == Kind::Char ? std::string_view(&char_, 1) : text_; }
    // True for 64-bit integers (an unsigned view of a negative 32-bit value has 32 bits).
    bool IsWide() const { return wide_; }

private:
    Kind kind_;
    bool wide_ = false;
    char char_ = 0;
    union {
        int64_t int_ = 0;
        uint64_t uint_;
        double float_;
    };
    std::string_view text_;
};

// Format("%s=%d", {"a", 5}). Items: "%" [index ":"] ["-"] [width]
// ["." precision] type, with "*" taking width, precision or index from the
// next argument, "%%" for a percent sign, and the types d u x (integers),
// e f g n m (floats), s (texts). Widths and text precisions count characters.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args, const TFormatSettings& fs);
std::string Format(std::string_view fmt, std::span<const FormatArg> args, const TFormatSettings& fs);
// Format with the C formats: texts that read the same in every locale (the
// system's messages, generated names, SQL text).
std::string FormatFixed(std::string_view fmt, std::initializer_list<FormatArg> args);
// Appends the formatted text to out.
void FormatTo(std::string& out, std::string_view fmt, std::span<const FormatArg> args, const TFormatSettings& fs);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// General format, 15 significant digits, no thousands separator, scientific
// below 0.00001 or above 15 integer digits ("1E-6", "1.5E20").
std::string FloatToStr(double value, const TFormatSettings& fs);
// precision: significant digits (1..18); digits: minimum exponent digits
// (ffGeneral, ffExponent) or decimal places (ffFixed, ffNumber, ffCurrency).
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);
// Pictures: 0 # . , E+ E- e+ e-, quoted text, up to three sections
// "positive;negative;zero". An empty picture gives the general format.
std::string FormatFloat(std::string_view picture, double value, const TFormatSettings& fs);
// General format of the value rounded to 4 decimal places (currency amounts).
std::string CurrToStr(double value, const TFormatSettings& fs);

// Exact decimals: plain text ("-123.4500": optional "-", digits, optionally
// "." and digits; no blanks, no exponent), as drivers give NUMERIC values.
bool IsPlainDecimal(std::string_view text);
// Significant digits of a plain decimal: from the first non-zero digit to
// the last digit, trailing zeros after the point not counted
// ("0.0012300" has 3, "1200" has 4, "-0.00" none).
int SignificantDigits(std::string_view plainText);
// The most significant digits the float text keeps (FloatToStr): a decimal
// with more is written from its own digits, which a double would round.
inline constexpr int FloatTextDigits = 15;
// Decimals of more significant digits than this, or of more than 330
// integer digits, are refused by DecimalToStrF.
inline constexpr int MaxDecimalDigits = 80;

// A plain decimal laid out as FloatToStrF lays out a float, from its own
// digits: rounded (half away from zero) only to the decimal places of
// ffFixed, ffNumber and ffCurrency, which never switch to scientific form,
// or to the significant digits (precision) of ffGeneral and ffExponent.
// Raises EConvertError for a text that is not plain or has too many digits.
std::string DecimalToStrF(std::string_view plainText, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& fs);
// The plain decimal as it is, with the settings' decimal separator
// (EConvertError for a text that is not plain).
std::string DecimalToStr(std::string_view plainText, const TFormatSettings& fs);

std::string IntToStr(int64_t value);
// Upper-case hexadecimal with at least digits digits; negative values show
// their two's complement in the width of their type.
std::string IntToHex(int32_t value, int digits);
std::string IntToHex(int64_t value, int digits);
std::string IntToHex(uint32_t value, int digits);
std::string IntToHex(uint64_t value, int digits);

// Decimal number with the settings' decimal separator and an optional
// exponent; blanks before and after are allowed.
bool TryStrToFloat(std::string_view s, double& value, const TFormatSettings& fs);
// Raises EConvertError "'<s>' is not a valid floating point value".
double StrToFloat(std::string_view s, const TFormatSettings& fs);
double StrToFloatDef(std::string_view s, double def, const TFormatSettings& fs);

// Decimal, or hexadecimal after "$", "0x" or "x"; optional sign; blanks
// before the number are allowed, none after it. Hexadecimal fills the
// type's bits ("$FFFFFFFF" is -1 as a 32-bit value).
bool TryStrToInt(std::string_view s, int& value);
bool TryStrToInt64(std::string_view s, int64_t& value);
// Raise EConvertError "'<s>' is not a valid integer value".
int StrToInt(std::string_view s);
int64_t StrToInt64(std::string_view s);
int StrToIntDef(std::string_view s, int def);
int64_t StrToInt64Def(std::string_view s, int64_t def);

}  // namespace brevan
