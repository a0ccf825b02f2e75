// The product and driver records as tables: every product and driver kind
// has its record, and what each product writes and how its errors classify.
#include <gtest/gtest.h>

#include "XALDAC/DACErrorInfo.h"
#include "XALDAC/DriverTraits.h"
#include "XALDAC/ProductTraits.h"

namespace brevan {
namespace {

TEST(ProductTraits, EveryProductAndDriverKindHasItsOwnRecord) {
    for (int type = 0; type <= static_cast<int>(DBInterSystemCache); ++type)
        EXPECT_EQ(ProductTraits(static_cast<TDBType>(type)).Type, static_cast<TDBType>(type)) << type;
    EXPECT_EQ(ProductTraits(static_cast<TDBType>(200)).Type, DBUnspecified);
    EXPECT_FALSE(ProductTraits(DBUnspecified).Known());
    EXPECT_TRUE(ProductTraits(DBOracle).Known());
    for (int kind = 0; kind <= static_cast<int>(drvtSAPDB); ++kind)
        EXPECT_EQ(DriverTraits(static_cast<TODBCDrvType>(kind)).Kind, static_cast<TODBCDrvType>(kind)) << kind;
    EXPECT_EQ(&UnknownDriver(), &DriverTraits(drvtUnspecified));
}

TEST(ProductTraits, TemporaryTablesAndGeneratorsPerProduct) {
    struct Case {
        TDBType Type;
        const char* Name;
        bool PerConnection;
        const char* TempTable;
        const char* ScriptTable;
        TGeneratorKind Generator;
        const char* NextValue;  // for increment 1 of generator G
    };
    const Case cases[] = {
        {DBSQLLite, "DBSQLLite", true, "CREATE TEMPORARY TABLE T ( A INTEGER ) ", "CREATE TEMP TABLE T ( A INTEGER ) ",
         gkOwnTable, nullptr},
        {DBPostgreSQL, "DBPostgreSQL", true, "CREATE TEMPORARY TABLE T ( A INTEGER ) ",
         "CREATE TEMP TABLE T ( A INTEGER ) ", gkSequence, "SELECT nextval('{name}')"},
        {DBMySql, "DBMySql", true, "CREATE TEMPORARY TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ",
         gkSequence, "SELECT NEXTVAL({name})"},
        {DBMySqlMax, "DBMySqlMax", true, "CREATE TEMPORARY TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ",
         gkProcedure, "EXECUTE PROCEDURE GET_GEN_ID('{name}', {increment})"},
        {DBFirebird, "DBFirebird", false, "CREATE GLOBAL TEMPORARY TABLE T ( A INTEGER ) ON COMMIT PRESERVE ROWS ",
         "CREATE GLOBAL TEMPORARY TABLE T ( A INTEGER ) ON COMMIT PRESERVE ROWS ", gkProcedure,
         "EXECUTE PROCEDURE GET_GEN_ID('{name}', {increment})"},
        {DBMsSqlServer, "DBMsSqlServer", false, "CREATE TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ",
         gkProcedure,
         "DECLARE @GEN_VALUE bigint; EXEC @GEN_VALUE = GET_GEN_ID @NAME = '{name}', @INC = {increment}; "
         "SELECT @GEN_VALUE"},
        {DBOracle, "DBOracle", false, "CREATE TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ", gkProcedure,
         "EXECUTE PROCEDURE GET_GEN_ID('{name}', {increment})"},
        {DBIbmDb2, "DBIbmDb2", false, "CREATE TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ", gkProcedure,
         "EXECUTE PROCEDURE GET_GEN_ID('{name}', {increment})"},
        {DBMsAccess, "DBMsAccess", false, "CREATE TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ",
         gkProcedure, "EXECUTE PROCEDURE GET_GEN_ID('{name}', {increment})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TProductTraits& product = ProductTraits(c.Type);
        EXPECT_STREQ(product.Name, c.Name);
        EXPECT_EQ(product.TempTablesPerConnection, c.PerConnection);
        EXPECT_EQ(TempTableSQL(product, "T", "A INTEGER"), c.TempTable);
        EXPECT_EQ(ScriptTempTableSQL(product, "T", "A INTEGER"), c.ScriptTable);
        EXPECT_EQ(product.Generator.Kind, c.Generator);
        if (c.NextValue)
            EXPECT_STREQ(product.Generator.Next, c.NextValue);
        // A sequence is made when missing and read without taking a value.
        EXPECT_EQ(product.Generator.Create != nullptr, c.Generator == gkSequence);
        EXPECT_EQ(product.Generator.Current != nullptr, c.Generator == gkSequence);
        // Products with per-connection tables have the long and boolean types
        // those tables need.
        EXPECT_EQ(product.LongTextType != nullptr, c.PerConnection);
        EXPECT_EQ(product.BooleanType != nullptr, c.PerConnection);
    }
}

TEST(ProductTraits, ConnectionRulesPerProduct) {
    struct Case {
        TDBType Type;
        bool Completes, DialectRules, SetsIsolation;
        const char* LockTimeoutSQL;
        const char* FirstProfileLine;  // Name=Value; "" for none
    };
    const Case cases[] = {
        {DBSQLLite, true, true, true, "PRAGMA busy_timeout = ", "Driver=SQLite3"},
        {DBPostgreSQL, true, true, true, "SET lock_timeout = ", "Driver=PostgreSQL ANSI"},
        {DBMySql, true, true, true, "SET SESSION innodb_lock_wait_timeout = ", "Driver=MariaDB Unicode"},
        {DBFirebird, true, true, true, nullptr, "Driver={Firebird/InterBase(r) driver}"},
        {DBMsSqlServer, true, true, true, nullptr, "Driver=SQL Native Client"},
        {DBOracle, false, false, true, nullptr, "Driver={Oracle in XE}"},
        {DBIbmDb2, true, false, true, nullptr, ""},
        {DBMsAccess, true, false, false, nullptr, ""},
        {DBUnspecified, false, false, true, nullptr, ""},
    };
    for (const Case& c : cases) {
        const TProductTraits& product = ProductTraits(c.Type);
        SCOPED_TRACE(product.Name);
        EXPECT_EQ(product.CompleteParams != nullptr, c.Completes);
        EXPECT_EQ(product.DialectRules != nullptr, c.DialectRules);
        EXPECT_EQ(product.SetsIsolation, c.SetsIsolation);
        if (c.LockTimeoutSQL)
            EXPECT_STREQ(product.LockTimeoutSQL, c.LockTimeoutSQL);
        else
            EXPECT_EQ(product.LockTimeoutSQL, nullptr);
        std::string first = product.ProfileDefaults.empty() ? ""
                                                             : std::string(product.ProfileDefaults[0].Name) + "=" +
                                                                   product.ProfileDefaults[0].Value;
        EXPECT_EQ(first, c.FirstProfileLine);
    }
    EXPECT_EQ(ProductTraits(DBFirebird).ReadUncommittedBelowDriver, (2ull << 32) | 150);
    EXPECT_STREQ(ProductTraits(DBMsSqlServer).ProcParamPrefix, "@");
    EXPECT_STREQ(ProductTraits(DBSQLLite).LockTimeoutParam, "Timeout");
}

TEST(ProductTraits, ErrorClassesPerProduct) {
    struct Case {
        TDBType Type;
        int Code;
        const char* State;
        const char* Message;
        TErrorClass Expected;
    };
    const Case cases[] = {
        // What the drivers give for a missing table (see the real-driver test).
        {DBSQLLite, 1, "HY000", "no such table: store (1)", ecTableNotFound},
        {DBPostgreSQL, 7, "42P01", "ERROR: relation \"store\" does not exist;", ecTableNotFound},
        {DBMySql, 1146, "42S02", "Table 'shop.store' doesn't exist", ecTableNotFound},
        {DBMySql, 1146, "HY000", "", ecTableNotFound},
        {DBFirebird, 335544580, "42S02", "Table unknown", ecTableNotFound},
        {DBFirebird, 335544580, "HY000", "", ecTableNotFound},
        {DBMsSqlServer, 208, "42S02", "Invalid object name 'store'.", ecTableNotFound},
        {DBOracle, 942, "42S02", "ORA-00942: table or view does not exist", ecTableNotFound},
        {DBIbmDb2, -204, "42704", "SQL0204N", ecTableNotFound},
        {DBMsAccess, -1305, "42S02", "", ecTableNotFound},
        {DBUnspecified, 0, "42S02", "", ecTableNotFound},
        // Other failures of a statement are not a missing table.
        {DBSQLLite, 1, "HY000", "no such column: x (1)", ecOther},
        {DBSQLLite, 1, "HY000", "near \"selec\": syntax error (1)", ecOther},
        {DBPostgreSQL, 7, "42703", "column \"x\" does not exist", ecOther},
        {DBPostgreSQL, 7, "42601", "syntax error at or near \"selec\"", ecOther},
        {DBMySql, 1054, "42S22", "Unknown column 'x' in 'field list'", ecOther},
        {DBMySql, 1064, "42000", "You have an error in your SQL syntax", ecOther},
        {DBPostgreSQL, 7, "42P01", "", ecTableNotFound},
        {DBSQLLite, 1, "42P01", "", ecOther},  // another product's state
        // Locks.
        {DBSQLLite, 5, "HY000", "database is locked (5)", ecLock},
        {DBPostgreSQL, 7, "55P03", "canceling statement due to lock timeout", ecLock},
        {DBPostgreSQL, 7, "40P01", "deadlock detected", ecLock},
        {DBMySql, 1205, "HY000", "Lock wait timeout exceeded", ecLock},
        {DBMySql, 1213, "40001", "Deadlock found", ecLock},
        {DBFirebird, 335544345, "40001", "lock conflict on no wait transaction", ecLock},
        {DBMsSqlServer, 1222, "HYT00", "Lock request time out period exceeded.", ecLock},
        {DBOracle, 60, "40001", "ORA-00060: deadlock detected", ecLock},
        // Lost connections.
        {DBPostgreSQL, 7, "57P01", "terminating connection due to administrator command", ecLostConnection},
        {DBPostgreSQL, 35, "08S01", "", ecLostConnection},
        {DBMySql, 2013, "HY000", "Lost connection to server during query", ecLostConnection},
        {DBMySql, 2006, "HY000", "Server has gone away", ecLostConnection},
        {DBFirebird, -902, "08006", "", ecLostConnection},
        {DBMsSqlServer, 10054, "08S01", "", ecLostConnection},
        {DBSQLLite, 0, "08001", "", ecLostConnection},
        // Key violations are none of these.
        {DBPostgreSQL, 7, "23505", "duplicate key value violates unique constraint \"t_pkey\"", ecOther},
        {DBMySql, 1062, "23000", "Duplicate entry '1' for key 'PRIMARY'", ecOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyDiagnostic(ProductTraits(c.Type), c.Code, c.State, c.Message), c.Expected)
            << ProductTraits(c.Type).Name << " " << c.Code << " " << c.State << " " << c.Message;
}

TEST(ProductTraits, ColumnTypesOfTablesMadeFromASelect) {
    struct Case {
        TDBType Type;
        const char* Timestamp;
        const char* Memo;
        const char* Blob;
    };
    const Case cases[] = {
        {DBSQLLite, "TIMESTAMP ", "TEXT ", "BLOB "},
        {DBPostgreSQL, "TIMESTAMP ", "TEXT ", "BYTEA "},
        {DBMySql, "DATETIME ", "LONGTEXT ", "LONGBLOB "},
        {DBFirebird, "TIMESTAMP ", "BLOB sub_type 1 segment size 30", nullptr},
        {DBMsSqlServer, "DATETIME ", "Text", nullptr},
        {DBOracle, "DATETIME ", nullptr, nullptr},
    };
    auto same = [](const char* a, const char* b) { return a && b ? std::string(a) == b : a == b; };
    for (const Case& c : cases) {
        const TProductTraits& product = ProductTraits(c.Type);
        SCOPED_TRACE(product.Name);
        EXPECT_STREQ(product.TimestampType, c.Timestamp);
        EXPECT_TRUE(same(product.MemoType, c.Memo));
        EXPECT_TRUE(same(product.BlobType, c.Blob));
    }
}

TEST(DriverTraits, CorrectionsPerDriverKind) {
    struct Case {
        TODBCDrvType Kind;
        TDBMSKind Product;
        bool FixedByFirstRow, KeepsParamTypes, WidenedUtf8, ExplicitSizes, UpperCaseSchema;
        SQLLEN MinVarChar;
        size_t Attributes;
    };
    const Case cases[] = {
        {drvtSQLLite, TDBMSKind::SQLite, true, true, false, false, false, 0, 0},
        {drvtPostgreSQL, TDBMSKind::PostgreSQL, false, false, false, false, false, 0, 0},
        {drvtMySql, TDBMSKind::MySql, false, false, false, false, false, 256, 0},
        {drvtMySql3, TDBMSKind::MySql, false, false, false, false, false, 256, 0},
        {drvtInterbase, TDBMSKind::Firebird, false, false, true, false, false, 0, 0},
        {drvtMsSqlServer, TDBMSKind::MsSqlServer, false, false, false, true, false, 0, 0},
        {drvtOracle, TDBMSKind::Oracle, false, false, false, false, true, 0, 0},
        {drvtIbmDb2, TDBMSKind::IbmDb2, false, false, false, false, false, 0, 1},
        {drvtInformix, TDBMSKind::Informix, false, false, false, false, false, 0, 2},
        {drvtMsJet, TDBMSKind::MsAccess, false, false, false, false, false, 0, 0},
        {drvtMerantOle, TDBMSKind::Unspecified, false, false, false, false, false, 0, 0},
        {drvtUnspecified, TDBMSKind::Unspecified, false, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const TDriverTraits& driver = DriverTraits(c.Kind);
        SCOPED_TRACE(static_cast<int>(c.Kind));
        EXPECT_EQ(driver.Product, c.Product);
        EXPECT_EQ(driver.ResultTypesFixedByFirstRow, c.FixedByFirstRow);
        EXPECT_EQ(driver.KeepsParamTypes, c.KeepsParamTypes);
        EXPECT_EQ(driver.WholeDaysAsDates, c.KeepsParamTypes);
        EXPECT_EQ(driver.WidenedUtf8LongText, c.WidenedUtf8);
        EXPECT_EQ(driver.ExplicitParamSizes, c.ExplicitSizes);
        EXPECT_EQ(driver.DateTextPictures, c.ExplicitSizes);
        EXPECT_EQ(driver.TimeAsSsTime2, c.ExplicitSizes);
        EXPECT_EQ(driver.DateCType, c.ExplicitSizes ? SQL_C_DATE : SQL_C_TYPE_DATE);
        EXPECT_EQ(driver.UpperCaseSchema, c.UpperCaseSchema);
        EXPECT_EQ(driver.MinVarCharBuffer, c.MinVarChar);
        EXPECT_EQ(driver.ConnectAttributes.size(), c.Attributes);
    }
}

}  // namespace
}  // namespace brevan
