/*
 * Works out the database product from connection lines before any connection exists, and fills in
 * lines from the database's own fields. Detection first tries the driver name against a fixed list
 * of well-known names. It then asks the driver manager for the driver's library file and reads the
 * product from that. Last, it tries product words common in Linux driver names. A DSN line is
 * first turned into its driver name. Completion dispatches through the product's traits record to
 * one of the per-product functions, and the driver version text is packed into one number for
 * comparison.
 */
#include "XALDAC/DACProduct.h"

#include <cstdlib>
#include <filesystem>

#include "XALDAC/DACDriverLookup.h"
#include "XALDAC/DriverTraits.h"
#include "XALDAC/ProductTraits.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

struct TNamePattern {
    const char* Text;  // upper case
    TDBType Type;
};

// The driver names that tell the product, in the order they are tried.
constexpr TNamePattern WellKnownDriverNames[] = {
    {"FIREBIRD", DBFirebird},        {"SQL NATIVE CLIENT", DBMsSqlServer},
    {"SQL SERVER NATIVE CLIENT", DBMsSqlServer}, {"SQL SERVER", DBMsSqlServer},
    {"IBM DB2 ODBC", DBIbmDb2},      {"ORACLE", DBOracle},
    {"ACCESS", DBMsAccess},
};

// Product names that Linux driver names carry, tried after the library file.
constexpr TNamePattern LinuxDriverNames[] = {
    {"SQLITE", DBSQLLite}, {"POSTGRES", DBPostgreSQL}, {"PSQL", DBPostgreSQL},
    {"MARIADB", DBMySql},  {"MYSQL", DBMySql},         {"TDS", DBMsSqlServer},
};

// A substring test checked in list order, where the first hit wins; upperName must already be
// upper case. For example, "POSTGRESQL UNICODE" matches "POSTGRES".
TDBType MatchName(const std::string& upperName, const auto& patterns) {
    for (const TNamePattern& pattern : patterns)
        if (upperName.find(pattern.Text) != std::string::npos)
            return pattern.Type;
    return DBUnspecified;
}

TDBType DBTypeOfDriver(const std::string& driverName, TODBCEnvironment& environment) {
    if (Trim(driverName).empty())
        return DBUnspecified;
    TDBType type = MatchName(UpperCase(driverName), WellKnownDriverNames);
    if (type != DBUnspecified)
        return type;
    // The library lookup sits between the two name lists, so a registered driver whose file is
    // recognised takes precedence over product words in its name.
    type = DBTypeFromDriverLibrary(DriverLibraryOf(environment, driverName));
    if (type != DBUnspecified)
        return type;
    return MatchName(UpperCase(driverName), LinuxDriverNames);
}

// A line holding only whitespace counts as empty, and an empty value never overwrites a line.
void SetWhenEmpty(TStringList& params, const char* name, const std::string& value) {
    if (Trim(params.Values(name)).empty() && !value.empty())
        params.SetValue(name, value);
}

// "host:port" or "host" of the database's ServerName.
void SplitServer(const std::string& serverName, std::string& host, std::string& port) {
    // Only a single colon splits: "db:5432" gives host "db" and port "5432", while "::1" or
    // "a:b:c" stay whole as the host with no port.
    size_t colon = serverName.rfind(':');
    if (colon != std::string::npos && serverName.find(':') == colon) {
        host = serverName.substr(0, colon);
        port = serverName.substr(colon + 1);
    } else {
        host = serverName;
        port.clear();
    }
}

}  // namespace

// Same order as the detection from params, but without the library lookup.
TDBType DBTypeFromDriverName(const std::string& driverName) {
    std::string upper = UpperCase(driverName);
    TDBType type = MatchName(upper, WellKnownDriverNames);
    return type != DBUnspecified ? type : MatchName(upper, LinuxDriverNames);
}

TDBType DBTypeFromDriverLibrary(const std::string& libraryFileName) {
    if (libraryFileName.empty())
        return DBUnspecified;
    // The file name alone picks the driver kind, and its traits give the product.
    return DBTypeOf(DriverTraits(DriverTypeFromFileName(libraryFileName, TDBMSKind::Unspecified)).Product);
}

TDBType DBTypeFromParams(const TStringList& params, TODBCEnvironment& environment) {
    // The DRIVER line wins over DSN when both are present.
    std::string driver = params.Values("DRIVER");
    if (!Trim(driver).empty())
        return DBTypeOfDriver(driver, environment);
    std::string dataSource = params.Values("DSN");
    if (!Trim(dataSource).empty())
        return DBTypeOfDriver(DataSourceDriverOf(environment, dataSource), environment);
    return DBUnspecified;
}

void CompleteParams(TDBType dbType, TStringList& params, TConnectionFields& fields) {
    // A product without a completion function leaves params and fields unchanged.
    if (const auto complete = ProductTraits(dbType).CompleteParams)
        complete(params, fields);
}

void CompleteMsSqlServerParams(TStringList& params, TConnectionFields& fields) {
    SetWhenEmpty(params, "SERVER", fields.ServerName);
    SetWhenEmpty(params, "DATABASE", fields.DatabaseName);
    SetWhenEmpty(params, "APP", "Quorvel Store");
    if (!fields.UserName.empty())
        params.SetValue("UID", fields.UserName);
    if (!fields.Password.empty())
        params.SetValue("PWD", fields.Password);
    // Reads back what the lines now say, so a SERVER or DATABASE line already present overrides
    // the fields.
    fields.ServerName = params.Values("SERVER");
    fields.DatabaseName = params.Values("DATABASE");
}

void CompleteDb2Params(TStringList& params, TConnectionFields& fields) {
    SetWhenEmpty(params, "HOSTNAME", fields.ServerName);
    SetWhenEmpty(params, "DATABASE", fields.DatabaseName);
}

void CompleteAccessParams(TStringList& params, TConnectionFields& fields) {
    SetWhenEmpty(params, "DBQ", fields.DatabaseName);
    // For "/data/shop.mdb" the folder is "/data". A bare file name gives an empty folder, which is
    // then not written.
    SetWhenEmpty(params, "DefaultDir", std::filesystem::path(fields.DatabaseName).parent_path().string());
}

void CompleteFirebirdParams(TStringList& params, TConnectionFields& fields) {
    // With server "srv" and database "/db/x.fdb" the line becomes "srv:/db/x.fdb". An empty server
    // leaves the database name alone.
    if (Trim(params.Values("DbName")).empty())
        params.SetValue("DbName", fields.ServerName.empty() ? fields.DatabaseName
                                                            : fields.ServerName + ":" + fields.DatabaseName);
    if (!fields.UserName.empty())
        params.SetValue("UID", fields.UserName);
    if (!fields.Password.empty())
        params.SetValue("PWD", fields.Password);
    if (!fields.Role.empty())
        params.SetValue("Role", fields.Role);
    // The server now lives inside DbName, so the server field is cleared and the database field
    // takes the full DbName.
    fields.ServerName.clear();
    fields.DatabaseName = params.Values("DbName");
}

void CompleteSQLiteParams(TStringList& params, TConnectionFields& fields) {
    SetWhenEmpty(params, "Database", fields.DatabaseName);
}

void CompleteServerParams(TStringList& params, TConnectionFields& fields) {
    std::string host, port;
    SplitServer(fields.ServerName, host, port);
    SetWhenEmpty(params, "Server", host);
    SetWhenEmpty(params, "Port", port);
    SetWhenEmpty(params, "Database", fields.DatabaseName);
    SetWhenEmpty(params, "UID", fields.UserName);
    SetWhenEmpty(params, "PWD", fields.Password);
}

std::uint64_t ParseDriverVersion(const std::string& versionText) {
    std::vector<std::string> parts = SplitString(versionText, '.');
    if (parts.size() > 4)
        parts.resize(4);
    std::uint64_t version = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = Trim(parts[i]);
        char* end = nullptr;
        unsigned long value = std::strtoul(part.c_str(), &end, 10);
        // A part that is empty or holds non-digits counts as 0 but keeps its place: "3.x.7" is
        // 3*2^32 + 7.
        if (part.empty() || *end != '\0')
            value = 0;
        // The shift depends on the number of parts, so "2.1" is 2*2^16 + 1, not 2*2^48 + 1*2^32. A
        // value above 0xFFFF keeps only its low 16 bits.
        version |= static_cast<std::uint64_t>(value & 0xFFFF) << (16 * (parts.size() - 1 - i));
    }
    return version;
}

}  // namespace brevan
