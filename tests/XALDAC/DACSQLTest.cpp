// The DAC statement on real databases: cursor flags on 0, 1 and 3 rows,
// fields by index, and parameters that start the transaction.
#include <gtest/gtest.h>

#include "DACTestSupport.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "rtl/StopSignals.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace brevan {
namespace {

using test::DACProductTest;

class DACSQLTest : public DACProductTest {};

INSTANTIATE_TEST_SUITE_P(Products, DACSQLTest,
                         testing::Values(test::SQLiteProduct, test::PostgresProduct, test::MariaDBProduct),
                         test::ProductName);

TEST_P(DACSQLTest, CursorFlagsFollowTheRows) {
    Exec("CREATE TABLE rows3 (A INTEGER, B VARCHAR(10))");
    Exec("INSERT INTO rows3 VALUES (1, 'x'), (2, 'y'), (3, 'z')");
    auto transaction = TDACTransaction::CreateNewTransaction(FDatabase.get(), "read_committed");
    struct Case {
        int Rows;
        bool BOFAfterExec, EOFAfterExec;
    };
    for (Case c : {Case{0, true, true}, Case{1, false, false}, Case{3, false, false}}) {
        SCOPED_TRACE(c.Rows);
        TDACSQL sql(FDatabase.get(), transaction.get(),
                    "SELECT A, B FROM rows3 WHERE A <= " + std::to_string(c.Rows) + " ORDER BY A");
        sql.ExecQuery();
        EXPECT_TRUE(sql.Open());
        EXPECT_EQ(sql.BOF(), c.BOFAfterExec);
        EXPECT_EQ(sql.Eof(), c.EOFAfterExec);
        EXPECT_EQ(sql.IsEmpty(), c.Rows == 0);
        EXPECT_EQ(sql.FieldCount(), 2);
        int seen = 0;
        while (!sql.Eof()) {
            ++seen;
            EXPECT_EQ(sql.Fields(0).AsInteger(), seen);
            EXPECT_EQ(sql.FieldByName("b").AsString(), std::string(1, static_cast<char>('w' + seen)));
            sql.Next();
        }
        EXPECT_EQ(seen, c.Rows);
        EXPECT_EQ(sql.RecordCount(), c.Rows);
        EXPECT_EQ(sql.IsEmpty(), c.Rows == 0);
    }
}

TEST_P(DACSQLTest, ReadingParamsStartsTheTransaction) {
    auto transaction = TDACTransaction::CreateNewTransaction(FDatabase.get(), "read_committed");
    TDACSQL sql(FDatabase.get(), transaction.get(), "SELECT :VALUE");
    EXPECT_EQ(sql.Connection(), nullptr);
    EXPECT_FALSE(transaction->Active());
    EXPECT_EQ(sql.Params().Count(), 1);
    EXPECT_TRUE(transaction->Active());
    sql.ParamByName("value").SetAsInteger(42);
    sql.ExecQuery();
    EXPECT_EQ(sql.Fields(0).AsInteger(), 42);

    // An end of the transaction closes the cursor; the statement stays prepared.
    transaction->Commit();
    EXPECT_FALSE(sql.Open());
    EXPECT_TRUE(sql.Prepared());
    sql.ExecQuery();
    EXPECT_EQ(sql.Fields(0).AsInteger(), 42);

    // Given back, the statement is detached; it follows the next connection.
    transaction->ResetConnection();
    EXPECT_FALSE(sql.Open());
    sql.ExecQuery();
    EXPECT_EQ(sql.Fields(0).AsInteger(), 42);
    EXPECT_TRUE(transaction->Active());
}

TEST(DACSQL, WithoutTransactionThereIsNoConnection) {
    TDACSQL sql;
    sql.SetSQLText("SELECT 1");
    EXPECT_THROW(sql.ExecQuery(), EDatabaseError);
}

// A statement that never ends is interrupted from another thread, as a stop
// of the run does it (on SQLite through an idle statement of the same
// connection, since the driver's cancel closes the statement it is given).
// It then fails, or (MariaDB's driver) comes back without its row: never
// with a count. A run never trusts such a result: the stop that interrupted
// it is raised as soon as the statement returns.
TEST_P(DACSQLTest, AStatementInFlightIsInterruptedFromAnotherThread) {
    const bool mariadb = GetParam().Name == std::string("MariaDB");
    const std::string sql = std::string(mariadb ? "SET STATEMENT max_recursive_iterations = 4294967295 FOR " : "") +
                            "with recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n";
    std::atomic<bool> ended{false};
    std::string outcome;
    std::thread runner([&] {
        try {
            TDACSQL statement(FDatabase.get(), nullptr, sql);
            statement.ExecQuery();
            outcome = statement.Eof() ? "no row" : "count " + statement.Fields(0).AsString();
        } catch (const std::exception&) {
            outcome = "failed";
        }
        ended = true;
    });
    // Interrupts until the statement has started and given up (no time is asserted).
    while (!ended) {
        InterruptCallsInFlight();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner.join();
    EXPECT_EQ(outcome, mariadb ? "no row" : "failed");
}

}  // namespace
}  // namespace brevan
