// Outputs appear only complete: a failure or an empty result leaves the file
// of that name as it was and no temporary file behind.
#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "ExportTestSupport.h"

namespace brevan::test {
namespace {

// A result whose third row fails while it is fetched.
const char* FailsAtRow3 =
    "select ID, json(case when ID = 3 then 'x{' else '1' end) as J from N order by ID";

// One writer kind: a label for the trace, the template keys it needs and a function that runs it.
struct TWriterKind {
    const char* Name;
    const char* Templates;
    std::vector<std::string> (*Run)(TExportRun&, const std::string&, const std::string&);
};

// Turns the member template into a plain function, so one table can hold all three writers.
template <class TWriter>
std::vector<std::string> RunWriter(TExportRun& run, const std::string& folder, const std::string& settings) {
    return run.Run<TWriter>(folder, settings);
}

// XML needs no templates; the text writers need lines for both datasets A and B.
const TWriterKind WriterKinds[] = {
    {"xml", "", RunWriter<TXMLExporter>},
    {"csv", "<A>[d0:]</A><B>[d0:]</B>", RunWriter<TSepExporter>},
    {"fixed", "<A>[d0:]</A><B>[d0:]</B>", RunWriter<TFixedExporter>},
};

class PublishingTest : public testing::Test {
protected:
    // N holds 1 to 5, and out.txt stands for the last run's output, which every test expects to
    // survive.
    void SetUp() override {
        FDatabase.Exec("create table N (ID integer)");
        FDatabase.Exec("insert into N values (1), (2), (3), (4), (5)");
        FOld = FFolder.Write("out.txt", "the file of the last run\n");
    }
    std::string Settings() const { return FSettingsFolder.File("settings.ini"); }
    // Same text and no other entry, so neither a partial file nor a temporary file stays behind.
    void ExpectOldFileAlone() const {
        EXPECT_EQ(TempDir::Read(FOld), "the file of the last run\n");
        EXPECT_EQ(FolderEntries(FFolder.Path()), std::set<std::string>{"out.txt"});
    }
    TExportDatabase FDatabase;
    TempDir FFolder, FSettingsFolder;
    std::string FOld;
};

// json() raises on 'x{' only when row 3 is fetched, after rows 1 and 2 have reached the writer.
TEST_F(PublishingTest, AFailureAtTheThirdRowLeavesTheOldFile) {
    for (const TWriterKind& kind : WriterKinds) {
        SCOPED_TRACE(kind.Name);
        TExportRun run(FDatabase, Config(std::string("<FILENAME>out.txt</FILENAME>") + kind.Templates));
        run.Add("A", FailsAtRow3);
        EXPECT_NE(MessageOf([&] { kind.Run(run, FFolder.Path(), Settings()); }).find("malformed JSON"),
                  std::string::npos);
        ExpectOldFileAlone();
    }
}

// Dataset A completes; B's query names a table that does not exist, so the failure comes after a
// whole dataset is written.
TEST_F(PublishingTest, AFailureInTheSecondDatasetLeavesTheOldFile) {
    for (const TWriterKind& kind : WriterKinds) {
        SCOPED_TRACE(kind.Name);
        TExportRun run(FDatabase, Config(std::string("<FILENAME>out.txt</FILENAME>") + kind.Templates));
        run.Add("A", "select ID from N");
        run.Add("B", "select ID from NO_SUCH_TABLE");
        EXPECT_NE(MessageOf([&] { kind.Run(run, FFolder.Path(), Settings()); }).find("NO_SUCH_TABLE"),
                  std::string::npos);
        ExpectOldFileAlone();
    }
}

// The detail has a row only under the third master row, and its column
// cannot take the template's date picture.
TEST_F(PublishingTest, AColumnThatFailsConversionAtTheThirdRowLeavesTheOldFile) {
    // XML is skipped because only the text writers apply a date picture from a template.
    for (const TWriterKind& kind : WriterKinds) {
        if (std::string(kind.Name) == "xml")
            continue;
        SCOPED_TRACE(kind.Name);
        // [kT:yyyy] is reported as k0:yyyy because T is column 0 of B; B has a row only under A's
        // third row, so two master lines are already written when the conversion fails.
        TExportRun run(FDatabase, Config("<FILENAME>out.txt</FILENAME><A>[d0:]</A><B>[kT:yyyy]</B>"));
        run.Add("A", "select ID from N order by ID");
        run.Add("B", "select 'text' as T from N where ID = :ID and ID = 3", "A");
        // The message locates the failure: B's first row, inside A's third row, column T.
        EXPECT_EQ(MessageOf([&] { kind.Run(run, FFolder.Path(), Settings()); }),
                  "Error converting \"k0:yyyy\" on field \"T\"!\n\rColumn \"T\" does not hold a date or time"
                  "\n\rdataset B, row 1 (in dataset A, row 3), column T (text), item [k0:yyyy]");
        ExpectOldFileAlone();
    }
}

TEST_F(PublishingTest, AnEmptyResultLeavesTheOldFileAndPublishesNothing) {
    for (const TWriterKind& kind : WriterKinds) {
        SCOPED_TRACE(kind.Name);
        TExportRun run(FDatabase, Config(std::string("<FILENAME>out.txt</FILENAME>") + kind.Templates));
        run.Add("A", "select ID from N where ID > 10");
        // No rows means no published file and an empty list.
        EXPECT_EQ(kind.Run(run, FFolder.Path(), Settings()), std::vector<std::string>{});
        ExpectOldFileAlone();
    }
}

// With a file per dataset, A's file a.txt is complete and published before B fails; B's file is
// out.txt, which keeps its old text.
TEST_F(PublishingTest, WithAFilePerDatasetTheFilesBeforeAFailureStay) {
    TExportRun run(FDatabase, Config("<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET>"
                                     "<FILENAME>A a.txt B out.txt</FILENAME><A>[d0:]</A><B>[d0:]</B>"));
    run.Add("A", "select ID from N where ID < 3");
    run.Add("B", FailsAtRow3);
    EXPECT_NE(MessageOf([&] { run.Run<TFixedExporter>(FFolder.Path(), Settings()); }), "(no exception)");
    // No FILEFORMAT here, so lines end in carriage return and line feed after the three leading
    // bytes.
    EXPECT_EQ(TempDir::Read(FFolder.File("a.txt")), "\xEF\xBB\xBF" "1\r\n2\r\n");
    EXPECT_EQ(TempDir::Read(FOld), "the file of the last run\n");
    EXPECT_EQ(FolderEntries(FFolder.Path()), (std::set<std::string>{"a.txt", "out.txt"}));
}

}  // namespace
}  // namespace brevan::test
