/*
 * Turns a cursor's result columns into dataset fields and copies each fetched row into a record
 * slot. Bind clears the old state, then for each column names the field, describes it and calls
 * Plan, which gives it an offset in the fixed record and, for text and piecewise values, an index
 * into the slot's long strings. Fill then runs FillOne over every planned column, in column order.
 * Each column takes one null-flag byte followed by its data.
 */
#include "XALDAC/ODBCFieldBinding.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "XALDAC/DataSet.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Written in place of a text length when the value did not fit its capacity; the text then lives
// in the column's long string.
constexpr std::uint32_t OverflowLength = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t GuidTextLength = 38;

// Names are compared with SameText, so "Id" counts as taken when "ID" is.
bool IsNameTaken(const std::string& name, const std::vector<std::string>& taken) {
    for (const std::string& t : taken)
        if (SameText(t, name))
            return true;
    return false;
}

bool HasColumnSize(TFieldType type) {
    switch (type) {
        case ftString: case ftBytes: case ftVarBytes: case ftBlob: case ftMemo: case ftGraphic:
        case ftFixedChar: case ftWideString:
            return true;
        default:
            return false;
    }
}

bool IsDateTimeC(SQLSMALLINT c) { return (c >= 9 && c <= 11) || (c >= 91 && c <= 93); }

// Layout is a 4-byte length followed by up to capacity bytes. Example: capacity 10 and "abc"
// writes length 3 and three bytes; a 12-byte text writes OverflowLength and goes whole into
// overflow.
void StoreText(std::uint8_t* data, std::uint32_t capacity, std::string& overflow, const char* text,
               std::size_t length) {
    if (length > capacity) {
        const std::uint32_t marker = OverflowLength;
        std::memcpy(data, &marker, sizeof marker);
        overflow.assign(text, length);
        return;
    }
    const auto n = static_cast<std::uint32_t>(length);
    std::memcpy(data, &n, sizeof n);
    std::memcpy(data + sizeof n, text, length);
}

}  // namespace

std::string UniqueFieldName(const std::string& columnName, const std::vector<std::string>& taken) {
    if (!columnName.empty() && !IsNameTaken(columnName, taken))
        return columnName;
    // Counts up from 1 until a free name turns up. Example: "ID" and "ID_1" taken gives "ID_2"; an
    // empty name gives "COLUMN1" first.
    for (int n = 1;; ++n) {
        std::string name = columnName.empty() ? FormatFixed("%s%d", {"COLUMN", n}) : FormatFixed("%s_%d", {columnName, n});
        if (!IsNameTaken(name, taken))
            return name;
    }
}

TField::TDescription DescribeColumn(const TODBCColumn& column) {
    TField::TDescription description;
    description.FieldName = column.Name();
    // An auto-increment column becomes ftAutoInc whatever its reported type.
    description.DataType = column.IsAutoInc() ? ftAutoInc : column.DataType();
    const int size = static_cast<int>(column.ColumnSize());
    if (HasColumnSize(description.DataType))
        description.Size = size;
    else if (description.DataType == ftBCD || description.DataType == ftFMTBcd)
        description.Size = column.DecimalDigits();
    else if (description.DataType == ftGuid)
        description.Size = static_cast<int>(GuidTextLength);
    // Precision is the column size for every type, including those whose Size is set otherwise.
    description.Precision = size;
    description.Required = !column.Nullable();
    return description;
}

void TODBCFieldBinding::Clear() {
    FCopies.clear();
    FFields.clear();
    FRecordSize = 0;
    FLongCount = 0;
}

TODBCFieldBinding::TColumnCopy TODBCFieldBinding::Plan(const TODBCColumn& column) {
    TColumnCopy copy{&column, TCopy::cpChar, {}};
    TField::TLayout& layout = copy.Layout;
    // The column starts where the previous one ended.
    layout.Offset = static_cast<std::uint32_t>(FRecordSize);
    std::uint32_t dataSize = 0;
    const SQLSMALLINT c = column.CType();
    auto text = [&](TCopy kind, TFieldStorage storage, std::uint32_t capacity) {
        copy.Copy = kind;
        layout.Storage = storage;
        layout.Capacity = capacity;
        // Each text column also gets a long string, used only when a value overflows its capacity.
        layout.LongIndex = FLongCount++;
        dataSize = sizeof(std::uint32_t) + capacity;
    };
    auto fixed = [&](TCopy kind, TFieldStorage storage, std::uint32_t size) {
        copy.Copy = kind;
        layout.Storage = storage;
        dataSize = size;
    };
    // A piecewise column keeps only its flag byte in the fixed record (dataSize stays 0). No
    // capacity is set here, and FillOne reads a zero capacity as the sign that the long string
    // always holds the value.
    if (column.ReadPiecewise()) {
        copy.Copy = c == SQL_C_BINARY ? TCopy::cpLongBytes : (c == SQL_C_WCHAR ? TCopy::cpLongWide : TCopy::cpChar);
        layout.Storage = c == SQL_C_BINARY ? TFieldStorage::fsLongBytes : TFieldStorage::fsLongText;
        layout.LongIndex = FLongCount++;
        if (copy.Copy == TCopy::cpChar)
            copy.Copy = TCopy::cpLongBytes;  // the bytes as read, as text
    } else if (c == SQL_C_CHAR || c == 12) {
        const bool numeric = column.SQLType() == SQL_NUMERIC || column.SQLType() == SQL_DECIMAL;
        // The capacity is at least 1 byte, even when the driver reports a data length of 0.
        text(TCopy::cpChar, numeric ? TFieldStorage::fsDecimalText : TFieldStorage::fsText,
             static_cast<std::uint32_t>(std::max<SQLLEN>(column.DataLength(), 1)));
    } else if (c == SQL_C_WCHAR) {
        text(TCopy::cpWide, TFieldStorage::fsText, static_cast<std::uint32_t>(std::max<SQLLEN>(column.DataLength(), 1)));
    } else if (c == SQL_C_GUID) {
        text(TCopy::cpGuid, TFieldStorage::fsText, GuidTextLength);
    } else if (c == SQL_C_SLONG || c == SQL_INTEGER || c == SQL_C_USHORT) {
        fixed(TCopy::cpInt32, TFieldStorage::fsInt32, 4);
    } else if (c == SQL_C_SSHORT || c == SQL_SMALLINT) {
        fixed(TCopy::cpInt16, TFieldStorage::fsInt16, 2);
    } else if (c == SQL_C_SBIGINT || c == SQL_C_UBIGINT || c == SQL_C_ULONG) {
        fixed(TCopy::cpInt64, TFieldStorage::fsInt64, 8);
    } else if (c == SQL_C_DOUBLE || c == SQL_C_FLOAT) {
        fixed(TCopy::cpDouble, TFieldStorage::fsDouble, 8);
    } else if (c == SQL_C_BIT || c == SQL_C_UTINYINT) {
        fixed(TCopy::cpBoolean, TFieldStorage::fsBoolean, 1);
    } else if (IsDateTimeC(c) || (c == SQL_C_BINARY && column.SQLType() == SQL_SS_TIME2)) {
        fixed(TCopy::cpDateTime, TFieldStorage::fsDateTime, sizeof(TDateTime));
    } else {
        // A throw here leaves the columns planned so far in FCopies and FFields until the next
        // Clear or Bind.
        throw EDatabaseError(FormatFixed("Unsupported data type %s", {column.Name()}));
    }
    // Example: an INTEGER column then a text column of capacity 10 give offsets 0 and 5, and a
    // record size of 5 + (1 + 4 + 10) = 20.
    FRecordSize += 1 + dataSize;
    return copy;
}

void TODBCFieldBinding::Bind(TODBCCursor& cursor, TDataSet& dataSet) {
    // Without Clear the offsets and long indexes would carry on from an earlier binding.
    Clear();
    std::vector<std::string> taken;
    const TODBCColumns& columns = cursor.Columns();
    for (int number = 1; number < columns.Count(); ++number) {
        const TODBCColumn& column = columns[number];
        TField::TDescription description = DescribeColumn(column);
        // The unique name replaces the one DescribeColumn set, and it is added to taken before the
        // next column is named.
        description.FieldName = UniqueFieldName(column.Name(), taken);
        taken.push_back(description.FieldName);
        FCopies.push_back(Plan(column));
        FFields.push_back(std::make_unique<TField>(dataSet, number, std::move(description), FCopies.back().Layout));
    }
}

void TODBCFieldBinding::Fill(const TODBCRecordCache::TSlot& slot) const {
    for (const TColumnCopy& copy : FCopies)
        FillOne(copy, slot);
}

void TODBCFieldBinding::FillOne(const TColumnCopy& copy, const TODBCRecordCache::TSlot& slot) const {
    const TODBCColumn& column = *copy.Column;
    std::uint8_t* flag = slot.Fixed + copy.Layout.Offset;
    // A column with a negative long index gets no long string.
    std::string* longValue = copy.Layout.LongIndex >= 0 ? slot.Longs + copy.Layout.LongIndex : nullptr;
    if (column.IsNull()) {
        *flag = 0;
        // A piecewise value is emptied so that no earlier row's value stays in the slot; a text
        // column's overflow string is left alone.
        if (longValue && !copy.Layout.Capacity)
            longValue->clear();
        return;
    }
    *flag = 1;
    std::uint8_t* data = flag + 1;
    const void* source = column.Data();
    switch (copy.Copy) {
        case TCopy::cpInt16: {
            const std::int16_t v = column.AsSmallInt();
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case TCopy::cpInt32:
            // For these C types the driver's 4 bytes are copied as they are; other types planned
            // as cpInt32 go through AsInteger.
            if (column.CType() == SQL_C_SLONG || column.CType() == SQL_INTEGER) {
                std::memcpy(data, source, 4);
            } else {
                const std::int32_t v = column.AsInteger();
                std::memcpy(data, &v, sizeof v);
            }
            break;
        case TCopy::cpInt64: {
            const std::int64_t v = column.AsLargeInt();
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case TCopy::cpDouble: {
            const double v = column.AsFloat();
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case TCopy::cpBoolean:
            *data = *static_cast<const std::uint8_t*>(source) != 0;
            break;
        case TCopy::cpDateTime: {
            const TDateTime v = column.AsDateTime();
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case TCopy::cpChar: {
            const char* text = static_cast<const char*>(source);
            StoreText(data, copy.Layout.Capacity, *longValue, text,
                      strnlen(text, static_cast<std::size_t>(column.DataLength())));
            break;
        }
        case TCopy::cpWide: {
            const std::string text = column.AsString();
            StoreText(data, copy.Layout.Capacity, *longValue, text.data(), text.size());
            break;
        }
        case TCopy::cpGuid: {
            const std::string text = GuidToString(column.AsGuid());
            StoreText(data, copy.Layout.Capacity, *longValue, text.data(), text.size());
            break;
        }
        case TCopy::cpLongBytes:
            // The bytes are stored raw, DataLength of them, with no NUL check.
            longValue->assign(static_cast<const char*>(source), static_cast<std::size_t>(column.DataLength()));
            break;
        case TCopy::cpLongWide:
            *longValue = column.AsString();
            break;
    }
}

}  // namespace brevan
