/*
 * Describes the result columns of an executed statement, binds the fixed-size ones to buffers the
 * driver fills on each SQLFetch, and reads long, wide or unknown-typed values with SQLGetData
 * after every fetch. Init must run on the executed handle before Open, and Open may fetch the
 * first row through Next. Next fetches a row, re-reads any bound text value a warning may have
 * cut, reads the per-row columns, then checks the bound date columns so that an out-of-range or
 * unreadable date raises EFieldValueError with its row number. Entry 0 of the columns is a
 * bookmark that is never bound, so FBLOBsList and FDateColumns hold ODBC column numbers that index
 * FColumns directly.
 */
#include "XALDAC/ODBCCursor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "XALDAC/FieldValueError.h"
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
// Bytes taken per SQLGetData call when the driver cannot tell a value's total length; the piece
// buffer also has room for the terminator.
constexpr SQLLEN PieceSize = 32768;

// Only these C types go to per-row reading when their size is unknown or too wide, and only these
// are checked for truncation after a fetch.
bool IsTextC(SQLSMALLINT c) { return c == SQL_C_CHAR || c == 12 || c == SQL_C_WCHAR; }

// Bytes the driver appends after character data.
SQLLEN TerminatorBytes(SQLSMALLINT cType) {
    // Wide text ends in a two-byte terminator and narrow text in a one-byte terminator; other
    // types need no extra room.
    return cType == SQL_C_WCHAR ? 2 : (cType == SQL_C_CHAR || cType == 12) ? 1 : 0;
}

// The date and time C types and what a value of each is.
enum class TDateKind { Date, Time, Timestamp, None };

// The older and newer ODBC codes of each type map to the same kind; any other C type is None,
// which keeps a column out of FDateColumns.
TDateKind DateKindOf(SQLSMALLINT cType) {
    switch (cType) {
        case SQL_C_DATE: case SQL_C_TYPE_DATE: return TDateKind::Date;
        case SQL_C_TIME: case SQL_C_TYPE_TIME: return TDateKind::Time;
        case SQL_C_TIMESTAMP: case SQL_C_TYPE_TIMESTAMP: return TDateKind::Timestamp;
        default: return TDateKind::None;
    }
}

// Message parts for one kind: the error heading, the kind's name, the expected text form and the
// range named when a value is outside it.
struct TDateKindText {
    const char* Heading;
    const char* Kind;
    const char* Form;
    const char* Range;
};

// Indexed by the enum's value, so the rows must stay in Date, Time, Timestamp order; None has no
// row and must not be passed.
const TDateKindText& TextOf(TDateKind kind) {
    static const TDateKindText texts[] = {
        {"Invalid date", "date", "yyyy-mm-dd", "dates (0001-01-01 to 9999-12-31)"},
        {"Invalid time", "time", "hh:nn:ss", "times (00:00:00 to 23:59:59)"},
        {"Invalid date", "date and time", "yyyy-mm-dd hh:nn:ss",
         "dates and times (0001-01-01 00:00:00 to 9999-12-31 23:59:59)"},
    };
    return texts[static_cast<int>(kind)];
}

// Matches the range text in TextOf; February 29 of a non-leap year fails because DaysInMonth gives
// 28.
bool ValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

// The parameters are unsigned, so only the upper bounds need testing; a second of 60 is invalid.
bool ValidTime(unsigned hour, unsigned minute, unsigned second) { return hour < 24 && minute < 60 && second < 60; }

// All three parts zero; such a date is neither Valid nor Invalid in CheckDateValue but Zero.
bool ZeroDate(int year, int month, int day) { return year == 0 && month == 0 && day == 0; }

// "0000-00-00", with " 00:00:00" and zero fractions after it for a timestamp.
bool IsZeroDateText(std::string_view text, TDateKind kind) {
    // Surrounding whitespace is ignored, and a time has no zero-date form.
    text = TrimView(text);
    if (kind == TDateKind::Time || !text.starts_with("0000-00-00"))
        return false;
    // Drops the ten characters of the zero date; if nothing is left, the text is a zero date for
    // either a date or a timestamp.
    text.remove_prefix(10);
    if (text.empty())
        return true;
    // Only a timestamp may go on, and only with midnight after a space or an ISO 'T'.
    if (kind != TDateKind::Timestamp || !(text.starts_with(" 00:00:00") || text.starts_with("T00:00:00")))
        return false;
    text.remove_prefix(9);
    // Any fraction must be all zeros: ".000" and a bare "." pass, while ".001" or a trailing zone
    // letter fails.
    return text.empty() || (text.front() == '.' && text.find_first_not_of('0', 1) == std::string_view::npos);
}

// A bound date value: valid, the zero date, or neither.
enum class TDateCheck { Valid, Zero, Invalid };

// Each struct is copied out with memcpy instead of being cast, so the buffer's alignment does not
// matter.
TDateCheck CheckDateValue(const void* data, TDateKind kind) {
    switch (kind) {
        case TDateKind::Date: {
            SQL_DATE_STRUCT d;
            std::memcpy(&d, data, sizeof d);
            return ValidDate(d.year, d.month, d.day) ? TDateCheck::Valid
                   : ZeroDate(d.year, d.month, d.day) ? TDateCheck::Zero : TDateCheck::Invalid;
        }
        case TDateKind::Time: {
            SQL_TIME_STRUCT t;
            std::memcpy(&t, data, sizeof t);
            return ValidTime(t.hour, t.minute, t.second) ? TDateCheck::Valid : TDateCheck::Invalid;
        }
        case TDateKind::Timestamp: {
            SQL_TIMESTAMP_STRUCT ts;
            std::memcpy(&ts, data, sizeof ts);
            // The fraction counts billionths of a second, so it must stay below one billion.
            const bool time = ValidTime(ts.hour, ts.minute, ts.second) && ts.fraction < 1000000000u;
            if (time && ValidDate(ts.year, ts.month, ts.day))
                return TDateCheck::Valid;
            // A timestamp is Zero only when its date parts and its hour, minute and second are all
            // zero; a zero date at 01:00:00 is Invalid.
            return time && ZeroDate(ts.year, ts.month, ts.day) && ts.hour == 0 && ts.minute == 0 && ts.second == 0
                       ? TDateCheck::Zero : TDateCheck::Invalid;
        }
        case TDateKind::None:
            break;
    }
    // Non-date kinds are reported valid, which leaves such a column untouched.
    return TDateCheck::Valid;
}

// The zero date, 1899-12-30, into a bound date or timestamp buffer.
void StoreZeroDate(TODBCColumn& column, TDateKind kind) {
    // A time has no zero form, so a kind other than Date is written as a timestamp.
    if (kind == TDateKind::Date) {
        const SQL_DATE_STRUCT d{1899, 12, 30};
        std::memcpy(column.Data(), &d, sizeof d);
        // Setting the length also replaces a null indicator, which matters when the zero date was
        // found as text behind a null.
        column.SetStrLen_Or_Ind(sizeof d);
    } else {
        const SQL_TIMESTAMP_STRUCT ts{1899, 12, 30, 0, 0, 0, 0};
        std::memcpy(column.Data(), &ts, sizeof ts);
        column.SetStrLen_Or_Ind(sizeof ts);
    }
}

// A bound value as text, for a driver that cannot give it again.
std::string DateValueText(const void* data, TDateKind kind) {
    // Far more than the longest possible output, even with out-of-range parts such as a negative
    // year.
    char text[80];
    switch (kind) {
        case TDateKind::Date: {
            SQL_DATE_STRUCT d;
            std::memcpy(&d, data, sizeof d);
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", d.year, d.month, d.day);
            break;
        }
        case TDateKind::Time: {
            SQL_TIME_STRUCT t;
            std::memcpy(&t, data, sizeof t);
            std::snprintf(text, sizeof text, "%02u:%02u:%02u", t.hour, t.minute, t.second);
            break;
        }
        // A timestamp's fraction is left out of the text.
        default: {
            SQL_TIMESTAMP_STRUCT ts;
            std::memcpy(&ts, data, sizeof ts);
            std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u", ts.year, ts.month, ts.day, ts.hour,
                          ts.minute, ts.second);
        }
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------- columns

TODBCColumn& TODBCColumns::Add() {
    // Columns are held through unique_ptr, so references from Add and operator[] stay valid as the
    // vector grows.
    FItems.push_back(std::make_unique<TODBCColumn>(this));
    return *FItems.back();
}

// Linear search; the first match wins, so a duplicate name hides any later column.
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

// Bound columns add their buffer size, while columns DescribeColumn marks for per-row reading
// start at 0.
SQLLEN TODBCColumns::RecordSize() const {
    SQLLEN size = 0;
    for (const auto& item : FItems)
        size += item->DataLength();
    return size;
}

// Asks the cursor, which asks its statement; null when the columns have no owner.
const TDriverTraits* TODBCColumns::GetDriver() { return FOwner ? FOwner->GetDriver() : nullptr; }

// ---------------------------------------------------------------- cursor

TODBCCursor::TODBCCursor(TODBCSQLVarOwner* statement, bool goToFirstRecord)
    : FStatement(statement), FColumns(this), FGotoFirstRecord(goToFirstRecord) {}

TODBCCursor::~TODBCCursor() = default;

// The statement is asked only until it gives a driver; the answer is then kept in Driver.
const TDriverTraits* TODBCCursor::GetDriver() {
    if (!Driver && FStatement)
        Driver = FStatement->GetDriver();
    return Driver;
}

// Errors are reported from the statement handle's diagnostics.
void TODBCCursor::Check(SQLRETURN retCode) const { CheckODBC(retCode, SQL_HANDLE_STMT, FHandle); }

// The per-row lists hold indexes into FColumns, so they are emptied together with it.
void TODBCCursor::Clear() {
    FColumns.Clear();
    FBLOBsList.clear();
    FDateColumns.clear();
    FColumnCount = 0;
}

// The handle is stored first because Check reports errors against FHandle.
void TODBCCursor::Init(SQLHSTMT handle) {
    FHandle = handle;
    Clear();
    SQLSMALLINT count = 0;
    Check(ODBC().SQLNumResultCols(handle, &count));
    // A statement without a result set leaves no columns at all, not even the bookmark.
    if (count <= 0)
        return;
    FColumnCount = count;
    // The bookmark occupies entry 0 so that result column n is FColumns[n]; it is never bound
    // here.
    TODBCColumn& bookmark = FColumns.Add();
    bookmark.SetName("ODBC_BOOKMARK");
    bookmark.SetCType(SQL_C_BINARY);
    // Every column is described before any is bound; the bound date columns are then listed for
    // CheckDates.
    for (int c = 1; c <= count; ++c)
        DescribeColumn(c);
    for (int c = 1; c <= count; ++c)
        if (!FColumns[c].ReadPiecewise()) {
            BindColumn(c);
            if (DateKindOf(FColumns[c].CType()) != TDateKind::None)
                FDateColumns.push_back(c);
        }
}

// Appends the next column, so calls must follow column order 1..n right after the bookmark.
void TODBCCursor::DescribeColumn(int number) {
    TODBCColumn& column = FColumns.Add();
    // Room for 128 characters and a terminator; the driver cuts a longer name.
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
    // The driver's traits may replace the reported type before the C type and buffer size are
    // derived from it.
    type = CorrectSQLType(driver, type, size);
    column.SetSQLType(type);
    SQLSMALLINT cType = CTypeForSQLType(type);
    // Decimal digits are capped at the column size, so a size of 5 with 7 digits keeps 5.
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
    // Text of unknown size (0) or wider than MaxBoundCharacters, for example 10000 characters, is
    // read per row instead of bound.
    if (IsTextC(cType) && (size == 0 || size > MaxBoundCharacters))
        piecewise = true;
    column.SetCType(cType);
    column.SetDataLength(0);
    if (!piecewise) {
        SQLLEN bytes = BufferSizeForSQLType(type, size);
        // The driver's MinVarCharBuffer is a lower limit for a VARCHAR buffer.
        if (type == SQL_VARCHAR)
            bytes = std::max<SQLLEN>(bytes, driver.MinVarCharBuffer);
        column.SetDataLength(bytes);
    }
    column.SetDynamicLength(size == 0 || piecewise);
    column.SetNullable(nullable == SQL_NULLABLE);
    column.SetIsAutoInc(autoIncrement == SQL_TRUE);
    column.SetReadPiecewise(piecewise);
    // The column reads as null until a fetch sets its indicator.
    column.SetStrLen_Or_Ind(SQL_NULL_DATA);
    if (piecewise)
        FBLOBsList.push_back(number);
}

// The driver writes into these buffers on every fetch, so they must not move while bound;
// RecoverTruncatedColumns rebinds after it resizes one.
void TODBCCursor::BindColumn(int number) {
    TODBCColumn& column = FColumns[number];
    Check(ODBC().SQLBindCol(FHandle, static_cast<SQLUSMALLINT>(number), column.CType(), column.Data(),
                            column.DataLength(), column.IndicatorPtr()));
}

// With GoToFirstRecord the first row is fetched at once, so an empty result opens with EOF already
// set.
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
    // At the end of the data, the previous row's buffers and the row count stay unchanged.
    if (rc == SQL_NO_DATA) {
        FEOF = true;
        return;
    }
    Check(rc);
    // A warning may mean a bound text value was cut, so such values are restored before the row is
    // read further.
    if (rc == SQL_SUCCESS_WITH_INFO)
        RecoverTruncatedColumns();
    ReadLongColumns();
    if (!FDateColumns.empty())
        CheckDates();
    // The count includes this row, so RecordCount is the 1-based number of the current row.
    ++FRecordCount;
    FBOF = false;
    if (SQLMonitor().HooksRegistered() > 0)
        SQLMonitor().LogSQL(this, TSQLMonitorAction::mFetch, "", "Record : " + std::to_string(FRecordCount));
}

// Each bound date of the row is checked once, here, so that no reader
// meets a date the system cannot hold: one out of range fails the read with
// its value; where the driver turns date text it cannot read into a null,
// a null is read again as text, and text there fails the read too (except
// the zero date, "0000-00-00", which becomes the zero date).
void TODBCCursor::CheckDates() {
    // Only a driver with this trait turns unreadable date text into a null; for any other driver a
    // null date stays a real null.
    const bool nullMayBeText = DriverOrUnknown(GetDriver()).UnreadableDatesAsNull;
    for (int number : FDateColumns) {
        TODBCColumn& column = FColumns[number];
        const TDateKind kind = DateKindOf(column.CType());
        const TDateKindText& text = TextOf(kind);
        if (column.IsNull()) {
            if (!nullMayBeText)
                continue;
            // Here a failure to read the value again is raised instead of being ignored.
            const std::optional<std::string> value = ColumnText(number, true);
            // No text behind the null means a real null.
            if (!value)
                continue;
            if (IsZeroDateText(*value, kind)) {
                StoreZeroDate(column, kind);
                continue;
            }
            // The row has not been counted yet, so FRecordCount + 1 names it.
            throw EFieldValueError(text.Heading, column.Name(), text.Kind, *value,
                                   std::string("is not a valid ") + text.Kind + " (expected " + text.Form + ")",
                                   FRecordCount + 1);
        }
        const TDateCheck check = CheckDateValue(column.Data(), kind);
        if (check == TDateCheck::Valid)
            continue;
        if (check == TDateCheck::Zero) {
            StoreZeroDate(column, kind);
            continue;
        }
        // The driver's own text of the value is preferred; if it cannot give the value again, the
        // struct is formatted instead.
        const std::string value = ColumnText(number, false).value_or(DateValueText(column.Data(), kind));
        throw EFieldValueError(text.Heading, column.Name(), text.Kind, value,
                               std::string("is outside the range of ") + text.Range,
                               FRecordCount + 1);
    }
}

std::optional<std::string> TODBCCursor::ColumnText(int number, bool checked) {
    char text[256];
    SQLLEN length = 0;
    const SQLRETURN rc = ODBC().SQLGetData(FHandle, static_cast<SQLUSMALLINT>(number), SQL_C_CHAR, text, sizeof text,
                                           &length);
    // A failed read is raised only when checked; otherwise it yields nothing.
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) {
        if (checked)
            Check(rc);
        return std::nullopt;
    }
    if (length == SQL_NULL_DATA)
        return std::nullopt;
    // A longer value, or one of unknown length, keeps the 255 bytes the buffer holds before its
    // terminator; a reported length of 300 gives 255 characters.
    const size_t size = length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(sizeof text) ? sizeof text - 1
                                                                                            : static_cast<size_t>(length);
    return std::string(text, size);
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
    // The column starts as null with no value, so every early return leaves it empty.
    column.SetStrLen_Or_Ind(SQL_NULL_DATA);
    column.SetValueLength(0);
    unsigned char scratch[8];
    SQLLEN length = 0;
    // A zero-length read asks only for the total length and copies no data.
    SQLRETURN rc = ODBC().SQLGetData(FHandle, col, cType, scratch, 0, &length);
    if (rc == SQL_NO_DATA)
        return;
    Check(rc);
    // When the length is known, the value is read in one call into a buffer two bytes longer, room
    // for either terminator; 10 wide characters report 20 bytes and get 22.
    if (length > 0) {
        column.ReserveData(length + 2);
        SQLLEN read = 0;
        Check(ODBC().SQLGetData(FHandle, col, cType, column.Data(), length + 2, &read));
        column.SetValueLength(length);
        column.SetStrLen_Or_Ind(length);
        return;
    }
    // A length of 0 (empty) or SQL_NULL_DATA leaves the column null.
    if (length != SQL_NO_TOTAL)
        return;  // null or empty: no value
    std::string value;
    std::string piece(static_cast<size_t>(PieceSize + terminator), '\0');
    for (;;) {
        rc = ODBC().SQLGetData(FHandle, col, cType, piece.data(), PieceSize + terminator, &length);
        if (rc == SQL_NO_DATA)
            break;
        Check(rc);
        // Each piece reports either no total or the remaining total, so at most PieceSize bytes
        // arrived, without the terminator; with 40000 bytes remaining, 32768 are taken.
        SQLLEN got = (length == SQL_NO_TOTAL || length > PieceSize) ? PieceSize : length;
        if (got > 0)
            value.append(piece.data(), static_cast<size_t>(got));
        // SQL_SUCCESS marks the last piece, while SQL_SUCCESS_WITH_INFO means more data remains.
        if (rc == SQL_SUCCESS)
            break;
    }
    if (value.empty())
        return;
    const SQLLEN size = static_cast<SQLLEN>(value.size());
    column.ReserveData(size + 2);
    std::memcpy(column.Data(), value.data(), value.size());
    // Two zero bytes end the value as either narrow or wide text.
    std::memset(static_cast<unsigned char*>(column.Data()) + size, 0, 2);
    column.SetValueLength(size);
    column.SetStrLen_Or_Ind(size);
}

// A fetch that reported a warning may have cut a bound value to its buffer
// (the driver's column size was too small): such a value is read again
// whole, and the column gets a buffer that holds it for the rows to come.
void TODBCCursor::RecoverTruncatedColumns() {
    // Starts at 1 to skip the bookmark.
    for (int number = 1; number < FColumns.Count(); ++number) {
        TODBCColumn& column = FColumns[number];
        const SQLSMALLINT cType = column.CType();
        if (column.ReadPiecewise() || !IsTextC(cType))
            continue;
        const SQLLEN terminator = TerminatorBytes(cType);
        const SQLLEN bound = column.DataLength();
        const SQLLEN length = column.StrLen_Or_Ind();
        // A null value, or one that fits (length at most the buffer minus the terminator), is left
        // alone: a 21-byte narrow buffer holds 20 characters, so a reported 25 is read again.
        if (length != SQL_NO_TOTAL && (length < 0 || length <= bound - terminator))
            continue;
        ReadPiecewise(number, column);
        // The value is copied out first because the buffer is resized and cleared below.
        const std::string value(static_cast<const char*>(column.Data()), static_cast<size_t>(column.DataLength()));
        const SQLLEN indicator = column.StrLen_Or_Ind();
        // Twice the held bytes or the old size, whichever is larger, plus the terminator, so
        // longer values in later rows fit; 25 bytes in a 21-byte narrow buffer give 51.
        const SQLLEN size = std::max<SQLLEN>(2 * static_cast<SQLLEN>(value.size()), bound) + terminator;
        column.SetDataLength(size);
        std::memset(column.Data(), 0, static_cast<size_t>(size));
        std::memcpy(column.Data(), value.data(), value.size());
        // The indicator from ReadPiecewise is put back so that this row reports the whole length.
        column.SetStrLen_Or_Ind(indicator);
        // Rebinding points the driver at the new buffer for the next fetches.
        BindColumn(number);
    }
}

// The flags and count are reset even on an inactive cursor, and the columns and bindings are kept.
void TODBCCursor::Close() {
    FEOF = false;
    FBOF = false;
    FRecordCount = 0;
    if (FActive) {
        // The result of SQLCloseCursor is not checked.
        if (FHandle)
            ODBC().SQLCloseCursor(FHandle);  // a cursor the driver already closed is no error
        FActive = false;
    }
}

}  // namespace brevan
