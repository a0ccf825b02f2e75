// The script datasets module on real databases: a script text with a macro,
// a temporary table, an unnamed dataset, a master and its detail, and
// clean-up statements; failures named after their dataset; uni-directional
// datasets holding no more than a couple of rows.
#include "query/UReportDataSetsEx.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "XALDAC/SQLMonitor.h"
#include "rtl/StrUtils.h"
#include "support/DACTestDatabase.h"

namespace brevan {
namespace {

std::string FixtureText(const std::string& name) {
    // Reads the named fixture whole, in binary so line ends stay as stored; a file that cannot be
    // read gives an empty text.
    std::ifstream in(std::string(BREVAN_FIXTURES) + "/etl/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReportDataModuleTest : public testing::TestWithParam<const char*> {
protected:
    // Each test gets a fresh database for its product. STORE has 3 rows and SALES has 4, with
    // store 1 holding 20 and 10. The module must be given the database and transaction before any
    // Run.
    void SetUp() override {
        Db = std::make_unique<test::TDACTestDatabase>(GetParam());
        Db->Execute({"CREATE TABLE STORE (ID INTEGER, NAME VARCHAR(20))",
                     "CREATE TABLE SALES (STORE_ID INTEGER, AMOUNT INTEGER)",
                     "CREATE TABLE RUNLOG (EVENT VARCHAR(20))", "INSERT INTO STORE VALUES (1, 'North')",
                     "INSERT INTO STORE VALUES (2, 'South')", "INSERT INTO STORE VALUES (3, 'East')",
                     "INSERT INTO SALES VALUES (1, 20)", "INSERT INTO SALES VALUES (1, 10)",
                     "INSERT INTO SALES VALUES (2, 5)", "INSERT INTO SALES VALUES (3, 7)"});
        Module = std::make_unique<TReportDataModuleEx>();
        Module->SetDataBase(&Db->Database);
        Module->SetTransaction(Db->Transaction.get());
    }
    void Run(const std::string& text) {
        // The text must be set before Execute, which builds and opens the datasets it describes.
        Module->SetDataSets(text);
        Module->Execute();
    }
    // Reads from the current row to the end and leaves the dataset at Eof; the detail walk calls
    // it once for each master row.
    static std::string Column(TDataSet& dataSet, int index) {
        std::string out;
        for (; !dataSet.Eof(); dataSet.Next())
            out += (out.empty() ? "" : ",") + dataSet.Fields(index).AsString();
        return out;
    }
    std::string Events() {
        // Uses the module's transaction, so RUNLOG rows written by clean-up statements are visible
        // before any commit.
        TDACSQL sql(&Db->Database, Db->Transaction.get(), "SELECT EVENT FROM RUNLOG");
        sql.ExecQuery();
        std::string out;
        for (; !sql.Eof(); sql.Next())
            out += sql.Fields(0).AsString() + ";";
        return out;
    }

    std::unique_ptr<test::TDACTestDatabase> Db;
    std::unique_ptr<TReportDataModuleEx> Module;
};

INSTANTIATE_TEST_SUITE_P(Products, ReportDataModuleTest, testing::ValuesIn(test::TestProducts));

TEST(ComponentNames, PrefixesAreReadWithoutRegardToCase) {
    // Q and D prefixes are matched regardless of case and removed from the name. A NONE_ prefix
    // marks an unnamed dataset with an empty name. A bare "Q" or an unknown prefix keeps the whole
    // text as the name.
    const struct {
        const char* component;
        TComponentKind kind;
        const char* name;
    } cases[] = {
        {"QSALES", TComponentKind::Query, "SALES"},    {"qSales", TComponentKind::Query, "Sales"},
        {"DSTORE", TComponentKind::DataSource, "STORE"}, {"none_17", TComponentKind::Unnamed, ""},
        {"NONE_", TComponentKind::Unnamed, ""},         {"Q", TComponentKind::Other, "Q"},
        {"XSALES", TComponentKind::Other, "XSALES"},
    };
    for (const auto& c : cases) {
        const TComponentName parsed = ParseComponentName(c.component);
        EXPECT_EQ(parsed.Kind, c.kind) << c.component;
        EXPECT_EQ(parsed.Name, c.name) << c.component;
    }
    EXPECT_EQ(ParseComponentName(QueryComponentName("VENDAS")).Name, "VENDAS");
    EXPECT_EQ(ParseComponentName(DataSourceComponentName("VENDAS")).Kind, TComponentKind::DataSource);
}

TEST(ExportPlan, TemplatesComeFromConfig) {
    TExportPlan plan;
    // Config keys are looked up regardless of case, and values are trimmed. The default applies
    // when a key is missing, and an empty plan has no keys at all.
    plan.Config = ConfigSection("<CONFIG><SALES>[d0:];</SALES><FILENAME> a.txt </FILENAME></CONFIG>");
    EXPECT_EQ(plan.ConfigValue("sales"), "[d0:];");
    EXPECT_EQ(plan.ConfigValueDef("FILENAME", "x"), "a.txt");
    EXPECT_EQ(plan.ConfigValueDef("SEPARATOR", "x"), "x");
    EXPECT_FALSE(TExportPlan{}.HasConfigKey("SALES"));
}

TEST_P(ReportDataModuleTest, MasterAndDetailFromTheScriptText) {
    Run(FixtureText("datasets-sales.etl"));
    EXPECT_EQ(Module->ReportDescription(), "Sales by store");
    EXPECT_EQ(Module->DataSetCount(), 3);
    ASSERT_EQ(Module->DataSetList().size(), 4u);
    // The list also holds the script's unnamed datasets, first and last, yet GetLastDataSet is the
    // named QSALES.
    EXPECT_TRUE(StartsText("NONE_", Module->DataSetList()[0]->Name));
    EXPECT_TRUE(StartsText("NONE_", Module->DataSetList()[3]->Name));
    EXPECT_EQ(Module->GetLastDataSet(), Module->FindQuery("QSALES"));
    EXPECT_EQ(Module->ExecutionResult().Count(), 3);
    ASSERT_EQ(Module->NewTableNames().Count(), 1);
    const std::string table = Module->NewTableNames()[0];
    EXPECT_EQ(table.substr(0, 4), "TMP_");

    // FindQuery ignores case: "qstore" finds QSTORE.
    TODBCQuery& store = *Module->FindQuery("qstore");
    TODBCQuery& sales = *Module->FindQuery("QSALES");
    EXPECT_EQ(Module->MasterLinkName(sales), "DSTORE");
    // The plan: the named datasets only, the detail under its master.
    const TExportPlan plan = Module->BuildPlan("sales.etl");
    ASSERT_EQ(plan.DataSets.size(), 2u);
    EXPECT_EQ(plan.DataSets[0].Name, "STORE");
    EXPECT_EQ(plan.DataSets[0].Role, TDataSetRole::Master);
    EXPECT_EQ(plan.DataSets[0].Details, std::vector<size_t>{1});
    EXPECT_EQ(plan.DataSets[1].Name, "SALES");
    EXPECT_EQ(plan.DataSets[1].Role, TDataSetRole::Detail);
    EXPECT_EQ(plan.DataSets[1].Master, 0u);
    EXPECT_EQ(plan.DataSets[1].DataSet, &sales);
    EXPECT_FALSE(plan.DataSets[1].Template);
    std::string walk;
    // For each store row the detail follows its master, so Column lists only that store's amounts,
    // in the fixture's order.
    for (; !store.Eof(); store.Next())
        walk += store.Fields(1).AsString() + ":" + Column(sales, 1) + " ";
    EXPECT_EQ(walk, "North:10,20 South:5 ");
    EXPECT_EQ(Events(), "");

    // Clearing runs the clean-up once and leaves no table behind.
    Module->ClearDataSets();
    // ClearDataSets runs the clean-up statement exactly once.
    EXPECT_EQ(Events(), "cleared;");
    Db->Transaction->Commit();
    EXPECT_FALSE(store.Active());
    // The temporary table is gone, so a query on it throws. On Postgres the failed statement
    // aborts the transaction, which must be rolled back before the next Run.
    EXPECT_THROW(Db->Value("SELECT COUNT(*) FROM " + table), std::exception);
    if (Db->IsPostgres())
        Db->Transaction->Rollback();
    Run(FixtureText("datasets-sales.etl"));
    // A new run makes a temporary table with a new name, and destroying the module runs the
    // clean-up a second time.
    EXPECT_NE(Module->NewTableNames()[0], table);
    Module.reset();
    EXPECT_EQ(Events(), "cleared;cleared;");
}

TEST_P(ReportDataModuleTest, AnUnnamedDatasetCommitsOnlyWhenNothingIsLeftToExport) {
    const char* text = "<DATASET><NAME>STORE</NAME><SQL>SELECT ID FROM STORE ORDER BY ID</SQL></DATASET>"
                       "<DATASET><SQL>INSERT INTO RUNLOG VALUES ('ran')</SQL></DATASET>";
    // The unnamed dataset's insert runs, and the named dataset stays open and readable from its
    // first row.
    Run(text);
    TODBCQuery& store = *Module->FindQuery("QSTORE");
    ASSERT_TRUE(store.Active());
    EXPECT_EQ(Column(store, 0), "1,2,3");
    EXPECT_EQ(Events(), "ran;");
}

TEST_P(ReportDataModuleTest, ErrorsOfTheText) {
    struct Case {
        const char* Text;
        const char* Message;
    } const cases[] = {
        {"<DATASET><NAME>SALES</NAME><SQL>SELECT NOPE FROM NOWHERE</SQL></DATASET>", "\rOn QSALES"},
        {"<DEFINE>1,2</DEFINE><DATASET><SQL>SELECT 1</SQL></DATASET>", "Erro on Define name"},
        {"<TEMPTABLE>ID INTEGER</TEMPTABLE><DATASET><SQL>SELECT 1</SQL></DATASET>", "Temp table name error"},
        {"<DEFINE><NAME>X</NAME>1</DEFINE><TEMPTABLE><NAME>T</NAME>ID INTEGER</TEMPTABLE>", "(no exception)"},
    };
    // Each message must end with the expected text. An SQL failure ends by naming its dataset's
    // component, QSALES. The last text is valid, so MessageOf reports "(no exception)". After a
    // failure, Postgres needs a rollback before the next case. None of the texts leaves a dataset
    // listed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::string message = test::MessageOf([&] { Run(c.Text); });
        EXPECT_TRUE(message.ends_with(c.Message)) << message;
        if (Db->IsPostgres())
            Db->Transaction->Rollback();
    }
    EXPECT_TRUE(Module->DataSetList().empty());
}

// Counts what the statements whose processed text contains a piece report
// to the SQL monitor while it lives.
class TStatementCounter {
public:
    explicit TStatementCounter(std::string piece) : FPiece(std::move(piece)) {
        // The callback captures this, so copies are deleted and the destructor unregisters it
        // before the counter goes away. Only prepare and execute actions are delivered, and only
        // statements containing the piece are counted.
        FId = SQLMonitor().RegisterMonitor(
            [this](const void*, TSQLMonitorAction action, const std::string&, const std::string& sql) {
                if (sql.find(FPiece) != std::string::npos)
                    ++(action == TSQLMonitorAction::mPrepare ? Prepares : Executions);
            },
            {TSQLMonitorAction::mPrepare, TSQLMonitorAction::mExecute});
    }
    ~TStatementCounter() { SQLMonitor().UnregisterMonitor(FId); }
    TStatementCounter(const TStatementCounter&) = delete;
    TStatementCounter& operator=(const TStatementCounter&) = delete;

    int Prepares = 0;
    int Executions = 0;

private:
    std::string FPiece;
    int FId = 0;
};

// A detail runs once for each master row, the way the writers walk them. Its
// statement is prepared once while its text stays the same; a detail that
// reads a table of its own, made anew for each master row, has a new text
// each time and is prepared each time. On SQLite a column whose type comes
// from the first row (an expression) is prepared each time too: executed
// again, the driver would keep the first execution's type (integer here, and
// 2.5 would arrive as 2).
TEST_P(ReportDataModuleTest, ADetailIsPreparedAgainOnlyWhenItsTextChanges) {
    // Adds stores 4 to 60 with two sales each, ID*2 and ID*3. That gives 4 + 2*57 = 118 detail
    // rows. The totals are 42 + 5*(4+...+60) = 42 + 9120 = 9162, and in the third case 2*10 +
    // 116*2.5.
    const int stores = 60;
    Db->Execute({Db->IsPostgres()
                     ? "INSERT INTO STORE SELECT g, 'store ' || g FROM generate_series(4, 60) g"
                     : "WITH RECURSIVE s(v) AS (SELECT 4 UNION ALL SELECT v + 1 FROM s WHERE v < 60) "
                       "INSERT INTO STORE SELECT v, 'store ' || v FROM s",
                 "INSERT INTO SALES SELECT ID, ID * 2 FROM STORE WHERE ID > 3",
                 "INSERT INTO SALES SELECT ID, ID * 3 FROM STORE WHERE ID > 3"});
    struct Case {
        const char* Detail;
        double Total;
        int Prepares;  // of the statement whose rows the writer reads
        int PreparesOnSQLite;
    } const cases[] = {
        {"<SQL><DATASOURCE>STORE</DATASOURCE>SELECT STORE_ID, AMOUNT FROM SALES WHERE STORE_ID = :ID "
         "ORDER BY AMOUNT</SQL>",
         9162, 1, 1},
        {"<SQL><DATASOURCE>STORE</DATASOURCE><NAME>MINE</NAME>SELECT STORE_ID, AMOUNT FROM SALES</SQL>"
         "<SQL>SELECT STORE_ID, AMOUNT FROM MINE WHERE STORE_ID = :ID ORDER BY AMOUNT</SQL>",
         9162, stores, stores},
        {"<SQL><DATASOURCE>STORE</DATASOURCE>SELECT STORE_ID, CASE WHEN STORE_ID = 1 THEN 10 ELSE 2.5 END AS AMOUNT "
         "FROM SALES WHERE STORE_ID = :ID ORDER BY AMOUNT</SQL>",
         20 + 116 * 2.5, 1, stores},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Detail);
        // The counter is made inside the loop, so each case counts only its own statements. "ORDER
        // BY AMOUNT" picks out the statement the walk reads; the MINE statement of the second case
        // lacks it.
        Module->SetUnidirectional(true);
        TStatementCounter counter("ORDER BY AMOUNT");
        Run(std::string("<DATASET><NAME>STORE</NAME><SQL>SELECT ID FROM STORE ORDER BY ID</SQL></DATASET>"
                        "<DATASET><NAME>SALES</NAME>") +
            c.Detail + "</DATASET>");
        TODBCQuery& store = *Module->FindQuery("QSTORE");
        TODBCQuery& sales = *Module->FindQuery("QSALES");
        int rows = 0, wrong = 0;
        double total = 0;
        // The detail is rewound with First for each master row. Any detail row whose STORE_ID
        // differs from the current store's ID is counted as wrong.
        for (store.First(); !store.Eof(); store.Next())
            for (sales.First(); !sales.Eof(); sales.Next(), ++rows) {
                wrong += sales.Fields(0).AsInteger() != store.Fields(0).AsInteger();
                total += sales.Fields(1).AsFloat();
            }
        EXPECT_EQ(rows, 4 + 2 * (stores - 3));
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(total, c.Total);
        EXPECT_EQ(counter.Executions, stores) << "once for each store, the first one too";
        EXPECT_EQ(counter.Prepares, Db->IsPostgres() ? c.Prepares : c.PreparesOnSQLite);
        // Clearing between cases drops the datasets, and on Postgres the commit ends the
        // transaction before the next case runs.
        Module->ClearDataSets();
        if (Db->IsPostgres())
            Db->Transaction->Commit();
    }
}

TEST_P(ReportDataModuleTest, UniDirectionalDatasetsHoldACoupleOfRows) {
    const int rows = 100000;
    // Fills BIG with IDs 1 to 100000, using generate_series on Postgres and a recursive query
    // elsewhere.
    Db->Execute({"CREATE TABLE BIG (ID INTEGER, NAME VARCHAR(20))",
                 Db->IsPostgres() ? "INSERT INTO BIG SELECT g, 'row ' || g FROM generate_series(1, 100000) g"
                                  : "WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < 100000) "
                                    "INSERT INTO BIG SELECT v, 'row ' || v FROM s"});
    Module->SetUnidirectional(true);
    Run("<DATASET><NAME>BIG</NAME><SQL>SELECT ID, NAME FROM BIG ORDER BY ID</SQL></DATASET>"
        "<DATASET><NAME>SAME</NAME><SQL>SELECT ID FROM BIG ORDER BY ID DESC</SQL></DATASET>");
    TODBCQuery& big = *Module->FindQuery("QBIG");
    TODBCQuery& same = *Module->FindQuery("QSAME");
    int seen = 0, mostSlots = 0;
    // Both datasets are walked in step, BIG ascending and SAME descending, so each pair of IDs
    // sums to 100001. FAIL returns at the first mismatch.
    for (; !big.Eof(); big.Next(), same.Next()) {
        ++seen;
        mostSlots = std::max({mostSlots, big.RecordSlots(), same.RecordSlots()});
        if (big.Fields(0).AsInteger() + same.Fields(0).AsInteger() != rows + 1)
            FAIL() << "row " << seen;
    }
    EXPECT_EQ(seen, rows);
    // Across the whole walk, neither uni-directional dataset may hold more than two record slots.
    EXPECT_LE(mostSlots, 2);
}

}  // namespace
}  // namespace brevan
