// Writers by OUTPUTYPE name: a new writer is a class and its registration,
// and a name no writer has is an error that names it.
#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "ExportTestSupport.h"
#include "export/WriterRegistry.h"
#include "rtl/Files.h"

namespace brevan::test {
namespace {

// Writes one line per master row, "name:rows", into count.txt.
class TCountWriter : public TExportWriter {
public:
    explicit TCountWriter(const TWriterContext& context) : FContext(context) {}
    TWriterResult Write() override {
        TExportOutput output(FContext.Settings.OutputDir + "/count.txt");
        for (const TPlannedDataSet& planned : FContext.Plan.DataSets) {
            std::int64_t rows = 0;
            for (planned.DataSet->Open(); !planned.DataSet->Eof(); planned.DataSet->Next())
                ++rows;
            output.Write(planned.Name + ":" + std::to_string(rows) + "\n");
            output.CountRow();
        }
        output.Commit();
        return {{output.Path()}, {}};
    }

private:
    const TWriterContext& FContext;
};

TEST(WriterRegistry, ANewWriterIsItsClassAndItsRegistration) {
    RegisterWriter(" Count ", [](const TWriterContext& context) { return std::make_unique<TCountWriter>(context); });
    TExportDatabase database;
    database.Exec("create table N (ID integer)");
    database.Exec("insert into N values (1), (2), (3)");
    TExportRun run(database, "");
    run.Add("NUMBERS", "select ID from N");
    TempDir folder;
    TRunSettings settings;
    settings.OutputDir = folder.Path();
    const TExportPlan plan = run.Module().BuildPlan("count.etl");
    const TWriterResult result = CreateWriter("COUNT", TWriterContext{.Settings = settings, .Plan = plan})->Write();
    ASSERT_EQ(result.Files.size(), 1u);
    EXPECT_EQ(TempDir::Read(result.Files[0]), "NUMBERS:3\n");
}

TEST(WriterRegistry, NamesCompareTrimmedWithoutRegardToCaseAndEmptyIsXml) {
    for (const char* name : {"xml", " XML ", "", "txt", "Csv", "FIXED", "database"})
        EXPECT_TRUE(WriterRegistered(name)) << name;
    TRunSettings settings;
    const TExportPlan plan;
    // The known names are the built-in ones and any a test registered.
    const std::string message =
        MessageOf([&] { CreateWriter(" cvs ", TWriterContext{.Settings = settings, .Plan = plan}); });
    EXPECT_TRUE(message.starts_with("OUTPUTYPE \"cvs\" in CONFIG names no writer (known: ")) << message;
    EXPECT_NE(message.find("csv, database, fixed, txt, xml)"), std::string::npos) << message;
}

}  // namespace
}  // namespace brevan::test
