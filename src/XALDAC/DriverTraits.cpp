/*
 * Holds one constant record of driver corrections per ODBC driver kind, in an array indexed by the
 * kind's enum value, and returns them by kind. Compile-time checks keep the array in enum order
 * and complete, so a new kind without a record fails the build. A value out of range gets the
 * unspecified record, which has only defaults.
 */
#include "XALDAC/DriverTraits.h"

#include <iterator>

#include "XALDAC/ODBCParamLiterals.h"
#include "XALDAC/ODBCTypes.h"

namespace brevan {

namespace {

// Connection attributes that make the DB2 and Informix drivers report their
// large objects as the ODBC long types the layer reads.
constexpr SQLINTEGER Db2Attributes[] = {1253};
// Referenced by span from the Informix record below. Each entry is set to 1 after connecting.
constexpr SQLINTEGER InformixAttributes[] = {2262, 2253};

// The record keeps a pointer to this, so it has static storage.
constexpr TRowByRowReads SQLiteRowByRow = {SQLiteReadsRowByRow, SQLiteSelect, WriteSQLiteLiteral};

// In the order of TODBCDrvType: the record of kind k is Drivers[k].
constexpr TDriverTraits Drivers[] = {
    {.Kind = drvtUnspecified},
    {.Kind = drvtGupta, .Product = TDBMSKind::Gupta},
    {.Kind = drvtMsSqlServer,
     .Product = TDBMSKind::MsSqlServer,
     .CorrectSQLType = CorrectMsSqlServerType,
     .DateCType = SQL_C_DATE,
     .TimeAsSsTime2 = true,
     .ExplicitParamSizes = true,
     .DateTextPictures = true},
    {.Kind = drvtIbmDb2, .Product = TDBMSKind::IbmDb2, .ConnectAttributes = Db2Attributes},
    {.Kind = drvtMsJet, .Product = TDBMSKind::MsAccess},
    {.Kind = drvtMySql, .Product = TDBMSKind::MySql, .MinVarCharBuffer = 256},
    {.Kind = drvtMySql3, .Product = TDBMSKind::MySql, .MinVarCharBuffer = 256},
    {.Kind = drvtInterbase,
     .Product = TDBMSKind::Firebird,
     .CorrectSQLType = CorrectFirebirdType,
     .WidenedUtf8LongText = true},
    {.Kind = drvtInformix,
     .Product = TDBMSKind::Informix,
     .ConnectAttributes = InformixAttributes,
     .CorrectSQLType = CorrectInformixType},
    {.Kind = drvtOracle, .Product = TDBMSKind::Oracle, .UpperCaseSchema = true},
    {.Kind = drvtSybase, .Product = TDBMSKind::Sybase},
    {.Kind = drvtSQLLite,
     .Product = TDBMSKind::SQLite,
     .ResultTypesFixedByFirstRow = true,
     .UnreadableDatesAsNull = true,
     .CancelClosesStatement = true,
     .KeepsParamTypes = true,
     .WholeDaysAsDates = true,
     .RowByRow = &SQLiteRowByRow},
    {.Kind = drvtThinkSQL, .Product = TDBMSKind::ThinkSQL},
    {.Kind = drvtMerantOle},
    {.Kind = drvtPervasive, .Product = TDBMSKind::PervasiveSQL},
    {.Kind = drvtNexusDbFlashFiler, .Product = TDBMSKind::FlashFiler},
    {.Kind = drvtPostgreSQL, .Product = TDBMSKind::PostgreSQL, .DoubleColonIsCast = true},
    {.Kind = drvtInterSystemCache, .Product = TDBMSKind::InterSystemCache},
    {.Kind = drvtMerantDBASE, .Product = TDBMSKind::DBase},
    {.Kind = drvtSAPDB, .Product = TDBMSKind::SapDb},
};

// Checked at compile time. Any record out of place, or a missing one in the middle, makes it
// false.
constexpr bool InKindOrder() {
    for (size_t i = 0; i < std::size(Drivers); ++i)
        if (static_cast<size_t>(Drivers[i].Kind) != i)
            return false;
    return true;
}
static_assert(InKindOrder(), "one driver record per kind, in the order of TODBCDrvType");
// Together with the order check, each enum value up to drvtSAPDB has exactly one record, and
// nothing beyond it.
static_assert(std::size(Drivers) == static_cast<size_t>(drvtSAPDB) + 1, "every driver kind has a record");

}  // namespace

// For example, drvtSQLLite returns its record at its enum index, and an integer cast beyond
// drvtSAPDB returns Drivers[0].
const TDriverTraits& DriverTraits(TODBCDrvType kind) {
    const auto index = static_cast<size_t>(kind);
    return index < std::size(Drivers) ? Drivers[index] : Drivers[0];
}

}  // namespace brevan
