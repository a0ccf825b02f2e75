/*
 * Reads a field's value from its dataset's current record. That record is a fixed byte block plus
 * an array of long-value strings. The field's layout gives its slot offset, its storage kind and
 * its long index. A slot is a flag byte, where zero means null, followed by the value. Text slots
 * hold a 32-bit length and the characters, or a marker length that sends the read to the long
 * strings. The As* readers read natively stored kinds directly and pass the rest through Variant.
 * Long byte fields raise a conversion error for numbers, booleans, dates, BCD and currency. Every
 * read goes through CurrentRecord, so values follow navigation. Fields cannot be modified.
 */
#include "XALDAC/Field.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "XALDAC/DataSet.h"
#include "rtl/Format.h"
#include "rtl/FormatDateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Decimal text in the form drivers send ("-1234.500") read straight;
// false for anything else, which goes through the Variant rules.
bool TryPlainDecimal(std::string_view text, double& value) {
    // For example, "-1234.500" gives start 1, whole "1234" and fraction "500". Both are all
    // digits, so it parses to -1234.5. "12." has an empty fraction and "1e5" has a non-digit, so
    // both fail. "12" has no point and stands in "0" as its fraction.
    const size_t start = text.starts_with('-') ? 1 : 0;
    const size_t point = text.find('.', start);
    const std::string_view whole = text.substr(start, point == std::string_view::npos ? text.npos : point - start);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
    auto allDigits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!allDigits(whole) || !allDigits(fraction))
        return false;
    // from_chars reads the sign itself and must use up the whole text.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    // "-0.00" is zero, as its canonical form says: -0.0 becomes +0.0.
    if (value == 0)
        value = 0;  // cppcheck-suppress duplicateConditionalAssign ; -0.0 compares equal to 0
    return true;
}

// A text slot whose value did not fit: the value is in the long-value string.
constexpr std::uint32_t OverflowLength = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// The dataset must outlive the field, because every read dereferences FDataSet.
TField::TField(TDataSet& dataSet, int fieldNo, TDescription description, TLayout layout)
    : FDataSet(&dataSet), FFieldNo(fieldNo), FDescription(std::move(description)), FLayout(layout) {}

// Going through CurrentRecord means the first read after an open positions on the first record. A
// missing block or a zero flag gives null.
const std::uint8_t* TField::Data() const {
    const TRecordView& record = FDataSet->CurrentRecord();
    if (!record.Fixed)
        return nullptr;
    const std::uint8_t* flag = record.Fixed + FLayout.Offset;
    return *flag ? flag + 1 : nullptr;
}

// memcpy because the value starts one byte after the flag and may be unaligned.
template <class T>
T TField::Read(const std::uint8_t* data) const {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The view points into the record's storage and is valid only while that record stays current.
// Long kinds always live in the long strings.
std::string_view TField::TextValue(const std::uint8_t* data) const {
    const std::string* longs = FDataSet->CurrentRecord().Longs;
    switch (FLayout.Storage) {
        case TFieldStorage::fsText: case TFieldStorage::fsDecimalText: {
            const auto length = Read<std::uint32_t>(data);
            if (length == OverflowLength)
                return longs[FLayout.LongIndex];
            return {reinterpret_cast<const char*>(data) + sizeof length, length};
        }
        case TFieldStorage::fsLongText: case TFieldStorage::fsLongBytes:
            return longs[FLayout.LongIndex];
        default:
            return {};
    }
}

bool TField::IsNull() const { return Data() == nullptr; }

// Always throws. The message names the field and the type that was asked for.
void TField::ConversionError(const char* target) const {
    throw EDatabaseError("Cannot access field '" + Name() + "' as type " + target);
}

// Text kinds are appended without an intermediate string. Null appends nothing.
void TField::AppendString(std::string& out) const {
    const std::uint8_t* data = Data();
    if (!data)
        return;
    switch (FLayout.Storage) {
        case TFieldStorage::fsText: case TFieldStorage::fsDecimalText:
        case TFieldStorage::fsLongText: case TFieldStorage::fsLongBytes:
            out.append(TextValue(data));
            return;
        default:
            out += AsString();
    }
}

// Numbers use the C formats. Dates use the dataset's Formats: ftDate gives only the date, ftTime
// only the time, and anything else both.
std::string TField::AsString() const {
    const std::uint8_t* data = Data();
    if (!data)
        return {};
    switch (FLayout.Storage) {
        case TFieldStorage::fsInt16: return IntToStr(Read<std::int16_t>(data));
        case TFieldStorage::fsInt32: return IntToStr(Read<std::int32_t>(data));
        case TFieldStorage::fsInt64: return IntToStr(Read<std::int64_t>(data));
        case TFieldStorage::fsDouble: return FloatToStr(Read<double>(data), CFormats());
        case TFieldStorage::fsBoolean: return *data ? "True" : "False";
        case TFieldStorage::fsDateTime: {
            const auto value = Read<TDateTime>(data);
            const TFormatSettings& formats = FDataSet->Formats;
            if (DataType() == ftDate)
                return DateToStr(value, formats);
            if (DataType() == ftTime)
                return TimeToStr(value, formats);
            return DateTimeToStr(value, formats);
        }
        default:
            return std::string(TextValue(data));
    }
}

// True gives 1 and false gives 0. Text, doubles and dates are converted by Variant's rules.
std::int64_t TField::AsLargeInt() const {
    const std::uint8_t* data = Data();
    if (!data)
        return 0;
    switch (FLayout.Storage) {
        case TFieldStorage::fsInt16: return Read<std::int16_t>(data);
        case TFieldStorage::fsInt32: return Read<std::int32_t>(data);
        case TFieldStorage::fsInt64: return Read<std::int64_t>(data);
        case TFieldStorage::fsBoolean: return *data ? 1 : 0;
        case TFieldStorage::fsLongBytes: ConversionError("LargeInt");
        default: return AsVariant().AsInt64();
    }
}

// Int64 and other storages go through Variant, so narrowing follows Variant's AsInteger.
std::int32_t TField::AsInteger() const {
    const std::uint8_t* data = Data();
    if (!data)
        return 0;
    switch (FLayout.Storage) {
        case TFieldStorage::fsInt16: return Read<std::int16_t>(data);
        case TFieldStorage::fsInt32: return Read<std::int32_t>(data);
        case TFieldStorage::fsLongBytes: ConversionError("Integer");
        default: return AsVariant().AsInteger();
    }
}

// Dates are stored as double day numbers and returned raw. Decimal text tries the plain parse
// before Variant's rules.
double TField::AsFloat() const {
    const std::uint8_t* data = Data();
    if (!data)
        return 0;
    switch (FLayout.Storage) {
        case TFieldStorage::fsDouble: case TFieldStorage::fsDateTime: return Read<double>(data);
        case TFieldStorage::fsInt16: case TFieldStorage::fsInt32: case TFieldStorage::fsInt64:
            return static_cast<double>(AsLargeInt());
        case TFieldStorage::fsLongBytes: ConversionError("Float");
        case TFieldStorage::fsDecimalText: {
            double value = 0;
            if (TryPlainDecimal(TextValue(data), value))
                return value;
            return AsVariant().AsDouble();
        }
        default: return AsVariant().AsDouble();
    }
}

// Non-boolean storages follow Variant's boolean rules.
bool TField::AsBoolean() const {
    const std::uint8_t* data = Data();
    if (!data)
        return false;
    if (FLayout.Storage == TFieldStorage::fsBoolean)
        return *data != 0;
    if (FLayout.Storage == TFieldStorage::fsLongBytes)
        ConversionError("Boolean");
    return AsVariant().AsBoolean();
}

// Text is tried in ISO form with the C formats first, then in the run's Formats, and only then
// with Variant's own date rules.
TDateTime TField::AsDateTime() const {
    const std::uint8_t* data = Data();
    if (!data)
        return 0;
    if (FLayout.Storage == TFieldStorage::fsDateTime)
        return Read<TDateTime>(data);
    if (FLayout.Storage == TFieldStorage::fsLongBytes)
        ConversionError("DateTime");
    const Variant value = AsVariant();
    TDateTime date = 0;
    // Text in ISO form reads as such; other text with the run's formats.
    if (value.IsText() && (TryStrToDateTime(value.Text(), date, CFormats()) ||
                           TryStrToDateTime(value.Text(), date, FDataSet->Formats)))
        return date;
    return value.AsDateTime();
}

// Decimal text is parsed straight to BCD, so digits beyond a double's precision survive. Integers
// convert exactly.
TBcd TField::AsBcd() const {
    const std::uint8_t* data = Data();
    if (!data)
        return ZeroBcd();
    switch (FLayout.Storage) {
        case TFieldStorage::fsDecimalText:
            return StrToBcdChecked(Trim(TextValue(data)), ".", ",");
        case TFieldStorage::fsInt16: case TFieldStorage::fsInt32: case TFieldStorage::fsInt64:
            return Int64ToBcd(AsLargeInt());
        case TFieldStorage::fsLongBytes:
            ConversionError("BCD");
        default:
            return StrToBcdChecked(AsVariant().AsDecimalText(), ".", ",");
    }
}

// Returns the text only when it has more significant digits than a double keeps, so callers can
// prefer it to AsFloat. Anything else gives an empty view: other storage, null, a non-plain form,
// or few digits. The length test comes first because a text can have no more significant digits
// than characters.
std::string_view TField::ExactDecimalText() const {
    if (FLayout.Storage != TFieldStorage::fsDecimalText)
        return {};
    const std::uint8_t* data = Data();
    if (!data)
        return {};
    const std::string_view text = TextValue(data);
    // A text this short cannot hold more digits than a double keeps.
    if (text.size() <= static_cast<size_t>(FloatTextDigits) || !IsPlainDecimal(text) ||
        SignificantDigits(text) <= FloatTextDigits)
        return {};
    return text;
}

// Null gives a default-constructed TCurrency.
TCurrency TField::AsCurrency() const {
    if (FLayout.Storage == TFieldStorage::fsLongBytes)
        ConversionError("Currency");
    return IsNull() ? TCurrency{} : AsVariant().AsCurrency();
}

// Text kinds are copied byte for byte, including decimal text.
TBytes TField::AsBytes() const {
    const std::uint8_t* data = Data();
    if (!data)
        return {};
    switch (FLayout.Storage) {
        case TFieldStorage::fsText: case TFieldStorage::fsDecimalText:
        case TFieldStorage::fsLongText: case TFieldStorage::fsLongBytes: {
            const std::string_view bytes = TextValue(data);
            return TBytes(bytes.begin(), bytes.end());
        }
        default:
            return AsVariant().AsBytes();
    }
}

// The cast picks Variant's long long constructor for 64-bit values.
Variant TField::AsVariant() const {
    const std::uint8_t* data = Data();
    if (!data)
        return Variant::Null();
    switch (FLayout.Storage) {
        case TFieldStorage::fsInt16: return Variant(Read<std::int16_t>(data));
        case TFieldStorage::fsInt32: return Variant(Read<std::int32_t>(data));
        case TFieldStorage::fsInt64: return Variant(static_cast<long long>(Read<std::int64_t>(data)));
        case TFieldStorage::fsDouble: return Variant(Read<double>(data));
        case TFieldStorage::fsBoolean: return Variant(*data != 0);
        case TFieldStorage::fsDateTime: return Variant::FromDate(Read<TDateTime>(data));
        case TFieldStorage::fsDecimalText: {
            const std::string text = Trim(TextValue(data));
            try {
                return Variant::FromDecimalText(text);
            } catch (const EConvertError&) {
                // A decimal slot that Variant cannot read as a number comes back as its trimmed
                // text.
                return Variant(text);  // not a number (NaN and the like): its text
            }
        }
        case TFieldStorage::fsLongBytes: return Variant(AsBytes());
        default: return Variant(std::string(TextValue(data)));
    }
}

// The hook gets an empty string and decides the whole result. Without a hook, the result is
// AsString.
std::string TField::GetText(bool displayText) const {
    if (!Settings.OnGetText)
        return AsString();
    std::string text;  // the hook makes the whole text
    Settings.OnGetText(*this, text, displayText);
    return text;
}

// Always throws, whatever the value.
void TField::SetValue(const Variant&) {
    throw EDatabaseError("Field '" + DisplayName() + "' cannot be modified");
}

}  // namespace brevan
