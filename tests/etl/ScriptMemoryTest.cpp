// What a script costs to hold and to read: the definition is kept as one
// text, read in one piece, and its sections are found in one pass, so the
// memory a script takes grows with its size, never with its lines times its
// size nor its datasets times its size.
#include "etl/ScriptFile.h"
#include "etl/ScriptSections.h"
#include "etl/UExportScript.h"
#include "query/UReportDataSetsEx.h"

#include "HeapCount.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

using test::TempDir;
using test::THeapCount;

TEST(ScriptMemory, BlankLinesCostAFewCopiesOfTheText) {
    if (!THeapCount::Available()) GTEST_SKIP() << "needs the sanitizers' allocation hooks";
    TempDir dir;
    const std::string file = dir.Write("blank.etl",
                                       "<CONFIG>\n<OUTPUTYPE>csv</OUTPUTYPE>\n<VENDAS>[d0:]</VENDAS>\n</CONFIG>\n"
                                       "<DATASET>\n<NAME>VENDAS</NAME>\n<SQL>select 1</SQL>\n</DATASET>\n" +
                                           std::string(200000, '\n'));
    THeapCount::Start();
    size_t held = 0;
    {
        TExportScript script;
        script.SetScriptName(file);
        EXPECT_TRUE(UnknownSectionNames(script.DefinitionText()).empty());
        EXPECT_EQ(DataSetNames(script.DefinitionText()), std::vector<std::string>{"VENDAS"});
        EXPECT_EQ(ReadScriptRunConfig(script.DefinitionText(), {}, nullptr).ExportType, "csv");
        held = script.DefinitionText().size();
        THeapCount::Stop();
    }
    EXPECT_EQ(held, 400000u + 138u);
    EXPECT_LE(THeapCount::Peak(), static_cast<long long>(4 * held)) << "peak heap bytes for a text of " << held;
}

// Checking a script of many datasets and building them allocates a fixed
// amount per dataset, not a copy of the script per dataset.
TEST(ScriptMemory, EveryDatasetCostsTheSame) {
    if (!THeapCount::Available()) GTEST_SKIP() << "needs the sanitizers' allocation hooks";
    constexpr int Count = 2000;
    std::string text = "<CONFIG>\n<OUTPUTYPE>csv</OUTPUTYPE>\n";
    for (int i = 1; i <= Count; ++i) text += "<D" + std::to_string(i) + ">[d0:]</D" + std::to_string(i) + ">\n";
    text += "</CONFIG>\n";
    for (int i = 1; i <= Count; ++i)
        text += "<DATASET>\n<NAME>D" + std::to_string(i) + "</NAME>\n<SQL>select " + std::to_string(i) +
                " as n</SQL>\n</DATASET>\n";
    TempDir dir;
    const std::string file = dir.Write("many.etl", text);
    THeapCount::Start();
    {
        TExportScript script;
        script.SetScriptName(file);
        EXPECT_TRUE(UnknownSectionNames(script.DefinitionText()).empty());
        EXPECT_EQ(DataSetNames(script.DefinitionText()).size(), static_cast<size_t>(Count));
        TReportDataModuleEx module;
        module.SetDataSets(script.DefinitionText());
        module.CreateDataSets();
        const TExportPlan plan = module.BuildPlan("many.etl");
        EXPECT_EQ(plan.DataSets.size(), static_cast<size_t>(Count));
        EXPECT_EQ(plan.DataSets.back().Template, "[d0:]");
        THeapCount::Stop();
    }
    EXPECT_LE(THeapCount::Total(), static_cast<long long>(Count) * 32 * 1024) << "bytes allocated";
}

}  // namespace
}  // namespace brevan
