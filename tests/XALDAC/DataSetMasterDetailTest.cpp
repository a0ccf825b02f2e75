/*
 * Links a detail query to a master query through a TDataSource: the detail's :ID parameter takes
 * the master's current ID. It is rerun as the master moves, on one prepared statement. SetUp
 * builds three stores and their sales, makes both queries with the third MakeQuery argument set,
 * and points the detail at FMasterSource. That source starts with no dataset. Each test but the
 * last attaches FMaster to it before opening. Walk gathers the detail items seen while each store
 * is current.
 */
#include <gtest/gtest.h>

#include <map>

#include "DataSetTestSupport.h"
#include "ErrorMessage.h"
#include "rtl/FormatSettings.h"

namespace brevan {
namespace {

using test::MessageOf;
using test::TStatementDatabase;
using test::TStatementTarget;

using TDetailRows = std::map<std::string, std::vector<std::string>>;

// Three stores; the second sold nothing.
class MasterDetail : public testing::TestWithParam<TStatementTarget> {
protected:
    void SetUp() override {
        FDatabase.Exec("create table STORE (ID integer, NAME varchar(30))");
        FDatabase.Exec("create table SALE (STORE_ID integer, ITEM varchar(30))");
        FDatabase.Exec("insert into STORE values (1, 'Centro'), (2, 'Praia'), (3, 'Serra')");
        // The sale for store 9 matches no store, so only a bound parameter can reach it.
        FDatabase.Exec("insert into SALE values (1, 'pão'), (1, 'café'), (3, 'açúcar'), (9, 'elsewhere')");
        FMaster = test::MakeQuery(FDatabase, "select ID, NAME from STORE order by ID", true);
        FDetail = test::MakeQuery(FDatabase, "select ITEM from SALE where STORE_ID = :ID order by ITEM", true);
        FDetail->SetDataSource(&FMasterSource);
    }

    // Each store with the items the detail shows while it is current.
    TDetailRows Walk() {
        TDetailRows rows;
        // Walk opens the master itself. The inner loop has no First because each master move is
        // expected to rerun the detail at its first row.
        for (FMaster->Open(); !FMaster->Eof(); FMaster->Next()) {
            // operator[] creates an empty list, which is how Praia appears with no items.
            std::vector<std::string>& items = rows[FMaster->FieldByName("NAME").AsString()];
            for (; !FDetail->Eof(); FDetail->Next())
                items.push_back(FDetail->FieldByName("ITEM").Text());
        }
        return rows;
    }

    TStatementDatabase FDatabase{GetParam().Driver};
    std::unique_ptr<TODBCQuery> FMaster;
    TDataSource FMasterSource{nullptr};
    std::unique_ptr<TODBCQuery> FDetail;
};

TEST_P(MasterDetail, EachMasterRowShowsItsOwnDetails) {
    FMasterSource.SetDataSet(FMaster.get());
    FMaster->Open();
    FDetail->Open();
    const TDetailRows expected = {
        {"Centro", {"café", "pão"}},
        {"Praia", {}},
        {"Serra", {"açúcar"}},
    };
    EXPECT_EQ(Walk(), expected);
    std::vector<TField*> masterFields, detailFields;
    // The master's ID field is paired by parameter name. The detail's own list holds a null
    // because its result has no ID column.
    FDetail->GetDetailLinkFields(masterFields, detailFields);
    ASSERT_EQ(masterFields.size(), 1u);
    EXPECT_EQ(masterFields[0], &FMaster->FieldByName("ID"));
    EXPECT_EQ(detailFields[0], nullptr) << "the detail has no ID field";
}

TEST_P(MasterDetail, FieldSettingsSurviveTheReopenPerMasterRow) {
    FMasterSource.SetDataSet(FMaster.get());
    FMaster->Open();
    FDetail->Open();
    // Label, visibility and OnGetText are set on this TField object. Reruns with the same columns
    // keep that same object, so Walk sees the angle brackets through Text().
    TField& item = FDetail->FieldByName("ITEM");
    item.SetDisplayLabel("Produto");
    item.SetVisible(false);
    item.OnGetText() = [](const TField& field, std::string& text, bool) { text = "<" + field.AsString() + ">"; };
    const TDetailRows expected = {
        {"Centro", {"<café>", "<pão>"}},
        {"Praia", {}},
        {"Serra", {"<açúcar>"}},
    };
    EXPECT_EQ(Walk(), expected);
    TField& after = FDetail->FieldByName("ITEM");
    EXPECT_EQ(&after, &item) << "same columns, same field";
    EXPECT_EQ(after.DisplayLabel(), "Produto");
    EXPECT_FALSE(after.Visible());
}

// Walked the way the writers walk it, the detail runs once for each store,
// always on the statement prepared the first time. The master's First right
// after the detail opened does not run it again; once the detail was read,
// it does.
TEST_P(MasterDetail, TheDetailRunsOncePerMasterRowOnOnePreparedStatement) {
    FMasterSource.SetDataSet(FMaster.get());
    FMaster->Open();
    FDetail->Open();
    TODBCStatement& statement = FDetail->Statement();
    auto items = [&] {
        std::string text;
        for (FDetail->First(); !FDetail->Eof(); FDetail->Next())
            text += FDetail->FieldByName("ITEM").AsString() + ";";
        return text;
    };
    // Expected total of 4: the open, then the walk's First after the detail was read, then one
    // rerun for each of the two Next calls. Only one prepare is expected.
    FMaster->First();
    EXPECT_EQ(statement.OpenCount(), 1);
    EXPECT_EQ(items(), "café;pão;");
    std::string walk;
    for (FMaster->First(); !FMaster->Eof(); FMaster->Next())
        walk += FMaster->FieldByName("NAME").AsString() + ":" + items() + " ";
    EXPECT_EQ(walk, "Centro:café;pão; Praia: Serra:açúcar; ");
    EXPECT_EQ(statement.OpenCount(), 4);
    EXPECT_EQ(statement.PrepareCount(), 1);
}

TEST_P(MasterDetail, ABoundParameterKeepsTheCallersValue) {
    FMasterSource.SetDataSet(FMaster.get());
    FMaster->Open();
    TODBCParam& id = FDetail->Params().ParamByName("ID");
    // SetBound keeps 9 in the parameter instead of the master's ID, so the detail still shows the
    // store-9 row after the master moves.
    id.SetAsInteger(9);
    id.SetBound(true);
    FDetail->Open();
    FMaster->Next();
    EXPECT_EQ(FDetail->FieldByName("ITEM").AsString(), "elsewhere");
}

TEST_P(MasterDetail, DisabledControlsDelayTheReopen) {
    FMasterSource.SetDataSet(FMaster.get());
    FMaster->Open();
    FDetail->Open();
    // While controls are disabled, two master moves leave the detail on the first store's rows.
    // EnableControls reruns it for the current store, Serra.
    FMaster->DisableControls();
    FMaster->Next();
    FMaster->Next();
    EXPECT_EQ(FDetail->FieldByName("ITEM").AsString(), "café") << "still the first store's";
    FMaster->EnableControls();
    EXPECT_EQ(FDetail->FieldByName("ITEM").AsString(), "açúcar");
}

TEST_P(MasterDetail, LinksMustNotGoRound) {
    FMasterSource.SetDataSet(FMaster.get());
    TDataSource detailSource(FDetail.get());
    // A master fed by its own detail, a detail fed by itself, and a three-step loop through third
    // are all refused.
    EXPECT_EQ(MessageOf([&] { FMaster->SetDataSource(&detailSource); }), "Circular datalinks are not allowed");
    EXPECT_EQ(MessageOf([&] { FDetail->SetDataSource(&detailSource); }), "Circular datalinks are not allowed");
    auto third = test::MakeQuery(FDatabase, "select 1 as X");
    third->SetDataSource(&detailSource);
    TDataSource thirdSource(third.get());
    EXPECT_EQ(MessageOf([&] { FMaster->SetDataSource(&thirdSource); }), "Circular datalinks are not allowed");
}

TEST_P(MasterDetail, AMasterSourceWithoutDataSetNeedsEveryParameter) {
    // With no dataset on the source, :ID gets no value, so Open fails and the detail stays closed.
    EXPECT_EQ(MessageOf([&] { FDetail->Open(); }), "Required Param value not set");
    EXPECT_FALSE(FDetail->Active());
}

INSTANTIATE_TEST_SUITE_P(Drivers, MasterDetail, testing::ValuesIn(test::StatementTargets), test::TargetName);

}  // namespace
}  // namespace brevan
