// TODBCSQLVAR: one parameter or result-column value together with its ODBC
// description, held in a buffer in exactly the form the driver reads or
// writes. Setters convert what the caller has into the form the SQL type
// asks for; getters convert whatever C type the buffer holds.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "XALDAC/DriverTraits.h"
#include "XALDAC/ODBCBcd.h"
#include "XALDAC/ODBCTypes.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

namespace brevan {

// The collection an item belongs to: it tells the driver when the item has
// none of its own.
class TODBCSQLVarOwner {
public:
    virtual ~TODBCSQLVarOwner() = default;
    // Null while not known (no open connection yet).
    virtual const TDriverTraits* GetDriver() = 0;
};

class TODBCSQLVAR {
public:
    explicit TODBCSQLVAR(TODBCSQLVarOwner* owner = nullptr);
    virtual ~TODBCSQLVAR();
    TODBCSQLVAR(const TODBCSQLVAR&) = delete;
    TODBCSQLVAR& operator=(const TODBCSQLVAR&) = delete;

    // Description.
    const std::string& Name() const { return FName; }
    void SetName(std::string name) { FName = std::move(name); }
    SQLSMALLINT CType() const { return FCType; }
    void SetCType(SQLSMALLINT value) { FCType = value; }
    SQLSMALLINT SQLType() const { return FSQLType; }
    void SetSQLType(SQLSMALLINT value) { FSQLType = value; }
    SQLULEN ColumnSize() const { return FColumnSize; }
    void SetColumnSize(SQLULEN value) { FColumnSize = value; }
    SQLSMALLINT DecimalDigits() const { return FDecimalDigits; }
    void SetDecimalDigits(SQLSMALLINT value) { FDecimalDigits = value; }
    SQLLEN StrLen_Or_Ind() const { return FStrLen_Or_Ind; }
    void SetStrLen_Or_Ind(SQLLEN value) { FStrLen_Or_Ind = value; }
    SQLLEN* IndicatorPtr() { return &FStrLen_Or_Ind; }
    bool IsAutoInc() const { return FIsAutoInc; }
    void SetIsAutoInc(bool value) { FIsAutoInc = value; }
    bool DynamicLength() const { return FDynamicLength; }
    void SetDynamicLength(bool value) { FDynamicLength = value; }
    bool Modified() const { return FModified; }
    void SetModified(bool value) { FModified = value; }
    // Its own driver (null until set) and the driver in effect.
    const TDriverTraits* Driver = nullptr;
    const TDriverTraits& EffectiveDriver() const;
    TODBCSQLVarOwner* Owner() const { return FOwner; }

    // The buffer: FDataLength bytes, null when 0.
    void* Data() const { return FData.get(); }
    SQLLEN DataLength() const { return FDataLength; }
    // Makes the buffer exactly max(n, 0) bytes (kept when the size is equal).
    void SetDataLength(SQLLEN n);
    // Buffer of at least capacity bytes (allocated only when it is smaller),
    // whose value length then is set with SetValueLength.
    void ReserveData(SQLLEN capacity);
    // The number of value bytes in a buffer reserved larger (<= capacity).
    void SetValueLength(SQLLEN n);
    SQLLEN Capacity() const { return FCapacity; }

    bool IsNull() const { return FStrLen_Or_Ind == SQL_NULL_DATA || !FData; }
    bool IsBlob() const { return IsLongSQLType(FSQLType); }
    // C type back to the one of the SQL type, value null; the buffer stays.
    void Clear();

    // Getters ("Invalid data conversion" for C types they do not read).
    std::string AsString() const;
    std::string AsMemo() const { return AsString(); }
    std::int32_t AsInteger() const;
    std::int16_t AsSmallInt() const;
    std::uint16_t AsWord() const;
    std::int64_t AsLargeInt() const;
    double AsFloat() const;
    TCurrency AsCurrency() const;
    TBcd AsBcd() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    TDateTime AsDate() const { return AsDateTime(); }
    TDateTime AsTime() const { return AsDateTime(); }
    SQLGUID AsGuid() const;
    TBytes AsBlob() const;
    Variant AsVariant() const;
    Variant Value() const { return AsVariant(); }

    // Setters, converting by the current SQL type.
    void SetAsString(const std::string& value);
    void SetAsMemo(const std::string& value);
    void SetAsInteger(std::int32_t value);
    void SetAsSmallInt(std::int16_t value);
    void SetAsWord(std::uint16_t value);
    void SetAsLargeInt(std::int64_t value);
    void SetAsFloat(double value);
    void SetAsSingle(float value);
    void SetAsCurrency(TCurrency value);
    void SetAsBcd(const TBcd& value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(TDateTime value);
    void SetAsDate(TDateTime value);
    void SetAsTime(TDateTime value);
    void SetAsGuid(const SQLGUID& value);
    void SetAsBlob(const void* data, size_t size);
    void SetAsBlob(const TBytes& value) { SetAsBlob(value.data(), value.size()); }
    void SetAsVariant(const Variant& value);
    void SetValue(const Variant& value) { SetAsVariant(value); }

    // Whole stream or file as the value: ftBlob/ftGraphic as bytes,
    // ftMemo/ftFmtMemo/ftWideMemo as text; other types "Unsupported feature".
    void LoadFromStream(std::istream& stream, TFieldType blobType);
    void LoadFromFile(const std::string& fileName, TFieldType blobType);
    // The buffer's DataLength bytes.
    void SaveToStream(std::ostream& stream) const;
    void SaveToFile(const std::string& fileName) const;

    // The bytes a data-at-execution transfer sends: the whole buffer (text
    // with its terminator, which drivers use to find the end).
    SQLLEN TransferLength() const;

protected:
    [[noreturn]] static void InvalidConversion();
    // Text of a SQL_C_CHAR buffer up to its NUL.
    std::string_view CharText() const;
    std::string WideText() const;
    // Stores a fixed-size value: buffer of size bytes, C type, default SQL
    // type, indicator 0.
    void StoreFixed(const void* value, SQLLEN size, SQLSMALLINT cType, SQLSMALLINT defaultSQLType);
    void StoreText(std::string_view bytes, SQLLEN terminatorBytes, SQLSMALLINT cType, SQLLEN indicator);
    void SetTextByDate(TDateTime value, const char* picture, bool dateOnly);

    TODBCSQLVarOwner* FOwner;
    std::unique_ptr<unsigned char[]> FData;
    SQLLEN FDataLength = 0;
    SQLLEN FCapacity = 0;
    std::string FName;
    bool FModified = false;
    SQLSMALLINT FCType = 0;
    SQLSMALLINT FSQLType = 0;
    SQLULEN FColumnSize = 0;
    SQLSMALLINT FDecimalDigits = 0;
    SQLLEN FStrLen_Or_Ind = SQL_NULL_DATA;
    bool FIsAutoInc = false;
    bool FDynamicLength = true;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and back (false when not one).
std::string GuidToString(const SQLGUID& guid);
bool TryStringToGuid(std::string_view text, SQLGUID& guid);

}  // namespace brevan
