// Output file names, sequence counters and the formats of a writer.
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

#include "ErrorMessage.h"
#include "ExportTestSupport.h"
#include "app/Settings.h"
#include "rtl/FormatDateTime.h"
#include "rtl/FormatSettings.h"

namespace brevan::test {
namespace {

// Each test gets a fresh database with table N, an output folder and a separate folder for the
// settings file, so the output folder holds only what the writers publish.
class FileNamesTest : public testing::Test {
protected:
    void SetUp() override {
        FDatabase.Exec("create table N (ID integer)");
        // Two rows, so a run over N that writes anything writes two lines, one per ID.
        FDatabase.Exec("insert into N values (1), (2)");
    }
    // A fixed-width run over N with the given CONFIG keys; the published files.
    std::vector<std::string> Run(const std::string& keys, TDataSet* group = nullptr,
                                 TPublishedFiles* runFiles = nullptr) {
        // The caller's keys come before the fixed ones, so a test supplies only FILENAME or other
        // keys; unix line ends keep the expected text free of carriage returns.
        TExportRun run(FDatabase, Config(keys + "<FILEFORMAT>unix</FILEFORMAT><N>[d0:]</N>"));
        run.Add("N", "select ID from N order by ID");
        return run.Run<TFixedExporter>(FFolder.Path(), FSettings.File("settings.ini"), runFiles, group);
    }
    // The query is opened here so that its one row (STORE 7 in column 0, the description in column
    // 1) is current when a test passes it as the group row, which FILENAME items such as [D0:3]
    // and [s1:] read.
    std::unique_ptr<TODBCQuery> Group(const std::string& description) {
        auto query = std::make_unique<TODBCQuery>();
        query->SetConnection(&FDatabase.Connection());
        query->SetSQLText("select 7 as STORE, '" + description + "' as DESCR");
        query->Open();
        return query;
    }
    TExportDatabase FDatabase;
    TempDir FFolder, FSettings;
};

// [D0:3] pads 7 to 007 and each slash in the value becomes an underscore, so ../../x yields
// S007_.._.._x.txt inside the folder and nothing lands above it.
TEST_F(FileNamesTest, AStoreDescriptionCannotLeaveTheOutputFolder) {
    auto group = Group("../../x");
    EXPECT_EQ(Run("<FILENAME>S[D0:3]_[s1:].txt</FILENAME>", group.get()),
              std::vector<std::string>{FFolder.File("S007_.._.._x.txt")});
    EXPECT_EQ(FolderEntries(FFolder.Path()), std::set<std::string>{"S007_.._.._x.txt"});
}

// FILENAME is split at the ";" and blanks written in it, never inside a
// value: a store called "Loja São João" is one file, and so is "A; B".
TEST_F(FileNamesTest, AValueStaysWholeInTheName) {
    // Each pair is a description and the name it must give: ';', blanks, quotes and accented
    // letters stay as they are, while the tab and the slash in the last case both become '_'.
    const std::pair<const char*, const char*> cases[] = {
        {"Loja São João", "S_Loja São João.txt"},
        {"A; B", "S_A; B.txt"},
        {"\"x\" y", "S_\"x\" y.txt"},
        {" a\tb/c ", "S_ a_b_c .txt"},
    };
    // All cases write into the same folder; only the returned list is checked, not what earlier
    // cases left behind.
    for (const auto& [description, name] : cases) {
        auto group = Group(description);
        EXPECT_EQ(Run("<FILENAME>S_[s1:].txt</FILENAME>", group.get()), std::vector<std::string>{FFolder.File(name)})
            << description;
    }
}

TEST_F(FileNamesTest, NamesThatAreNoFileInsideTheFolderAreRefused) {
    auto dots = Group("..");
    // Here the whole name comes from the group value; '..' holds no slash, so the replacement seen
    // above changes nothing and the name itself is refused.
    EXPECT_EQ(MessageOf([&] { Run("<FILENAME>[s1:]</FILENAME>", dots.get()); }),
              "\"..\" is not the name of a file inside the output folder.");
    EXPECT_EQ(MessageOf([&] { Run("<FILENAME>../x.txt</FILENAME>"); }),
              "\"../x.txt\" is not the name of a file inside the output folder.");
    EXPECT_EQ(MessageOf([&] { Run("<FILENAME>/tmp/x.txt</FILENAME>"); }),
              "\"/tmp/x.txt\" is not the name of a file inside the output folder.");
    // None of the three refused runs leaves any file.
    EXPECT_EQ(FolderEntries(FFolder.Path()), std::set<std::string>{});
}

// Blanks and ';' in FILENAME separate names unless quoted: my file.txt counts as two, the quoted
// form as one, and ' ; ' as none.
TEST_F(FileNamesTest, OneOutputNeedsExactlyOneName) {
    EXPECT_EQ(MessageOf([&] { Run("<FILENAME>A.TXT;B.TXT</FILENAME>"); }),
              "FILENAME names 2 files, but the output is one file.");
    EXPECT_EQ(MessageOf([&] { Run("<FILENAME>my file.txt</FILENAME>"); }),
              "FILENAME names 2 files, but the output is one file.");
    EXPECT_EQ(MessageOf([&] { Run("<FILENAME> ; </FILENAME>"); }), "FILENAME names no output file.");
    EXPECT_EQ(Run("<FILENAME>\"my file.txt\"</FILENAME>"), std::vector<std::string>{FFolder.File("my file.txt")});
    // With no FILENAME key at all the run still publishes a single file, under the name shown.
    EXPECT_EQ(Run(""), std::vector<std::string>{FFolder.File("++++++++")});
}

// Sharing runFiles between the two calls makes them one script run; './out.txt' reaches the same
// file as 'out.txt', so the second write is refused.
TEST_F(FileNamesTest, APathPublishedTwiceInOneRunIsAnError) {
    TPublishedFiles runFiles;
    Run("<FILENAME>out.txt</FILENAME>", nullptr, &runFiles);
    const std::string first = TempDir::Read(FFolder.File("out.txt"));
    // The added row would change the file's text, so an unchanged file proves the second run wrote
    // nothing.
    FDatabase.Exec("insert into N values (3)");
    EXPECT_EQ(MessageOf([&] { Run("<FILENAME>./out.txt</FILENAME>", nullptr, &runFiles); }),
              "File \"" + FFolder.File("./out.txt") + "\" was already written in this script run.");
    EXPECT_EQ(TempDir::Read(FFolder.File("out.txt")), first);
    // Only the first publication is recorded, spelled as it was then.
    EXPECT_EQ(runFiles.Paths(), std::vector<std::string>{FFolder.File("out.txt")});
}

// Trace: runs one and two hand out 1 and 2; the third fails on the missing column NONE and the
// fourth has no rows, so neither uses a number and the two-row run gets 3 and 4.
TEST_F(FileNamesTest, CountersGoOnAcrossRunsAndAFailedOutputTakesNoNumber) {
    // A new TExportRun each time over the same settings file, so the counter must persist in that
    // file between runs.
    auto runWith = [&](const std::string& lineTemplate, const std::string& sql) {
        TExportRun run(FDatabase, Config("<FILENAME>n.txt</FILENAME><FILEFORMAT>unix</FILEFORMAT><N>" +
                                         lineTemplate + "</N>"));
        run.Add("N", sql);
        run.Run<TFixedExporter>(FFolder.Path(), FSettings.File("settings.ini"));
        return TempDir::Read(FFolder.File("n.txt"));
    };
    const std::string one = "select ID from N where ID = 1";
    EXPECT_EQ(runWith("[+ORD:.5]", one), "00001\n");
    EXPECT_EQ(runWith("[+ORD:.5]", one), "00002\n");
    // Only that some error is raised matters here, whatever its text.
    EXPECT_NE(MessageOf([&] { runWith("[+ORD:.5][sNONE:]", one); }), "(no exception)");
    runWith("[+ORD:.5]", "select ID from N where ID > 5");  // no rows: no output
    EXPECT_EQ(runWith("[+ORD:.5]", "select ID from N order by ID"), "00003\n00004\n");
    // The stored value is the next number to hand out: after 4 it is 5.
    EXPECT_EQ(ReadIntegerSetting("TEST.ETL", "ORD", "0", FSettings.File("settings.ini")), 5);
}

// No FILEFORMAT key here, so lines end in carriage return and line feed after the three leading
// bytes; the CONFIG decimal separator turns 1.5 into 1,5 and its yyyy short date picture leaves
// only the year in the ddddd item.
TEST_F(FileNamesTest, CONFIGFormatsApplyToTheWriterOnly) {
    TExportRun run(FDatabase, Config("<FILENAME>f.txt</FILENAME><DECIMALSEPARATOR>,</DECIMALSEPARATOR>"
                                     "<SHORTDATEFORMAT>yyyy</SHORTDATEFORMAT><N>[f0:0.1] [k0:ddddd]</N>"));
    run.Add("N", "select 1.5 as V");
    run.Run<TFixedExporter>(FFolder.Path(), FSettings.File("settings.ini"));
    EXPECT_EQ(TempDir::Read(FFolder.File("f.txt")), "\xEF\xBB\xBF" "1,5 1899\r\n");
}

// Each writer holds its own formats: two writers with different CONFIG
// separators and run formats write their own bytes at the same time.
TEST(WriterFormats, TwoWritersOnTwoThreadsWriteTheirOwnBytes) {
    // Each job has its own database and folder, so the two threads share nothing but the writer
    // code; Written receives the file's text.
    struct TJob {
        std::string Keys;
        std::string ShortDate;
        std::string Separator;
        std::string FirstLine;
        TempDir Folder = {};
        TExportDatabase Database = {};
        std::string Written = {};
    };
    // Job 0 sets comma decimals and dot thousands in CONFIG and job 1 keeps the defaults: for
    // 1250, [n0:0.2] gives 1.250,00 or 1,250.00 and [f0:0.1] gives 1250,0 or 1250.0.
    TJob jobs[2] = {
        {"<DECIMALSEPARATOR>,</DECIMALSEPARATOR><THOUSANDSEPARATOR>.</THOUSANDSEPARATOR>", "dd/mm/yyyy", "/",
         "1.250,00|1250,0|"},
        {"", "yyyy/mm/dd", "-", "1,250.00|1250.0|"},
    };
    // The date picture and separator reach the writer only as run formats, while the number
    // separators come from CONFIG, so both sources are exercised in the same run.
    auto run = [](TJob& job) {
        TFormatSettings formats = CFormatSettings();
        formats.ShortDateFormat = job.ShortDate;
        formats.DateSeparator = job.Separator;
        const std::string script = "<CONFIG><FILENAME>f.txt</FILENAME><FILEFORMAT>unix</FILEFORMAT>" + job.Keys +
                                   "<N>[n0:0.2]|[f0:0.1]|[kddddd]</N></CONFIG>";
        TExportRun exportRun(job.Database, script);
        // 3000 rows of i times 1250, so the last value is 3750000.
        exportRun.Add("N", "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                           "select i * 1250.0 from n");
        exportRun.Run<TFixedExporter>(job.Folder.Path(), job.Folder.File("settings.ini"), nullptr, nullptr, formats);
        job.Written = TempDir::Read(job.Folder.File("f.txt"));
    };
    {
        // Both threads join when this block ends, before any result is read.
        std::jthread first(run, std::ref(jobs[0]));
        std::jthread second(run, std::ref(jobs[1]));
    }
    for (TJob& job : jobs) {
        TFormatSettings formats = CFormatSettings();
        formats.DateSeparator = job.Separator;
        // The [kddddd] item ends each first line with today's date, so the expectation formats
        // today with the job's own picture and separator.
        const std::string today = FormatDateTime(job.ShortDate, Date(), formats);
        EXPECT_EQ(job.Written.substr(0, job.Written.find('\n')), job.FirstLine + today);
        // One line end per row, as the lines end in a single line feed.
        EXPECT_EQ(std::count(job.Written.begin(), job.Written.end(), '\n'), 3000);
    }
    // The grouped last value shows that each writer kept its own formats to the end, not only for
    // the first line.
    EXPECT_NE(jobs[0].Written.find("\n3.750.000,00|3750000,0|"), std::string::npos);
    EXPECT_NE(jobs[1].Written.find("\n3,750,000.00|3750000.0|"), std::string::npos);
}

}  // namespace
}  // namespace brevan::test
