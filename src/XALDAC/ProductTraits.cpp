#include "XALDAC/ProductTraits.h"

#include <cctype>
#include <iterator>

#include "XALDAC/DACDialectRules.h"
#include "XALDAC/ODBCParamScan.h"
#include "XALDAC/DACProduct.h"
#include "XALDAC/DACProductCatalog.h"

namespace brevan {

namespace {

// ---------------------------------------------------------------- SQL Server

constexpr TNamedValue MsSqlServerProfile[] = {
    {"Driver", "SQL Native Client"}, {"Trusted_Connection", "Yes"}, {"QuotedId", "No"},
    {"AnsiNPW", "No"},               {"MARS_Connection", "Yes"},
};

constexpr TCodeClass MsSqlServerCodes[] = {
    {64, tpServerLinkFailure}, {10054, tpServerLinkFailure}, {-2147467259, tpServerLinkFailure},
    {217, tpCircularReference}, {547, tpForeignKeyViolation}, {1222, tpDeadLock},
    {2627, tpPrimaryKeyViolation},
};

// "Invalid object name".
constexpr std::int32_t MsSqlServerTableNotFound[] = {208};

// ---------------------------------------------------------------- DB2

// SQL0204N "undefined name", which its CLI may pass on as it is.
constexpr const char* Db2TableNotFoundStates[] = {"42704"};
constexpr std::int32_t Db2TableNotFoundCodes[] = {-204};

// ---------------------------------------------------------------- MariaDB / MySQL

constexpr TNamedValue MySqlProfile[] = {{"Driver", "MariaDB Unicode"}, {"CHARSET", "utf8mb4"}};

// Server and client error numbers. 1062 (duplicate entry) is the primary
// key's when the message names the key PRIMARY.
constexpr TCodeClass MySqlCodes[] = {
    {1062, tpUniqueIndexViolation}, {1451, tpForeignKeyViolation}, {1452, tpForeignKeyViolation},
    {1213, tpDeadLock},             {1205, tpDeadLock},            {1264, tpInvalidFieldValue},
    {1366, tpInvalidFieldValue},    {1406, tpInvalidFieldValue},   {1292, tpInvalidFieldValue},
    {1048, tpInvalidFieldValue},    {2002, tpServerLinkFailure},   {2003, tpServerLinkFailure},
    {2006, tpServerLinkFailure},    {2013, tpServerLinkFailure},
};

// ER_NO_SUCH_TABLE.
constexpr std::int32_t MySqlTableNotFound[] = {1146};

// The script API's CreateTempTable makes a table of the database there.
constexpr TTempTableRules MySqlTempTables = {.PerConnection = true,
                                             .Create = "CREATE TEMPORARY TABLE ",
                                             .LongTextType = "LONGTEXT ",
                                             .BooleanType = "BOOLEAN ",
                                             .MemoType = "LONGTEXT ",
                                             .BlobType = "LONGBLOB "};

// ---------------------------------------------------------------- Access

// "cannot find the input table or query".
constexpr std::int32_t AccessTableNotFound[] = {-1305};

// ---------------------------------------------------------------- Oracle

constexpr TNamedValue OracleProfile[] = {
    {"Driver", "{Oracle in XE}"}, {"CONNECT_DATA", "(HS = OK) (SERVER = DEDICATED) (SERVICE_NAME = XE)"}};

// ORA-00942 "table or view does not exist".
constexpr std::int32_t OracleTableNotFound[] = {942};

// ---------------------------------------------------------------- Firebird

// The password is left empty: an administrator who needs one puts it into
// the section, which is then kept as it is.
constexpr TNamedValue FirebirdProfile[] = {
    {"Driver", "{Firebird/InterBase(r) driver}"}, {"PWD", ""}, {"UID", "SYSDBA"}, {"CLIENT", "fbclient.dll"}};

constexpr TNamedValue FirebirdPooledParams[] = {{"SAFETHREAD", "Y"}};

constexpr TCodeClass FirebirdCodes[] = {
    {335544336, tpDeadLock}, {335544345, tpDeadLock}, {-901, tpDeadLock},
    {335544347, tpInvalidFieldValue}, {335544349, tpUniqueIndexViolation},
    {335544466, tpForeignKeyViolation}, {-530, tpForeignKeyViolation},
    {335544663, tpCircularReference}, {-693, tpCircularReference},
    {335544665, tpPrimaryKeyViolation}, {-803, tpPrimaryKeyViolation},
    {-923, tpServerLinkFailure}, {-902, tpServerLinkFailure},
};

// isc_dsql_relation_err, "Table unknown".
constexpr std::int32_t FirebirdTableNotFound[] = {335544580};

// Drivers before 2.01.0150 run no other isolation than read uncommitted.
constexpr std::uint64_t FirebirdIsolationDriver = (2ull << 32) | 150;

// ---------------------------------------------------------------- SQLite

constexpr TNamedValue SQLiteProfile[] = {{"Driver", "SQLite3"}, {"Timeout", "5000"}, {"JournalMode", "WAL"}};

// The driver reads a forward-only SELECT row by row only with StepAPI on,
// which is off unless a data source or the connection string turns it on;
// without it every result is read whole into memory (see TRowByRowReads).
constexpr TNamedValue SQLiteConnectParams[] = {{"StepAPI", "1"}};

// The driver reports SQLite's result codes, with HY000 for most of them: the
// message tells them apart.
constexpr TTextClass SQLiteMessages[] = {
    {"UNIQUE constraint failed", tpUniqueIndexViolation},
    {"is not unique", tpUniqueIndexViolation},
    {"PRIMARY KEY must be unique", tpPrimaryKeyViolation},
    {"FOREIGN KEY constraint failed", tpForeignKeyViolation},
    {"database is locked", tpDeadLock},
    {"database table is locked", tpDeadLock},
    {"NOT NULL constraint failed", tpInvalidFieldValue},
    {"CHECK constraint failed", tpInvalidFieldValue},
    {"datatype mismatch", tpInvalidFieldValue},
};

constexpr const char* SQLiteTableNotFound[] = {"no such table"};

// The driver's catalogue call answers "no tables" when another process holds
// the database locked; this statement fails with the lock instead, so a
// locked database is never taken for one without tables.
constexpr const char* SQLiteTableNamesSQL = "select name from sqlite_master where type = 'table'";

// ---------------------------------------------------------------- PostgreSQL

constexpr TNamedValue PostgreSQLProfile[] = {
    {"Driver", "PostgreSQL ANSI"}, {"UseDeclareFetch", "1"}, {"Fetch", "10000"}};

// 55P03 is lock_not_available, what lock_timeout raises.
constexpr TTextClass PostgreSQLStates[] = {
    {"23505", tpUniqueIndexViolation}, {"23503", tpForeignKeyViolation}, {"40P01", tpDeadLock},
    {"40001", tpDeadLock},             {"55P03", tpDeadLock},            {"23502", tpInvalidFieldValue},
    {"23514", tpInvalidFieldValue},    {"22*", tpInvalidFieldValue},     {"08*", tpServerLinkFailure},
    {"57P01", tpServerLinkFailure},    {"54001", tpCircularReference},
};

// undefined_table.
constexpr const char* PostgreSQLTableNotFound[] = {"42P01"};

// ---------------------------------------------------------------- both

// SQLite and PostgreSQL: temporary tables of the connection, also for the
// script API, with the same column types but for binary ones.
constexpr TTempTableRules ConnectionTempTables(const char* blobType) {
    return {.PerConnection = true,
            .Create = "CREATE TEMPORARY TABLE ",
            .ScriptCreate = "CREATE TEMP TABLE ",
            .TimestampType = "TIMESTAMP ",
            .LongTextType = "TEXT ",
            .BooleanType = "BOOLEAN ",
            .MemoType = "TEXT ",
            .BlobType = blobType};
}

// ---------------------------------------------------------------- the records

// In the order of TDBType: the record of type t is Products[t].
const TProductTraits Products[] = {
    {.Type = DBUnspecified, .Name = "DBUnspecified"},
    {.Type = DBGupta, .Name = "DBGupta"},
    {.Type = DBMsSqlServer,
     .Name = "DBMsSqlServer",
     .CompleteParams = CompleteMsSqlServerParams,
     .ProfileDefaults = MsSqlServerProfile,
     .ProgramNameParam = "APP",
     .DialectRules = &MsSqlServerRules,
     .ProcParamPrefix = "@",
     .Generator = {.Next = "DECLARE @GEN_VALUE bigint; EXEC @GEN_VALUE = GET_GEN_ID @NAME = '{name}', "
                           "@INC = {increment}; SELECT @GEN_VALUE"},
     .TempTables = {.MemoType = "Text"},
     .TableNamesSQL = "select name from sys.tables WITH(NOLOCK) ORDER BY name",
     .Relations = MsSqlServerRelations,
     .ReadColumnDetails = MsSqlServerColumnDetails,
     .ApplyColumnDetails = ApplyMsSqlServerColumnDetails,
     .ErrorCodes = MsSqlServerCodes,
     .TableNotFound = {.Codes = MsSqlServerTableNotFound}},
    {.Type = DBIbmDb2,
     .Name = "DBIbmDb2",
     .CompleteParams = CompleteDb2Params,
     .TableNotFound = {.States = Db2TableNotFoundStates, .Codes = Db2TableNotFoundCodes}},
    {.Type = DBMySql,
     .Name = "DBMySql",
     .CompleteParams = CompleteServerParams,
     .ProfileDefaults = MySqlProfile,
     .BracedConnectionValues = true,
     .LockTimeoutSQL = "SET SESSION innodb_lock_wait_timeout = ",
     .LockTimeoutUnitMs = 1000,
     .DialectRules = &MySqlRules,
     .DDLCommits = true,
     .Generator = {.Kind = gkSequence,
                   .Create = "CREATE SEQUENCE IF NOT EXISTS {name} NOCACHE",
                   .Current = "SELECT next_not_cached_value - 1 FROM {name}",
                   .Next = "SELECT NEXTVAL({name})"},
     .TempTables = MySqlTempTables,
     .PrimaryKeys = MySqlPrimaryKeys,
     .ErrorCodes = MySqlCodes,
     .PrimaryKeyMark = "'PRIMARY'",
     .TableNotFound = {.Codes = MySqlTableNotFound}},
    {.Type = DBMySqlMax,
     .Name = "DBMySqlMax",
     .DDLCommits = true,
     .TempTables = MySqlTempTables,
     .TableNotFound = {.Codes = MySqlTableNotFound}},
    {.Type = DBMsAccess,
     .Name = "DBMsAccess",
     .CompleteParams = CompleteAccessParams,
     .SetsIsolation = false,
     .TableNotFound = {.Codes = AccessTableNotFound}},
    {.Type = DBExcel, .Name = "DBExcel"},
    {.Type = DBText, .Name = "DBText"},
    {.Type = DBDBase, .Name = "DBDBase"},
    {.Type = DBParadox, .Name = "DBParadox"},
    {.Type = DBOracle,
     .Name = "DBOracle",
     .ProfileDefaults = OracleProfile,
     .TableNotFound = {.Codes = OracleTableNotFound}},
    {.Type = DBFirebird,
     .Name = "DBFirebird",
     .CompleteParams = CompleteFirebirdParams,
     .ProfileDefaults = FirebirdProfile,
     .NoWaitParam = "NoWait",
     .PooledParams = FirebirdPooledParams,
     .ReadUncommittedBelowDriver = FirebirdIsolationDriver,
     .DialectRules = &FirebirdRules,
     .TempTables = {.Create = "CREATE GLOBAL TEMPORARY TABLE ",
                    .Tail = "ON COMMIT PRESERVE ROWS ",
                    .ScriptCreate = "CREATE GLOBAL TEMPORARY TABLE ",
                    .TimestampType = "TIMESTAMP ",
                    .MemoType = "BLOB sub_type 1 segment size 30"},
     .Relations = FirebirdRelations,
     .ReadColumnDetails = FirebirdColumnDetails,
     .ApplyColumnDetails = ApplyFirebirdColumnDetails,
     .ErrorCodes = FirebirdCodes,
     .TableNotFound = {.Codes = FirebirdTableNotFound}},
    {.Type = DBInformix, .Name = "DBInformix"},
    {.Type = DBSybase, .Name = "DBSybase"},
    // Its busy timeout is the only lock wait it knows: the driver's Timeout
    // line and SQLite's own handler get the same limit.
    {.Type = DBSQLLite,
     .Name = "DBSQLLite",
     .CompleteParams = CompleteSQLiteParams,
     .ProfileDefaults = SQLiteProfile,
     .ConnectParams = SQLiteConnectParams,
     .LockTimeoutParam = "Timeout",
     .LockTimeoutSQL = "PRAGMA busy_timeout = ",
     .DialectRules = &SQLiteRules,
     .Generator = {.Kind = gkOwnTable},
     .TempTables = ConnectionTempTables("BLOB "),
     .TableNamesSQL = SQLiteTableNamesSQL,
     .PrimaryKeys = SQLitePrimaryKeys,
     .ErrorMessages = SQLiteMessages,
     .TableNotFound = {.Messages = SQLiteTableNotFound}},
    {.Type = DBThinkSQL, .Name = "DBThinkSQL"},
    {.Type = DBSapDb, .Name = "DBSapDb"},
    {.Type = DBPervasiveSQL, .Name = "DBPervasiveSQL"},
    {.Type = DBFlashFiler, .Name = "DBFlashFiler"},
    {.Type = DBPostgreSQL,
     .Name = "DBPostgreSQL",
     .CompleteParams = CompleteServerParams,
     .ProfileDefaults = PostgreSQLProfile,
     .LockTimeoutSQL = "SET lock_timeout = ",
     .DialectRules = &PostgreSQLRules,
     .Generator = {.Kind = gkSequence,
                   .Create = "CREATE SEQUENCE IF NOT EXISTS {name}",
                   .Current = "SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM {name}",
                   .Next = "SELECT nextval('{name}')"},
     .TempTables = ConnectionTempTables("BYTEA "),
     .ErrorStates = PostgreSQLStates,
     .PrimaryKeyMark = "_pkey",
     .TableNotFound = {.States = PostgreSQLTableNotFound}},
    {.Type = DBInterSystemCache, .Name = "DBInterSystemCache"},
};

constexpr size_t ProductCount = static_cast<size_t>(DBInterSystemCache) + 1;
static_assert(std::size(Products) == ProductCount, "every product has a record");

std::string TableSQL(const char* create, const TTempTableRules& rules, const std::string& name,
                     const std::string& columns) {
    return create + name + " ( " + columns + " ) " + rules.Tail;
}

}  // namespace

const TProductTraits& ProductTraits(TDBType type) {
    const auto index = static_cast<size_t>(type);
    return index < ProductCount ? Products[index] : Products[0];
}

std::string TempTableSQL(const TProductTraits& product, const std::string& name, const std::string& columns) {
    return TableSQL(product.TempTables.Create, product.TempTables, name, columns);
}

std::string ScriptTempTableSQL(const TProductTraits& product, const std::string& name, const std::string& columns) {
    return TableSQL(product.TempTables.ScriptCreate, product.TempTables, name, columns);
}

bool CommitsByItself(const TProductTraits& product, std::string_view sql) {
    if (!product.DDLCommits)
        return false;
    size_t pos = 0;
    const std::string first = NextSQLWord(sql, pos);
    if (first == "TRUNCATE" || first == "RENAME" || first == "ALTER")
        return true;
    if (first != "CREATE" && first != "DROP")
        return false;
    // CREATE TEMPORARY TABLE and DROP TEMPORARY TABLE stay inside the transaction.
    if (NextSQLWord(sql, pos) != "TEMPORARY")
        return true;
    return NextSQLWord(sql, pos) != "TABLE";
}

}  // namespace brevan
