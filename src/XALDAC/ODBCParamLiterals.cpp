#include "XALDAC/ODBCParamLiterals.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "XALDAC/ODBCParamScan.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

template <class T>
T ReadAs(const void* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The driver's reading of a yes/no connection line.
bool DriverLineOn(const TStringList& lines, const char* name) {
    const std::string value = Trim(lines.Values(name));
    return !value.empty() && std::strchr("Yy123456789Tt", value[0]) != nullptr;
}

// A whole number as an expression rather than a bare literal: a bare one in
// ORDER BY or GROUP BY names a result column, a parameter there is a value.
std::string IntegerText(std::int64_t value) {
    if (value == std::numeric_limits<std::int64_t>::min())
        return "(-9223372036854775807-1)";  // 9223372036854775808 alone is no integer
    return "(" + std::to_string(value) + "+0)";
}

// value = mantissa * 2^power with an odd mantissa below 2^53: the integer
// turned real (exact) and multiplied or divided by powers of two up to 2^62
// (exact, since every step's result is a double), never a decimal fraction
// that the parser would have to round.
std::string DoubleText(double value) {
    if (value == 0)
        return std::signbit(value) ? "(-0.0)" : "0.0";
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);
    auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
    int power = exponent - 53;
    while (mantissa % 2 == 0) {
        mantissa /= 2;
        ++power;
    }
    std::string text = "((" + std::to_string(mantissa) + "+0.0)";
    const char step = power < 0 ? '/' : '*';
    for (int left = std::abs(power); left > 0; left -= 62)
        text += step + std::to_string(std::int64_t{1} << std::min(left, 62));
    return text + ")";
}

std::string QuotedText(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

std::string HexBytes(const unsigned char* bytes, size_t size) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "X'";
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text + "'";
}

// The driver's text of a date, a time and a timestamp (fraction in
// milliseconds; a column size of 16 or less leaves the seconds out).
std::string DateText(const SQL_DATE_STRUCT& d) {
    char text[32];
    std::snprintf(text, sizeof text, "'%04d-%02d-%02d'", d.year, d.month, d.day);
    return text;
}

std::string TimeText(const SQL_TIME_STRUCT& t) {
    char text[32];
    std::snprintf(text, sizeof text, "'%02d:%02d:%02d'", t.hour, t.minute, t.second);
    return text;
}

std::string TimestampText(const SQL_TIMESTAMP_STRUCT& ts, SQLULEN size) {
    char text[64];
    const int milliseconds = std::max(0, static_cast<int>(ts.fraction) / 1000000 % 1000);
    if (size <= 16)
        std::snprintf(text, sizeof text, "'%04d-%02d-%02d %02d:%02d:00.000'", ts.year, ts.month, ts.day, ts.hour,
                      ts.minute);
    else if (size <= 19)
        std::snprintf(text, sizeof text, "'%04d-%02d-%02d %02d:%02d:%02d.000'", ts.year, ts.month, ts.day, ts.hour,
                      ts.minute, ts.second);
    else
        std::snprintf(text, sizeof text, "'%04d-%02d-%02d %02d:%02d:%02d.%03d'", ts.year, ts.month, ts.day,
                      ts.hour, ts.minute, ts.second, milliseconds);
    return text;
}

bool IsBinarySQLType(SQLSMALLINT t) { return t == SQL_BINARY || t == SQL_VARBINARY || t == SQL_LONGVARBINARY; }

// Text the driver reads up to its first NUL: one inside the value has no literal.
bool WriteText(const TODBCSQLVAR& param, std::string& literal) {
    const auto* bytes = static_cast<const char*>(param.Data());
    const size_t size = static_cast<size_t>(param.DataLength());
    const void* nul = std::memchr(bytes, 0, size);
    if (!nul || static_cast<const char*>(nul) != bytes + size - 1)
        return false;
    literal = QuotedText(std::string_view(bytes, size - 1));
    return true;
}

bool WriteFloating(double value, std::string& literal) {
    if (!std::isfinite(value))
        return false;
    literal = DoubleText(value);
    return true;
}

}  // namespace

bool SQLiteReadsRowByRow(const TStringList& lines) {
    return DriverLineOn(lines, "StepAPI") && !DriverLineOn(lines, "JDConv");
}

bool SQLiteSelect(std::string_view text) {
    size_t pos = 0;
    return NextSQLWord(text, pos) == "SELECT";
}

namespace {

// An integer of type T held in a buffer of length bytes (false when it is shorter).
template <typename T>
bool WriteInteger(const void* data, SQLLEN length, std::string& literal) {
    if (length < static_cast<SQLLEN>(sizeof(T)))
        return false;
    literal = IntegerText(ReadAs<T>(data));
    return true;
}

}  // namespace

bool WriteSQLiteLiteral(const TODBCSQLVAR& param, const TParamBinding& binding, std::string& literal) {
    if (param.IsNull()) {
        if (binding.AtExecution)
            return false;  // zero bytes sent in pieces: the driver makes an empty value of them
        literal = "NULL";
        return true;
    }
    const void* data = param.Data();
    const SQLLEN length = param.DataLength();
    const auto fits = [length](size_t size) { return length >= static_cast<SQLLEN>(size); };
    switch (binding.CType) {
        case SQL_C_CHAR:
            if (IsBinarySQLType(binding.SQLType))
                return false;
            if (!binding.AtExecution && param.StrLen_Or_Ind() != SQL_NTS)
                return false;
            return WriteText(param, literal);
        case SQL_C_BINARY:
            if (!binding.AtExecution)
                return false;
            literal = HexBytes(static_cast<const unsigned char*>(data), static_cast<size_t>(length));
            return true;
        case SQL_C_SLONG:
            return WriteInteger<std::int32_t>(data, length, literal);
        case SQL_C_SSHORT:
            return WriteInteger<std::int16_t>(data, length, literal);
        case SQL_C_USHORT:
            return WriteInteger<std::uint16_t>(data, length, literal);
        case SQL_C_SBIGINT:
            return WriteInteger<std::int64_t>(data, length, literal);
        case SQL_C_BIT:
            if (!fits(1))
                return false;
            literal = IntegerText(*static_cast<const unsigned char*>(data) != 0 ? 1 : 0);
            return true;
        case SQL_C_DOUBLE:
            return fits(8) && WriteFloating(ReadAs<double>(data), literal);
        case SQL_C_FLOAT:
            return fits(4) && WriteFloating(ReadAs<float>(data), literal);
        case SQL_C_DATE: case SQL_C_TYPE_DATE:
            if (!fits(sizeof(SQL_DATE_STRUCT)))
                return false;
            literal = DateText(ReadAs<SQL_DATE_STRUCT>(data));
            return true;
        case SQL_C_TIME: case SQL_C_TYPE_TIME:
            if (!fits(sizeof(SQL_TIME_STRUCT)))
                return false;
            literal = TimeText(ReadAs<SQL_TIME_STRUCT>(data));
            return true;
        case SQL_C_TIMESTAMP: case SQL_C_TYPE_TIMESTAMP:
            if (!fits(sizeof(SQL_TIMESTAMP_STRUCT)))
                return false;
            literal = TimestampText(ReadAs<SQL_TIMESTAMP_STRUCT>(data), binding.Size);
            return true;
        default:
            return false;
    }
}

bool WriteParamLiterals(std::string_view text, const std::vector<size_t>& markers, const TODBCParams& params,
                        const TDriverTraits& driver, std::string& out) {
    if (!driver.RowByRow || static_cast<int>(markers.size()) != params.Count())
        return false;
    std::string result;
    size_t copied = 0;
    std::string literal;
    for (int i = 0; i < params.Count(); ++i) {
        const size_t at = markers[static_cast<size_t>(i)];
        if (at < copied || at >= text.size() || text[at] != '?')
            return false;
        const TODBCParam& param = params[i];
        if (param.ParamType() != ptInput && param.ParamType() != ptUnknown)
            return false;
        if (!driver.RowByRow->WriteLiteral(param, ParamBinding(param, driver), literal))
            return false;
        result.append(text.substr(copied, at - copied));
        result += ' ';
        result += literal;
        result += ' ';
        copied = at + 1;
    }
    result.append(text.substr(copied));
    out = std::move(result);
    return true;
}

}  // namespace brevan
