#include "XALDAC/ODBCCursor.h"

#include <algorithm>
#include <cstring>

#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/SQLMonitor.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Character columns wider than this are read per row, not bound: a bound
// buffer of 4 bytes per character would be mostly empty.
constexpr SQLULEN MaxBoundCharacters = 8000;
constexpr SQLLEN PieceSize = 32768;

bool IsTextC(SQLSMALLINT c) { return c == SQL_C_CHAR || c == 12 || c == SQL_C_WCHAR; }

// Bytes the driver appends after character data.
SQLLEN TerminatorBytes(SQLSMALLINT cType) {
    return cType == SQL_C_WCHAR ? 2 : (cType == SQL_C_CHAR || cType == 12) ? 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------- columns

TODBCColumn& TODBCColumns::Add() {
    FItems.push_back(std::make_unique<TODBCColumn>(this));
    return *FItems.back();
}

TODBCColumn* TODBCColumns::FindColumn(std::string_view name) const {
    for (const auto& item : FItems)
        if (SameText(item->Name(), name))
            return item.get();
    return nullptr;
}

TODBCColumn& TODBCColumns::ColumnByName(std::string_view name) const {
    TODBCColumn* column = FindColumn(name);
    if (!column)
        throw EDatabaseError("Cannot find SQLVar with name (" + std::string(name) + ")");
    return *column;
}

SQLLEN TODBCColumns::RecordSize() const {
    SQLLEN size = 0;
    for (const auto& item : FItems)
        size += item->DataLength();
    return size;
}

const TDriverTraits* TODBCColumns::GetDriver() { return FOwner ? FOwner->GetDriver() : nullptr; }

// ---------------------------------------------------------------- cursor

TODBCCursor::TODBCCursor(TODBCSQLVarOwner* statement, bool goToFirstRecord)
    : FStatement(statement), FColumns(this), FGotoFirstRecord(goToFirstRecord) {}

TODBCCursor::~TODBCCursor() = default;

const TDriverTraits* TODBCCursor::GetDriver() {
    if (!Driver && FStatement)
        Driver = FStatement->GetDriver();
    return Driver;
}

void TODBCCursor::Check(SQLRETURN retCode) const { CheckODBC(retCode, SQL_HANDLE_STMT, FHandle); }

void TODBCCursor::Clear() {
    FColumns.Clear();
    FBLOBsList.clear();
    FColumnCount = 0;
}

void TODBCCursor::Init(SQLHSTMT handle) {
    FHandle = handle;
    Clear();
    SQLSMALLINT count = 0;
    Check(ODBC().SQLNumResultCols(handle, &count));
    if (count <= 0)
        return;
    FColumnCount = count;
    TODBCColumn& bookmark = FColumns.Add();
    bookmark.SetName("ODBC_BOOKMARK");
    bookmark.SetCType(SQL_C_BINARY);
    for (int c = 1; c <= count; ++c)
        DescribeColumn(c);
    for (int c = 1; c <= count; ++c)
        if (!FColumns[c].ReadPiecewise())
            BindColumn(c);
}

void TODBCCursor::DescribeColumn(int number) {
    TODBCColumn& column = FColumns.Add();
    SQLCHAR name[129] = {};
    SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    Check(ODBC().SQLDescribeCol(FHandle, static_cast<SQLUSMALLINT>(number), name, sizeof name, &nameLength, &type,
                                &size, &digits, &nullable));
    SQLLEN autoIncrement = 0;
    Check(ODBC().SQLColAttribute(FHandle, static_cast<SQLUSMALLINT>(number), SQL_DESC_AUTO_UNIQUE_VALUE, nullptr,
                                 0, nullptr, &autoIncrement));
    column.SetName(reinterpret_cast<const char*>(name));
    const TDriverTraits& driver = DriverOrUnknown(GetDriver());
    type = CorrectSQLType(driver, type, size);
    column.SetSQLType(type);
    SQLSMALLINT cType = CTypeForSQLType(type);
    if (digits > 0 && size < static_cast<SQLULEN>(digits))
        digits = static_cast<SQLSMALLINT>(size);
    column.SetColumnSize(size);
    column.SetDecimalDigits(digits);
    bool piecewise = IsLongSQLType(type);
    if (cType == SQL_C_TYPE_NULL) {
        // A type the tables do not know: its text form, read per row.
        cType = SQL_C_CHAR;
        piecewise = true;
    }
    if (IsTextC(cType) && (size == 0 || size > MaxBoundCharacters))
        piecewise = true;
    column.SetCType(cType);
    column.SetDataLength(0);
    if (!piecewise) {
        SQLLEN bytes = BufferSizeForSQLType(type, size);
        if (type == SQL_VARCHAR)
            bytes = std::max<SQLLEN>(bytes, driver.MinVarCharBuffer);
        column.SetDataLength(bytes);
    }
    column.SetDynamicLength(size == 0 || piecewise);
    column.SetNullable(nullable == SQL_NULLABLE);
    column.SetIsAutoInc(autoIncrement == SQL_TRUE);
    column.SetReadPiecewise(piecewise);
    column.SetStrLen_Or_Ind(SQL_NULL_DATA);
    if (piecewise)
        FBLOBsList.push_back(number);
}

void TODBCCursor::BindColumn(int number) {
    TODBCColumn& column = FColumns[number];
    Check(ODBC().SQLBindCol(FHandle, static_cast<SQLUSMALLINT>(number), column.CType(), column.Data(),
                            column.DataLength(), column.IndicatorPtr()));
}

void TODBCCursor::Open() {
    FActive = true;
    FBOF = true;
    FEOF = false;
    FRecordCount = 0;
    if (FGotoFirstRecord)
        Next();
}

void TODBCCursor::Next() {
    if (!FActive)
        throw EDatabaseError("Cannot perform this operation on a closed cursor");
    SQLRETURN rc = ODBC().SQLFetch(FHandle);
    if (rc == SQL_NO_DATA) {
        FEOF = true;
        return;
    }
    Check(rc);
    if (rc == SQL_SUCCESS_WITH_INFO)
        RecoverTruncatedColumns();
    ReadLongColumns();
    ++FRecordCount;
    FBOF = false;
    if (SQLMonitor().HooksRegistered() > 0)
        SQLMonitor().LogSQL(this, TSQLMonitorAction::mFetch, "", "Record : " + std::to_string(FRecordCount));
}

void TODBCCursor::ReadLongColumns() {
    for (int number : FBLOBsList)
        ReadPiecewise(number, FColumns[number]);
}

// Length first, then the whole value into a buffer of that size; a driver
// that cannot tell the length is read in pieces until it has no more.
void TODBCCursor::ReadPiecewise(int number, TODBCColumn& column) {
    const auto col = static_cast<SQLUSMALLINT>(number);
    const SQLSMALLINT cType = column.CType();
    const SQLLEN terminator = TerminatorBytes(cType);
    column.SetStrLen_Or_Ind(SQL_NULL_DATA);
    column.SetValueLength(0);
    unsigned char scratch[8];
    SQLLEN length = 0;
    SQLRETURN rc = ODBC().SQLGetData(FHandle, col, cType, scratch, 0, &length);
    if (rc == SQL_NO_DATA)
        return;
    Check(rc);
    if (length > 0) {
        column.ReserveData(length + 2);
        SQLLEN read = 0;
        Check(ODBC().SQLGetData(FHandle, col, cType, column.Data(), length + 2, &read));
        column.SetValueLength(length);
        column.SetStrLen_Or_Ind(length);
        return;
    }
    if (length != SQL_NO_TOTAL)
        return;  // null or empty: no value
    std::string value;
    std::string piece(static_cast<size_t>(PieceSize + terminator), '\0');
    for (;;) {
        rc = ODBC().SQLGetData(FHandle, col, cType, piece.data(), PieceSize + terminator, &length);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc);
        SQLLEN got = (length == SQL_NO_TOTAL || length > PieceSize) ? PieceSize : length;
        if (got > 0)
            value.append(piece.data(), static_cast<size_t>(got));
        if (rc == SQL_SUCCESS)
            break;
    }
    if (value.empty())
        return;
    const SQLLEN size = static_cast<SQLLEN>(value.size());
    column.ReserveData(size + 2);
    std::memcpy(column.Data(), value.data(), value.size());
    std::memset(static_cast<unsigned char*>(column.Data()) + size, 0, 2);
    column.SetValueLength(size);
    column.SetStrLen_Or_Ind(size);
}

// A fetch that reported a warning may have cut a bound value to its buffer
// (the driver's column size was too small): such a value is read again
// whole, and the column gets a buffer that holds it for the rows to come.
void TODBCCursor::RecoverTruncatedColumns() {
    for (int number = 1; number < FColumns.Count(); ++number) {
        TODBCColumn& column = FColumns[number];
        const SQLSMALLINT cType = column.CType();
        if (column.ReadPiecewise() || !IsTextC(cType))
            continue;
        const SQLLEN terminator = TerminatorBytes(cType);
        const SQLLEN bound = column.DataLength();
        const SQLLEN length = column.StrLen_Or_Ind();
        if (length != SQL_NO_TOTAL && (length < 0 || length <= bound - terminator))
            continue;
        ReadPiecewise(number, column);
        const std::string value(static_cast<const char*>(column.Data()), static_cast<size_t>(column.DataLength()));
        const SQLLEN indicator = column.StrLen_Or_Ind();
        const SQLLEN size = std::max<SQLLEN>(2 * static_cast<SQLLEN>(value.size()), bound) + terminator;
        column.SetDataLength(size);
        std::memset(column.Data(), 0, static_cast<size_t>(size));
        std::memcpy(column.Data(), value.data(), value.size());
        column.SetStrLen_Or_Ind(indicator);
        BindColumn(number);
    }
}

void TODBCCursor::Close() {
    FEOF = false;
    FBOF = false;
    FRecordCount = 0;
    if (FActive) {
        if (FHandle)
            ODBC().SQLCloseCursor(FHandle);  // a cursor the driver already closed is no error
        FActive = false;
    }
}

}  // namespace brevan
