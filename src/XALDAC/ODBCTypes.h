// The layer's type tables: ODBC SQL type <-> ODBC C type <-> buffer size <->
// dataset field type, the parameter-direction mapping and the corrections of
// SQL types that particular drivers report.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

namespace brevan {

struct TDriverTraits;

// Dataset field types.
enum class TFieldType : std::uint8_t {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
    ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
    ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
    ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid,
    ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo,
};
using enum TFieldType;

// Parameter directions.
enum class TParamType : std::uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
using enum TParamType;

// ODBC codes the driver-manager headers do not name.
inline constexpr SQLSMALLINT SQL_SS_TIME2 = -154;     // SQL Server time
inline constexpr SQLSMALLINT SQL_SS_VARIANT = -150;   // SQL Server sql_variant
inline constexpr SQLSMALLINT SQL_C_TYPE_NULL = 0;

// The SQL Server time structure (SQL_SS_TIME2 values with SQL_C_BINARY).
struct SQL_SS_TIME2_STRUCT {
    SQLUSMALLINT hour;
    SQLUSMALLINT minute;
    SQLUSMALLINT second;
    SQLUINTEGER fraction;
};

// Never bound: read with SQLGetData and written as data-at-execution.
constexpr bool IsLongSQLType(SQLSMALLINT sqlType) {
    return sqlType == SQL_LONGVARCHAR || sqlType == SQL_BINARY || sqlType == SQL_VARBINARY ||
           sqlType == SQL_LONGVARBINARY || sqlType == SQL_WLONGVARCHAR;
}

// C type for a described SQL type (0 when the type is not known).
SQLSMALLINT CTypeForSQLType(SQLSMALLINT sqlType);
// Buffer bytes for a described SQL type of the given column or parameter
// size (0 for long types and unknown types).
SQLLEN BufferSizeForSQLType(SQLSMALLINT sqlType, SQLULEN size);
// Field type for a described SQL type and size.
TFieldType FieldTypeForSQLType(SQLSMALLINT sqlType, SQLULEN size);

struct TODBCTypePair {
    SQLSMALLINT SQLType;
    SQLSMALLINT CType;
};
// SQL type and C type for a field type on a driver.
TODBCTypePair SQLTypesForFieldType(TFieldType fieldType, const TDriverTraits& driver);

SQLSMALLINT ParamTypeToODBC(TParamType paramType);
TParamType ODBCToParamType(SQLSMALLINT direction);

// The SQL type a driver's reported type stands for (size as reported).
SQLSMALLINT CorrectSQLType(const TDriverTraits& driver, SQLSMALLINT sqlType, SQLULEN size);

// The corrections of the drivers that need one (see TDriverTraits).
SQLSMALLINT CorrectMsSqlServerType(SQLSMALLINT sqlType, SQLULEN size);
SQLSMALLINT CorrectFirebirdType(SQLSMALLINT sqlType, SQLULEN size);
SQLSMALLINT CorrectInformixType(SQLSMALLINT sqlType, SQLULEN size);

}  // namespace brevan
