/*
 * Holds one ODBC parameter or result-column value as raw bytes, together with its C type, SQL type
 * and length-or-indicator, and converts it to and from program values. Getters switch on the C
 * type, copy the bytes out and convert them, throwing "Invalid data conversion" for C types they
 * do not read. Setters start with Clear, then switch on the SQL type: they either pass the value
 * on to another setter (an integer bound for DECIMAL ends up as text through SetAsFloat, SetAsBcd
 * and SetAsString) or store it through StoreFixed or StoreText. Those two resize the buffer, set
 * the C type and indicator, and mark the item modified. Driver traits, taken from the item or else
 * its owner, change how wide long text, date text and whole-day dates are handled. GUIDs are also
 * converted to and from their braced text form.
 */
#include "XALDAC/ODBCSQLVar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "XALDAC/ODBCDateTime.h"
#include "rtl/Format.h"
#include "rtl/FormatDateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"
#include "rtl/Utf16.h"

namespace brevan {

namespace {

// C type codes that share a meaning with SQL type codes.
constexpr SQLSMALLINT CodeInteger = 4;   // SQL_INTEGER
constexpr SQLSMALLINT CodeSmallint = 5;  // SQL_SMALLINT
constexpr SQLSMALLINT CodeVarchar = 12;  // SQL_VARCHAR, read as SQL_C_CHAR

// Lets AsInteger and AsVariant treat text from NUMERIC or DECIMAL columns as a decimal number,
// which may carry a fraction, instead of an integer or a plain string.
bool IsNumericSQL(SQLSMALLINT t) { return t == SQL_NUMERIC || t == SQL_DECIMAL; }
// Accepts the code ranges 9 to 11 and 91 to 93. AsString and AsInteger send these to AsDateTime
// when no other case of theirs matches.
bool IsDateTimeC(SQLSMALLINT c) { return (c >= 9 && c <= 11) || (c >= 91 && c <= 93); }

// Number text as drivers give it ("." separator, never localised).
bool TryParseNumberText(std::string_view text, double& value) { return TryStrToFloat(text, value, CFormats()); }

// Copying into a local with memcpy means the buffer needs no alignment for T. The buffer must hold
// at least sizeof(T) bytes from data.
template <class T>
T ReadAs(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// A value outside 32 bits is no integer of this item.
std::int32_t Narrow32(std::int64_t value) {
    // Keeps the item's 32-bit integer range: -5 passes unchanged, while 3000000000 throws the same
    // error as InvalidConversion.
    if (value < INT32_MIN || value > INT32_MAX)
        throw EDatabaseError("Invalid data conversion");
    return static_cast<std::int32_t>(value);
}

bool TryTrunc64(double value, std::int64_t& out) {
    // Rejects NaN, infinities and anything at or beyond ±2^63, so the cast below stays inside
    // int64. The lower literal rounds to -2^63 as a double, so -2^63 itself is rejected too.
    // Truncation goes toward zero: 3.9 gives 3 and -2.7 gives -2.
    if (!std::isfinite(value) || value <= -9223372036854775809.0 || value >= 9223372036854775808.0)
        return false;
    out = static_cast<std::int64_t>(std::trunc(value));
    return true;
}

}  // namespace

// The owner may be null. EffectiveDriver then relies on Driver alone.
TODBCSQLVAR::TODBCSQLVAR(TODBCSQLVarOwner* owner) : FOwner(owner) {}
TODBCSQLVAR::~TODBCSQLVAR() = default;

// Marked [[noreturn]], so a getter's switch can end in this call without returning a value.
void TODBCSQLVAR::InvalidConversion() { throw EDatabaseError("Invalid data conversion"); }

const TDriverTraits& TODBCSQLVAR::EffectiveDriver() const {
    // The item's own Driver wins. With no owner, Driver is passed on even when it is null. Only
    // otherwise is the owner asked, and the owner's answer may also be null before a connection is
    // open.
    if (Driver || !FOwner)
        return DriverOrUnknown(Driver);
    return DriverOrUnknown(FOwner->GetDriver());
}

// A negative size becomes 0. A new buffer is allocated only when the size differs from the
// capacity, and the old bytes are not kept. Size 0 frees the buffer, so IsNull turns true. After
// ReserveData(100), SetDataLength(100) keeps that buffer, but SetDataLength(50) replaces it.
void TODBCSQLVAR::SetDataLength(SQLLEN n) {
    if (n < 0)
        n = 0;
    if (n != FCapacity) {
        FData.reset(n > 0 ? new unsigned char[static_cast<size_t>(n)] : nullptr);
        FCapacity = n;
    }
    FDataLength = n;
}

void TODBCSQLVAR::ReserveData(SQLLEN capacity) {
    // The buffer only grows, and growing discards the old bytes. FDataLength is not changed here,
    // so SetValueLength must follow.
    if (capacity > FCapacity) {
        FData.reset(new unsigned char[static_cast<size_t>(capacity)]);
        FCapacity = capacity;
    }
}

void TODBCSQLVAR::SetValueLength(SQLLEN n) {
    // With capacity 64: n = -1 (SQL_NULL_DATA) gives 0, n = 100 gives 64, and n = 20 stays 20.
    FDataLength = std::clamp<SQLLEN>(n, 0, FCapacity);
}

void TODBCSQLVAR::Clear() {
    // The buffer and its length are kept, and only the indicator marks null. Every setter begins
    // here, so a setter that returns early (blank date text, empty memo) leaves the item null with
    // the default C type.
    FCType = CTypeForSQLType(FSQLType);
    FStrLen_Or_Ind = SQL_NULL_DATA;
}

// Zero when there is no buffer at all, whatever FDataLength says.
SQLLEN TODBCSQLVAR::TransferLength() const { return FData ? FDataLength : 0; }

// ---------------------------------------------------------------- getters

std::string_view TODBCSQLVAR::CharText() const {
    const char* bytes = reinterpret_cast<const char*>(FData.get());
    // strnlen stops at FDataLength, so a buffer with no NUL yields all its bytes instead of
    // reading past the end.
    return std::string_view(bytes, strnlen(bytes, static_cast<size_t>(FDataLength)));
}

std::string TODBCSQLVAR::WideText() const {
    const char* bytes = reinterpret_cast<const char*>(FData.get());
    // Counts whole 2-byte units and stops at the first all-zero unit. With FDataLength 7 there are
    // 3 units, and the odd trailing byte is ignored.
    SQLLEN units = FDataLength / 2;
    SQLLEN length = 0;
    while (length < units && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
        ++length;
    // Keeps only the first byte of each unit. For example, UTF-8 C3 A9 that arrives as C3 00 A9 00
    // becomes C3 A9 again. This applies only to long SQL types under that driver trait.
    if (EffectiveDriver().WidenedUtf8LongText && IsLongSQLType(FSQLType)) {
        // The driver hands UTF-8 bytes widened unit by unit: narrow them back.
        std::string narrow;
        narrow.reserve(static_cast<size_t>(length));
        for (SQLLEN i = 0; i < length; ++i)
            narrow += bytes[2 * i];
        return narrow;
    }
    return Utf16ToUtf8(std::string_view(bytes, static_cast<size_t>(2 * length)), false);
}

std::string TODBCSQLVAR::AsString() const {
    if (IsNull())
        return {};
    // Each fixed-size C type is formatted with the "C" format settings, so the text does not
    // depend on locale.
    switch (FCType) {
        case SQL_C_CHAR: case CodeVarchar:
            return std::string(CharText());
        case SQL_C_SLONG: case SQL_C_SSHORT: case SQL_C_ULONG: case CodeInteger: case CodeSmallint:
            return IntToStr(AsInteger());
        case SQL_C_FLOAT: case SQL_C_DOUBLE:
            return FloatToStr(AsFloat(), CFormats());
        case SQL_C_SBIGINT:
            // Read directly, because AsInteger would throw for values beyond 32 bits.
            return IntToStr(ReadAs<std::int64_t>(FData.get()));
        case SQL_C_GUID:
            return GuidToString(AsGuid());
        case SQL_C_WCHAR:
            return WideText();
        case SQL_C_BINARY:
            // Binary bytes are returned as they are, embedded NULs included, for the full data
            // length.
            return std::string(reinterpret_cast<const char*>(FData.get()), static_cast<size_t>(FDataLength));
        default:
            // InvalidConversion throws, so control never runs off the end of the function.
            if (IsDateTimeC(FCType))
                return DateTimeToStr(AsDateTime(), CFormats());
            InvalidConversion();
    }
}

// A null item gives 0 rather than throwing.
std::int32_t TODBCSQLVAR::AsInteger() const {
    if (IsNull())
        return 0;
    const void* p = FData.get();
    switch (FCType) {
        case SQL_C_CHAR: case CodeVarchar: case SQL_C_WCHAR: {
            std::string text = FCType == SQL_C_WCHAR ? WideText() : std::string(CharText());
            // NUMERIC text may carry decimal places, which TryStrToInt would reject. The text is
            // parsed as a number and truncated instead: "12.75" gives 12, and "1e10" throws in
            // Narrow32.
            if (IsNumericSQL(FSQLType)) {
                double value = 0;
                std::int64_t whole = 0;
                if (!TryParseNumberText(Trim(text), value) || !TryTrunc64(value, whole))
                    InvalidConversion();
                return Narrow32(whole);
            }
            int value = 0;
            if (!TryStrToInt(Trim(text), value))
                InvalidConversion();
            return value;
        }
        case SQL_C_ULONG:
            // Unsigned values above INT32_MAX throw instead of wrapping to negative.
            return Narrow32(ReadAs<std::uint32_t>(p));
        case SQL_C_SLONG: case CodeInteger:
            return ReadAs<std::int32_t>(p);
        case SQL_C_SBIGINT:
            return Narrow32(ReadAs<std::int64_t>(p));
        case SQL_C_UBIGINT: {
            std::uint64_t value = ReadAs<std::uint64_t>(p);
            // Same rule for unsigned 64-bit values: 2147483648 throws.
            if (value > static_cast<std::uint64_t>(INT32_MAX))
                InvalidConversion();
            return static_cast<std::int32_t>(value);
        }
        case SQL_C_SSHORT: case CodeSmallint:
            return ReadAs<std::int16_t>(p);
        case SQL_C_USHORT:
            return ReadAs<std::uint16_t>(p);
        case SQL_C_DOUBLE: {
            std::int64_t whole = 0;
            if (!TryTrunc64(ReadAs<double>(p), whole))
                InvalidConversion();
            return Narrow32(whole);
        }
        case SQL_C_BIT: case SQL_C_UTINYINT:
            // A single byte, so a bit reads as 0 or 1 and a tiny int as 0 to 255.
            return *static_cast<const unsigned char*>(p);
        default:
            if (IsDateTimeC(FCType))
                return static_cast<std::int32_t>(std::trunc(AsDateTime()));
            InvalidConversion();
    }
}

// Only SQL_C_CHAR text and 16-bit buffers are read. Any other C type throws.
std::int16_t TODBCSQLVAR::AsSmallInt() const {
    if (IsNull())
        return 0;
    switch (FCType) {
        case SQL_C_CHAR: {
            int value = 0;
            // Text must parse and fit -32768 to 32767, so " 40000 " throws after trimming.
            if (!TryStrToInt(Trim(CharText()), value) || value < INT16_MIN || value > INT16_MAX)
                InvalidConversion();
            return static_cast<std::int16_t>(value);
        }
        case SQL_C_SSHORT: case CodeSmallint:
            return ReadAs<std::int16_t>(FData.get());
        case SQL_C_USHORT: {
            std::uint16_t value = ReadAs<std::uint16_t>(FData.get());
            // A USHORT above 32767 has no int16 form and throws.
            if (value > INT16_MAX)
                InvalidConversion();
            return static_cast<std::int16_t>(value);
        }
        default:
            InvalidConversion();
    }
}

std::uint16_t TODBCSQLVAR::AsWord() const {
    if (IsNull())
        return 0;
    switch (FCType) {
        case SQL_C_CHAR: case CodeVarchar: {
            int value = 0;
            // Accepted text runs from 0 to 65535, so "-1" and "70000" throw.
            if (!TryStrToInt(Trim(CharText()), value) || value < 0 || value > UINT16_MAX)
                InvalidConversion();
            return static_cast<std::uint16_t>(value);
        }
        case SQL_C_USHORT:
            return ReadAs<std::uint16_t>(FData.get());
        default:
            InvalidConversion();
    }
}

// Widens every accepted integer C type to 64 bits. The 16-bit signed case reuses AsSmallInt.
std::int64_t TODBCSQLVAR::AsLargeInt() const {
    if (IsNull())
        return 0;
    switch (FCType) {
        case SQL_C_CHAR: {
            std::int64_t value = 0;
            if (!TryStrToInt64(Trim(CharText()), value))
                InvalidConversion();
            return value;
        }
        case SQL_C_SLONG: case CodeInteger:
            return ReadAs<std::int32_t>(FData.get());
        case SQL_C_ULONG:
            return ReadAs<std::uint32_t>(FData.get());
        case SQL_C_SSHORT: case CodeSmallint:
            return AsSmallInt();
        case SQL_C_USHORT:
            return ReadAs<std::uint16_t>(FData.get());
        case SQL_C_SBIGINT: case SQL_C_UBIGINT:
            return ReadAs<std::int64_t>(FData.get());
        default:
            InvalidConversion();
    }
}

// Null gives 0. Other integer widths such as ULONG and USHORT are not read here and throw.
double TODBCSQLVAR::AsFloat() const {
    if (IsNull())
        return 0;
    switch (FCType) {
        case SQL_C_CHAR: case CodeVarchar: case SQL_C_WCHAR: {
            double value = 0;
            std::string text = FCType == SQL_C_WCHAR ? WideText() : std::string(CharText());
            // Text that does not parse gives 0.0 instead of throwing. The text is not trimmed
            // here.
            return TryParseNumberText(text, value) ? value : 0.0;
        }
        case SQL_C_FLOAT:
            return ReadAs<float>(FData.get());
        case SQL_C_DOUBLE:
            return ReadAs<double>(FData.get());
        case SQL_C_SLONG: case SQL_C_SSHORT:
            return AsInteger();
        case SQL_C_SBIGINT:
            return static_cast<double>(ReadAs<std::int64_t>(FData.get()));
        default:
            InvalidConversion();
    }
}

TCurrency TODBCSQLVAR::AsCurrency() const {
    if (IsNull())
        return {};
    switch (FCType) {
        case SQL_C_CHAR: case CodeVarchar: case SQL_C_FLOAT: case SQL_C_DOUBLE: {
            // Scales to four decimal places with rounding: 12.34567 gives 123456.7, which becomes
            // 123457.
            double units = std::round(AsFloat() * 10000.0);
            // The comparison is negated so that NaN fails it too and throws, along with values
            // beyond the int64 range.
            if (!(units > -9223372036854775808.0 && units < 9223372036854775808.0))
                InvalidConversion();
            return TCurrency{static_cast<std::int64_t>(units)};
        }
        default:
            InvalidConversion();
    }
}

TBcd TODBCSQLVAR::AsBcd() const {
    // A null item gives ZeroBcd rather than throwing.
    if (IsNull())
        return ZeroBcd();
    switch (FCType) {
        case SQL_C_CHAR: case CodeVarchar:
            // Text is trimmed before it is parsed. Only CHAR text, 32-bit integers and doubles are
            // read.
            return StrToBcdChecked(Trim(CharText()), ".", ",");
        case SQL_C_SLONG: case CodeInteger:
            return Int64ToBcd(ReadAs<std::int32_t>(FData.get()));
        case SQL_C_DOUBLE:
            return FloatToBcdValue(ReadAs<double>(FData.get()));
        default:
            InvalidConversion();
    }
}

bool TODBCSQLVAR::AsBoolean() const {
    if (IsNull())
        return false;
    // Only a bit buffer is read. Any nonzero byte counts as true.
    if (FCType != SQL_C_BIT)
        InvalidConversion();
    return *FData.get() != 0;
}

TDateTime TODBCSQLVAR::AsDateTime() const {
    if (IsNull())
        return 0;
    const void* p = FData.get();
    switch (FCType) {
        case SQL_C_CHAR: case CodeVarchar: case SQL_C_WCHAR: {
            std::string text = FCType == SQL_C_WCHAR ? WideText() : std::string(CharText());
            TDateTime value = 0;
            // drivers send dates as ISO text ("2026-01-05 10:00:00")
            const bool ok = TryStrToDateTime(text, value, CFormats());
            if (!ok)
                InvalidConversion();
            return value;
        }
        case SQL_C_FLOAT: case SQL_C_DOUBLE:
            // A number is taken as a TDateTime as it is, through AsFloat.
            return AsFloat();
        case 9: case SQL_C_TYPE_DATE:
            return DateStructToDateTime(ReadAs<SQL_DATE_STRUCT>(p));
        case 10: case SQL_C_TYPE_TIME:
            return TimeStructToDateTime(ReadAs<SQL_TIME_STRUCT>(p));
        case 11: case SQL_C_TYPE_TIMESTAMP:
            return TimestampStructToDateTime(ReadAs<SQL_TIMESTAMP_STRUCT>(p));
        case SQL_C_BINARY:
            // The buffer length is checked first, so a short binary value throws instead of being
            // read past its end.
            if (FDataLength < static_cast<SQLLEN>(sizeof(SQL_SS_TIME2_STRUCT)))
                InvalidConversion();
            return Time2StructToDateTime(ReadAs<SQL_SS_TIME2_STRUCT>(p));
        default:
            InvalidConversion();
    }
}

SQLGUID TODBCSQLVAR::AsGuid() const {
    SQLGUID guid{};
    if (IsNull())
        return guid;
    // A GUID buffer shorter than the struct falls through to the text attempt and then throws.
    if (FCType == SQL_C_GUID && FDataLength >= static_cast<SQLLEN>(sizeof guid))
        return ReadAs<SQLGUID>(FData.get());
    // The text form must be exactly the 38-character braced pattern that TryStringToGuid checks,
    // after trimming.
    if (FCType == SQL_C_CHAR && TryStringToGuid(Trim(CharText()), guid))
        return guid;
    InvalidConversion();
}

TBytes TODBCSQLVAR::AsBlob() const {
    if (IsNull())
        return {};
    const unsigned char* bytes = FData.get();
    switch (FCType) {
        case SQL_C_CHAR: case SQL_C_BINARY:
            return TBytes(bytes, bytes + FDataLength);
        case SQL_C_WCHAR: {
            // Under that driver trait, wide long text is first narrowed by WideText and then
            // re-encoded as UTF-16LE.
            if (EffectiveDriver().WidenedUtf8LongText && FSQLType == SQL_WLONGVARCHAR) {
                std::string wide = Utf8ToUtf16LE(WideText());
                return TBytes(wide.begin(), wide.end());
            }
            SQLLEN length = 0;
            // The bound 2*length+1 < FDataLength keeps both bytes of each unit inside the buffer.
            // The result stops before the all-zero unit.
            while (2 * length + 1 < FDataLength && (bytes[2 * length] != 0 || bytes[2 * length + 1] != 0))
                ++length;
            return TBytes(bytes, bytes + 2 * length);
        }
        default:
            InvalidConversion();
    }
}

Variant TODBCSQLVAR::AsVariant() const {
    if (IsNull())
        return Variant::Null();
    const void* p = FData.get();
    switch (FCType) {
        case SQL_C_CHAR: case CodeVarchar: case SQL_C_WCHAR:
            // NUMERIC text becomes an exact decimal Variant. Text that cannot be brought to
            // canonical form falls back to a double.
            if (IsNumericSQL(FSQLType)) {
                // Exact: the decimal as the driver gave it, not a double.
                std::string text = FCType == SQL_C_WCHAR ? WideText() : std::string(CharText());
                std::string canonical;
                if (TryCanonicalDecimal(text, canonical))
                    return Variant::FromDecimalText(canonical);
                return Variant(AsFloat());
            }
            // Text from any other SQL type becomes a string Variant.
            return Variant(AsString());
        case SQL_C_SLONG: case CodeInteger:
            return Variant(ReadAs<std::int32_t>(p));
        case SQL_C_ULONG:
            return Variant(ReadAs<std::uint32_t>(p));
        case SQL_C_SSHORT: case CodeSmallint:
            return Variant(ReadAs<std::int16_t>(p));
        case SQL_C_FLOAT:
            return Variant(ReadAs<float>(p));
        case SQL_C_DOUBLE:
            return Variant(ReadAs<double>(p));
        // These codes are converted through AsDateTime.
        case 9: case SQL_C_TYPE_DATE: case SQL_C_TYPE_TIME: case SQL_C_TYPE_TIMESTAMP:
            return Variant::FromDate(AsDateTime());
        case SQL_C_SBIGINT: case SQL_C_UBIGINT:
            return Variant(ReadAs<std::int64_t>(p));
        case SQL_C_USHORT:
            return Variant(ReadAs<std::uint16_t>(p));
        case SQL_C_BIT:
            return Variant(*static_cast<const unsigned char*>(p) != 0);
        case SQL_C_BINARY:
            return Variant(AsBlob());
        default:
            // The message carries the item name and the numeric C type, separated by the same line
            // breaks as the text.
            throw Exception("Invalid data conversion\n\r" + FName + "\n\r" + std::to_string(FCType));
    }
}

// ---------------------------------------------------------------- setters

void TODBCSQLVAR::StoreFixed(const void* value, SQLLEN size, SQLSMALLINT cType, SQLSMALLINT defaultSQLType) {
    // The buffer is resized to exactly size bytes. The SQL type is filled in only when it is still
    // 0, so a described type is kept.
    SetDataLength(size);
    std::memcpy(FData.get(), value, static_cast<size_t>(size));
    FCType = cType;
    if (FSQLType == 0)
        FSQLType = defaultSQLType;
    // Indicator 0 marks the value as not null.
    FStrLen_Or_Ind = 0;
    FModified = true;
}

void TODBCSQLVAR::StoreText(std::string_view bytes, SQLLEN terminatorBytes, SQLSMALLINT cType, SQLLEN indicator) {
    // "abc" with one terminator byte gives a 4-byte buffer ending in NUL. An empty string with a
    // terminator still gives a 1-byte buffer, so it is not null.
    SetDataLength(static_cast<SQLLEN>(bytes.size()) + terminatorBytes);
    if (FDataLength > 0) {
        std::memcpy(FData.get(), bytes.data(), bytes.size());
        std::memset(FData.get() + bytes.size(), 0, static_cast<size_t>(terminatorBytes));
    }
    FCType = cType;
    FStrLen_Or_Ind = indicator;
    FModified = true;
}

void TODBCSQLVAR::SetAsString(const std::string& value) {
    Clear();
    switch (FSQLType) {
        case SQL_CHAR: case SQL_VARCHAR:
            // SQL_NTS makes the driver find the end at the NUL that StoreText appends.
            StoreText(value, 1, SQL_C_CHAR, SQL_NTS);
            return;
        case SQL_INTEGER:
            SetAsInteger(StrToInt(Trim(value)));
            return;
        case SQL_SMALLINT:
            // Goes through SetAsInteger, whose SMALLINT case stores out-of-range values as 32-bit
            // integers.
            SetAsInteger(StrToInt(Trim(value)));  // keeps a value that does not fit 16 bits whole
            return;
        case SQL_BIGINT:
            SetAsLargeInt(StrToInt64(Trim(value)));
            return;
        case SQL_TYPE_DATE: case SQL_TYPE_TIME: case SQL_TYPE_TIMESTAMP: {
            // Clear has already set the indicator to null, so returning here leaves the date null.
            if (IsBlank(value))
                return;  // no date: null
            TDateTime date = 0;
            if (!TryStrToDateTime(Trim(value), date, CFormats()))
                InvalidConversion();
            SetAsDateTime(date);
            return;
        }
        case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR:
            SetAsMemo(value);
            return;
        case SQL_LONGVARBINARY:
            // The string's raw bytes are the value, with no terminator.
            SetAsBlob(value.data(), value.size());
            return;
        default:
            // Text goes to the driver in the system code page (UTF-8 here),
            // which every driver of this platform reads; the SQL type tells
            // the driver what to make of it.
            StoreText(value, 1, SQL_C_CHAR, SQL_NTS);
            if (FSQLType == 0)
                FSQLType = SQL_VARCHAR;
            return;
    }
}

void TODBCSQLVAR::SetAsMemo(const std::string& value) {
    Clear();
    // An empty memo stays null, as Clear left it.
    if (value.empty())
        return;
    switch (FSQLType) {
        case SQL_WLONGVARCHAR:
        case SQL_LONGVARCHAR:
            // Data at execution, so the buffer, terminator included, is sent later in
            // TransferLength bytes.
            StoreText(value, 1, SQL_C_CHAR, SQL_DATA_AT_EXEC);
            return;
        default:
            SetAsString(value);
            return;
    }
}

void TODBCSQLVAR::SetAsInteger(std::int32_t value) {
    Clear();
    switch (FSQLType) {
        case SQL_DECIMAL: case SQL_DOUBLE:
            // 7 for a DECIMAL goes through SetAsFloat, then SetAsBcd, then SetAsString, and ends
            // as text.
            SetAsFloat(value);
            return;
        case SQL_SMALLINT:
            if (value < INT16_MIN || value > INT16_MAX)
                break;  // sent whole: the driver reports the overflow
            SetAsSmallInt(static_cast<std::int16_t>(value));
            return;
        case SQL_VARCHAR: case SQL_WVARCHAR: case SQL_WCHAR:
            SetAsString(IntToStr(value));
            return;
        case SQL_BIGINT:
            SetAsLargeInt(value);
            return;
        default:
            break;
    }
    // Reached by the default case and by an out-of-range SMALLINT. The SQL type is kept when one
    // was described.
    StoreFixed(&value, 4, SQL_C_SLONG, SQL_INTEGER);
}

void TODBCSQLVAR::SetAsSmallInt(std::int16_t value) {
    Clear();
    switch (FSQLType) {
        case SQL_DECIMAL: case SQL_DOUBLE:
            SetAsFloat(value);
            return;
        case SQL_INTEGER:
            SetAsInteger(value);
            return;
        case SQL_VARCHAR:
            SetAsString(IntToStr(value));
            return;
        case SQL_BIGINT:
            SetAsLargeInt(value);
            return;
        default:
            // Types with no case of their own get a 2-byte signed value.
            StoreFixed(&value, 2, SQL_C_SSHORT, SQL_SMALLINT);
    }
}

// cppcheck-suppress unusedFunction ; data-access interface member the ETL does not call yet
void TODBCSQLVAR::SetAsWord(std::uint16_t value) {
    Clear();
    switch (FSQLType) {
        case SQL_DECIMAL: case SQL_DOUBLE:
            SetAsFloat(value);
            return;
        case SQL_INTEGER:
            SetAsInteger(value);
            return;
        case SQL_VARCHAR:
            SetAsString(IntToStr(value));
            return;
        case SQL_BIGINT:
            SetAsLargeInt(value);
            return;
        case SQL_SMALLINT:
            // 40000 for a SMALLINT skips SetAsSmallInt and is stored below as an unsigned 2-byte
            // value.
            if (value > INT16_MAX)
                break;  // sent whole: the driver reports the overflow
            SetAsSmallInt(static_cast<std::int16_t>(value));
            return;
        default:
            break;
    }
    StoreFixed(&value, 2, SQL_C_USHORT, SQL_SMALLINT);
}

void TODBCSQLVAR::SetAsLargeInt(std::int64_t value) {
    Clear();
    switch (FSQLType) {
        case SQL_DECIMAL: case SQL_DOUBLE:
            SetAsFloat(static_cast<double>(value));
            return;
        case SQL_INTEGER:
            // 5000000000 for an INTEGER breaks out of the switch and is stored as an 8-byte
            // SBIGINT. The SQL type stays INTEGER.
            if (value < INT32_MIN || value > INT32_MAX)
                break;  // sent whole: the driver reports the overflow
            SetAsInteger(static_cast<std::int32_t>(value));
            return;
        case SQL_SMALLINT:
            if (value < INT16_MIN || value > INT16_MAX)
                break;
            SetAsSmallInt(static_cast<std::int16_t>(value));
            return;
        case SQL_VARCHAR:
            SetAsString(IntToStr(value));
            return;
        default:
            break;
    }
    StoreFixed(&value, 8, SQL_C_SBIGINT, SQL_BIGINT);
}

void TODBCSQLVAR::SetAsFloat(double value) {
    Clear();
    switch (FSQLType) {
        case SQL_NUMERIC: case SQL_DECIMAL:
            // NUMERIC and DECIMAL go through BCD to text, so the driver receives decimal digits,
            // not a binary double.
            SetAsBcd(FloatToBcdValue(value));
            return;
        case SQL_INTEGER: case SQL_SMALLINT: case SQL_BIGINT: {
            std::int64_t whole = 0;
            // Integer targets take the truncated value, e.g. 2.9 gives 2. NaN and values beyond
            // int64 throw.
            if (!TryTrunc64(value, whole))
                InvalidConversion();
            SetAsLargeInt(whole);
            return;
        }
        case 9: case SQL_TYPE_DATE:
            // A date keeps only the whole day: 46000.6 is stored as 46000.
            SetAsDate(std::trunc(value));
            return;
        case SQL_TYPE_TIMESTAMP:
            SetAsDateTime(value);
            return;
        case SQL_WVARCHAR:
            SetAsString(FloatToStr(value, CFormats()));
            return;
        case SQL_TYPE_TIME: case SQL_SS_TIME2:
            SetAsTime(value);
            return;
        default:
            StoreFixed(&value, 8, SQL_C_DOUBLE, SQL_DOUBLE);
    }
}

void TODBCSQLVAR::SetAsSingle(float value) {
    Clear();
    // A DOUBLE target gets the value widened to 8 bytes. Other types get a 4-byte REAL.
    if (FSQLType == SQL_DOUBLE) {
        SetAsFloat(value);
        return;
    }
    StoreFixed(&value, 4, SQL_C_FLOAT, SQL_REAL);
}

// Passes the currency value on as a double, so it follows SetAsFloat's SQL-type rules.
void TODBCSQLVAR::SetAsCurrency(TCurrency value) { SetAsFloat(value.ToDouble()); }

// Stores the BCD as its text, so the SQL type decides the rest through SetAsString.
void TODBCSQLVAR::SetAsBcd(const TBcd& value) { SetAsString(BcdToStr(value)); }

void TODBCSQLVAR::SetAsBoolean(bool value) {
    Clear();
    unsigned char byte = value ? 1 : 0;
    // One byte, 1 or 0.
    StoreFixed(&byte, 1, SQL_C_BIT, SQL_BIT);
}

void TODBCSQLVAR::SetTextByDate(TDateTime value, const char* picture, bool dateOnly) {
    std::string text;
    // The picture is used only when the driver trait asks for it. Otherwise dateOnly chooses
    // between date text and date-time text in C formats.
    if (EffectiveDriver().DateTextPictures)
        text = FormatDateTime(picture, value, CFormats());
    else
        text = dateOnly ? DateToStr(value, CFormats()) : DateTimeToStr(value, CFormats());
    SetAsString(text);
}

void TODBCSQLVAR::SetAsDateTime(TDateTime value) {
    Clear();
    switch (FSQLType) {
        case SQL_CHAR: case SQL_WCHAR:
            SetTextByDate(value, "yyyy-mm-dd", true);
            return;
        case SQL_TYPE_DATE:
            SetAsDate(value);
            return;
        case SQL_TYPE_TIME:
            SetAsTime(value);
            return;
        default: {
            // SQLite compares dates as text: a whole day is sent as "yyyy-mm-dd",
            // so that rows dated on that day are not before it.
            if (EffectiveDriver().WholeDaysAsDates && value == std::floor(value)) {
                SQL_DATE_STRUCT date = DateTimeToDateStruct(value);
                StoreFixed(&date, 6, SQL_C_TYPE_DATE, SQL_TYPE_DATE);
                return;
            }
            SQL_TIMESTAMP_STRUCT ts = DateTimeToTimestampStruct(value);
            StoreFixed(&ts, 16, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP);
            SetDataLength(16);
        }
    }
}

void TODBCSQLVAR::SetAsDate(TDateTime value) {
    Clear();
    switch (FSQLType) {
        case SQL_CHAR: case SQL_WCHAR:
            SetTextByDate(value, "yyyy-mm-dd hh:nn:ss", false);
            return;
        case SQL_TYPE_TIME:
            SetAsTime(value);
            return;
        case SQL_TYPE_TIMESTAMP:
            SetAsDateTime(value);
            return;
        default: {
            // DateOf drops the time part first. The C type comes from the driver traits rather
            // than being fixed.
            SQL_DATE_STRUCT date = DateTimeToDateStruct(DateOf(value));
            StoreFixed(&date, 6, EffectiveDriver().DateCType, SQL_TYPE_DATE);
        }
    }
}

void TODBCSQLVAR::SetAsTime(TDateTime value) {
    Clear();
    switch (FSQLType) {
        case SQL_TYPE_DATE:
            SetAsDate(value);
            return;
        case SQL_TYPE_TIMESTAMP:
            SetAsDateTime(value);
            return;
        default: {
            SQL_TIME_STRUCT time = DateTimeToTimeStruct(value);
            // A 6-byte time struct, TIME C type, SQL type TIME unless another is already
            // described.
            StoreFixed(&time, 6, SQL_C_TYPE_TIME, SQL_TYPE_TIME);
        }
    }
}

void TODBCSQLVAR::SetAsGuid(const SQLGUID& value) {
    Clear();
    // Stores the 16-byte GUID struct as it is.
    StoreFixed(&value, 16, SQL_C_GUID, SQL_GUID);
}

void TODBCSQLVAR::SetAsBlob(const void* data, size_t size) {
    Clear();
    SetDataLength(static_cast<SQLLEN>(size));
    // memcpy is skipped for size 0, when the buffer has been freed.
    if (size > 0)
        std::memcpy(FData.get(), data, size);
    FCType = SQL_C_BINARY;
    if (FSQLType == 0)
        FSQLType = SQL_LONGVARBINARY;  // an undescribed parameter needs a type to bind
    // Data at execution, so the bytes are sent later in TransferLength bytes.
    FStrLen_Or_Ind = SQL_DATA_AT_EXEC;
    FModified = true;
}

void TODBCSQLVAR::SetAsVariant(const Variant& value) {
    switch (value.VarType()) {
        case TVarType::varEmpty:
        case TVarType::varNull:
            // Clear, then mark the item modified, so that a null value is still sent.
            Clear();
            FModified = true;
            return;
        case TVarType::varSmallint: case TVarType::varBoolean: case TVarType::varByte:
            // Small Variant types all go through the 16-bit setter.
            SetAsSmallInt(static_cast<std::int16_t>(value.AsInteger()));
            return;
        case TVarType::varWord:
            // A word above 32 767 does not fit the 16-bit setter: keep it whole.
            SetAsInteger(value.AsInteger());
            return;
        case TVarType::varInteger:
            SetAsInteger(value.AsInteger());
            return;
        case TVarType::varSingle:
            SetAsSingle(static_cast<float>(value.AsDouble()));
            return;
        case TVarType::varDouble:
            SetAsFloat(value.AsDouble());
            return;
        case TVarType::varCurrency:
            SetAsCurrency(value.AsCurrency());
            return;
        case TVarType::varDate:
            SetAsDateTime(value.AsDateTime());
            return;
        case TVarType::varString:
            SetAsString(value.Text());
            return;
        // Routed to 64 bits, so a longword above INT32_MAX keeps its value.
        case TVarType::varInt64: case TVarType::varLongWord:
            SetAsLargeInt(value.AsInt64());
            return;
        case TVarType::varByteArray:
            SetAsBlob(value.Bytes());
            return;
        case TVarType::varFMTBcd:
            // The exact text, whatever type the driver described (a text
            // parameter compared with a NUMERIC column, a DOUBLE): never a
            // decimal cut to its 11th place or a double.
            SetAsString(value.Text());
            return;
    }
    // Variant types with no case above throw here.
    InvalidConversion();
}

// ---------------------------------------------------------------- streams

void TODBCSQLVAR::LoadFromStream(std::istream& stream, TFieldType blobType) {
    // Reads the whole stream into memory before storing it.
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    switch (blobType) {
        case ftBlob: case ftGraphic:
            SetAsBlob(bytes.data(), bytes.size());
            return;
        case ftMemo: case ftFmtMemo: case ftWideMemo:
            SetAsMemo(bytes);
            return;
        default:
            throw EDatabaseError("Unsupported feature");
    }
}

void TODBCSQLVAR::LoadFromFile(const std::string& fileName, TFieldType blobType) {
    std::ifstream file(fileName, std::ios::binary);
    // errno from the failed open goes into the message.
    if (!file)
        throw EFileError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    LoadFromStream(file, blobType);
}

void TODBCSQLVAR::SaveToStream(std::ostream& stream) const {
    // An empty buffer writes nothing.
    if (FDataLength > 0)
        stream.write(reinterpret_cast<const char*>(FData.get()), FDataLength);
}

void TODBCSQLVAR::SaveToFile(const std::string& fileName) const {
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file)
        throw EFileError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    SaveToStream(file);
    // The stream is flushed before it is checked, so a failed write throws here rather than
    // passing silently.
    file.flush();
    if (!file)
        throw EFileError("Cannot write file \"" + fileName + "\". " + std::strerror(errno));
}

// ---------------------------------------------------------------- GUID text

std::string GuidToString(const SQLGUID& g) {
    // 38 characters plus the NUL fit in 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool TryStringToGuid(std::string_view text, SQLGUID& guid) {
    // The size must be exactly 38 characters with braces, so a GUID without braces returns false.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return false;
    std::string_view body = text.substr(1, 36);
    static constexpr int dashes[] = {8, 13, 18, 23};
    std::string hex;
    for (size_t i = 0; i < body.size(); ++i) {
        // Dashes must sit exactly at body positions 8, 13, 18 and 23, and every other character
        // must be a hex digit. That leaves 32 digits.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (body[i] == '-'))
            return false;
        if (!dash) {
            if (!std::isxdigit(static_cast<unsigned char>(body[i])))
                return false;
            hex += body[i];
        }
    }
    (void)dashes;
    auto part = [&](size_t at, size_t digits) {
        // The digits were checked above, so stoul only ever sees hex digits.
        return static_cast<unsigned long>(std::stoul(hex.substr(at, digits), nullptr, 16));
    };
    guid.Data1 = static_cast<decltype(guid.Data1)>(part(0, 8));
    guid.Data2 = static_cast<unsigned short>(part(8, 4));
    guid.Data3 = static_cast<unsigned short>(part(12, 4));
    // Data4 takes the last 16 digits as 8 bytes, two digits each.
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = static_cast<unsigned char>(part(16 + 2 * i, 2));
    return true;
}

}  // namespace brevan
