/*
 * Identifies the ODBC driver from its library file name and the database product from its reported
 * DBMS name, using ordered tables. A driver file name is stripped of its directory and leading
 * "lib", upper-cased, and compared against prefixes, where the first match wins. A DBMS name is
 * upper-cased and compared either exactly or as a prefix, depending on the entry.
 */
#include "XALDAC/ODBCDriverKind.h"

#include <string>

#include "rtl/StrUtils.h"

namespace brevan {

namespace {

struct TDriverPrefix {
    // The kind reported when Prefix matches the start of the base name.
    const char* Prefix;  // '?' stands for any one character
    TODBCDrvType Kind;
};

// First match wins, so the order matters (MYODBC3 before MYODBC).
constexpr TDriverPrefix DriverPrefixes[] = {
    {"ODBCFB", drvtInterbase},
    {"C2GUP", drvtGupta},
    {"IVGUP", drvtGupta},
    {"SQLSRV", drvtMsSqlServer},
    {"IVSS", drvtMsSqlServer},
    {"SQLNCLI", drvtMsSqlServer},
    {"IVMSSS", drvtMsSqlServer},
    {"NTL??M", drvtMsSqlServer},
    {"MSODBCSQL", drvtMsSqlServer},
    {"TDSODBC", drvtMsSqlServer},
    {"DB2CLI", drvtIbmDb2},
    {"LIBDB2", drvtIbmDb2},
    {"DB2", drvtIbmDb2},  // libdb2.so once "lib" is dropped
    {"ODBCJT", drvtMsJet},
    {"MYODBC3", drvtMySql3},
    {"MYODBC", drvtMySql},
    {"MAODBC", drvtMySql},
    {"ICLI", drvtInformix},
    {"IVINF", drvtInformix},
    {"IVIFCL", drvtInformix},
    {"PDINF", drvtInformix},
    {"NTL??I", drvtInformix},
    {"SYODASE", drvtSybase},
    {"SQLITEODBC", drvtSQLLite},
    {"SQLITE3ODBC", drvtSQLLite},
    {"IB6ODBC", drvtInterbase},
    {"ODBCJDBC", drvtInterbase},
    {"IB6XTG", drvtInterbase},
    {"THINKSQL", drvtThinkSQL},
    {"SQORA", drvtOracle},
    {"MSORCL", drvtOracle},
    {"IVOR", drvtOracle},
    {"IVORA", drvtOracle},
    {"INOLE", drvtMerantOle},
    {"W3ODBCCI", drvtPervasive},
    {"W3ODBCEI", drvtPervasive},
    {"NXODBCDRIVER", drvtNexusDbFlashFiler},
    {"PSQLODBC", drvtPostgreSQL},
    {"CACHEODBC", drvtInterSystemCache},
    {"IVDBF", drvtMerantDBASE},
};

bool MatchesPrefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (prefix[i] != '?' && prefix[i] != text[i])
            return false;
    return true;
}

// The file name without directory and without a leading "lib", upper-cased.
std::string DriverBaseName(std::string_view fileName) {
    // Only '/' is treated as a directory separator; "/usr/lib/libabc.so" becomes "ABC.SO".
    size_t slash = fileName.find_last_of('/');
    if (slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    std::string upper = UpperCase(fileName);
    if (upper.starts_with("LIB"))
        upper.erase(0, 3);
    return upper;
}

struct TDBMSName {
    const char* Name;
    // When true, a name that only starts with Name matches, such as one followed by a version;
    // otherwise the whole upper-cased name must be equal.
    bool IsPrefix;
    TDBMSKind Kind;
};

constexpr TDBMSName DBMSNames[] = {
    {"SQLBASE", false, TDBMSKind::Gupta},
    {"MICROSOFT SQL SERVER", false, TDBMSKind::MsSqlServer},
    {"IBMDB2", false, TDBMSKind::IbmDb2},
    {"MYSQL", true, TDBMSKind::MySql},
    {"MARIADB", true, TDBMSKind::MySql},
    {"ACCESS", false, TDBMSKind::MsAccess},
    {"EXCEL", false, TDBMSKind::Excel},
    {"TEXT", false, TDBMSKind::Text},
    {"DBASE", true, TDBMSKind::DBase},
    {"PARADOX", false, TDBMSKind::Paradox},
    {"ORACLE", false, TDBMSKind::Oracle},
    {"INFORMIX", false, TDBMSKind::Informix},
    {"INTERBASE", false, TDBMSKind::Firebird},
    {"FIREBIRD", true, TDBMSKind::Firebird},
    {"SYBASE", false, TDBMSKind::Sybase},
    {"SQLITE", false, TDBMSKind::SQLite},
    {"THINKSQL", true, TDBMSKind::ThinkSQL},
    {"SAP DB", false, TDBMSKind::SapDb},
    {"PERVASIVE.SQL", false, TDBMSKind::PervasiveSQL},
    {"TURBOPOWER FLASHFILER 2", false, TDBMSKind::FlashFiler},
    {"POSTGRESQL", true, TDBMSKind::PostgreSQL},
    {"INTERSYSTEMS CACHE", false, TDBMSKind::InterSystemCache},
};

}  // namespace

TDBMSKind DBMSKindFromName(std::string_view dbmsName) {
    // Upper-casing makes the comparison case-insensitive, and the first matching entry in table
    // order wins.
    std::string upper = UpperCase(dbmsName);
    for (const TDBMSName& entry : DBMSNames) {
        bool match = entry.IsPrefix ? upper.starts_with(entry.Name) : upper == entry.Name;
        if (match)
            return entry.Kind;
    }
    return TDBMSKind::Unspecified;
}

TODBCDrvType DriverTypeFromFileName(std::string_view driverFileName, TDBMSKind dbmsKind) {
    std::string name = DriverBaseName(driverFileName);
    for (const TDriverPrefix& entry : DriverPrefixes)
        if (MatchesPrefix(name, entry.Prefix))
            return entry.Kind;
    // This prefix decides the kind only together with the DBMS kind, and only after no table entry
    // matched.
    if (name.starts_with("SQLOD") && dbmsKind == TDBMSKind::SapDb)
        return drvtSAPDB;
    return drvtUnspecified;
}

}  // namespace brevan
