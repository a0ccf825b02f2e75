// Which ODBC driver and which database product a connection talks to,
// recognised from the driver's library file name and SQL_DBMS_NAME.
#pragma once

#include <cstdint>
#include <string_view>

namespace brevan {

// The ODBC driver (not the product). drvtInterbase is the Firebird driver.
enum class TODBCDrvType : std::uint8_t {
    drvtUnspecified = 0,
    drvtGupta = 1,
    drvtMsSqlServer = 2,
    drvtIbmDb2 = 3,
    drvtMsJet = 4,
    drvtMySql = 5,
    drvtMySql3 = 6,
    drvtInterbase = 7,
    drvtInformix = 8,
    drvtOracle = 9,
    drvtSybase = 10,
    drvtSQLLite = 11,
    drvtThinkSQL = 12,
    drvtMerantOle = 13,
    drvtPervasive = 14,
    drvtNexusDbFlashFiler = 15,
    drvtPostgreSQL = 16,
    drvtInterSystemCache = 17,
    drvtMerantDBASE = 18,
    drvtSAPDB = 19,
};
using enum TODBCDrvType;

// The database product; the values are those of TDBType.
enum class TDBMSKind : std::uint8_t {
    Unspecified = 0,
    Gupta = 1,
    MsSqlServer = 2,
    IbmDb2 = 3,
    MySql = 4,
    MsAccess = 6,
    Excel = 7,
    Text = 8,
    DBase = 9,
    Paradox = 10,
    Oracle = 11,
    Firebird = 12,
    Informix = 13,
    Sybase = 14,
    SQLite = 15,
    ThinkSQL = 16,
    SapDb = 17,
    PervasiveSQL = 18,
    FlashFiler = 19,
    PostgreSQL = 20,
    InterSystemCache = 21,
};

// SQL_DBMS_NAME as reported by the driver.
TDBMSKind DBMSKindFromName(std::string_view dbmsName);

// SQL_DRIVER_NAME as reported by the driver: a file name, possibly with a
// directory and a leading "lib", which are dropped before matching.
TODBCDrvType DriverTypeFromFileName(std::string_view driverFileName, TDBMSKind dbmsKind);

}  // namespace brevan
