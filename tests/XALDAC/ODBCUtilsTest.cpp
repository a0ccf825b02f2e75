/*
 * Table tests for the connection-string helpers, SQL name quoting, the ODBC success test, and the
 * mapping of driver file names and DBMS names to kinds. JoinParams and SplitParams convert between
 * a list of "key=value" lines and one semicolon-separated string. ConnectionString also deals with
 * values that contain ";". Each Case table pairs an input with its exact expected output.
 */
#include <gtest/gtest.h>

#include "XALDAC/ODBCDriverKind.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/ODBCUtils.h"
#include "rtl/StringList.h"

namespace brevan {
namespace {

// Builds a TStringList from literals so each case can write its lines inline.
TStringList Lines(std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines)
        list.Add(line);
    return list;
}

TEST(ODBCUtils, JoinParamsTrimsAndSkipsOnlyLeadingEmptyLines) {
    struct Case {
        TStringList Lines;
        const char* Joined;
    };
    // Each line is trimmed. Blank lines before the first field are dropped, but later blank lines
    // stay as empty fields: {"", " ", "A=1", "", "B=2"} becomes "A=1;;B=2", and a trailing blank
    // line leaves a trailing ";".
    const Case cases[] = {
        {Lines({"  DRIVER=X  ", "UID=a"}), "DRIVER=X;UID=a"},
        {Lines({"", "A=1"}), "A=1"},
        {Lines({"", " ", "A=1", "", "B=2"}), "A=1;;B=2"},
        {Lines({"A=1", ""}), "A=1;"},
        {Lines({}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JoinParams(c.Lines), c.Joined) << c.Lines.CommaText();
}

TEST(ODBCUtils, SplitParamsMakesOneLinePerField) {
    struct Case {
        const char* Text;
        std::vector<std::string> Lines;
    };
    // A trailing ";" adds no empty line, while an inner ";;" does. An empty text gives no lines at
    // all.
    const Case cases[] = {
        {"A=1;B=2", {"A=1", "B=2"}},
        {"A=1;;B=2;", {"A=1", "", "B=2"}},
        {"DRIVER={SQLite3};Database=/tmp/x.db", {"DRIVER={SQLite3}", "Database=/tmp/x.db"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // The list starts with a stale line to show that SplitParams replaces the contents rather
        // than appending to them.
        TStringList lines = Lines({"stale"});
        SplitParams(c.Text, lines);
        EXPECT_EQ(lines.ToVector(), c.Lines) << c.Text;
    }
}

// A value holding ";" goes whole to a driver that reads braces, and is
// refused, naming its key, by one that does not.
TEST(ODBCUtils, ConnectionStringBracesOrRefusesValuesWithSemicolons) {
    const TStringList lines("DRIVER={MariaDB Unicode}\nDATABASE=a;b}c\nUID=u\n");
    // With braces allowed, a value holding ";" is wrapped in braces and its own "}" is doubled, so
    // a;b}c becomes {a;b}}c}. UID=u stays bare, and DRIVER keeps the braces it already has.
    EXPECT_EQ(ConnectionString(lines, true), "DRIVER={MariaDB Unicode};DATABASE={a;b}}c};UID=u");
    EXPECT_EQ(ConnectionString(TStringList("DRIVER={X}\nUID=u\n"), false), "DRIVER={X};UID=u");
    try {
        // Without brace support the same lines throw, and the message names both the key and the
        // value.
        ConnectionString(lines, false);
        ADD_FAILURE() << "a value with \";\" was passed to a driver that splits it";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "The connection value DATABASE=\"a;b}c\" holds \";\", which this database's driver cannot take");
    }
}

TEST(ODBCUtils, QuoteNameDoublesTheQuoteCharacter) {
    EXPECT_EQ(QuoteName("STORE", '"'), "\"STORE\"");
    EXPECT_EQ(QuoteName("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(QuoteName("a`b", '`'), "`a``b`");
    // A space or NUL as the quote character means the name goes out unquoted.
    EXPECT_EQ(QuoteName("STORE", ' '), "STORE");
    EXPECT_EQ(QuoteName("STORE", '\0'), "STORE");
}

TEST(ODBCError, SucceededOnlyForSuccessAndSuccessWithInfo) {
    // Only the two success codes count. Both ends of the 16-bit range are included to show that no
    // other value passes.
    const std::pair<SQLRETURN, bool> cases[] = {
        {SQL_SUCCESS, true},         {SQL_SUCCESS_WITH_INFO, true}, {SQL_ERROR, false},
        {SQL_INVALID_HANDLE, false}, {SQL_STILL_EXECUTING, false},  {SQL_NEED_DATA, false},
        {SQL_NO_DATA, false},        {-32768, false},               {32767, false},
    };
    for (auto [rc, succeeded] : cases)
        EXPECT_EQ(ODBCSucceeded(rc), succeeded) << rc;
}

TEST(DriverKind, DriverFileNames) {
    struct Case {
        const char* FileName;
        TODBCDrvType Kind;
    };
    // Matching ignores case, directories, a leading "lib" and version suffixes such as "-0.9998"
    // or ".so.21.1". SQLOD32.DLL maps to drvtSAPDB only when the product passed in is SapDb, and
    // SQLOD.DLL with no product stays drvtUnspecified.
    const Case cases[] = {
        {"sqlncli10.dll", drvtMsSqlServer},
        {"ODBCFB.DLL", drvtInterbase},
        {"MYODBC3.DLL", drvtMySql3},
        {"myodbc5a.dll", drvtMySql},
        {"SQORA32.DLL", drvtOracle},
        {"NTLXXM.DLL", drvtMsSqlServer},
        {"NTL12I.DLL", drvtInformix},
        {"DB2CLI.DLL", drvtIbmDb2},
        {"sqliteodbc.dll", drvtSQLLite},
        {"PSQLODBC35W.DLL", drvtPostgreSQL},
        // Linux drivers: directory and leading "lib" dropped.
        {"libsqlite3odbc-0.9998.so", drvtSQLLite},
        {"psqlodbca.so", drvtPostgreSQL},
        {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", drvtPostgreSQL},
        {"libmaodbc.so", drvtMySql},
        {"libmyodbc8a.so", drvtMySql},
        {"libtdsodbc.so", drvtMsSqlServer},
        {"libmsodbcsql-18.3.so.2.1", drvtMsSqlServer},
        {"/opt/firebird/lib/libOdbcFb.so", drvtInterbase},
        {"libsqora.so.21.1", drvtOracle},
        {"libdb2.so", drvtIbmDb2},
        {"SQLOD.DLL", drvtUnspecified},  // only with SAP DB as the product
        {"unknown.so", drvtUnspecified},
        {"", drvtUnspecified},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriverTypeFromFileName(c.FileName, TDBMSKind::Unspecified), c.Kind) << c.FileName;
    EXPECT_EQ(DriverTypeFromFileName("SQLOD32.DLL", TDBMSKind::SapDb), drvtSAPDB);
}

TEST(DriverKind, DBMSNames) {
    struct Case {
        const char* Name;
        TDBMSKind Kind;
    };
    // "Firebird 2.5" still maps to Firebird, while a year after the SQL Server name gives
    // Unspecified. Interbase maps to Firebird, MariaDB to MySql, and an empty name to Unspecified.
    const Case cases[] = {
        {"Firebird 2.5", TDBMSKind::Firebird},
        {"Interbase", TDBMSKind::Firebird},
        {"Microsoft SQL Server", TDBMSKind::MsSqlServer},
        {"Microsoft SQL Server 2019", TDBMSKind::Unspecified},  // whole-text match
        {"Oracle", TDBMSKind::Oracle},
        {"SQLite", TDBMSKind::SQLite},
        {"PostgreSQL", TDBMSKind::PostgreSQL},
        {"MySQL", TDBMSKind::MySql},
        {"MariaDB", TDBMSKind::MySql},
        {"dBASE IV", TDBMSKind::DBase},
        {"SAP DB", TDBMSKind::SapDb},
        {"ACCESS", TDBMSKind::MsAccess},
        {"Sybase", TDBMSKind::Sybase},
        {"", TDBMSKind::Unspecified},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DBMSKindFromName(c.Name), c.Kind) << c.Name;
}

}  // namespace
}  // namespace brevan
