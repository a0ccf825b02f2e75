/*
 * Implements the conversions of a tagged value between its types. Integer kinds and Boolean live
 * in FInt, Currency also in FInt as units of 1/10 000, Single, Double and Date in FFloat, strings
 * and decimal (FMTBcd) text in FText, and byte arrays in FBytes. Each As method switches on FType
 * and either converts or throws, through CastError or OverflowError, an error naming both types.
 * Text is read and written with CFormats(), and decimals are held as the canonical text built by
 * TryCanonicalDecimal.
 */
#include "rtl/Variant.h"

#include <cmath>
#include <limits>

#include "rtl/Format.h"
#include "rtl/FormatDateTime.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Floating value to integer: round half to even, as variants convert.
bool RoundToInt64(double value, std::int64_t& out) {
    if (!std::isfinite(value))
        return false;
    // nearbyint follows the current rounding mode, which by default rounds ties to even: 2.5 gives
    // 2, 3.5 gives 4.
    double rounded = std::nearbyint(value);
    // The bounds are -2^63 and 2^63, both exact doubles; the lower one fits in int64 and is
    // allowed, the upper one does not.
    if (rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0)
        return false;
    out = static_cast<std::int64_t>(rounded);
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TCurrency TCurrency::FromDouble(double value) {
    std::int64_t units = 0;
    // Scaling comes before rounding: 1.23456 gives 12345.6, rounded to 12346 units, which is
    // 1.2346.
    if (!RoundToInt64(value * 10000.0, units))
        throw EVariantOverflowError("Overflow while converting variant of type (Double) into type (Currency)");
    return TCurrency{units};
}

namespace {

// The value of a canonical decimal text ("-12.5"), whatever the C library's locale.
double DecimalTextToDouble(const std::string& text) {
    return StrToFloat(text, CFormats());
}

}  // namespace

// Trims blanks, takes an optional sign, digits with at most one point and an optional exponent,
// then rewrites the number as plain decimal without surplus zeros. For " -0012.50e1 " the digits
// are "001250" with the point after four; the exponent moves it to five, giving integer "00125"
// and fraction "0", which become "-125".
bool TryCanonicalDecimal(std::string_view text, std::string& canonical) {
    std::string_view s = text;
    while (!s.empty() && IsBlankByte(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankByte(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::string digits;
    long long pointPos = -1;  // digits before the point
    size_t i = 0;
    for (; i < s.size(); ++i) {
        if (IsDigit(s[i]))
            digits += s[i];
        else if (s[i] == '.' && pointPos < 0)
            pointPos = static_cast<long long>(digits.size());
        else
            break;
    }
    // Text such as "", "-" or "." has no digits and fails; ".5" and "5." pass.
    if (digits.empty())
        return false;
    if (pointPos < 0)
        pointPos = static_cast<long long>(digits.size());
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E')
            return false;
        ++i;
        bool expNegative = false;
        if (i < s.size() && (s[i] == '-' || s[i] == '+'))
            expNegative = s[i++] == '-';
        // An "e" without exponent digits fails; the cap keeps the exponent near a million at most,
        // which bounds the zero padding below.
        if (i >= s.size())
            return false;
        long long exponent = 0;
        for (; i < s.size(); ++i) {
            if (!IsDigit(s[i]) || exponent > 100000)
                return false;
            exponent = exponent * 10 + (s[i] - '0');
        }
        pointPos += expNegative ? -exponent : exponent;
    }
    // Place the point: pad with zeros on either side as needed.
    if (pointPos < 0) {
        // For "5e-3" the point lands at -2, so the digits become "005" and the result is "0.005".
        digits.insert(0, static_cast<size_t>(-pointPos), '0');
        pointPos = 0;
    }
    if (pointPos > static_cast<long long>(digits.size()))
        digits.append(static_cast<size_t>(pointPos) - digits.size(), '0');
    std::string integer = digits.substr(0, static_cast<size_t>(pointPos));
    std::string fraction = digits.substr(static_cast<size_t>(pointPos));
    // For an all-zero part find_first_not_of returns npos and min clamps the erase to the whole
    // string; in the fraction npos + 1 wraps to 0, which also erases all of it.
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    fraction.erase(std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
    if (integer.empty())
        integer = "0";
    // A zero never gets a minus sign: "-0.000" becomes "0".
    bool zero = integer == "0" && fraction.empty();
    canonical = (negative && !zero ? "-" : "") + integer + (fraction.empty() ? "" : "." + fraction);
    return true;
}

Variant Variant::Null() {
    Variant v;
    v.FType = TVarType::varNull;
    return v;
}

Variant Variant::FromDate(TDateTime value) {
    Variant v(value);
    // The value is retagged as Date, so AsString formats it as a date/time and operator== no
    // longer matches it against a Double.
    v.FType = TVarType::varDate;
    return v;
}

Variant Variant::FromDecimalText(std::string_view text) {
    std::string canonical;
    // Invalid text raises EConvertError; text stored here is canonical, so decimals built from
    // "1.50" and "1.5" compare equal in operator==.
    if (!TryCanonicalDecimal(text, canonical))
        throw EConvertError("'" + std::string(text) + "' is not a valid BCD value");
    Variant v;
    v.FType = TVarType::varFMTBcd;
    v.FText = std::move(canonical);
    return v;
}

const char* VarTypeName(TVarType type) {
    switch (type) {
        case TVarType::varEmpty: return "Empty";
        case TVarType::varNull: return "Null";
        case TVarType::varSmallint: return "Smallint";
        case TVarType::varInteger: return "Integer";
        case TVarType::varSingle: return "Single";
        case TVarType::varDouble: return "Double";
        case TVarType::varCurrency: return "Currency";
        case TVarType::varDate: return "Date";
        case TVarType::varBoolean: return "Boolean";
        case TVarType::varByte: return "Byte";
        case TVarType::varWord: return "Word";
        case TVarType::varLongWord: return "LongWord";
        case TVarType::varInt64: return "Int64";
        case TVarType::varString: return "String";
        case TVarType::varByteArray: return "Array of Byte";
        case TVarType::varFMTBcd: return "FMTBcd";
    }
    // Reached only for a value outside the enumerators.
    return "Unknown";
}

// Always throws, which lets callers end a branch with it in place of a return.
void Variant::CastError(TVarType target) const {
    throw EVariantTypeCastError(std::string("Could not convert variant of type (") + VarTypeName(FType) +
                                ") into type (" + VarTypeName(target) + ")");
}

void Variant::OverflowError(TVarType target) const {
    throw EVariantOverflowError(std::string("Overflow while converting variant of type (") +
                                VarTypeName(FType) + ") into type (" + VarTypeName(target) + ")");
}

bool Variant::TryTextToDouble(double& value) const {
    return TryStrToFloat(FText, value, CFormats());
}

std::string Variant::AsString() const {
    switch (FType) {
        case TVarType::varEmpty:
        case TVarType::varNull:
            return {};
        case TVarType::varSmallint: case TVarType::varInteger: case TVarType::varByte:
        case TVarType::varWord: case TVarType::varLongWord: case TVarType::varInt64:
            return IntToStr(FInt);
        case TVarType::varSingle:
            // Single is written in general format with seven significant digits.
            return FloatToStrF(FFloat, ffGeneral, 7, 0, CFormats());
        case TVarType::varDouble:
            return FloatToStr(FFloat, CFormats());
        case TVarType::varCurrency:
            return CurrToStr(TCurrency{FInt}.ToDouble(), CFormats());
        case TVarType::varDate:
            return DateTimeToStr(FFloat, CFormats());
        case TVarType::varBoolean:
            return FInt ? "True" : "False";
        case TVarType::varString:
            return FText;
        case TVarType::varFMTBcd:
            return FText;
        case TVarType::varByteArray:
            break;
    }
    CastError(TVarType::varString);
}

std::int64_t Variant::AsInt64() const { return ToInt64(TVarType::varInt64); }

// target only chooses the type named in error messages; AsInt64 and AsInteger share this
// conversion.
std::int64_t Variant::ToInt64(TVarType target) const {
    std::int64_t result = 0;
    switch (FType) {
        case TVarType::varEmpty:
            return 0;
        case TVarType::varSmallint: case TVarType::varInteger: case TVarType::varByte:
        case TVarType::varWord: case TVarType::varLongWord: case TVarType::varInt64:
        case TVarType::varBoolean:
            return FInt;
        case TVarType::varCurrency:
            // Exact: units of 1/10 000, rounded half to even.
            result = FInt / 10000;
            if (std::int64_t rest = FInt % 10000; rest > 5000 || rest < -5000 ||
                                                  ((rest == 5000 || rest == -5000) && (result & 1)))
                result += rest > 0 ? 1 : -1;
            return result;
        case TVarType::varSingle: case TVarType::varDouble: case TVarType::varDate:
            if (!RoundToInt64(FFloat, result))
                OverflowError(target);
            return result;
        case TVarType::varString: {
            // An integer text is read exactly first, so "9007199254740993" keeps digits a double
            // would lose; otherwise floating text is rounded half to even, "2.5" giving 2.
            if (TryStrToInt64(Trim(FText), result))
                return result;
            double value = 0;
            if (TryTextToDouble(value) && RoundToInt64(value, result))
                return result;
            break;
        }
        case TVarType::varFMTBcd:
            if (RoundToInt64(DecimalTextToDouble(FText), result))
                return result;
            // A decimal that parsed but lies outside int64 is an overflow, not a cast error.
            OverflowError(target);
        default:
            break;
    }
    CastError(target);
}

std::int32_t Variant::AsInteger() const {
    std::int64_t value = ToInt64(TVarType::varInteger);
    // The 64-bit result is range-checked, so "3000000000" raises an overflow error naming Integer.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        OverflowError(TVarType::varInteger);
    return static_cast<std::int32_t>(value);
}

double Variant::AsDouble() const {
    switch (FType) {
        case TVarType::varEmpty:
            return 0;
        case TVarType::varSmallint: case TVarType::varInteger: case TVarType::varByte:
        case TVarType::varWord: case TVarType::varLongWord: case TVarType::varInt64:
        case TVarType::varBoolean:
            return static_cast<double>(FInt);
        case TVarType::varSingle: case TVarType::varDouble: case TVarType::varDate:
            return FFloat;
        case TVarType::varCurrency:
            return TCurrency{FInt}.ToDouble();
        case TVarType::varFMTBcd:
            return DecimalTextToDouble(FText);
        case TVarType::varString: {
            double value = 0;
            if (TryTextToDouble(value))
                return value;
            break;
        }
        default:
            break;
    }
    CastError(TVarType::varDouble);
}

// Integer kinds are scaled exactly without going through double; Int64 is checked against
// max/10000 first so the product cannot overflow; other types go through AsDouble and FromDouble,
// Empty giving zero.
TCurrency Variant::AsCurrency() const {
    switch (FType) {
        case TVarType::varCurrency:
            return TCurrency{FInt};
        case TVarType::varSmallint: case TVarType::varInteger: case TVarType::varByte:
        case TVarType::varWord: case TVarType::varLongWord: case TVarType::varBoolean:
            return TCurrency{FInt * 10000};
        case TVarType::varInt64:
            if (FInt > std::numeric_limits<std::int64_t>::max() / 10000 ||
                FInt < std::numeric_limits<std::int64_t>::min() / 10000)
                OverflowError(TVarType::varCurrency);
            return TCurrency{FInt * 10000};
        default:
            // Null and byte arrays are caught here so the error names Currency; AsDouble would
            // name Double instead.
            if (FType == TVarType::varNull || FType == TVarType::varByteArray)
                CastError(TVarType::varCurrency);
            return TCurrency::FromDouble(AsDouble());
    }
}

TDateTime Variant::AsDateTime() const {
    switch (FType) {
        case TVarType::varString: {
            TDateTime value = 0;
            // A string must parse as date/time text; a string holding only a number is not taken
            // as a number here.
            if (TryStrToDateTime(FText, value, CFormats()))
                return value;
            CastError(TVarType::varDate);
        }
        case TVarType::varNull:
        case TVarType::varByteArray:
            // As in AsCurrency, caught here so the error names Date rather than Double.
            CastError(TVarType::varDate);
        default:
            // Other types give their number as the date value, Empty giving 0.
            return AsDouble();
    }
}

bool Variant::AsBoolean() const {
    switch (FType) {
        case TVarType::varEmpty:
            return false;
        case TVarType::varString: {
            std::string text = Trim(FText);
            // "True" and "False" match in any case after trimming; other text counts as true when
            // it reads as a nonzero number, so "0.0" is false.
            if (SameText(text, "True"))
                return true;
            if (SameText(text, "False"))
                return false;
            double value = 0;
            if (TryTextToDouble(value))
                return value != 0;
            break;
        }
        case TVarType::varNull:
        case TVarType::varByteArray:
            break;
        default:
            return AsDouble() != 0;
    }
    CastError(TVarType::varBoolean);
}

TBytes Variant::AsBytes() const {
    switch (FType) {
        case TVarType::varEmpty:
            return {};
        case TVarType::varByteArray:
            return FBytes;
        case TVarType::varString:
            // A string's bytes are copied unchanged, without conversion.
            return TBytes(FText.begin(), FText.end());
        default:
            CastError(TVarType::varByteArray);
    }
}

std::string Variant::AsDecimalText() const {
    switch (FType) {
        case TVarType::varFMTBcd:
            return FText;
        case TVarType::varEmpty:
            return "0";
        case TVarType::varSmallint: case TVarType::varInteger: case TVarType::varByte:
        case TVarType::varWord: case TVarType::varLongWord: case TVarType::varInt64:
        case TVarType::varBoolean:
            return std::to_string(FInt);
        case TVarType::varCurrency: {
            std::string canonical;
            // FInt = -12345 gives "12345", then "1.2345" and "-1.2345"; FInt = 50 is padded to
            // "00050", becomes "0.0050" and then canonical "0.005".
            std::string text = std::to_string(FInt < 0 ? -FInt : FInt);
            text.insert(0, text.size() < 5 ? 5 - text.size() : 0, '0');
            text.insert(text.size() - 4, ".");
            TryCanonicalDecimal((FInt < 0 ? "-" : "") + text, canonical);
            return canonical;
        }
        case TVarType::varString: {
            std::string canonical;
            double value = 0;
            if (TryCanonicalDecimal(FText, canonical))
                return canonical;
            // Text TryCanonicalDecimal rejects but TryTextToDouble reads goes through a Double
            // variant's formatting.
            if (TryTextToDouble(value))
                return Variant(value).AsDecimalText();
            break;
        }
        case TVarType::varSingle: case TVarType::varDouble: case TVarType::varDate: {
            // NaN and infinities have no decimal form and end in a cast error.
            if (!std::isfinite(FFloat))
                break;
            std::string canonical;
            TryCanonicalDecimal(FloatToStr(FFloat, CFormats()), canonical);
            return canonical;
        }
        default:
            break;
    }
    CastError(TVarType::varFMTBcd);
}

bool Variant::operator==(const Variant& other) const {
    // Different types are never equal, even an Integer 1 and an Int64 1; floating values compare
    // with ==, so a NaN is not equal to itself.
    if (FType != other.FType)
        return false;
    switch (FType) {
        case TVarType::varEmpty: case TVarType::varNull:
            return true;
        case TVarType::varSingle: case TVarType::varDouble: case TVarType::varDate:
            return FFloat == other.FFloat;
        case TVarType::varString: case TVarType::varFMTBcd:
            return FText == other.FText;
        case TVarType::varByteArray:
            return FBytes == other.FBytes;
        default:
            return FInt == other.FInt;
    }
}

}  // namespace brevan
