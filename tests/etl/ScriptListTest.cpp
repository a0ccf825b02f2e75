/*
 * Checks the script list's input rules on tables of inputs, then runs it against a SQLite store
 * database. ParseSelectedStores with SelectedStoresText, IsParameterIdentifier and
 * ResolveScriptName are pure checks on strings. The ScriptListRun fixture points a TRunSettings at
 * a settings file in a temporary folder and at a test SQLite database. It then drives
 * TScriptList::Execute and ConnectDatabase. Window reads the saved DATAINI and DATAFIM back with a
 * default of "0", so "0 0" means the run wrote no window.
 */
#include "etl/ScriptList.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "app/Settings.h"
#include "rtl/Exception.h"
#include "support/TestDatabases.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace brevan {
namespace {

using test::MessageOf;
using test::TempDir;

// SELECTED_STORES reaches SQL as text: only store codes pass, each quoted
// with its quotes doubled.
TEST(ScriptList, SelectedStoresAreStoreCodesOnly) {
    // Each pair is an accepted input and its normalised text. A blank value gives empty text, and
    // bare codes gain quotes. Spaces around codes are dropped, doubled quotes inside a code are
    // kept, and a comma inside quotes does not split a code.
    const std::pair<const char*, const char*> good[] = {
        {"", ""},
        {"  ", ""},
        {"'001','002'", "'001','002'"},
        {"001,002", "'001','002'"},
        {" '001' , 002-A ,_x ", "'001','002-A','_x'"},
        {"'O''Brien'", "'O''Brien'"},
        {"'1,2','3'", "'1,2','3'"},
        {"'Loja São João'", "'Loja São João'"},
    };
    // Parsing and then re-rendering must give the normalised text. The second argument only names
    // the parameter in error messages.
    for (const auto& [value, text] : good)
        EXPECT_EQ(SelectedStoresText(ParseSelectedStores(value, "[PARAMS] SELECTED_STORES")), text) << value;
    // These are rejected: an unbalanced quote, a leading or trailing comma, codes separated by a
    // space, double quotes, and a semicolon. The message starts with the name passed in and echoes
    // the raw value.
    for (const char* value : {"0) OR (1=1", "'001'')", "'001", "001,", ",001", "001 002", "'a'b", "\"001\"", "001;drop"})
        EXPECT_EQ(MessageOf([&] { ParseSelectedStores(value, "The parameter SELECTED_STORES"); }),
                  std::string("The parameter SELECTED_STORES \"") + value +
                      "\" is not a list of store codes: write quoted codes separated by commas ('001','002'), or "
                      "bare codes of letters, digits, \"_\" and \"-\" (001,002)")
            << value;
}

// Letters, digits and "_" form an identifier.
TEST(ScriptList, OnlyIdentifiersArePassedOnAsParameterNames) {
    for (const char* name : {"LOJA", "TIPO_2", "_X"}) EXPECT_TRUE(IsParameterIdentifier(name)) << name;
    // The empty name, a hyphen, a space, a semicolon and non-ASCII bytes all fail.
    for (const char* name : {"", "BAD-NAME", "A B", "X;DROP", "N\xC3\x83O"}) EXPECT_FALSE(IsParameterIdentifier(name)) << name;
}

// A colon, even inside quotes, does not split an entry, so each "NAME=value" string is kept as one
// item.
TEST(ScriptList, UserParametersStayWhole) {
    TScriptList list;
    list.LoadScriptUserParams({"LOJA=1", "HORA=10:30", "X=\"a:b\""});
    // Three inputs give three items, so nothing was split or merged.
    ASSERT_EQ(list.UserParamsList.Count(), 3);
    EXPECT_EQ(list.UserParamsList[1], "HORA=10:30");
    EXPECT_EQ(list.UserParamsList[2], "X=\"a:b\"");
}

// Plain names, names with spaces and names with subfolders are joined under the scripts folder.
// Absolute paths and paths starting with "./" or "../" pass through unchanged.
TEST(ScriptList, ScriptNamesGivenAsPathsAreUsedAsTheyAre) {
    const std::pair<const char*, const char*> cases[] = {
        {"vendas.etl", "/s/vendas.etl"}, {"my script.etl", "/s/my script.etl"}, {"sub/a.etl", "/s/sub/a.etl"},
        {"/srv/job/x.etl", "/srv/job/x.etl"}, {"./x.etl", "./x.etl"}, {"../x.etl", "../x.etl"},
    };
    // For example, "/s" with "sub/a.etl" gives "/s/sub/a.etl".
    for (const auto& [name, file] : cases) EXPECT_EQ(ResolveScriptName("/s", name), file) << name;
}

// A script list on a SQLite store database, its settings in a folder of its own.
class ScriptListRun : public ::testing::Test {
protected:
    // Points XDG_CONFIG_HOME at the temporary folder, so that config lookups from the user's
    // folder stay inside this test.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
        test::UseTestODBCConfig();
        settings = dir.File("etl.ini");
        run.SettingsFile = settings;
        run.Source.Type = 3;
        run.Source.Database = db.FileName();
    }
    // Builds the store table with four rows. Store '0' has description Zeta, '001' has a null
    // deleted flag, and '003' is marked deleted.
    void CreateStores() {
        TDACDatabase database;
        database.LoginPrompt = false;
        database.SetParams(db.Params());
        database.Open();
        // The rows are committed in their own transaction before the database closes, so a later
        // connection sees them.
        auto transaction = TDACTransaction::CreateNewTransaction(&database, "read_committed");
        for (const char* sql : {"create table store (code varchar(10), description varchar(40), deleted integer)",
                                "insert into store values ('002', 'Beta', 0)", "insert into store values ('0', 'Zeta', 0)",
                                "insert into store values ('001', 'Alfa', null)", "insert into store values ('003', 'Gama', 1)"})
            TDACSQL(&database, transaction.get(), sql).ExecQuery();
        transaction->Commit();
        // The transaction object is released before its database is closed.
        transaction.reset();
        database.Close();
    }
    // Unwritten keys fall back to "0", so "0 0" means no window was saved.
    std::string Window() {
        return std::to_string(ReadIntegerSetting("PARAMS", "DATAINI", "0", settings)) + " " +
               std::to_string(ReadIntegerSetting("PARAMS", "DATAFIM", "0", settings));
    }

    TempDir dir;
    test::TSQLiteDatabase db;
    std::string settings;
    TRunSettings run;
    TScriptList list;
};

// A window of n days moves forward n days. For 46082 to 46088 the length is 7, so the new window
// is 46089 to 46095. A one-day window moves one day.
TEST_F(ScriptListRun, ARunMovesTheWindowByItsOwnLength) {
    const std::pair<std::pair<int, int>, const char*> cases[] = {
        {{46082, 46088}, "46089 46095"},  // 1 to 7 March 2026: 8 to 14 March
        {{46053, 46053}, "46054 46054"},  // 31 January: 1 February
    };
    for (const auto& [window, moved] : cases) {
        // The fraction on DataIni changes neither the length nor the saved start, which is a whole
        // number.
        run.DataIni = window.first + 0.75;
        run.DataFim = window.second;
        // With no scripts listed, the run still succeeds and saves the moved window.
        EXPECT_TRUE(list.Execute(run, true));
        EXPECT_EQ(Window(), moved);
    }
}

// A window whose end comes before its start throws, and the message names both values.
TEST_F(ScriptListRun, AWindowEndingBeforeItStartsIsAnError) {
    run.DataIni = 46030;
    run.DataFim = 46023;
    EXPECT_EQ(MessageOf([&] { list.Execute(run, true); }),
              "The date window ends before it starts (DATAINI 46030, DATAFIM 46023)");
    // The failed run saved nothing.
    EXPECT_EQ(Window(), "0 0");
}

// The cancel is raised before Execute starts, so the run throws EAbort.
TEST_F(ScriptListRun, ACancelledRunKeepsTheWindow) {
    TRunCancel cancel;
    cancel.Cancel();
    list.Cancel = &cancel;
    run.DataIni = 46023;
    run.DataFim = 46029;
    // A script is listed so the run has work to cancel; the file itself is never created.
    list.FileList.Add(dir.File("never.etl"));
    EXPECT_THROW(list.Execute(run, true), EAbort);
    EXPECT_EQ(Window(), "0 0");
}

// Store '003' is absent because it is deleted, while '001' with a null flag is kept. '0' comes
// first despite its description Zeta; Alfa and Beta follow by description. Only '002', named in
// SelectedStores, is checked.
TEST_F(ScriptListRun, StoresLoadAtConnectCodeZeroFirstThenByDescription) {
    CreateStores();
    run.SelectedStores = "'002'";
    list.ConnectDatabase(run);
    std::vector<std::string> rows;
    for (const TStoreRow& row : list.Stores()) rows.push_back(row.Code + (row.Checked ? "+" : "-"));
    // A "+" marks a checked store and a "-" an unchecked one.
    EXPECT_EQ(rows, (std::vector<std::string>{"0-", "001-", "002+"}));
}

// Without CreateStores the database has no store table, and connecting still succeeds with an
// empty list.
TEST_F(ScriptListRun, ADatabaseWithoutStoresConnectsWithNone) {
    list.ConnectDatabase(run);
    EXPECT_TRUE(list.Stores().empty());
    // A database name of only spaces counts as undefined.
    run.Source.Database = "  ";
    EXPECT_EQ(MessageOf([&] { list.ConnectDatabase(run); }), "Database not defined");
}

}  // namespace
}  // namespace brevan
