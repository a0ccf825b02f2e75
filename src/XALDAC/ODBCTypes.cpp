/*
 * Translates between ODBC SQL types, ODBC C types, buffer byte counts and dataset field types, and
 * maps parameter directions and per-driver type corrections. CTypeForSQLType and
 * BufferSizeForSQLType together decide how a parameter or column is bound: the C type to bind as
 * and how many bytes to reserve, with 0 meaning no buffer. FieldTypeForSQLType goes from SQL type
 * to field type, and SQLTypesForFieldType goes back, consulting driver traits for dates and times.
 * The Correct functions rewrite codes particular drivers report into types these tables handle,
 * and CorrectSQLType applies a driver's own correction when it has one.
 */
#include "XALDAC/ODBCTypes.h"

#include <algorithm>

#include "XALDAC/DriverTraits.h"

namespace brevan {

// Fixed-point and interval values travel as text, so NUMERIC and DECIMAL keep their digits.
// Unlisted types give SQL_C_TYPE_NULL (0).
SQLSMALLINT CTypeForSQLType(SQLSMALLINT sqlType) {
    switch (sqlType) {
        // SQL_INTERVAL and SQL_DATETIME are the verbose codes that catalogue SQL_DATA_TYPE columns
        // report.
        case SQL_CHAR: case SQL_NUMERIC: case SQL_DECIMAL: case SQL_INTERVAL: case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
            return SQL_C_CHAR;
        case SQL_INTEGER: return SQL_C_SLONG;
        case SQL_SMALLINT: case SQL_TINYINT: return SQL_C_SSHORT;
        case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: return SQL_C_DOUBLE;
        case SQL_DATETIME: return SQL_C_TYPE_TIMESTAMP;
        case SQL_TYPE_DATE: return SQL_C_TYPE_DATE;
        case SQL_TYPE_TIME: return SQL_C_TYPE_TIME;
        case SQL_TYPE_TIMESTAMP: return SQL_C_TYPE_TIMESTAMP;
        // SQL Server time is read as raw bytes laid out as SQL_SS_TIME2_STRUCT.
        case SQL_SS_TIME2: return SQL_C_BINARY;
        case SQL_GUID: return SQL_C_GUID;
        case SQL_WLONGVARCHAR: case SQL_WVARCHAR: case SQL_WCHAR: return SQL_C_WCHAR;
        case SQL_BIT: return SQL_C_BIT;
        case SQL_BIGINT: return SQL_C_SBIGINT;
        case SQL_LONGVARBINARY: case SQL_VARBINARY: case SQL_BINARY: return SQL_C_BINARY;
        default:
            // Like the verbose SQL_INTERVAL, the concise interval codes SQL_INTERVAL_YEAR through
            // SQL_INTERVAL_MINUTE_TO_SECOND are read as text.
            if (sqlType >= 101 && sqlType <= 113)  // interval types
                return SQL_C_CHAR;
            return SQL_C_TYPE_NULL;
    }
}

// Fixed types reserve at least their C structure: DATE_STRUCT and TIME_STRUCT take 6 bytes,
// TIMESTAMP_STRUCT and SQLGUID 16.
SQLLEN BufferSizeForSQLType(SQLSMALLINT sqlType, SQLULEN size) {
    const SQLLEN s = static_cast<SQLLEN>(size);
    switch (sqlType) {
        // VARCHAR(50) reserves 4*50+1 = 201 bytes, the extra byte holding the NUL.
        case SQL_CHAR: case SQL_INTERVAL: case SQL_VARCHAR:
            // Sizes count characters; a UTF-8 character takes up to 4 bytes.
            return 4 * s + 1;
        // DECIMAL(10) gets max(34, 13) = 34 bytes; DECIMAL(38) gets 41.
        case SQL_NUMERIC: case SQL_DECIMAL:
            // Sign, digits, point and NUL, and never less than 34.
            return std::max<SQLLEN>(34, s + 3);
        case SQL_INTEGER: return 4;
        case SQL_SMALLINT: case SQL_TINYINT: return 2;
        case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: return 8;
        case SQL_DATETIME: return 16;
        case SQL_TYPE_DATE: case SQL_TYPE_TIME: return 6;
        case SQL_TYPE_TIMESTAMP: return 16;
        case SQL_SS_TIME2: return 16;
        case SQL_GUID: return 16;
        // Long types reserve nothing; by IsLongSQLType they are read with SQLGetData instead of
        // being bound.
        case SQL_WLONGVARCHAR: return 0;
        // NVARCHAR(10) reserves 3*10+2 = 32 bytes.
        case SQL_WVARCHAR: case SQL_WCHAR: return 3 * s + 2;
        case SQL_BIT: return 1;
        case SQL_BIGINT: return 8;
        // BINARY and VARBINARY count as long types in IsLongSQLType and are never bound, so this
        // one byte is only a placeholder.
        case SQL_VARBINARY: case SQL_BINARY: return 1;
        case SQL_LONGVARBINARY: case SQL_LONGVARCHAR: return 0;
        default:
            if (sqlType >= 101 && sqlType <= 113)
                return 4 * s + 1;
            return 0;
    }
}

// The size matters only for SQL_WVARCHAR.
TFieldType FieldTypeForSQLType(SQLSMALLINT sqlType, SQLULEN size) {
    switch (sqlType) {
        case SQL_CHAR: return ftFixedChar;
        case SQL_NUMERIC: case SQL_DECIMAL: return ftFMTBcd;
        case SQL_INTEGER: return ftInteger;
        case SQL_SMALLINT: case SQL_TINYINT: return ftSmallint;
        case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: return ftFloat;
        case SQL_INTERVAL: case SQL_VARCHAR: return ftString;
        case SQL_TYPE_DATE: return ftDate;
        case SQL_TYPE_TIME: case SQL_SS_TIME2: return ftTime;
        case SQL_TYPE_TIMESTAMP: return ftDateTime;
        case SQL_GUID: return ftGuid;
        case SQL_WLONGVARCHAR: return ftWideMemo;
        // A wide varchar reported with size 0 has no bound, so it becomes a memo.
        case SQL_WVARCHAR: return size != 0 ? ftWideString : ftWideMemo;
        case SQL_WCHAR: return ftWideString;
        case SQL_BIT: return ftBoolean;
        case SQL_BIGINT: return ftLargeint;
        case SQL_LONGVARBINARY: case SQL_VARBINARY: return ftBlob;
        // Fixed BINARY maps to ftBytes, while VARBINARY joins the long binaries as ftBlob.
        case SQL_BINARY: return ftBytes;
        case SQL_LONGVARCHAR: return ftMemo;
        default:
            if (sqlType >= 101 && sqlType <= 113)
                return ftString;
            return ftUnknown;
    }
}

// Unlisted field types give SQL type 0 with a char C type.
TODBCTypePair SQLTypesForFieldType(TFieldType fieldType, const TDriverTraits& driver) {
    switch (fieldType) {
        case ftString: return {SQL_VARCHAR, SQL_C_CHAR};
        case ftSmallint: return {SQL_SMALLINT, SQL_C_SSHORT};
        case ftWord: return {SQL_SMALLINT, SQL_C_USHORT};
        case ftInteger: return {SQL_INTEGER, SQL_C_SLONG};
        case ftAutoInc: return {SQL_INTEGER, SQL_C_ULONG};
        case ftBoolean: return {SQL_BIT, SQL_C_BIT};
        case ftFloat: return {SQL_DOUBLE, SQL_C_DOUBLE};
        // Currency binds a double against DECIMAL, whereas the BCD types below send their digits
        // as text.
        case ftCurrency: return {SQL_DECIMAL, SQL_C_DOUBLE};
        case ftBCD: case ftFMTBcd: return {SQL_DECIMAL, SQL_C_CHAR};
        case ftDate: return {SQL_TYPE_DATE, driver.DateCType};
        case ftTime:
            // With TimeAsSsTime2 set, time values go as the binary SQL_SS_TIME2_STRUCT; otherwise
            // as standard TIME_STRUCT.
            return driver.TimeAsSsTime2 ? TODBCTypePair{SQL_SS_TIME2, SQL_C_BINARY}
                                        : TODBCTypePair{SQL_TYPE_TIME, SQL_C_TYPE_TIME};
        case ftDateTime: return {SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP};
        case ftBytes: return {SQL_BINARY, SQL_C_BINARY};
        case ftVarBytes: return {SQL_VARBINARY, SQL_C_BINARY};
        case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftCursor:
        case ftADT: case ftOraBlob:
            return {SQL_LONGVARBINARY, SQL_C_BINARY};
        case ftMemo: case ftFmtMemo: return {SQL_LONGVARCHAR, SQL_C_CHAR};
        // CLOB data is declared as long text but bound as binary, so its bytes pass without
        // character conversion.
        case ftOraClob: return {SQL_LONGVARCHAR, SQL_C_BINARY};
        case ftFixedChar: return {SQL_CHAR, SQL_C_CHAR};
        case ftWideString: return {SQL_WVARCHAR, SQL_C_WCHAR};
        case ftLargeint: return {SQL_BIGINT, SQL_C_SBIGINT};
        case ftGuid: return {SQL_GUID, SQL_C_GUID};
        case ftWideMemo: return {SQL_WLONGVARCHAR, SQL_C_WCHAR};
        default: return {0, SQL_C_CHAR};
    }
}

// ODBC binding has no separate return direction, so ptResult binds as output. Unknown directions
// give 0.
SQLSMALLINT ParamTypeToODBC(TParamType paramType) {
    switch (paramType) {
        case ptInput: return SQL_PARAM_INPUT;
        case ptOutput: case ptResult: return SQL_PARAM_OUTPUT;
        case ptInputOutput: return SQL_PARAM_INPUT_OUTPUT;
        default: return 0;
    }
}

// The mapping is not symmetric: SQL_RETURN_VALUE comes back as ptResult, but ptResult goes out as
// SQL_PARAM_OUTPUT. SQL_RESULT_COL and any other code give ptUnknown.
TParamType ODBCToParamType(SQLSMALLINT direction) {
    switch (direction) {
        case SQL_PARAM_INPUT: return ptInput;
        case SQL_PARAM_INPUT_OUTPUT: return ptInputOutput;
        case SQL_PARAM_OUTPUT: return ptOutput;
        case SQL_RETURN_VALUE: return ptResult;
        default: return ptUnknown;
    }
}

// A driver without a correction function keeps its reported type.
SQLSMALLINT CorrectSQLType(const TDriverTraits& driver, SQLSMALLINT sqlType, SQLULEN size) {
    return driver.CorrectSQLType ? driver.CorrectSQLType(sqlType, size) : sqlType;
}

// sql_variant values are read as binary, and a wide varchar of size 0 is treated as wide long
// text.
SQLSMALLINT CorrectMsSqlServerType(SQLSMALLINT sqlType, SQLULEN size) {
    if (sqlType == SQL_SS_VARIANT)
        return SQL_BINARY;
    if (sqlType == SQL_WVARCHAR && size == 0)
        return SQL_WLONGVARCHAR;
    return sqlType;
}

// Firebird's long text is treated as wide long text, whatever its size.
SQLSMALLINT CorrectFirebirdType(SQLSMALLINT sqlType, SQLULEN) {
    return sqlType == SQL_LONGVARCHAR ? SQLSMALLINT(SQL_WLONGVARCHAR) : sqlType;
}

SQLSMALLINT CorrectInformixType(SQLSMALLINT sqlType, SQLULEN) {
    // These driver-specific negative codes become long text, except -102, which becomes long
    // binary; all other codes pass through unchanged.
    if (sqlType == -109 || (sqlType >= -108 && sqlType <= -103) || sqlType == -101 || sqlType == -100)
        return SQL_LONGVARCHAR;
    if (sqlType == -102)
        return SQL_LONGVARBINARY;
    return sqlType;
}

}  // namespace brevan
