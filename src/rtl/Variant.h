// A tagged value of one of the system's data types: what parameters, fields
// and scripts exchange when the type is only known at run time.
//
// Conversions follow the classic variant rules: empty reads as 0 / "" /
// false; null reads as "" through AsString and raises EVariantTypeCastError
// for every other target; numbers convert to each other (floating values to
// integers by rounding half to even). Texts are written and read in the same
// form in every locale (CFormats: "." decimals, yyyy-mm-dd hh:nn:ss dates).
// A decimal (FMTBcd) value is held exactly as its canonical text ("-12.345",
// "." separator, no exponent), so no digit is lost on its way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Exception.h"

namespace brevan {

enum class TVarType : std::uint8_t {
    varEmpty,
    varNull,
    varSmallint,  // 16-bit signed
    varInteger,   // 32-bit signed
    varSingle,
    varDouble,
    varCurrency,  // 64-bit fixed point, units of 1/10 000
    varDate,      // TDateTime
    varBoolean,
    varByte,
    varWord,      // 16-bit unsigned
    varLongWord,  // 32-bit unsigned
    varInt64,
    varString,    // UTF-8 text
    varByteArray,
    varFMTBcd,    // decimal, held as canonical text
};

using TBytes = std::vector<std::uint8_t>;

// A currency amount in units of 1/10 000.
struct TCurrency {
    std::int64_t Units = 0;
    static TCurrency FromDouble(double value);
    double ToDouble() const { return static_cast<double>(Units) / 10000.0; }
    bool operator==(const TCurrency&) const = default;
};

// A value that cannot be converted to the asked type:
// "Could not convert variant of type (%s) into type (%s)".
class EVariantTypeCastError : public EConvertError {
public:
    using EConvertError::EConvertError;
};
// A value out of the range of the asked type:
// "Overflow while converting variant of type (%s) into type (%s)".
class EVariantOverflowError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

class Variant {
public:
    Variant() = default;  // empty
    Variant(std::int16_t v) : FType(TVarType::varSmallint) { FInt = v; }
    Variant(std::int32_t v) : FType(TVarType::varInteger) { FInt = v; }
    Variant(long v) : FType(TVarType::varInt64) { FInt = v; }
    Variant(long long v) : FType(TVarType::varInt64) { FInt = v; }
    Variant(std::uint8_t v) : FType(TVarType::varByte) { FInt = v; }
    Variant(std::uint16_t v) : FType(TVarType::varWord) { FInt = v; }
    Variant(std::uint32_t v) : FType(TVarType::varLongWord) { FInt = v; }
    Variant(float v) : FType(TVarType::varSingle) { FFloat = v; }
    Variant(double v) : FType(TVarType::varDouble) { FFloat = v; }
    Variant(bool v) : FType(TVarType::varBoolean) { FInt = v ? 1 : 0; }
    Variant(TCurrency v) : FType(TVarType::varCurrency) { FInt = v.Units; }
    Variant(std::string v) : FType(TVarType::varString), FText(std::move(v)) {}
    Variant(std::string_view v) : Variant(std::string(v)) {}
    Variant(const char* v) : Variant(std::string(v ? v : "")) {}
    Variant(TBytes v) : FType(TVarType::varByteArray), FBytes(std::move(v)) {}

    static Variant Null();
    static Variant FromDate(TDateTime value);
    // text: a decimal number with "." as separator, optional "-" sign.
    // Raises EConvertError when it is not one. Stored in canonical form.
    static Variant FromDecimalText(std::string_view text);

    TVarType VarType() const { return FType; }
    bool IsEmpty() const { return FType == TVarType::varEmpty; }
    bool IsNull() const { return FType == TVarType::varNull; }
    // Null or empty.
    bool IsNullOrEmpty() const { return IsEmpty() || IsNull(); }
    bool IsText() const { return FType == TVarType::varString; }

    std::string AsString() const;
    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    TCurrency AsCurrency() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    TBytes AsBytes() const;
    // Canonical decimal text ("." separator) of a numeric value.
    std::string AsDecimalText() const;

    // Direct access without conversion (valid for the matching type only).
    const std::string& Text() const { return FText; }
    const TBytes& Bytes() const { return FBytes; }

    // Same type and same value.
    bool operator==(const Variant& other) const;

private:
    [[noreturn]] void CastError(TVarType target) const;
    [[noreturn]] void OverflowError(TVarType target) const;
    bool TryTextToDouble(double& value) const;
    std::int64_t ToInt64(TVarType target) const;

    TVarType FType = TVarType::varEmpty;
    union {
        std::int64_t FInt = 0;
        double FFloat;
    };
    std::string FText;  // string, or decimal text
    TBytes FBytes;
};

// Delphi-style type names ("Integer", "Null", "String", ...).
const char* VarTypeName(TVarType type);
// AsString, with "" for null and empty.
inline std::string VarToStr(const Variant& v) { return v.AsString(); }
// Canonical decimal text of a number text written with "." and optional
// exponent; false when text is not a number.
bool TryCanonicalDecimal(std::string_view text, std::string& canonical);

}  // namespace brevan
