/*
 * Exercises TODBCConnection against the SQLite and PostgreSQL test databases, together with the
 * environment and client list behind it. Parameterised tests check the completed connection string
 * kept after connecting, commit and rollback, the refusal to change settings while open, and table
 * and view listing. PostgreSQL-only tests cover the catalogue, a session killed by the server and
 * failed logins. Further tests drive the login prompt paths, the idle-close rule with registered
 * clients, an environment being closed and destroyed, and TConnectionClients behaving as a set.
 */
#include <gtest/gtest.h>

#include <set>

#include "ODBCTestHelpers.h"
#include "XALDAC/ODBCConnection.h"
#include "XALDAC/ODBCEnvironment.h"
#include "XALDAC/ODBCUtils.h"
#include "support/TestDatabases.h"

namespace brevan {
namespace {

using test::ExecSQL;
using test::QueryValue;

// The completed connection string as the driver returns it, asked directly.
std::string CompletedString(const TStringList& params) {
    // Uses its own DBC handle on the default environment, so the driver's completion is obtained
    // without going through TODBCConnection.
    TODBCHandle connection = TODBCHandle::Allocate(SQL_HANDLE_DBC, DefaultEnvironment().Handle(), SQL_HANDLE_ENV);
    std::string text = JoinParams(params);
    // The buffer is zero-filled, so the result reads as a C string even if the driver writes less;
    // length is not used afterwards.
    SQLCHAR out[8192] = {};
    SQLSMALLINT length = 0;
    // SQL_DRIVER_NOPROMPT keeps the driver from showing any dialog. A failure goes to CheckODBC
    // with the DBC handle so that its diagnostics can be read.
    CheckODBC(ODBC().SQLDriverConnect(connection.Get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS,
                                      out, sizeof out, &length, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, connection.Get());
    // The return value of the disconnect is ignored; only the completed text matters.
    ODBC().SQLDisconnect(connection.Get());
    return reinterpret_cast<const char*>(out);
}

// LoginPrompt is switched off because, with it on and no handler or dialog installed, Open is
// cancelled, as LoginPromptPaths shows.
std::unique_ptr<TODBCConnection> Connection(const TStringList& params) {
    auto connection = std::make_unique<TODBCConnection>();
    connection->LoginPrompt = false;
    connection->SetParams(params);
    return connection;
}

// The databases every connection test runs against.
struct Target {
    const char* Name;
    // The database is only reached when a test calls this, because the lambdas below go through
    // function-local statics.
    std::function<TStringList()> Params;
    // cppcheck-suppress unusedStructMember ; read through GetParam(), which cppcheck does not follow
    const char* DBMSName;
    TODBCDrvType DriverType;
    TDBMSKind DBMSKind;
    // cppcheck-suppress unusedStructMember ; read through GetParam(), which cppcheck does not follow
    const char* DriverLibPrefix;
};

void PrintTo(const Target& target, std::ostream* out) {
    *out << target.Name;
}

class ConnectionTest : public testing::TestWithParam<Target> {
protected:
    // The lines are fetched again for each test, so one test's changes to its copy do not reach
    // the next.
    void SetUp() override { params_ = GetParam().Params(); }
    TStringList params_;
};

// The static is created by the first test that asks for it and kept for the rest of the run, so
// every SQLite test shares one database.
test::TSQLiteDatabase& SQLiteFile() {
    static test::TSQLiteDatabase database;
    return database;
}

test::TPostgresDatabase& PostgresDatabase() {
    static test::TPostgresDatabase database;
    return database;
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, ConnectionTest,
    testing::Values(Target{"SQLite", [] { return SQLiteFile().Params(); }, "SQLite", drvtSQLLite,
                           TDBMSKind::SQLite, "sqlite3odbc"},
                    Target{"PostgreSQL", [] { return PostgresDatabase().Params(); }, "PostgreSQL", drvtPostgreSQL,
                           TDBMSKind::PostgreSQL, "psqlodbca"}),
    [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.Name); });

TEST_P(ConnectionTest, ConnectKeepsTheCompletedStringAndKnowsTheDriver) {
    std::string completed = CompletedString(params_);
    auto connection = Connection(params_);
    connection->Open();
    ASSERT_TRUE(connection->Connected());

    TStringList expected;
    SplitParams(completed, expected);
    // The driver's completed string is expected to hold at least as many lines as were given.
    EXPECT_GT(expected.Count(), params_.Count() - 1);
    if (GetParam().DriverType == drvtSQLLite) {
        // Its completed string names no driver ("DSN=;..."): the DRIVER line
        // that connected stands in for the empty DSN, so that it reconnects.
        ASSERT_EQ(expected[0], "DSN=");
        expected.Put(0, params_[0]);
    }
    // The whole list is compared, order included, so the connection must store the driver's
    // completed lines rather than the ones passed in.
    EXPECT_EQ(connection->Params().ToVector(), expected.ToVector()) << completed;
    EXPECT_EQ(connection->DBMSName(), GetParam().DBMSName);
    EXPECT_TRUE(connection->DriverLib().starts_with(GetParam().DriverLibPrefix)) << connection->DriverLib();
    EXPECT_EQ(connection->DriverType(), GetParam().DriverType);
    EXPECT_EQ(connection->DBMSKind(), GetParam().DBMSKind);
    // Both targets quote identifiers with a double quote.
    EXPECT_EQ(connection->QuoteChar(), '"');
    EXPECT_FALSE(connection->InTransaction());

    connection->Close();
    EXPECT_FALSE(connection->Connected());
    // Closing clears the detected driver type, and the next Open detects it again.
    EXPECT_EQ(connection->DriverType(), drvtUnspecified);
    // Reconnecting with the completed string works as well.
    connection->Open();
    EXPECT_TRUE(connection->Connected());
}

// Setup creates the table, writer changes it and reader sees only committed rows. The insert of 1
// is lost when the connection closes inside its transaction, 3 is rolled back and only 2 is
// committed, so the sum is 2.
TEST_P(ConnectionTest, DisconnectRollsBackAndCommitKeeps) {
    auto setup = Connection(params_);
    setup->Open();
    // The table is dropped first so that one left by an earlier run does not make CREATE fail.
    ExecSQL(*setup, "DROP TABLE IF EXISTS trans_test");
    ExecSQL(*setup, "CREATE TABLE trans_test (id INTEGER)");
    setup->Close();

    auto writer = Connection(params_);
    writer->Open();
    writer->StartTransaction();
    EXPECT_TRUE(writer->InTransaction());
    ExecSQL(*writer, "INSERT INTO trans_test VALUES (1)");
    writer->Close();  // rolls back

    auto reader = Connection(params_);
    reader->Open();
    EXPECT_EQ(QueryValue(*reader, "SELECT COUNT(*) FROM trans_test"), "0");
    reader->Close();

    writer->Open();
    writer->StartTransaction();
    ExecSQL(*writer, "INSERT INTO trans_test VALUES (2)");
    writer->Commit();
    EXPECT_FALSE(writer->InTransaction());
    writer->StartTransaction();
    ExecSQL(*writer, "INSERT INTO trans_test VALUES (3)");
    writer->Rollback();
    writer->Close();

    reader->Open();
    EXPECT_EQ(QueryValue(*reader, "SELECT SUM(id) FROM trans_test"), "2");
}

TEST_P(ConnectionTest, ParamsCannotChangeWhileOpen) {
    auto connection = Connection(params_);
    connection->Open();
    TStringList before = connection->Params();
    try {
        // The refused SetParams must leave the lines untouched, which is checked against the copy
        // taken before.
        connection->SetParams(TStringList("DRIVER=Other"));
        FAIL() << "no error";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "Cannot perform this operation on an open connection");
    }
    EXPECT_EQ(connection->Params().ToVector(), before.ToVector());
    // SetEnvironment and SetLoginTimeOut are refused in the same way while connected.
    EXPECT_THROW(connection->SetEnvironment(nullptr), EDatabaseError);
    EXPECT_THROW(connection->SetLoginTimeOut(5), EDatabaseError);
}

TEST_P(ConnectionTest, TableNames) {
    auto connection = Connection(params_);
    connection->Open();
    // The view is dropped before names_a because it depends on that table.
    ExecSQL(*connection, "DROP VIEW IF EXISTS names_v");
    ExecSQL(*connection, "DROP TABLE IF EXISTS names_b");
    ExecSQL(*connection, "DROP TABLE IF EXISTS names_a");
    ExecSQL(*connection, "CREATE TABLE names_a (id INTEGER)");
    ExecSQL(*connection, "CREATE TABLE names_b (id INTEGER)");
    ExecSQL(*connection, "CREATE VIEW names_v AS SELECT id FROM names_a");

    TStringList tables;
    connection->GetTableNames(tables, ttTable);
    EXPECT_GE(tables.IndexOf("names_a"), 0);
    EXPECT_GE(tables.IndexOf("names_b"), 0);
    // ttTable leaves views out, and ttView below leaves tables out.
    EXPECT_LT(tables.IndexOf("names_v"), 0);
    TStringList views;
    connection->GetTableNames(views, ttView);
    EXPECT_GE(views.IndexOf("names_v"), 0);
    EXPECT_LT(views.IndexOf("names_a"), 0);
}

TEST(ODBCConnection, PostgresCatalogueAndInformation) {
    test::TPostgresDatabase database;
    auto connection = Connection(database.Params());
    connection->Open();
    // CREATE OR REPLACE keeps this from failing if the function already exists.
    ExecSQL(*connection,
            "CREATE OR REPLACE FUNCTION brevan_answer() RETURNS integer AS 'SELECT 42' LANGUAGE sql");
    TStringList procedures;
    connection->GetStoredProcNames(procedures, "public");
    // The names come back qualified with their schema.
    EXPECT_GE(procedures.IndexOf("public.brevan_answer"), 0) << procedures.CommaText();

    EXPECT_EQ(connection->CatalogName(), database.Name());
    // The schema name is expected to equal the server user's name.
    EXPECT_EQ(connection->SchemaName(), test::PostgresServer().User);
}

TEST(ODBCConnection, LostServerConnectionStillCloses) {
    test::TPostgresDatabase database;
    auto victim = Connection(database.Params());
    victim->Open();
    // pg_backend_pid gives the server process of this session, which the admin connection then
    // ends.
    std::string pid = QueryValue(*victim, "SELECT pg_backend_pid()");
    victim->StartTransaction();
    // PostgreSQL DDL is transactional, so this table exists only inside the uncommitted
    // transaction.
    ExecSQL(*victim, "CREATE TABLE lost (id INTEGER)");

    auto admin = Connection(database.Params());
    admin->Open();
    EXPECT_EQ(QueryValue(*admin, "SELECT pg_terminate_backend(" + pid + ")"), "1");

    EXPECT_THROW(victim->Close(), EODBCError);  // the rollback cannot reach the server
    EXPECT_FALSE(victim->Connected());
    victim->Open();
    // The table is absent after reconnecting because the killed session's transaction never
    // committed.
    EXPECT_EQ(QueryValue(*victim, "SELECT COUNT(*) FROM pg_tables WHERE tablename = 'lost'"), "0");
}

TEST(ODBCConnection, FailedConnectRaisesTheDriversRecords) {
    struct Case {
        const char* Name;
        std::function<TStringList()> Params;
        const char* SQLState;
    };
    const Case cases[] = {
        {"unknown driver", [] { return TStringList("DRIVER={Brevan No Such Driver}\nDatabase=x"); }, "01000"},
        {"wrong database", [] { return test::PostgresParams("brevan_no_such_database"); }, "08001"},
    };
    test::UseTestODBCConfig();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStringList params = c.Params();
        auto connection = Connection(params);
        try {
            connection->Open();
            ADD_FAILURE() << "connected";
        } catch (const EODBCError& error) {
            // At least one diagnostic record is required; the first record's SQLSTATE is compared
            // for each case.
            ASSERT_GE(error.Count(), 1);
            EXPECT_EQ(error.RetCode(), SQL_ERROR);
            EXPECT_EQ(error.DiagRec(0).SQLState(), c.SQLState);
            std::string expected;
            // The expected message is each record's text, SQLSTATE and native code in record
            // order, with every part ending in CRLF.
            for (const TDiagRec& record : error.DiagRecs())
                expected += record.ErrorMsg() + "\r\nSQLSTATE : " + record.SQLState() +
                            "\r\nNative error code: " + std::to_string(record.NativeError()) + "\r\n";
            EXPECT_EQ(error.Message(), expected);
        }
        EXPECT_FALSE(connection->Connected());
        // A failed Open leaves no handle, and it keeps the lines as given, where a successful Open
        // would store the completed string.
        EXPECT_EQ(connection->Handle(), nullptr);
        EXPECT_EQ(connection->Params().ToVector(), params.ToVector());
    }
}

TEST(ODBCConnection, LoginPromptPaths) {
    test::TSQLiteDatabase database;
    TStringList params = database.Params();
    params.Add("UID=alice");
    params.Add("PWD=secret");

    // Neither handler nor window: cancelled, without blocking.
    TODBCConnection connection;
    connection.SetParams(params);
    try {
        connection.Open();
        FAIL() << "connected";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "Operation cancelled at user's request");
    }
    EXPECT_FALSE(connection.Connected());

    // A handler sees user and password; the lines stay as they were.
    std::string seen;
    // The handler receives the UID and PWD values from the lines, and Open goes on once it
    // returns.
    connection.OnLogin = [&](TODBCConnection&, const std::string& user, const std::string& password) {
        seen = user + "/" + password;
    };
    connection.Open();
    EXPECT_EQ(seen, "alice/secret");
    connection.Close();

    // The installed dialog may change user and password.
    connection.OnLogin = nullptr;
    // Returning true accepts the changed user and password, and the SQLite target still connects
    // with them.
    SetLoginDialog([](const std::string& dataSourceName, std::string& user, std::string& password) {
        user = "bob";
        password = "";
        return true;
    });
    connection.Open();
    EXPECT_TRUE(connection.Connected());
    // The dialog is removed so that later tests do not find it installed.
    SetLoginDialog(nullptr);
}

// A dataset stand-in that records what the connection does to it.
struct FakeClient : TODBCConnectionClient {
    bool Active = false;
    // Counts CloseClient calls. Detached records ConnectionDestroyed.
    int Closed = 0;
    bool Detached = false;
    bool ClientActive() const override { return Active; }
    void CloseClient() override {
        Active = false;
        ++Closed;
    }
    void ConnectionDestroyed() override { Detached = true; }
};

TEST(ODBCConnection, IdleRuleAndClients) {
    test::TSQLiteDatabase database;
    FakeClient dataSet, statement;
    {
        auto connection = Connection(database.Params());
        connection->RegisterDataSet(&dataSet);
        connection->RegisterStatement(&statement);
        // Only the statement is counted here; the registered dataset is not.
        EXPECT_EQ(connection->StatementCount(), 1);
        connection->Open();

        // An active dataset keeps an idle connection open.
        dataSet.Active = true;
        connection->SetKeepConnection(false);
        EXPECT_TRUE(connection->Connected());

        connection->SetKeepConnection(true);
        connection->StartTransaction();
        dataSet.Active = false;
        connection->SetKeepConnection(false);  // in a transaction: stays open
        EXPECT_TRUE(connection->Connected());
        connection->Commit();

        connection->SetKeepConnection(true);
        connection->SetKeepConnection(false);
        // With keep-connection off, no transaction open and no active dataset, the connection
        // closes at once.
        EXPECT_FALSE(connection->Connected());

        connection->Open();
        dataSet.Active = true;
        connection->Close();  // closes the active dataset
        EXPECT_EQ(dataSet.Closed, 1);
    }
    // Leaving the block destroys the connection, which notifies both registered clients through
    // ConnectionDestroyed.
    EXPECT_TRUE(dataSet.Detached);
    EXPECT_TRUE(statement.Detached);
}

TEST(ODBCEnvironment, ConnectionsFollowTheirEnvironment) {
    test::TSQLiteDatabase database;
    auto environment = std::make_unique<TODBCEnvironment>();
    EXPECT_FALSE(environment->Active());
    TODBCConnection connection(environment.get());
    connection.LoginPrompt = false;
    connection.SetParams(database.Params());
    EXPECT_EQ(environment->ConnectionCount(), 1);
    connection.Open();  // opens the environment
    EXPECT_TRUE(environment->Active());
    // Setting the ODBC version is refused once the environment is active.
    EXPECT_THROW(environment->SetAttribute(SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                 EDatabaseError);

    environment->Close();
    // Closing the environment also closes the connection that uses it.
    EXPECT_FALSE(connection.Connected());
    environment.reset();
    // Destroying the environment clears the connection's pointer to it, and Open then fails for
    // want of an environment.
    EXPECT_EQ(connection.Environment(), nullptr);
    try {
        connection.Open();
        FAIL() << "connected";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "Environment property required for this operation");
    }

    TODBCConnection defaulted;
    // A connection built without an environment uses DefaultEnvironment, which is already active.
    EXPECT_EQ(defaulted.Environment(), &DefaultEnvironment());
    EXPECT_EQ(DefaultEnvironment().Name, "Default");
    EXPECT_TRUE(DefaultEnvironment().Active());
}

TEST(ODBCEnvironment, DriverAndDataSourceLists) {
    test::UseTestODBCConfig();
    TStringList drivers;
    TODBCConnection connection;
    connection.GetDriverNames(drivers);
    EXPECT_GE(drivers.IndexOf(test::SQLiteDriverName), 0) << drivers.CommaText();
    EXPECT_GE(drivers.IndexOf(test::PostgresDriverName), 0) << drivers.CommaText();

    // The list starts with a stale line to show that GetDataSourceNames clears it before filling
    // it.
    TStringList sources("stale");
    DefaultEnvironment().GetDataSourceNames(dsFile, sources);
    EXPECT_EQ(sources.Count(), 0);
    DefaultEnvironment().GetDataSourceNames(dsAny, sources);
    EXPECT_EQ(sources.Count(), 0);  // the private odbc.ini is empty
}

// A connection's clients: each held once, removed from anywhere, the rest kept.
TEST(ODBCConnection, ClientListAddsAndRemovesAnyClient) {
    // The vector is never resized, so the client addresses held by the list stay valid.
    std::vector<FakeClient> clients(6);
    TConnectionClients list;
    // Checks that the list holds no duplicates and that every At(i) is among Items(), then returns
    // the held set for comparison.
    auto held = [&list] {
        std::set<const TODBCConnectionClient*> set(list.Items().begin(), list.Items().end());
        EXPECT_EQ(set.size(), static_cast<size_t>(list.Count()));
        for (int i = 0; i < list.Count(); ++i) EXPECT_TRUE(set.count(list.At(i)));
        return set;
    };
    for (FakeClient& client : clients) list.Add(&client);
    list.Add(&clients[2]);  // a second time: still once
    EXPECT_EQ(list.Count(), 6);
    // Removing clients[2] a second time changes nothing, and clients[3] is the last removal, so
    // only clients 1 and 4 remain.
    for (int removed : {2, 0, 5, 2, 3}) list.Remove(&clients[removed]);  // the middle, the first, the last, again
    EXPECT_EQ(held(), (std::set<const TODBCConnectionClient*>{&clients[1], &clients[4]}));
    list.Add(&clients[0]);
    list.Remove(&clients[4]);
    EXPECT_EQ(held(), (std::set<const TODBCConnectionClient*>{&clients[0], &clients[1]}));
    // Take hands back the held clients and leaves the list empty.
    EXPECT_EQ(list.Take().size(), 2u);
    EXPECT_EQ(list.Count(), 0);
    list.Add(&clients[3]);  // known no more after Take: added again
    EXPECT_EQ(held(), (std::set<const TODBCConnectionClient*>{&clients[3]}));
}

}  // namespace
}  // namespace brevan
