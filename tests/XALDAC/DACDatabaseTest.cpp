// The database object on real drivers: connecting from a Driver line and
// from a data source, the product it reports, completion from its own
// fields, the metadata cache and error classification.
#include <gtest/gtest.h>

#include "DACTestSupport.h"
#include "ErrorMessage.h"
#include "XALDAC/DACDialectRules.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/SQLTransformation.h"
#include "rtl/StrUtils.h"

namespace brevan {
namespace {

using test::DACProductTest;

// The fixture comes from DACProductTest, so each case starts on a fresh database of its product
// with FDatabase already connected.
class DACDatabaseTest : public DACProductTest {};

// Every TEST_P below runs once per listed product, and ProductName gives each instance the
// product's Name as its suffix, such as Products/DACDatabaseTest.X/SQLite.
INSTANTIATE_TEST_SUITE_P(Products, DACDatabaseTest,
                         testing::Values(test::SQLiteProduct, test::PostgresProduct, test::MariaDBProduct),
                         test::ProductName);

// Only the DRIVER line; the rest comes from the database's own fields.
TEST_P(DACDatabaseTest, DriverLineIsCompletedFromTheFieldsAndReconnects) {
    // The complete connection lines of the fresh database; only their values are read here, to
    // fill the new object's fields.
    TStringList full = FTestDatabase->Params();
    TDACDatabase database;
    database.LoginPrompt = false;
    TStringList lines;
    // The parameters carry nothing but the driver name, so the product checked next must already
    // be found from that name alone, before any connection.
    lines.Add("DRIVER=" + full.Values("DRIVER"));
    database.SetParams(lines);
    database.DatabaseName = full.Values("Database");
    // Only the networked products have a Server value; for the SQLite file only DatabaseName is
    // set. ServerName takes the "host:port" form that completion splits back into Server and Port.
    if (!full.Values("Server").empty()) {
        database.ServerName = full.Values("Server") + ":" + full.Values("Port");
        database.UserName = full.Values("UID");
    }
    EXPECT_EQ(database.DBType(), GetParam().Type);

    database.Open();
    EXPECT_EQ(database.DBType(), GetParam().Type);
    EXPECT_NE(database.DriverType(), drvtUnspecified);
    EXPECT_GT(database.DriverVersion(), 0u);
    // After Open the parameter text must hold the database name, which only the DatabaseName field
    // supplied.
    EXPECT_TRUE(ContainsText(database.Params().Text(), full.Values("Database"))) << database.Params().Text();

    // Close resets the driver type but keeps the product, and a second Open must connect again and
    // answer a query.
    database.Close();
    EXPECT_EQ(database.DriverType(), drvtUnspecified);
    EXPECT_EQ(database.DBType(), GetParam().Type);
    database.Open();
    // at(0) throws on an empty result, and value_or turns a NULL into "" so that the comparison
    // fails instead.
    EXPECT_EQ(QueryTextRows(database, "SELECT 1").at(0).at(0).value_or(""), "1");
}

TEST_P(DACDatabaseTest, DataSourceNameConnectsWithTheProductOfItsDriver) {
    // Writes a private odbc.ini section named brevan_source from the test lines and points ODBCINI
    // at it; it must outlive the database object that uses it.
    test::TTestDataSource source("brevan_source", FTestDatabase->Params());
    TDACDatabase database;
    database.LoginPrompt = false;
    // Only the data source name is given, so the product reported before Open must come from the
    // driver the data source names.
    database.SetParams(TStringList("DSN=brevan_source"));
    EXPECT_EQ(database.DBType(), GetParam().Type);
    database.Open();
    EXPECT_EQ(database.DBType(), GetParam().Type);
    database.Close();
    EXPECT_EQ(database.DriverType(), drvtUnspecified);
    database.Open();
    EXPECT_NE(database.DriverType(), drvtUnspecified);
}

TEST_P(DACDatabaseTest, DialectRulesComeFromTheTableOnceAndBuiltInsWin) {
    // Exec uses its own auto-commit connection, so FDatabase sees the table and its rows only
    // after it reconnects.
    Exec("CREATE TABLE SYS_SQLTRANSFORMATION (SOURCE_RE VARCHAR(100), DEST_RE VARCHAR(100))");
    // The table's second row reuses this Source of a built-in rule, so it must be overridden
    // rather than added.
    std::string builtIn = R"(\s+from\s+rdb\$database\b)";
    // MariaDB reads backslashes in string literals as escapes.
    std::string literal = GetParam().Type == DBMySql ? StringReplace(builtIn, "\\", "\\\\") : builtIn;
    Exec("INSERT INTO SYS_SQLTRANSFORMATION VALUES ('nvl[(]', 'coalesce('), ('" + literal + "', 'x')");
    // Connecting twice checks that registration on a reconnect adds no rules a second time.
    for (int connect = 0; connect < 2; ++connect) {
        FDatabase->Close();
        FDatabase->Open();
    }
    std::vector<SQLTransfItem> rules;
    // The transformation list is shared by all drivers; only the rules for this connection's
    // driver are kept.
    for (const SQLTransfItem& item : SQLTransformations().Items())
        if (item.driver == FDatabase->DriverType())
            rules.push_back(item);
    ASSERT_NE(FDatabase->Product().DialectRules, nullptr);
    // With N built-in rules for the driver the count must be N + 1: the nvl row adds one, the
    // colliding row adds none, and the second connect adds none.
    EXPECT_EQ(rules.size(), 1 + FDatabase->Product().DialectRules->size());
    auto destOf = [&](const std::string& source) {
        std::vector<std::string> dests;
        for (const SQLTransfItem& item : rules)
            if (item.Source == source)
                dests.push_back(item.Dest);
        return dests;
    };
    EXPECT_EQ(destOf("nvl[(]"), std::vector<std::string>{"coalesce("});
    // The table's 'x' must not appear: the only rule with this Source keeps the built-in Dest "".
    EXPECT_EQ(destOf(builtIn), std::vector<std::string>{""});  // the built-in rule of the same Source wins
}

TEST_P(DACDatabaseTest, MetadataIgnoresCaseAndFindsLaterTablesAfterClearCache) {
    // The key lists B before ID, against the column order, so B has PKOrder 1 and ID has PKOrder
    // 2.
    Exec("CREATE TABLE sort_Order_T (ID INTEGER NOT NULL, NAME VARCHAR(20), B INTEGER NOT NULL, "
         "PRIMARY KEY (B, ID))");
    Exec("CREATE TABLE sortXorder_t (OTHER INTEGER)");  // "_" must not match any character
    // A table of the same name in another database of the server.
    std::unique_ptr<test::TTestDatabase> other = GetParam().Create();
    TDACDatabase otherDatabase;
    otherDatabase.LoginPrompt = false;
    otherDatabase.SetParams(other->Params());
    otherDatabase.Open();
    ExecuteText(otherDatabase, "CREATE TABLE sort_Order_T (OTHER INTEGER)");
    // Clears the cache so that the lookups read the catalogue as it is after the tables above were
    // created.
    FDatabase->ClearCache();
    // The name is matched without regard to case, in both upper and lower case.
    EXPECT_TRUE(FDatabase->TableExist("SORT_ORDER_T"));
    EXPECT_TRUE(FDatabase->TableExist("sort_order_t"));

    // Fields come in column order ID, NAME, B; a wildcard match on "_" or a match in the other
    // database would change the count from 3.
    const std::vector<TFieldInfo>& fields = FDatabase->GetFieldNames("SORT_ORDER_T");
    ASSERT_EQ(fields.size(), 3u);
    struct Expected {
        const char* Name;
        TFieldType Type;
        bool Nullable, PrimaryKey;
        int PKOrder;
    };
    const Expected expected[] = {
        {"ID", TFieldType::ftInteger, false, true, 2},
        {"NAME", TFieldType::ftString, true, false, 0},
        {"B", TFieldType::ftInteger, false, true, 1},
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_TRUE(SameText(fields[i].FieldName, expected[i].Name)) << fields[i].FieldName;
        // The Unicode MariaDB driver reports its text columns as wide text.
        TFieldType type = fields[i].DataType == TFieldType::ftWideString ? TFieldType::ftString : fields[i].DataType;
        EXPECT_EQ(type, expected[i].Type);
        EXPECT_EQ(fields[i].Nullable, expected[i].Nullable);
        EXPECT_EQ(fields[i].PrimaryKey, expected[i].PrimaryKey);
        EXPECT_EQ(fields[i].PKOrder, expected[i].PKOrder);
    }
    TStringList keys;
    FDatabase->GetPrimaryKeys("sort_order_t", keys);
    // Primary keys come back in column order, ID before B, not in the PKOrder sequence.
    EXPECT_EQ(UpperCase(keys.CommaText()), "ID,B");

    Exec("CREATE TABLE later_t (X INTEGER)");
    // later_t was created after the cache was filled, so it stays unknown until ClearCache.
    EXPECT_EQ(test::MessageOf([&] { FDatabase->GetFieldNames("LATER_T"); }), "Table LATER_T not found.");
    FDatabase->ClearCache();
    EXPECT_EQ(FDatabase->GetFieldNames("LATER_T").size(), 1u);
}

TEST_P(DACDatabaseTest, KeyViolationsAreClassified) {
    // Row (1, 1) makes (1, 2) collide on the primary key and (2, 1) collide on the unique CODE.
    Exec("CREATE TABLE keyed (ID INTEGER NOT NULL PRIMARY KEY, CODE INTEGER, UNIQUE (CODE))");
    Exec("INSERT INTO keyed VALUES (1, 1)");
    // Returns the classified type of an EODBCError, or tpUknown if the statement ran; any other
    // exception escapes the test.
    auto classify = [&](const std::string& sql) {
        try {
            ExecuteText(*FDatabase, sql);
        } catch (const EODBCError& error) {
            return FDatabase->GetErrorInfo(error).ErrorType;
        }
        return tpUknown;
    };
    // SQLite names the columns, not the kind of key.
    const TErrorType primary = GetParam().Type == DBSQLLite ? tpUniqueIndexViolation : tpPrimaryKeyViolation;
    EXPECT_EQ(classify("INSERT INTO keyed VALUES (1, 2)"), primary);
    EXPECT_EQ(classify("INSERT INTO keyed VALUES (2, 1)"), tpUniqueIndexViolation);
    // The overload taking a bare native number gives the generic description for this number on
    // these products.
    EXPECT_EQ(FDatabase->GetErrorInfo(2627).ErrorDesc, "Unknown database error!");
}

// The store list is read from a table that may not be there yet: only a
// missing table may mean "no stores", so it must be told apart from every
// other failure of the statement, whatever the driver reports for it.
TEST_P(DACDatabaseTest, AMissingTableIsToldApartFromOtherFailures) {
    struct Expected {
        const char* Product;
        const char* State;  // what the driver reports for a missing table
    };
    // Only the entry whose Product equals the running product's Name is checked.
    const Expected states[] = {{"SQLite", "HY000"}, {"PostgreSQL", "42P01"}, {"MariaDB", "42S02"}};
    Exec("CREATE TABLE present_t (ID INTEGER)");
    struct Case {
        const char* Sql;
        TErrorClass Class;
    };
    // Two missing-table cases, one plain and one with a parameter, and two other failures on a
    // table that exists: an unknown column and a misspelt keyword.
    const Case cases[] = {
        {"SELECT * FROM missing_t", ecTableNotFound},
        {"SELECT ID FROM missing_t WHERE ID = :ID", ecTableNotFound},
        {"SELECT no_such_column FROM present_t", ecOther},
        {"SELEC ID FROM present_t", ecOther},
    };
    auto transaction = TDACTransaction::CreateNewTransaction(FDatabase.get(), "read_committed");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sql);
        try {
            TDACSQL statement(FDatabase.get(), transaction.get(), c.Sql);
            // Only the parameterised case has a parameter; it is set so the statement can run.
            if (statement.Params().Count() > 0)
                statement.Params()[0].SetAsInteger(1);
            statement.ExecQuery();
            ADD_FAILURE() << "the statement ran";
        } catch (const EODBCError& error) {
            // ASSERT ends the case if there is no diagnostic record, since the first record is
            // read next.
            ASSERT_FALSE(error.DiagRecs().empty());
            const TDiagRec& record = error.DiagRecs()[0];
            EXPECT_EQ(FDatabase->ErrorClass(error), c.Class)
                << record.SQLState() << " " << record.NativeError() << " " << record.ErrorMsg();
            if (c.Class == ecTableNotFound) {
                for (const Expected& expected : states) {
                    if (std::string(expected.Product) == GetParam().Name) {
                        EXPECT_EQ(record.SQLState(), expected.State) << record.ErrorMsg();
                    }
                }
            }
        }
    }
}

// Another connection holds the SQLite file in an exclusive lock: reading the
// catalogue fails with the lock instead of answering "no tables", so a
// locked database is never taken for an empty one.
TEST(DACDatabase, ALockedSQLiteDatabaseIsNotOneWithoutTables) {
    test::UseTestODBCConfig();
    test::TSQLiteDatabase file;
    TDACDatabase holder, reader;
    for (TDACDatabase* database : {&holder, &reader}) {
        TStringList lines = file.Params();
        // Both connections get a lock timeout, so the reader's catalogue read gives up on the lock
        // instead of waiting on the holder.
        lines.Add("Timeout=100");
        database->LoginPrompt = false;
        database->SetParams(lines);
    }
    holder.Open();
    ExecuteText(holder, "CREATE TABLE present_t (ID INTEGER)");
    // The reader connects before the lock is taken, so the failure must come from reading the
    // catalogue and not from Open.
    reader.Open();
    // The exclusive transaction keeps the reader out of the file until COMMIT.
    ExecuteText(holder, "BEGIN EXCLUSIVE");
    try {
        // TableExist must throw here; returning false would report a locked database as having no
        // tables.
        reader.TableExist("present_t", true);
        ADD_FAILURE() << "the catalogue was read from a locked database";
    } catch (const EODBCError& error) {
        EXPECT_EQ(reader.ErrorClass(error), ecLock) << error.what();
    }
    ExecuteText(holder, "COMMIT");
    // Once the lock is released the same call finds the table.
    EXPECT_TRUE(reader.TableExist("present_t", true));
}

TEST(DACDatabase, UnknownOrMissingDriverIsUnspecified) {
    test::UseTestODBCConfig();
    // A driver name that is not installed, and no DRIVER line at all.
    for (const char* lines : {"DRIVER=No Such Driver\r\nDatabase=x", "Database=x"}) {
        TDACDatabase database;
        database.LoginPrompt = false;
        database.SetParams(TStringList(lines));
        EXPECT_EQ(database.DBType(), DBUnspecified);
        // Both give the same message at Open and leave the object disconnected.
        EXPECT_EQ(test::MessageOf([&] { database.Open(); }), "Unspecified odbc driver.");
        EXPECT_FALSE(database.Connected());
    }
}

}  // namespace
}  // namespace brevan
