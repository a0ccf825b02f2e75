// The product and driver records as tables: every product and driver kind
// has its record; what each product writes, how it connects and how its
// errors classify; what each driver corrects.
#include <gtest/gtest.h>

#include <string>

#include "XALDAC/DACErrorInfo.h"
#include "XALDAC/DriverTraits.h"
#include "XALDAC/ProductTraits.h"

namespace brevan {
namespace {

// Turns a null text into "(none)" so that a null field and a null expectation compare equal as
// strings. Comparing the raw pointers would compare addresses instead.
std::string TextOr(const char* text, const char* none = "(none)") {
    return text ? text : none;
}

TEST(ProductTraits, EveryProductAndDriverKindHasItsOwnRecord) {
    // Each TDBType value up to DBInterSystemCache must find a record carrying that same type, so
    // the table has no gap or misplaced entry.
    for (int type = 0; type <= static_cast<int>(DBInterSystemCache); ++type)
        EXPECT_EQ(ProductTraits(static_cast<TDBType>(type)).Type, static_cast<TDBType>(type)) << type;
    // A value outside the enum falls back to the unspecified record. That record reports itself as
    // not Known, while a real product such as Oracle is Known.
    EXPECT_EQ(ProductTraits(static_cast<TDBType>(200)).Type, DBUnspecified);
    EXPECT_FALSE(ProductTraits(DBUnspecified).Known());
    EXPECT_TRUE(ProductTraits(DBOracle).Known());
    for (int kind = 0; kind <= static_cast<int>(drvtSAPDB); ++kind)
        EXPECT_EQ(DriverTraits(static_cast<TODBCDrvType>(kind)).Kind, static_cast<TODBCDrvType>(kind)) << kind;
    // UnknownDriver returns the drvtUnspecified record itself, the same object.
    EXPECT_EQ(&UnknownDriver(), &DriverTraits(drvtUnspecified));
}

TEST(ProductTraits, TemporaryTablesPerProduct) {
    struct Case {
        TDBType Type;
        bool PerConnection;
        const char* Table;        // TempTableSQL(T, "A INTEGER")
        const char* ScriptTable;  // ScriptTempTableSQL(T, "A INTEGER")
        const char* Timestamp;
        const char* LongText;
        const char* Memo;
        const char* Blob;
    };
    // Only SQLite, PostgreSQL and the two MySQL types keep temporary tables per connection. The
    // script form differs from TempTableSQL only in its keyword: TEMP for SQLite and PostgreSQL,
    // none for MySQL. Firebird adds ON COMMIT PRESERVE ROWS to both forms. A product without a
    // given column type has null there.
    const Case cases[] = {
        {DBSQLLite, true, "CREATE TEMPORARY TABLE T ( A INTEGER ) ", "CREATE TEMP TABLE T ( A INTEGER ) ",
         "TIMESTAMP ", "TEXT ", "TEXT ", "BLOB "},
        {DBPostgreSQL, true, "CREATE TEMPORARY TABLE T ( A INTEGER ) ", "CREATE TEMP TABLE T ( A INTEGER ) ",
         "TIMESTAMP ", "TEXT ", "TEXT ", "BYTEA "},
        {DBMySql, true, "CREATE TEMPORARY TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ", "DATETIME ",
         "LONGTEXT ", "LONGTEXT ", "LONGBLOB "},
        {DBMySqlMax, true, "CREATE TEMPORARY TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ", "DATETIME ",
         "LONGTEXT ", "LONGTEXT ", "LONGBLOB "},
        {DBFirebird, false, "CREATE GLOBAL TEMPORARY TABLE T ( A INTEGER ) ON COMMIT PRESERVE ROWS ",
         "CREATE GLOBAL TEMPORARY TABLE T ( A INTEGER ) ON COMMIT PRESERVE ROWS ", "TIMESTAMP ", nullptr,
         "BLOB sub_type 1 segment size 30", nullptr},
        {DBMsSqlServer, false, "CREATE TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ", "DATETIME ", nullptr,
         "Text", nullptr},
        {DBOracle, false, "CREATE TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ", "DATETIME ", nullptr,
         nullptr, nullptr},
        {DBUnspecified, false, "CREATE TABLE T ( A INTEGER ) ", "CREATE TABLE T ( A INTEGER ) ", "DATETIME ",
         nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const TProductTraits& product = ProductTraits(c.Type);
        const TTempTableRules& rules = product.TempTables;
        // Labels each failure with the product's name so the failing row can be found.
        SCOPED_TRACE(product.Name);
        EXPECT_EQ(rules.PerConnection, c.PerConnection);
        EXPECT_EQ(TempTableSQL(product, "T", "A INTEGER"), c.Table);
        EXPECT_EQ(ScriptTempTableSQL(product, "T", "A INTEGER"), c.ScriptTable);
        // Every row has a timestamp type, so only the field side goes through TextOr here.
        EXPECT_EQ(TextOr(rules.TimestampType), c.Timestamp);
        EXPECT_EQ(TextOr(rules.LongTextType), TextOr(c.LongText));
        EXPECT_EQ(TextOr(rules.MemoType), TextOr(c.Memo));
        EXPECT_EQ(TextOr(rules.BlobType), TextOr(c.Blob));
        // Tables of a connection also take the booleans of a select.
        EXPECT_EQ(rules.BooleanType != nullptr, c.PerConnection);
    }
}

TEST(ProductTraits, ConnectionsAndGeneratorsPerProduct) {
    struct Case {
        TDBType Type;
        const char* Name;  // the script API's DataBaseType
        bool Completes, DialectRules, SetsIsolation;
        const char* LockTimeoutSQL;
        const char* FirstProfileLine;
        TGeneratorKind Generator;
        const char* NextValue;
    };
    // The shared expected text for each product that calls the generator procedure. {name} and
    // {increment} are left as placeholders in the template.
    const char* const procedure = "EXECUTE PROCEDURE GET_GEN_ID('{name}', {increment})";
    // Oracle, MySqlMax and the unspecified product have no parameter completion, and only the
    // first five products have dialect rules. MsAccess alone does not set isolation. Only SQLite,
    // PostgreSQL and MySql have a lock-timeout statement. SQLite's own-table generator still
    // carries the procedure text, PostgreSQL and MySql use sequences, and all the rest use the
    // procedure.
    const Case cases[] = {
        {DBSQLLite, "DBSQLLite", true, true, true, "PRAGMA busy_timeout = ", "Driver=SQLite3", gkOwnTable, procedure},
        {DBPostgreSQL, "DBPostgreSQL", true, true, true, "SET lock_timeout = ", "Driver=PostgreSQL ANSI", gkSequence,
         "SELECT nextval('{name}')"},
        {DBMySql, "DBMySql", true, true, true, "SET SESSION innodb_lock_wait_timeout = ", "Driver=MariaDB Unicode",
         gkSequence, "SELECT NEXTVAL({name})"},
        {DBFirebird, "DBFirebird", true, true, true, nullptr, "Driver={Firebird/InterBase(r) driver}", gkProcedure,
         procedure},
        {DBMsSqlServer, "DBMsSqlServer", true, true, true, nullptr, "Driver=SQL Native Client", gkProcedure,
         "DECLARE @GEN_VALUE bigint; EXEC @GEN_VALUE = GET_GEN_ID @NAME = '{name}', @INC = {increment}; "
         "SELECT @GEN_VALUE"},
        {DBOracle, "DBOracle", false, false, true, nullptr, "Driver={Oracle in XE}", gkProcedure, procedure},
        {DBIbmDb2, "DBIbmDb2", true, false, true, nullptr, "", gkProcedure, procedure},
        {DBMsAccess, "DBMsAccess", true, false, false, nullptr, "", gkProcedure, procedure},
        {DBMySqlMax, "DBMySqlMax", false, false, true, nullptr, "", gkProcedure, procedure},
        {DBUnspecified, "DBUnspecified", false, false, true, nullptr, "", gkProcedure, procedure},
    };
    for (const Case& c : cases) {
        const TProductTraits& product = ProductTraits(c.Type);
        SCOPED_TRACE(c.Name);
        // The name matches the enum identifier, as the script API expects.
        EXPECT_STREQ(product.Name, c.Name);
        EXPECT_EQ(product.CompleteParams != nullptr, c.Completes);
        EXPECT_EQ(product.DialectRules != nullptr, c.DialectRules);
        EXPECT_EQ(product.SetsIsolation, c.SetsIsolation);
        EXPECT_EQ(TextOr(product.LockTimeoutSQL), TextOr(c.LockTimeoutSQL));
        std::string first;
        // Products without profile defaults expect an empty first line.
        if (!product.ProfileDefaults.empty())
            first = std::string(product.ProfileDefaults[0].Name) + "=" + product.ProfileDefaults[0].Value;
        EXPECT_EQ(first, c.FirstProfileLine);
        EXPECT_EQ(product.Generator.Kind, c.Generator);
        EXPECT_STREQ(product.Generator.Next, c.NextValue);
        // A sequence is made when missing and read without taking a value.
        EXPECT_EQ(product.Generator.Create != nullptr, c.Generator == gkSequence);
        EXPECT_EQ(product.Generator.Current != nullptr, c.Generator == gkSequence);
    }
    // Fields that only one product sets are checked on that product alone.
    EXPECT_EQ(ProductTraits(DBFirebird).ReadUncommittedBelowDriver, (2ull << 32) | 150);
    EXPECT_STREQ(ProductTraits(DBFirebird).NoWaitParam, "NoWait");
    EXPECT_STREQ(ProductTraits(DBMsSqlServer).ProcParamPrefix, "@");
    EXPECT_STREQ(ProductTraits(DBMsSqlServer).ProgramNameParam, "APP");
    EXPECT_STREQ(ProductTraits(DBSQLLite).LockTimeoutParam, "Timeout");
    EXPECT_EQ(ProductTraits(DBMySql).LockTimeoutUnitMs, 1000);
}

// The type of a diagnostic (GetErrorInfo) and its class (ClassifyError).
TEST(ProductTraits, ErrorTypesAndClassesPerProduct) {
    struct Case {
        TDBType Type;
        int Code;
        const char* State;
        const char* Message;
        TErrorType ErrorType;
        TErrorClass Class;
    };
    // Type and class are judged separately: Oracle's deadlock classifies as a lock but has no
    // type, and SQLite's 08001 is a lost connection without one. A SQLSTATE counts only for its
    // own product, so 42P01 marks a missing table on PostgreSQL but not on SQLite. An unspecified
    // product accepts the generic 42S02. Several products decide by native code alone when the
    // state is HY000 or empty.
    const Case cases[] = {
        // A missing table, as the drivers report it (see the real-driver test).
        {DBSQLLite, 1, "HY000", "[SQLite]no such table: store (1)", tpUknown, ecTableNotFound},
        {DBPostgreSQL, 1, "42P01", "ERROR: relation \"store\" does not exist;", tpUknown, ecTableNotFound},
        {DBMySql, 1146, "42S02", "Table 'shop.store' doesn't exist", tpUknown, ecTableNotFound},
        {DBMySql, 1146, "HY000", "", tpUknown, ecTableNotFound},
        {DBFirebird, 335544580, "42S02", "Table unknown", tpUknown, ecTableNotFound},
        {DBFirebird, 335544580, "HY000", "", tpUknown, ecTableNotFound},
        {DBMsSqlServer, 208, "42S02", "Invalid object name 'store'.", tpUknown, ecTableNotFound},
        {DBOracle, 942, "42S02", "ORA-00942: table or view does not exist", tpUknown, ecTableNotFound},
        {DBIbmDb2, -204, "42704", "SQL0204N", tpUknown, ecTableNotFound},
        {DBMsAccess, -1305, "42S02", "", tpUknown, ecTableNotFound},
        {DBUnspecified, 0, "42S02", "", tpUknown, ecTableNotFound},
        // Other failures of a statement are no missing table.
        {DBSQLLite, 1, "HY000", "no such column: x (1)", tpUknown, ecOther},
        {DBSQLLite, 1, "HY000", "near \"selec\": syntax error (1)", tpUknown, ecOther},
        {DBSQLLite, 1, "42P01", "", tpUknown, ecOther},  // another product's state
        {DBPostgreSQL, 1, "42703", "column \"x\" does not exist", tpUknown, ecOther},
        {DBPostgreSQL, 1, "42601", "syntax error at or near \"selec\"", tpUknown, ecOther},
        {DBMySql, 1054, "42S22", "Unknown column 'x' in 'field list'", tpUknown, ecOther},
        {DBMySql, 1064, "42000", "You have an error in your SQL syntax", tpUknown, ecOther},
        {DBOracle, 1, "23000", "", tpUknown, ecOther},
        // Key and value violations.
        {DBFirebird, 335544665, "", "", tpPrimaryKeyViolation, ecOther},
        {DBMsSqlServer, 547, "", "", tpForeignKeyViolation, ecOther},
        {DBMsSqlServer, 2627, "", "", tpPrimaryKeyViolation, ecOther},
        {DBPostgreSQL, 7, "23505", "duplicate key value violates unique constraint \"t_pkey\"", tpPrimaryKeyViolation,
         ecOther},
        {DBPostgreSQL, 7, "23505", "duplicate key value violates unique constraint \"t_code_key\"",
         tpUniqueIndexViolation, ecOther},
        {DBPostgreSQL, 7, "23503", "", tpForeignKeyViolation, ecOther},
        {DBPostgreSQL, 7, "22007", "", tpInvalidFieldValue, ecOther},
        {DBMySql, 1062, "23000", "Duplicate entry '1' for key 'PRIMARY'", tpPrimaryKeyViolation, ecOther},
        {DBMySql, 1062, "23000", "Duplicate entry '1' for key 'code'", tpUniqueIndexViolation, ecOther},
        {DBMySql, 1452, "23000", "", tpForeignKeyViolation, ecOther},
        {DBSQLLite, 19, "23000", "UNIQUE constraint failed: t.id (19)", tpUniqueIndexViolation, ecOther},
        {DBSQLLite, 19, "23000", "FOREIGN KEY constraint failed (19)", tpForeignKeyViolation, ecOther},
        {DBSQLLite, 19, "23000", "NOT NULL constraint failed: t.a (19)", tpInvalidFieldValue, ecOther},
        // Locks.
        {DBSQLLite, 5, "HY000", "database is locked (5)", tpDeadLock, ecLock},
        {DBPostgreSQL, 7, "55P03", "canceling statement due to lock timeout", tpDeadLock, ecLock},
        {DBPostgreSQL, 7, "40P01", "deadlock detected", tpDeadLock, ecLock},
        {DBMySql, 1205, "HY000", "Lock wait timeout exceeded", tpDeadLock, ecLock},
        {DBMySql, 1213, "40001", "Deadlock found", tpDeadLock, ecLock},
        {DBFirebird, -901, "", "", tpDeadLock, ecLock},
        {DBFirebird, 335544345, "40001", "lock conflict on no wait transaction", tpDeadLock, ecLock},
        {DBMsSqlServer, 1222, "HYT00", "Lock request time out period exceeded.", tpDeadLock, ecLock},
        {DBOracle, 60, "40001", "ORA-00060: deadlock detected", tpUknown, ecLock},
        // Lost connections.
        {DBPostgreSQL, 7, "57P01", "terminating connection due to administrator command", tpServerLinkFailure,
         ecLostConnection},
        {DBPostgreSQL, 7, "08006", "", tpServerLinkFailure, ecLostConnection},
        {DBMySql, 2013, "HY000", "Lost connection to server during query", tpServerLinkFailure, ecLostConnection},
        {DBMySql, 2006, "HY000", "Server has gone away", tpServerLinkFailure, ecLostConnection},
        {DBFirebird, -923, "", "", tpServerLinkFailure, ecLostConnection},
        {DBFirebird, -902, "08006", "", tpServerLinkFailure, ecLostConnection},
        {DBMsSqlServer, 10054, "08S01", "", tpServerLinkFailure, ecLostConnection},
        {DBSQLLite, 0, "08001", "", tpUknown, ecLostConnection},
    };
    for (const Case& c : cases) {
        const TProductTraits& product = ProductTraits(c.Type);
        SCOPED_TRACE(std::string(product.Name) + " " + std::to_string(c.Code) + " " + c.State + " " + c.Message);
        // For 23505 and 1062 the message decides the type. A "_pkey" constraint or the key
        // 'PRIMARY' gives a primary-key violation, and any other name gives a unique-index
        // violation.
        EXPECT_EQ(ErrorTypeOfDiagnostic(product, c.Code, c.State, c.Message), c.ErrorType);
        EXPECT_EQ(ClassifyDiagnostic(product, c.Code, c.State, c.Message), c.Class);
    }
    // Without a message naming the key, code 1062 alone gives a unique-index violation.
    EXPECT_EQ(ErrorTypeOfCode(ProductTraits(DBMySql), 1062), tpUniqueIndexViolation);
    // Each error type has one fixed description text.
    EXPECT_EQ(ErrorDescription(tpDeadLock), "Update conflicts with concurrent update!");
    EXPECT_EQ(ErrorDescription(tpUknown), "Unknown database error!");
}

// Which statements commit the open transaction by themselves (a dry run
// refuses them): DDL on MariaDB/MySQL, except temporary tables.
TEST(ProductTraits, StatementsThatCommitByThemselves) {
    // Keywords are matched case-insensitively, after skipping whitespace and both comment styles,
    // and only as whole words. So neither "createx" nor 'create table' inside a select counts.
    // Temporary tables are exempt but a temporary sequence is not, and an empty statement commits
    // nothing.
    const struct {
        const char* SQL;
        bool OnMariaDB;
    } cases[] = {
        {"create table x (id integer)", true},
        {"  /* a */ -- b\n CREATE INDEX i ON x (id)", true},
        {"Alter Table x add y integer", true},
        {"drop table x", true},
        {"truncate table x", true},
        {"rename table x to y", true},
        {"create or replace view v as select 1", true},
        {"create temporary table t (id integer)", false},
        {"DROP TEMPORARY TABLE t", false},
        {"create temporary sequence s", true},
        {"insert into x values (1)", false},
        {"select 'create table' from x", false},
        {"createx table", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // MySql and MySqlMax must agree on every statement.
        EXPECT_EQ(CommitsByItself(ProductTraits(DBMySql), c.SQL), c.OnMariaDB) << c.SQL;
        EXPECT_EQ(CommitsByItself(ProductTraits(DBMySqlMax), c.SQL), c.OnMariaDB) << c.SQL;
        // For the other products none of these statements commits by itself.
        for (TDBType other : {DBSQLLite, DBPostgreSQL, DBFirebird, DBMsSqlServer})
            EXPECT_FALSE(CommitsByItself(ProductTraits(other), c.SQL)) << c.SQL;
    }
}

TEST(DriverTraits, CorrectionsPerDriverKind) {
    struct Case {
        TODBCDrvType Kind;
        TDBMSKind Product;
        bool SQLite, SqlServer, Firebird, Oracle;  // the corrections of these drivers
        SQLLEN MinVarChar;
        size_t Attributes;
    };
    // Each group of flags belongs to one driver kind: three for SQLite, three for SQL Server
    // (which also takes SQL_C_DATE as its date C type instead of SQL_C_TYPE_DATE), UTF-8 widening
    // for Firebird, and an upper-case schema for Oracle. Only the MySQL drivers have a minimum
    // varchar buffer of 256. Only DB2 and Informix add connect attributes, one and two.
    const Case cases[] = {
        {drvtSQLLite, TDBMSKind::SQLite, true, false, false, false, 0, 0},
        {drvtPostgreSQL, TDBMSKind::PostgreSQL, false, false, false, false, 0, 0},
        {drvtMySql, TDBMSKind::MySql, false, false, false, false, 256, 0},
        {drvtMySql3, TDBMSKind::MySql, false, false, false, false, 256, 0},
        {drvtInterbase, TDBMSKind::Firebird, false, false, true, false, 0, 0},
        {drvtMsSqlServer, TDBMSKind::MsSqlServer, false, true, false, false, 0, 0},
        {drvtOracle, TDBMSKind::Oracle, false, false, false, true, 0, 0},
        {drvtIbmDb2, TDBMSKind::IbmDb2, false, false, false, false, 0, 1},
        {drvtInformix, TDBMSKind::Informix, false, false, false, false, 0, 2},
        {drvtMsJet, TDBMSKind::MsAccess, false, false, false, false, 0, 0},
        {drvtMerantOle, TDBMSKind::Unspecified, false, false, false, false, 0, 0},
        {drvtUnspecified, TDBMSKind::Unspecified, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const TDriverTraits& driver = DriverTraits(c.Kind);
        SCOPED_TRACE(static_cast<int>(c.Kind));
        EXPECT_EQ(driver.Product, c.Product);
        EXPECT_EQ(driver.ResultTypesFixedByFirstRow, c.SQLite);
        EXPECT_EQ(driver.KeepsParamTypes, c.SQLite);
        EXPECT_EQ(driver.WholeDaysAsDates, c.SQLite);
        EXPECT_EQ(driver.ExplicitParamSizes, c.SqlServer);
        EXPECT_EQ(driver.DateTextPictures, c.SqlServer);
        EXPECT_EQ(driver.TimeAsSsTime2, c.SqlServer);
        EXPECT_EQ(driver.DateCType, c.SqlServer ? SQL_C_DATE : SQL_C_TYPE_DATE);
        EXPECT_EQ(driver.WidenedUtf8LongText, c.Firebird);
        EXPECT_EQ(driver.UpperCaseSchema, c.Oracle);
        EXPECT_EQ(driver.MinVarCharBuffer, c.MinVarChar);
        EXPECT_EQ(driver.ConnectAttributes.size(), c.Attributes);
        // A type-correction hook exists only for the SQL Server, Firebird and Informix drivers.
        EXPECT_EQ(driver.CorrectSQLType != nullptr, c.SqlServer || c.Firebird || c.Kind == drvtInformix);
    }
}

}  // namespace
}  // namespace brevan
