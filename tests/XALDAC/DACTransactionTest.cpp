// Transactions and the pool on real databases: nothing commits unless asked
// to, pooled connections are shared by isolation and given back, temporary
// tables live on the transaction's connection, generators only grow.
#include <gtest/gtest.h>

#include "DACTestSupport.h"
#include "XALDAC/DACGenerator.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "XALDAC/ODBCError.h"
#include "rtl/DateTime.h"

namespace brevan {
namespace {

using test::DACProductTest;

// Each test starts from a new, empty items table. Inserted IDs are distinct powers of two, so Ids
// tells exactly which rows committed.
class DACTransactionTest : public DACProductTest {
protected:
    void SetUp() override {
        DACProductTest::SetUp();
        Exec("CREATE TABLE items (ID INTEGER)");
    }

    std::unique_ptr<TDACTransaction> NewTransaction(const std::string& params = "read_committed,nowait") {
        return TDACTransaction::CreateNewTransaction(FDatabase.get(), params);
    }

    static void Insert(TDACTransaction& transaction, int id) {
        ExecuteText(*transaction.GetConnection(), "INSERT INTO items VALUES (" + std::to_string(id) + ")");
    }

    // Summing instead of counting names the committed rows: 3 means 1 and 2 but not 4. COALESCE
    // makes an empty table read "0" instead of NULL.
    std::string Ids() const { return Value("SELECT COALESCE(SUM(ID), 0) FROM items"); }
};

INSTANTIATE_TEST_SUITE_P(Products, DACTransactionTest,
                         testing::Values(test::SQLiteProduct, test::PostgresProduct, test::MariaDBProduct),
                         test::ProductName);

TEST_P(DACTransactionTest, OnlyCommitCommits) {
    struct Case {
        const char* Name;
        std::function<void(std::unique_ptr<TDACTransaction>&)> Leave;
    };
    // Four ways to walk away from an uncommitted insert. Even though DefaultAction is TACommit,
    // none of them may commit it.
    const Case cases[] = {
        {"freed", [](auto& transaction) { transaction.reset(); }},
        {"reset", [](auto& transaction) { transaction->ResetConnection(); }},
        {"params changed", [](auto& transaction) { transaction->SetParams(TStringList("serializable")); }},
        {"database closed", [this](auto&) { FDatabase->Close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Opened again on every pass because the "database closed" case leaves it closed.
        FDatabase->Open();
        auto transaction = NewTransaction();
        EXPECT_EQ(transaction->DefaultAction, TACommit);
        Insert(*transaction, 1);
        c.Leave(transaction);
        EXPECT_EQ(Ids(), "0");
        // The "freed" case leaves a null pointer. The other cases must have given back the
        // connection.
        if (transaction) {
            EXPECT_EQ(transaction->Connection(), nullptr);
        }
    }
    FDatabase->Open();
    auto transaction = NewTransaction();
    std::string events;
    // Each handler appends its name to one comma-separated trace, so the final string shows the
    // order the events fired.
    auto record = [&events](const char* name) {
        return [&events, name](TDACTransaction&) { events += std::string(events.empty() ? "" : ",") + name; };
    };
    transaction->OnBeforeStartTransaction = record("start");
    transaction->OnBeforeCommit = record("commit");
    transaction->OnAfterCommit = record("committed");
    transaction->OnBeforeRollback = record("rollback");
    transaction->AfterTransactionEnd = record("end");
    Insert(*transaction, 1);
    // CommitRetaining commits row 1 but keeps the transaction running, so the next Commit fires no
    // second "start".
    transaction->CommitRetaining();
    EXPECT_TRUE(transaction->Active());
    Insert(*transaction, 2);
    transaction->Commit();
    // The explicit start fires "start" before row 4 is written.
    transaction->StartTransaction();
    Insert(*transaction, 4);
    transaction->Rollback();
    transaction->Rollback();  // the held connection ends again, harmlessly
    // Rows 1 and 2 were committed and row 4 rolled back, so the sum is 3.
    EXPECT_EQ(Ids(), "3");
    // The trace shows that both commits fire commit, committed, end, and each rollback fires
    // rollback, end, the second one included.
    EXPECT_EQ(events, "start,commit,committed,end,commit,committed,end,start,rollback,end,rollback,end");
}

TEST_P(DACTransactionTest, PoolSharesConnectionsOfOneIsolation) {
    TDACConnectionPool& pool = FDatabase->Pool();
    int opened = 0;
    // Counts physical connections, so reuse from the pool can be told apart from a new open.
    FDatabase->OnNewConnection = [&](TODBCConnection&) { ++opened; };
    auto first = NewTransaction();
    TODBCConnection* connection = first->GetConnection();
    EXPECT_EQ(opened, 1);
    // The baseline is taken while first holds its connection, so the checks below are relative to
    // it.
    const int free = pool.CountFree();
    const int used = pool.Countconnected();

    // Freeing the transaction puts its connection back as a free pool entry instead of closing it.
    first.reset();
    EXPECT_EQ(pool.CountFree(), free + 1);
    auto second = NewTransaction();
    // The same isolation parameters take back the very connection first used, without opening
    // another.
    EXPECT_EQ(second->GetConnection(), connection);
    // cppcheck-suppress knownConditionTrueFalse ; the transaction taken above changed the pool; cppcheck does not see that
    EXPECT_EQ(pool.CountFree(), free);
    // cppcheck-suppress knownConditionTrueFalse ; the transaction taken above changed the pool; cppcheck does not see that
    EXPECT_EQ(pool.Countconnected(), used);

    // Its only free match is held by second, so a new physical connection is opened.
    auto third = NewTransaction();
    EXPECT_NE(third->GetConnection(), connection);
    EXPECT_EQ(pool.Countconnected(), used + 1);
    EXPECT_EQ(opened, 2);

    // A new isolation gives the held connection back to the pool. The next GetConnection takes a
    // different connection and leaves the transaction active.
    second->SetParams(TStringList("serializable"));
    EXPECT_EQ(second->Connection(), nullptr);
    EXPECT_EQ(pool.CountFree(), free + 1);
    EXPECT_NE(second->GetConnection(), connection);  // another isolation, another connection
    EXPECT_TRUE(second->Active());
}

// "nowait" is a lock timeout where the product has no such mode.
TEST_P(DACTransactionTest, NoWaitLimitsTheLockWait) {
    // Each product is asked for its lock-wait setting. The expected values are five seconds in
    // each product's unit: PostgreSQL text "5s", MariaDB seconds "5", SQLite milliseconds "5000".
    const char* query = GetParam().Type == DBPostgreSQL ? "SHOW lock_timeout"
                        : GetParam().Type == DBMySql    ? "SELECT @@innodb_lock_wait_timeout"
                                                        : "PRAGMA busy_timeout";
    const char* expected = GetParam().Type == DBPostgreSQL ? "5s" : GetParam().Type == DBMySql ? "5" : "5000";
    auto transaction = NewTransaction("read_committed,nowait");
    EXPECT_EQ(QueryTextRows(*transaction->GetConnection(), query).at(0).at(0).value_or(""), expected);
}

TEST_P(DACTransactionTest, ALockConflictFailsInsteadOfWaitingForEver) {
    Exec("INSERT INTO items VALUES (1)");
    auto holder = NewTransaction();
    // holder keeps the row locked by its update without committing.
    ExecuteText(*holder->GetConnection(), "UPDATE items SET ID = 2");
    auto waiter = NewTransaction();
    try {
        ExecuteText(*waiter->GetConnection(), "UPDATE items SET ID = 3");
        ADD_FAILURE() << "the second writer did not fail";
    } catch (const EODBCError& error) {
        // The failure must be sorted as a deadlock type and a lock error class, not as a generic
        // error.
        EXPECT_EQ(FDatabase->GetErrorInfo(error).ErrorType, tpDeadLock) << error.Message();
        EXPECT_EQ(FDatabase->ErrorClass(error), ecLock) << error.Message();
    }
    // waiter is freed first, dropping its failed work, so holder's commit and the sum of 2 show
    // only holder's update was applied.
    waiter.reset();
    holder->Commit();
    EXPECT_EQ(Ids(), "2");
}

TEST_P(DACTransactionTest, DisconnectTellsTheTransactionItsConnectionIsGone) {
    auto transaction = NewTransaction();
    transaction->GetConnection();
    transaction->ResetConnection();
    transaction->GetConnection();  // a start after a reset keeps it known to the database
    // The reset and restart must not register the transaction twice with the database.
    EXPECT_EQ(FDatabase->TransactionCount(), 1);
    // Closing the database detaches the connection. After reopening, Insert gets a new connection
    // and the commit works.
    FDatabase->Close();
    EXPECT_EQ(transaction->Connection(), nullptr);
    FDatabase->Open();
    Insert(*transaction, 5);
    transaction->Commit();
    EXPECT_EQ(Ids(), "5");
    FDatabase.reset();  // the transaction outlives its database
    // After the database is destroyed, the transaction still exists and Database() reports null.
    EXPECT_EQ(transaction->Database(), nullptr);
}

// Instantiated only for SQLite and PostgreSQL.
class DACTemporaryTableTest : public DACTransactionTest {};

INSTANTIATE_TEST_SUITE_P(Products, DACTemporaryTableTest, testing::Values(test::SQLiteProduct, test::PostgresProduct),
                         test::ProductName);

TEST_P(DACTemporaryTableTest, TemporaryTablesLiveOnTheTransactionConnection) {
    // A second run can create tmp_run again only because the first dropped it. TDACSQL is given
    // the transaction so its select runs on the connection that sees the temp table.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto transaction = NewTransaction();
        TODBCConnection& connection = *transaction->GetConnection();
        ExecuteText(connection, "CREATE TEMP TABLE tmp_run (ID INTEGER)");
        ExecuteText(connection, "INSERT INTO tmp_run VALUES (7)");
        Insert(*transaction, 1);
        TDACSQL sql(FDatabase.get(), transaction.get(), "SELECT ID FROM tmp_run");
        sql.ExecQuery();
        EXPECT_EQ(sql.Fields(0).AsInteger(), 7);
        sql.Close();
        ExecuteText(connection, "DROP TABLE tmp_run");
        transaction->Commit();
    }
    EXPECT_FALSE(FDatabase->TableExist("tmp_run", true));
    // Each of the two runs committed one row with ID 1, so the sum is 2.
    EXPECT_EQ(Ids(), "2");
}

TEST_P(DACTransactionTest, DateWindowIncludesTheFirstAndTheLastDay) {
    Exec("CREATE TABLE sales (ID INTEGER, DAY DATE)");
    // Rows 1 and 2 are on the first and last day of the window, and 4 and 8 on the days just
    // outside. A sum of 3 means both ends are included and neither neighbour is.
    Exec("INSERT INTO sales VALUES (1, '2024-01-01'), (2, '2024-01-31'), (4, '2023-12-31'), (8, '2024-02-01')");
    auto transaction = NewTransaction();
    TDACSQL sql(FDatabase.get(), transaction.get(),
                "SELECT SUM(ID) FROM sales WHERE DAY >= :DATAINI AND DAY <= :DATAFIM");
    sql.ParamByName("DATAINI").SetAsDateTime(EncodeDate(2024, 1, 1));
    sql.ParamByName("DATAFIM").SetAsDateTime(EncodeDate(2024, 1, 31));
    sql.ExecQuery();
    EXPECT_EQ(sql.Fields(0).AsInteger(), 3);
}

TEST_P(DACTransactionTest, GeneratorValuesGrowAndSurviveRollback) {
    auto transaction = NewTransaction();
    // The uncommitted insert keeps a write running while the generator is advanced.
    Insert(*transaction, 1);  // the run holds a write lock
    std::int64_t first = GenID(*FDatabase, "TMPTABLE_ID", 1);
    std::int64_t second = GenID(*FDatabase, "TMPTABLE_ID", 1);
    transaction->Rollback();
    // The rollback undid the insert but not the generator: asking with an increment of 0 still
    // reads second.
    EXPECT_GT(second, first);
    EXPECT_EQ(GenID(*FDatabase, "TMPTABLE_ID", 0), second);

    auto other = NewDatabase();
    other->Open();
    // A second database, on its own connection, continues above second. A generator never used
    // before starts at 1.
    EXPECT_GT(GenID(*other, "TMPTABLE_ID", 1), second);
    EXPECT_EQ(GenID(*other, "OTHER_ID", 1), 1);
}

// Free entries beyond the minimum and 70 % of the pool are trimmed, the
// oldest first, 30 % of the free ones at a time.
TEST(DACConnectionPool, SurplusFreeConnectionsAreTrimmedOldestFirst) {
    test::TSQLiteDatabase file;
    TDACDatabase database;
    database.LoginPrompt = false;
    database.SetParams(file.Params());
    database.Open();  // the catalogue is read on the database's own connection
    TDACConnectionPool& pool = database.Pool();
    ASSERT_EQ(pool.Count(), 0);
    // A connection taken with no transaction and closed stays as a free pool entry, so the pool
    // already holds one when the loop starts.
    pool.CloseConnection(pool.GetConnection(nullptr));  // one free entry of another isolation
    ASSERT_EQ(pool.Count(), 1);
    std::vector<std::unique_ptr<TDACTransaction>> transactions;
    for (int i = 0; i < 5; ++i) {
        transactions.push_back(TDACTransaction::CreateNewTransaction(&database, "read_committed"));
        transactions.back()->GetConnection();
    }
    TODBCConnection* third = transactions[2]->Connection();
    struct Step {
        int Count, Free;
    };
    // Five connections in use plus one free gives 6. The first three releases raise free to 4. The
    // fourth makes 5 free of 6, over 70 % of 6 (4.2), and two entries are trimmed, leaving 4 with
    // 3 free. The last makes 4 free of 4, over 2.8, and one is trimmed, leaving 3.
    const Step steps[] = {{6, 2}, {6, 3}, {6, 4}, {4, 3}, {3, 3}};
    for (size_t i = 0; i < transactions.size(); ++i) {
        transactions[i].reset();
        EXPECT_EQ(pool.Count(), steps[i].Count) << i;
        EXPECT_EQ(pool.CountFree(), steps[i].Free) << i;
    }
    // Trimming takes the oldest free entries first, so the connection given back by the third
    // transaction is still pooled.
    EXPECT_TRUE(pool.Exists(third));
    // Trim(true) empties the pool entirely, free entries included.
    pool.Trim(true);
    EXPECT_EQ(pool.Count(), 0);
}

}  // namespace
}  // namespace brevan
