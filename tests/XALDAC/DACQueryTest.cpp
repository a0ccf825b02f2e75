// The DAC query dataset and stored-procedure call on real databases: the
// transaction's connection, parameters by name, the pool
// taking a connection back from under an open query, and a procedure call
// built from the catalogue.
#include <gtest/gtest.h>

#include "DACTestSupport.h"
#include "XALDAC/DACQuery.h"
#include "XALDAC/DACStoredProc.h"
#include "XALDAC/DACTransaction.h"
#include "rtl/StrUtils.h"

namespace brevan {
namespace {

using test::DACProductTest;

class DACQueryTest : public DACProductTest {};

INSTANTIATE_TEST_SUITE_P(Products, DACQueryTest,
                         testing::Values(test::SQLiteProduct, test::PostgresProduct, test::MariaDBProduct),
                         test::ProductName);

TEST_P(DACQueryTest, RunsOnTheTransactionConnection) {
    Exec("CREATE TABLE q3 (A INTEGER, B VARCHAR(10))");
    Exec("INSERT INTO q3 VALUES (1, 'x'), (2, 'y'), (3, 'z')");
    auto transaction = TDACTransaction::CreateNewTransaction(FDatabase.get(), "read_committed");
    TDACQuery query(FDatabase.get(), transaction.get(), "SELECT A, B FROM q3 WHERE A >= :MINA ORDER BY A");
    EXPECT_EQ(query.Connection(), nullptr);
    EXPECT_EQ(query.StatementType(), SQLSelect);
    EXPECT_FALSE(transaction->Active());
    query.ParamByName("mina").SetAsInteger(2);
    EXPECT_TRUE(transaction->Active());
    query.Open();
    EXPECT_EQ(query.Fields(1).AsString(), "y");
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_FALSE(query.IsEmpty());

    // A parameter change gives the connection back: the pool closes and
    // detaches what ran on it.
    TStringList params;
    params.SetCommaText("read_committed,wait");
    transaction->SetParams(params);
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(query.TODBCCustomDataSet::Connection(), nullptr);
    query.Open();
    EXPECT_EQ(query.TODBCCustomDataSet::Connection(), transaction->Connection());
    EXPECT_EQ(query.RecordCount(), 2);

    // Changing the database drops a transaction of another one.
    TDACDatabase other;
    query.Close();
    query.SetDatabase(&other);
    EXPECT_EQ(query.Transaction(), nullptr);
}

class DACStoredProcTest : public DACProductTest {};

INSTANTIATE_TEST_SUITE_P(Products, DACStoredProcTest, testing::Values(test::PostgresProduct), test::ProductName);

TEST_P(DACStoredProcTest, CallTextAndParametersFromTheCatalogue) {
    Exec("CREATE FUNCTION add_one(x integer) RETURNS TABLE(v integer) AS $$ SELECT x + 1 $$ LANGUAGE sql");
    auto transaction = TDACTransaction::CreateNewTransaction(FDatabase.get(), "read_committed");
    TDACStoredProc proc(FDatabase.get(), transaction.get());
    // Unquoted names are folded as the product stores them.
    proc.SetStoredProcName("ADD_ONE");
    EXPECT_EQ(Trim(proc.Text()), "{ call \"add_one\" (?)}");
    ASSERT_EQ(proc.ParamCount(), 1);
    proc.ParamByName("x").SetAsInteger(41);
    proc.Open();
    EXPECT_EQ(proc.Fields(0).AsInteger(), 42);
    proc.Close();

    TODBCParams copy;
    proc.CopyParams(copy);
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy[0].Name(), "x");
}

}  // namespace
}  // namespace brevan
