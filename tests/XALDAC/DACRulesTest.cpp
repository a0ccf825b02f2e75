// The database object's rules that need no database: products from driver
// names, completion, driver versions, dialect rules, statement types and the
// clause editor (error classes: ProductTraitsTest).
#include <gtest/gtest.h>

#include "XALDAC/DACDialectRules.h"
#include "XALDAC/DACParams.h"
#include "XALDAC/DACProduct.h"
#include "XALDAC/DACSQLTypes.h"
#include "XALDAC/SQLClauseEditor.h"
#include "XALDAC/SQLTransformation.h"
#include "rtl/StrUtils.h"

namespace brevan {
namespace {

// Driver names and driver library paths both map to products; any text that is not recognised
// gives DBUnspecified.
TEST(DACRules, ProductFromDriverNameOrLibrary) {
    struct Case {
        const char* Text;
        bool Library;
        TDBType Type;
    };
    const Case cases[] = {
        {"Firebird/InterBase(r) driver", false, DBFirebird},
        {"SQL Server Native Client 11.0", false, DBMsSqlServer},
        {"ODBC Driver 18 for SQL Server", false, DBMsSqlServer},
        {"IBM DB2 ODBC DRIVER", false, DBIbmDb2},
        {"Oracle in OraClient11g", false, DBOracle},
        {"Microsoft Access Driver (*.mdb)", false, DBMsAccess},
        {"SQLite3", false, DBSQLLite},
        {"PostgreSQL ANSI", false, DBPostgreSQL},
        {"psqlODBC", false, DBPostgreSQL},
        {"MariaDB Unicode", false, DBMySql},
        {"MySQL ODBC 8.0", false, DBMySql},
        {"FreeTDS", false, DBMsSqlServer},
        {"Something else", false, DBUnspecified},
        {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", true, DBSQLLite},
        {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so", true, DBPostgreSQL},
        {"/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so", true, DBMySql},
        {"/opt/firebird/lib/libOdbcFb.so", true, DBFirebird},
        {"/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.so", true, DBMsSqlServer},
        {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", true, DBMsSqlServer},
        {"/opt/oracle/libsqora.so.19.1", true, DBOracle},
    };
    // Each case is passed to the library or the name function, as its flag says.
    for (const Case& c : cases)
        EXPECT_EQ(c.Library ? DBTypeFromDriverLibrary(c.Text) : DBTypeFromDriverName(c.Text), c.Type) << c.Text;
}

TEST(DACRules, ParamsAreCompletedPerProduct) {
    struct Case {
        TDBType Type;
        const char* Lines;
        const char* Expected;
        const char* ServerAfter;
        const char* DatabaseAfter;
    };
    // The fields are database "/db/x.fdb", server "srv", user "u", password "p" and role "r".
    // Given lines keep their place, and missing ones are appended. Firebird folds server and path
    // into DbName and clears ServerName, while a DbName that is already given is kept and becomes
    // DatabaseName. A given SQL Server SERVER or APP line wins and updates ServerName to "other".
    // Oracle lines are left as they are.
    const Case cases[] = {
        {DBFirebird, "DRIVER=Firebird", "DRIVER=Firebird,DbName=srv:/db/x.fdb,UID=u,PWD=p,Role=r", "",
         "srv:/db/x.fdb"},
        {DBFirebird, "DRIVER=Firebird,DbName=/given.fdb", "DRIVER=Firebird,DbName=/given.fdb,UID=u,PWD=p,Role=r", "",
         "/given.fdb"},
        {DBMsSqlServer, "DRIVER=SQL Server", "DRIVER=SQL Server,SERVER=srv,DATABASE=/db/x.fdb,APP=Quorvel Store,UID=u,PWD=p",
         "srv", "/db/x.fdb"},
        {DBMsSqlServer, "DRIVER=SQL Server,SERVER=other,APP=Mine",
         "DRIVER=SQL Server,SERVER=other,APP=Mine,DATABASE=/db/x.fdb,UID=u,PWD=p", "other", "/db/x.fdb"},
        {DBIbmDb2, "DRIVER=IBM DB2 ODBC", "DRIVER=IBM DB2 ODBC,HOSTNAME=srv,DATABASE=/db/x.fdb", "srv", "/db/x.fdb"},
        {DBMsAccess, "DRIVER=Access", "DRIVER=Access,DBQ=/db/x.fdb,DefaultDir=/db", "srv", "/db/x.fdb"},
        {DBSQLLite, "DRIVER=SQLite3", "DRIVER=SQLite3,Database=/db/x.fdb", "srv", "/db/x.fdb"},
        {DBPostgreSQL, "DRIVER=PostgreSQL ANSI,Port=1",
         "DRIVER=PostgreSQL ANSI,Port=1,Server=srv,Database=/db/x.fdb,UID=u,PWD=p", "srv", "/db/x.fdb"},
        {DBOracle, "DRIVER=Oracle", "DRIVER=Oracle", "srv", "/db/x.fdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        TStringList lines;
        for (const std::string& line : SplitString(c.Lines, ','))
            lines.Add(line);
        TConnectionFields fields{"/db/x.fdb", "srv", "u", "p", "r"};
        CompleteParams(c.Type, lines, fields);
        TStringList expected;
        for (const std::string& line : SplitString(c.Expected, ','))
            expected.Add(line);
        // The whole ordered list is compared, so the order of the appended lines matters.
        EXPECT_EQ(lines.ToVector(), expected.ToVector());
        EXPECT_EQ(fields.ServerName, c.ServerAfter);
        EXPECT_EQ(fields.DatabaseName, c.DatabaseAfter);
    }
    TStringList lines;
    lines.Add("DRIVER=MariaDB Unicode");
    // "db.local:3307" as ServerName must be split into separate Server and Port lines.
    TConnectionFields fields{"shop", "db.local:3307", "", "", ""};
    CompleteParams(DBMySql, lines, fields);
    EXPECT_EQ(lines.Values("Server"), "db.local");
    EXPECT_EQ(lines.Values("Port"), "3307");
    EXPECT_EQ(lines.Values("Database"), "shop");
}

// Each dot-separated part fills 16 bits, with the last part in the lowest bits and only four parts
// kept. A part that is not a number counts as 0 but keeps its place. For example, "3.1" gives 3 <<
// 16 | 1 = 196609, and an empty text gives 0.
TEST(DACRules, DriverVersionPacksFourParts) {
    struct Case {
        const char* Text;
        std::uint64_t Version;
    };
    const Case cases[] = {
        {"02.01.0150", (2ull << 32) | (1ull << 16) | 150},
        {"3.1", (3ull << 16) | 1},
        {"1.2.3.4.5", (1ull << 48) | (2ull << 32) | (3ull << 16) | 4},
        {"09.x.0001", (9ull << 32) | 1},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDriverVersion(c.Text), c.Version) << c.Text;
}

TEST(DACRules, DialectRulesRegisterOnceAndBuiltInsWin) {
    TSQLTransformations rules;
    const std::vector<TDialectRule> table = {{R"((from)\s*(rdb\$database))", "FROM DUAL"}, {"nvl\\(", "isnull("}};
    // The table's first Source collides with a built-in SQL Server rule, and its second row is
    // new.
    RegisterDialectRules(rules, drvtMsSqlServer, &MsSqlServerRules, table);
    const size_t count = rules.Items().size();
    // The colliding row adds nothing, so the count is the built-ins plus one.
    EXPECT_EQ(count, 1 + MsSqlServerRules.size());
    // Registering the same driver again, as on a reconnect, must leave the count unchanged.
    RegisterDialectRules(rules, drvtMsSqlServer, &MsSqlServerRules, table);  // a reconnect
    EXPECT_EQ(rules.Items().size(), count);
    // The first item is the table's colliding row: it holds the built-in empty Dest, and its count
    // is 1.
    EXPECT_EQ(rules.Items()[0].Dest, "");  // the table's rule, overridden by the built-in one
    EXPECT_EQ(rules.Items()[0].count, 1);
    EXPECT_EQ(rules.Items()[1].Source, "nvl\\(");
    EXPECT_EQ(MsSqlServerRules[0].Count, 3);
    EXPECT_EQ(FirebirdRules.size(), 1u);

    // The other drivers are registered with no table rows, and Apply is exercised only after the
    // rules are enabled.
    RegisterDialectRules(rules, drvtSQLLite, &SQLiteRules, {});
    RegisterDialectRules(rules, drvtPostgreSQL, &PostgreSQLRules, {});
    RegisterDialectRules(rules, drvtMySql, &MySqlRules, {});
    rules.SetEnabled(true);
    struct Case {
        TODBCDrvType Driver;
        const char* Sql;
        const char* Expected;
    };
    // Among the results, the rdb$database source is removed for PostgreSQL and SQLite, date casts
    // become date(), and a varchar cast becomes char on MySql while a column type stays varchar.
    // Interbase has no registered rules, so its text is unchanged.
    const Case cases[] = {
        {drvtMsSqlServer, "select first 10 trim(a) from t", "select top 10 rtrim(a) from t"},
        {drvtPostgreSQL, "select gen_id(x, 1) from rdb$database", "select gen_id(x, 1)"},
        {drvtSQLLite, "select 1 FROM RDB$DATABASE where 1=1", "select 1 where 1=1"},
        {drvtSQLLite, "select cast(d as date), CAST(max(x) AS DATE) from t",
         "select date(d), date(max(x)) from t"},
        {drvtMySql, "select cast(a as varchar(10)) from rdb$database", "select cast(a as char(10))"},
        {drvtMySql, "create table t (a varchar(10))", "create table t (a varchar(10))"},
        {drvtInterbase, "select 1 from rdb$database", "select 1 from rdb$database"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.Apply(c.Sql, c.Driver), c.Expected) << c.Sql;
}

// Leading spaces, tabs and line breaks are skipped and case is ignored, but the whole first word
// must match: "selected", "with" and empty text give SQLUnknown.
TEST(DACRules, StatementTypeIsTheFirstWord) {
    struct Case {
        const char* Sql;
        TDACSQLTypes Type;
    };
    const Case cases[] = {
        {"select 1", SQLSelect},        {"\r\n\r\n  insert into t values (1)", SQLInsert},
        {"\tUPDATE t set a = 1", SQLUpdate}, {"Delete from t", SQLDelete},
        {"with x as (select 1) select * from x", SQLUnknown}, {"", SQLUnknown},
        {"selected", SQLUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatementTypeOf(c.Sql), c.Type) << c.Sql;
}

TEST(DACRules, CreateParamSetsTypeNameAndDirection) {
    TDACParams params;
    TDACParam& param = params.CreateParam(TFieldType::ftInteger, "STORE_ID", ptInput);
    EXPECT_EQ(param.DataType(), TFieldType::ftInteger);
    EXPECT_EQ(param.ParamType(), ptInput);
    // The lookup by name ignores case and returns the very object that was created.
    EXPECT_EQ(&params.ParamByName("store_id"), &param);
}

TEST(DACRules, ClauseEditorRemovesAndReplacesClauses) {
    struct Case {
        const char* Sql;
        const char* Clause;
        const char* Expected;
    };
    // A bare keyword removes its clause, and keyword plus text replaces the clause or adds it
    // before order. Output lines end in CRLF, and the original separators are kept. A keyword
    // inside a name, a string literal or a subquery is not matched, and a clause text with no
    // known keyword leaves the statement unchanged.
    const Case cases[] = {
        {"select a from t order by a", "order", "select a from t \r\n"},
        {"select a\nfrom t\norder by a", "order", "select a\r\nfrom t\r\n"},
        {"select a\tfrom t\torder\tby a", "order", "select a\tfrom t\t\r\n"},
        {"select sort_order from t", "order", "select sort_order from t\r\n"},
        {"select a from t where x = 'order by' and y in (select b from u order by b)", "order",
         "select a from t where x = 'order by' and y in (select b from u order by b)\r\n"},
        {"select a from t where b = 1 order by a", "where c = 2",
         "select a from t \r\nwhere c = 2\r\norder by a\r\n"},
        {"select a from t order by a", "where c = 2", "select a from t \r\nwhere c = 2\r\norder by a\r\n"},
        {"select a from t", "group   by a", "select a from t\r\ngroup   by a\r\n"},
        {"select a from t", "nothing here", "select a from t\r\n"},
    };
    for (const Case& c : cases) {
        TSQLClauseEditor editor;
        editor.SetClauseText(c.Sql);
        editor.SetClause(c.Clause);
        EXPECT_EQ(editor.GetClauseText(), c.Expected) << c.Sql << " / " << c.Clause;
    }
}

TEST(DACRules, ClauseEditorKeepsPositionsOnASecondParse) {
    TSQLClauseEditor editor;
    editor.SetClauseText("select a from t order by a");
    const int order = editor.KeywordIndex("order");
    // Positions count from 1 and include the end: order by a spans 17 to 26 of the 26 characters,
    // and the from clause ends at 16, the space before order.
    EXPECT_EQ(editor.Clause(order).Start, 17);
    EXPECT_EQ(editor.Clause(order).End, 26);
    EXPECT_EQ(editor.Clause(editor.KeywordIndex("from")).End, 16);
    // Parsing the same text again keeps both the keyword index and its positions.
    editor.SetClauseText("select a from t order by a");
    EXPECT_EQ(editor.Clause(order).Start, 17);
    // A 300-character text with no separator only gets a CRLF added, while short text comes back
    // unchanged.
    EXPECT_EQ(ReflowClause(std::string(300, 'x')), std::string(300, 'x') + "\r\n");
    EXPECT_EQ(ReflowClause("short, text"), "short, text");
}

}  // namespace
}  // namespace brevan
