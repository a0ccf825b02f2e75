// Recognising the database product from connection lines before connecting,
// completing the lines for that product, and reading the driver version.
#pragma once

#include <cstdint>
#include <string>

#include "XALDAC/DACTypes.h"
#include "XALDAC/ODBCEnvironment.h"
#include "rtl/StringList.h"

namespace brevan {

// The product a closed connection's lines name: the Driver line by its
// well-known names, then the library file of the registered driver, then
// product names inside the driver name. A DSN line is taken through the
// driver its data source uses. Unspecified when nothing matches.
TDBType DBTypeFromParams(const TStringList& params, TODBCEnvironment& environment);

// The product of a driver name alone (no library lookup).
TDBType DBTypeFromDriverName(const std::string& driverName);
// The product of a driver library file name.
TDBType DBTypeFromDriverLibrary(const std::string& libraryFileName);

// The database's own fields that complete the lines.
struct TConnectionFields {
    std::string DatabaseName, ServerName, UserName, Password, Role;
};

// Completes params for the product; fields receives the values read back
// (server and database names as the lines now say). A product without its
// own rules leaves the lines unchanged.
void CompleteParams(TDBType dbType, TStringList& params, TConnectionFields& fields);

// The products' own completions, which their records name. A line already
// there is kept, except the credentials of SQL Server and Firebird, which the
// fields replace when they hold some.
//   SQL Server: SERVER, DATABASE, APP, UID, PWD.
//   DB2: HOSTNAME, DATABASE. Access: DBQ and DefaultDir (its folder).
//   Firebird: DbName ("server:database"), UID, PWD, Role.
//   SQLite: Database. PostgreSQL and MariaDB: Server and Port (from
//   "host:port"), Database, UID, PWD.
void CompleteMsSqlServerParams(TStringList& params, TConnectionFields& fields);
void CompleteDb2Params(TStringList& params, TConnectionFields& fields);
void CompleteAccessParams(TStringList& params, TConnectionFields& fields);
void CompleteFirebirdParams(TStringList& params, TConnectionFields& fields);
void CompleteSQLiteParams(TStringList& params, TConnectionFields& fields);
void CompleteServerParams(TStringList& params, TConnectionFields& fields);

// SQL_DRIVER_VER as a number: up to four dot-separated parts, 16 bits each,
// the first the most significant ("02.01.0150" is 2*2^32 + 1*2^16 + 150).
std::uint64_t ParseDriverVersion(const std::string& versionText);

}  // namespace brevan
