/*
 * Checks the ODBC type tables: which C type, buffer size and field type a described SQL type maps
 * to; which SQL and C types a field type is bound with for each driver kind; how parameter
 * directions convert; and how each driver's described types are corrected. The table tests walk an
 * array of expected rows and compare each function's result against its row, so a failure points
 * at the input that broke.
 */
#include <gtest/gtest.h>

#include "XALDAC/DriverTraits.h"
#include "XALDAC/ODBCTypes.h"

namespace brevan {
namespace {

TEST(ValueTypeTables, DescribedSQLTypes) {
    // One row per described column: its SQL type and reported size, then the C type, bound buffer
    // size and field type expected for them.
    struct TCase {
        SQLSMALLINT SQLType;
        SQLULEN Size;
        SQLSMALLINT CType;
        SQLLEN Buffer;
        TFieldType Field;
    };
    // The sizes follow the rows' own arithmetic: SQL_VARCHAR 255 needs 255 × 4 + 1 = 1021 bytes,
    // as SQL_CHAR 10 needs 41. Size 0 turns SQL_WVARCHAR into ftWideMemo with a 2-byte buffer,
    // while the long types get a buffer of 0. SQL_REAL is read as an 8-byte double, SQL_TINYINT as
    // a 2-byte short, and SQL_INTERVAL_DAY as text. A type with no entry (-400) gives C type 0,
    // buffer 0 and ftUnknown.
    const TCase cases[] = {
        {SQL_CHAR, 10, SQL_C_CHAR, 41, ftFixedChar},        // 4 bytes per UTF-8 character
        {SQL_VARCHAR, 255, SQL_C_CHAR, 1021, ftString},
        {SQL_NUMERIC, 12, SQL_C_CHAR, 34, ftFMTBcd},
        {SQL_DECIMAL, 38, SQL_C_CHAR, 41, ftFMTBcd},          // sign, 38 digits, point, NUL
        {SQL_INTEGER, 10, SQL_C_SLONG, 4, ftInteger},
        {SQL_TINYINT, 3, SQL_C_SSHORT, 2, ftSmallint},
        {SQL_REAL, 7, SQL_C_DOUBLE, 8, ftFloat},
        {SQL_DATETIME, 0, SQL_C_TYPE_TIMESTAMP, 16, ftUnknown},
        {SQL_TYPE_DATE, 10, SQL_C_TYPE_DATE, 6, ftDate},
        {SQL_TYPE_TIME, 8, SQL_C_TYPE_TIME, 6, ftTime},
        {SQL_TYPE_TIMESTAMP, 23, SQL_C_TYPE_TIMESTAMP, 16, ftDateTime},
        {SQL_SS_TIME2, 16, SQL_C_BINARY, 16, ftTime},
        {SQL_GUID, 36, SQL_C_GUID, 16, ftGuid},
        {SQL_WLONGVARCHAR, 0, SQL_C_WCHAR, 0, ftWideMemo},
        {SQL_WVARCHAR, 50, SQL_C_WCHAR, 152, ftWideString},
        {SQL_WVARCHAR, 0, SQL_C_WCHAR, 2, ftWideMemo},
        {SQL_BIT, 1, SQL_C_BIT, 1, ftBoolean},
        {SQL_BIGINT, 19, SQL_C_SBIGINT, 8, ftLargeint},
        {SQL_VARBINARY, 100, SQL_C_BINARY, 1, ftBlob},
        {SQL_LONGVARBINARY, 0, SQL_C_BINARY, 0, ftBlob},
        {SQL_BINARY, 16, SQL_C_BINARY, 1, ftBytes},
        {SQL_LONGVARCHAR, 0, SQL_C_CHAR, 0, ftMemo},
        {SQL_INTERVAL_DAY, 5, SQL_C_CHAR, 21, ftString},
        {-400, 5, 0, 0, ftUnknown},
    };
    for (const TCase& c : cases) {
        // Tags every failure with the SQL type, so a failing row can be told apart from the loop's
        // other iterations.
        SCOPED_TRACE(c.SQLType);
        // CTypeForSQLType takes no size, while the buffer and field lookups also depend on the
        // reported size.
        EXPECT_EQ(CTypeForSQLType(c.SQLType), c.CType);
        EXPECT_EQ(BufferSizeForSQLType(c.SQLType, c.Size), c.Buffer);
        EXPECT_EQ(FieldTypeForSQLType(c.SQLType, c.Size), c.Field);
    }
}

TEST(ValueTypeTables, FieldTypesByDriverKind) {
    // One row per binding: a field type and driver kind, and the SQL type and C type a parameter
    // of that field type is expected to be bound with.
    struct TCase {
        TFieldType Field;
        TODBCDrvType Driver;
        SQLSMALLINT SQLType;
        SQLSMALLINT CType;
    };
    // The same field type can bind differently per driver. ftDate goes as SQL_C_DATE for
    // MsSqlServer but SQL_C_TYPE_DATE for PostgreSQL, and ftTime goes as SQL_SS_TIME2 over
    // SQL_C_BINARY for MsSqlServer. ftUnknown gives SQL type 0 with SQL_C_CHAR.
    const TCase cases[] = {
        {ftString, drvtSQLLite, SQL_VARCHAR, SQL_C_CHAR},
        {ftWord, drvtSQLLite, SQL_SMALLINT, SQL_C_USHORT},
        {ftAutoInc, drvtSQLLite, SQL_INTEGER, SQL_C_ULONG},
        {ftCurrency, drvtSQLLite, SQL_DECIMAL, SQL_C_DOUBLE},
        {ftFMTBcd, drvtSQLLite, SQL_DECIMAL, SQL_C_CHAR},
        {ftDate, drvtMsSqlServer, SQL_TYPE_DATE, SQL_C_DATE},
        {ftDate, drvtPostgreSQL, SQL_TYPE_DATE, SQL_C_TYPE_DATE},
        {ftTime, drvtMsSqlServer, SQL_SS_TIME2, SQL_C_BINARY},
        {ftTime, drvtPostgreSQL, SQL_TYPE_TIME, SQL_C_TYPE_TIME},
        {ftGraphic, drvtSQLLite, SQL_LONGVARBINARY, SQL_C_BINARY},
        {ftOraClob, drvtOracle, SQL_LONGVARCHAR, SQL_C_BINARY},
        {ftWideMemo, drvtSQLLite, SQL_WLONGVARCHAR, SQL_C_WCHAR},
        {ftUnknown, drvtSQLLite, 0, SQL_C_CHAR},
    };
    for (const TCase& c : cases) {
        // DriverTraits is built from the driver kind alone. The field type is streamed as an int
        // so a failure names its row.
        TODBCTypePair types = SQLTypesForFieldType(c.Field, DriverTraits(c.Driver));
        EXPECT_EQ(types.SQLType, c.SQLType) << int(c.Field);
        EXPECT_EQ(types.CType, c.CType) << int(c.Field);
    }
}

TEST(ValueTypeTables, DirectionsAndDriverCorrections) {
    // The directions are not inverse for results: ptResult goes out as SQL_PARAM_OUTPUT, yet
    // SQL_RETURN_VALUE comes back as ptResult. Values without a mapping give 0 or ptUnknown.
    EXPECT_EQ(ParamTypeToODBC(ptResult), SQL_PARAM_OUTPUT);
    EXPECT_EQ(ParamTypeToODBC(ptInputOutput), SQL_PARAM_INPUT_OUTPUT);
    EXPECT_EQ(ParamTypeToODBC(ptUnknown), 0);
    EXPECT_EQ(ODBCToParamType(SQL_RETURN_VALUE), ptResult);
    EXPECT_EQ(ODBCToParamType(3), ptUnknown);

    // MsSqlServer reads SQL_SS_VARIANT as SQL_BINARY and widens SQL_WVARCHAR only when its size is
    // 0.
    EXPECT_EQ(CorrectSQLType(DriverTraits(drvtMsSqlServer), SQL_SS_VARIANT, 10), SQL_BINARY);
    EXPECT_EQ(CorrectSQLType(DriverTraits(drvtMsSqlServer), SQL_WVARCHAR, 0), SQL_WLONGVARCHAR);
    EXPECT_EQ(CorrectSQLType(DriverTraits(drvtMsSqlServer), SQL_WVARCHAR, 10), SQL_WVARCHAR);
    // Interbase turns SQL_LONGVARCHAR into its wide form. Informix maps -105 and -102 onto the
    // standard long types. PostgreSQL leaves SQL_LONGVARCHAR as it is.
    EXPECT_EQ(CorrectSQLType(DriverTraits(drvtInterbase), SQL_LONGVARCHAR, 0), SQL_WLONGVARCHAR);
    EXPECT_EQ(CorrectSQLType(DriverTraits(drvtInformix), -105, 0), SQL_LONGVARCHAR);
    EXPECT_EQ(CorrectSQLType(DriverTraits(drvtInformix), -102, 0), SQL_LONGVARBINARY);
    EXPECT_EQ(CorrectSQLType(DriverTraits(drvtPostgreSQL), SQL_LONGVARCHAR, 0), SQL_LONGVARCHAR);
}

}  // namespace
}  // namespace brevan
