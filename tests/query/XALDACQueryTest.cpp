// The script-aware query on real databases: several SQL sections, NAME
// sections into temporary tables, parameters declared and given, errors of a
// section with and without AbortOnException.
#include "query/XALDACQuery.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "TempDir.h"
#include "app/OperatorHooks.h"
#include "app/RunLog.h"
#include "rtl/DateTime.h"
#include "support/DACTestDatabase.h"

namespace brevan {
namespace {

// Fixture run once per database product: each test gets a new database whose table LOG starts
// empty and whose table T holds A = 2, 1, 3 inserted out of order, so only an ORDER BY gives the
// sorted strings the tests expect.
class XALDACQueryTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Db = std::make_unique<test::TDACTestDatabase>(GetParam());
        Db->Execute({"CREATE TABLE LOG (ID INTEGER)",
                     "CREATE TABLE T (A INTEGER, B DOUBLE PRECISION, C VARCHAR(30), D DATE)",
                     "INSERT INTO T VALUES (2, 2.5, 'two', '2013-01-02')",
                     "INSERT INTO T VALUES (1, 1.5, 'one', '2013-01-01')",
                     "INSERT INTO T VALUES (3, 3.5, 'three', '2013-01-03')"});
        Query = MakeQuery();
    }
    // The name QTEST is what error messages start with ("QTEST on query nº 1"); the query works on
    // the fixture's own database and transaction.
    std::unique_ptr<TXALDACQuery> MakeQuery() {
        auto query = std::make_unique<TXALDACQuery>();
        query->Name = "QTEST";
        query->SetDatabase(&Db->Database);
        query->SetTransaction(Db->Transaction.get());
        return query;
    }
    // Column 1 of every row, joined by ",".
    static std::string Column(TXALDACQuery& query, int index = 0) {
        std::string out;
        // First() rewinds, so calling Column again on an open query reads every row anew; the
        // separator goes only between values, e.g. rows 3 then 2 give "3,2".
        for (query.First(); !query.Eof(); query.Next())
            out += (out.empty() ? "" : ",") + query.Fields(index).AsString();
        return out;
    }
    // Whether a table of that name is still reachable on the transaction.
    bool Reachable(const std::string& table) {
        try {
            Db->Value("SELECT COUNT(*) FROM " + table);
            return true;
        } catch (const std::exception&) {
            // On PostgreSQL a failed statement leaves the transaction aborted; without the
            // rollback every later statement of the test would fail too.
            if (Db->IsPostgres())
                Db->Transaction->Rollback();
            return false;
        }
    }

    std::unique_ptr<test::TDACTestDatabase> Db;
    std::unique_ptr<TXALDACQuery> Query;
};

INSTANTIATE_TEST_SUITE_P(Products, XALDACQueryTest, testing::ValuesIn(test::TestProducts));

TEST_P(XALDACQueryTest, SectionsRunInTurnAndTheLastSelectGivesTheRows) {
    struct Case {
        const char* SQL;
        const char* Rows;
    } const cases[] = {
        {"<SQL>INSERT INTO LOG VALUES (1)</SQL><SQL>SELECT * FROM LOG</SQL>", "1"},
        {"<SQL>INSERT INTO LOG VALUES (2)</SQL><SQL>with x as (select ID from LOG) select count(*) from x</SQL>", "2"},
        {"<SQL>SELECT A FROM T</SQL><SQL>SELECT ID FROM LOG ORDER BY ID</SQL>", "1,2"},
        {"SELECT A FROM T WHERE A > :MINA ORDER BY A", "2,3"},
    };
    // All cases share one transaction, so LOG keeps growing: the second case counts the rows 1 and
    // 2, and the third lists "1,2" from the last section, not A from the first; MINA is given in
    // every case though only the last uses it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.SQL);
        TDACParams given;
        given.CreateParam(ftInteger, "MINA", ptInput).SetAsInteger(1);
        Query->SetSQLText(c.SQL);
        Query->SetParams(given);
        Query->Open();
        EXPECT_EQ(Column(*Query), c.Rows);
        Query->Close();
    }
    // Each of these Open calls throws; the first is for empty SQL text, the second for a query
    // never given a database.
    Query->SetSQLText("");
    EXPECT_EQ(test::MessageOf([&] { Query->Open(); }), "Empty SQL");
    TXALDACQuery alone;
    alone.SetSQLText("SELECT 1");
    EXPECT_EQ(test::MessageOf([&] { alone.Open(); }), "Connection property not assigned");
}

TEST_P(XALDACQueryTest, NameSectionMakesATemporaryTableDroppedOnClose) {
    std::string created;
    // Called when a NAME section is turned into a table, with the name from the section and the
    // generated one.
    Query->OnCreateTable = [&](TXALDACQuery&, const std::string& oldName, const std::string& newName) {
        created = newName;
        EXPECT_EQ(oldName, "X");
    };
    // The first section keeps A >= 2, the rows 2 and 3, in X; the second reads X in descending
    // order, giving "3,2" and, in the fields left from its last row, A = 2, B = 2.5 and D =
    // 2013-01-02.
    Query->SetSQLText("<SQL><NAME>X</NAME>SELECT A, B, C, D, COUNT(*) FROM T WHERE A >= :MINA GROUP BY A, B, C, D "
                      "ORDER BY A</SQL>"
                      "<SQL>SELECT A, B, C, D, (SELECT MAX(A) FROM X) FROM X ORDER BY A DESC</SQL>");
    Query->ParamByName("MINA").SetAsInteger(2);
    Query->Open();
    const std::string first = created;
    ASSERT_EQ(created.substr(0, 4), "TMP_");
    EXPECT_EQ(Column(*Query), "3,2");
    EXPECT_EQ(Column(*Query, 2), "three,two");
    EXPECT_EQ(Query->Fields(3).AsDateTime(), EncodeDate(2013, 1, 2));
    EXPECT_EQ(Query->Fields(1).AsFloat(), 2.5);
    EXPECT_EQ(Query->Fields(4).AsInteger(), 3);  // MAX is no mention of X
    // One line per table, generated name = name from the section, ended by CRLF.
    EXPECT_EQ(Query->TemporaryTableNames().Text(), created + "=X\r\n");
    EXPECT_TRUE(Reachable(created));
    Query->Close();
    EXPECT_TRUE(Query->TemporaryTableNames().Text().empty());
    EXPECT_FALSE(Reachable(created));
    // A second open makes a new table; both runs leave nothing behind.
    Query->Open();
    EXPECT_EQ(Column(*Query), "3,2");
    const std::string second = Query->TemporaryTableNames().Names(0);
    EXPECT_NE(second, first);
    EXPECT_EQ(second, created);
    // Destroying the query also drops the table it made.
    Query.reset();
    EXPECT_FALSE(Reachable(second));
}

TEST_P(XALDACQueryTest, ANameSectionThatIsNoSelectFailsBeforeItRuns) {
    Query->SetSQLText("<SQL><NAME>X</NAME>INSERT INTO LOG VALUES (7)</SQL><SQL>SELECT * FROM X</SQL>");
    // The error names the section number and its statement; LOG still at 0 shows the INSERT never
    // ran.
    EXPECT_EQ(test::MessageOf([&] { Query->Open(); }),
              "QTEST on query nº 1\rError creating temporary table on SQL : \"INSERT INTO LOG VALUES (7)\"");
    EXPECT_EQ(Db->Value("SELECT COUNT(*) FROM LOG"), "0");
}

TEST_P(XALDACQueryTest, AbortOnExceptionDecides) {
    const char* sql = "<SQL>SELECT NOTHING FROM NOWHERE</SQL><SQL>SELECT A FROM T ORDER BY A</SQL>";
    Query->SetSQLText(sql);
    const std::string message = test::MessageOf([&] { Query->Open(); });
    // 21 bytes: "QTEST on query n" is 16, "º" takes 2 in UTF-8, " 1" 2 and "\r" 1.
    EXPECT_EQ(message.substr(0, 21), "QTEST on query nº 1\r") << message;
    if (Db->IsPostgres())
        Db->Transaction->Rollback();
    // Allowed to go on: the error goes to the run log and the next section runs.
    test::TempDir dir;
    // Points the configuration folder at the temporary folder, so LogFileName() and the log
    // written lie there.
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    Query->AbortOnException = false;
    Query->Open();
    EXPECT_EQ(Column(*Query), "1,2,3");
    EXPECT_NE(test::TempDir::Read(LogFileName()).find("Error: QTEST on query nº 1"), std::string::npos);
    unsetenv("XDG_CONFIG_HOME");
}

TEST_P(XALDACQueryTest, DeclaredParametersWithoutAnOperator) {
    Query->SetSQLText("SELECT A FROM T WHERE A >= :MINA ORDER BY A"
                      "<PARAMS><param><name>MINA</name><type>integer</type></param></PARAMS>");
    // Nobody can ask for the value: an error, not a quiet cancel.
    EXPECT_EQ(test::MessageOf([&] { Query->Open(); }),
              "Query QTEST needs values for MINA and no operator can give them");
    Query->ParamByName("MINA").SetAsInteger(2);
    Query->Open();
    EXPECT_EQ(Column(*Query), "2,3");
    Query->Close();

    // An operator who answers.
    struct TAnswering : TOperatorHooks {
        // The hook receives the PARAMS declarations and answers with the values in the
        // struct/member form shown; pvGiven tells the query to use them.
        TParamValuesAnswer AskParamValues(TParamAsker, const std::string&, const std::string& declarations,
                                          std::string& values) override {
            EXPECT_NE(declarations.find("<name>MINA</name>"), std::string::npos);
            values = "<value><struct><member><name>MINA</name><value><int>3</int></value></member></struct></value>";
            return TParamValuesAnswer::pvGiven;
        }
    } operatorHooks;
    // The hooks are global and the object is local, so they are removed right after the one Open
    // that needs them.
    SetOperatorHooks(&operatorHooks);
    // Setting the same text again makes the query take its declarations anew; the result "3" shows
    // the operator's value replaced the 2 given before.
    Query->SetSQLText(Query->SQL().Text());
    Query->Open();
    SetOperatorHooks(nullptr);
    EXPECT_EQ(Column(*Query), "3");
    Query->Close();
    // prNone never asks: the values given are used.
    Query->VisibleParams = prNone;
    Query->SetSQLText(Query->SQL().Text());
    Query->Params().ParamByName("MINA").SetAsInteger(1);
    Query->Open();
    EXPECT_EQ(Column(*Query), "1,2,3");
}

}  // namespace
}  // namespace brevan
