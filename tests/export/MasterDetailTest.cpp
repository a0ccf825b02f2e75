// Masters and their details: interleaved text lines, one file per dataset,
// XML detail tables that hold the rows of every master row.
#include <gtest/gtest.h>

#include "ExportTestSupport.h"

namespace brevan::test {
namespace {

// M has three rows; D has two rows for master 1, none for 2 and one for 3; X has one row. The
// expected text therefore shows details, a master without details and an unrelated dataset.
class MasterDetailTest : public testing::Test {
protected:
    void SetUp() override {
        FDatabase.Exec("create table M (ID integer, NAME varchar(10))");
        FDatabase.Exec("insert into M values (1, 'A'), (2, 'B'), (3, 'C')");
        FDatabase.Exec("create table D (MID integer, N integer)");
        FDatabase.Exec("insert into D values (1, 2), (3, 1), (1, 1)");
        FDatabase.Exec("create table X (ID integer)");
        FDatabase.Exec("insert into X values (9)");
    }
    // M with its detail D, then X.
    void AddDataSets(TExportRun& run) {
        // Added in the order M, X, D; D names M as its master, and its :ID parameter takes the ID
        // of M's current row.
        run.Add("M", "select ID, NAME from M order by ID");
        run.Add("X", "select ID from X");
        run.Add("D", "select MID, N from D where MID = :ID order by N", "M");
    }
    TExportDatabase FDatabase;
    TempDir FFolder;
};

// Each line starts with its dataset's letter, so the interleaving is readable in the expected
// text.
const char* TextTemplates = "<M>M[d0:]</M><D>D[d0:].[d1:]</D><X>X[d0:]</X><FILEFORMAT>unix</FILEFORMAT>";

TEST_F(MasterDetailTest, TextLinesOfDetailsFollowTheirMasterRow) {
    TExportRun run(FDatabase, Config(std::string("<FILENAME>all.txt</FILENAME>") + TextTemplates));
    AddDataSets(run);
    EXPECT_EQ(run.Run<TFixedExporter>(FFolder.Path(), FFolder.File("s.ini")),
              std::vector<std::string>{FFolder.File("all.txt")});
    // Each M row is followed by its D rows ordered by N, M2 by none, and X comes after all of M.
    EXPECT_EQ(TempDir::Read(FFolder.File("all.txt")), "M1\nD1.1\nD1.2\nM2\nM3\nD3.1\nX9\n");
}

TEST_F(MasterDetailTest, EachMasterGetsItsOwnFileWithItsDetails) {
    // A trailing blank after True is accepted; FILENAME pairs dataset names with files, the
    // lowercase names still reach M and X, and D, having no entry of its own, goes into its
    // master's file.
    TExportRun run(FDatabase, Config(std::string("<SEPARATE_BY_DATASET>True </SEPARATE_BY_DATASET>"
                                                 "<FILENAME>m m.txt x x.txt</FILENAME>") +
                                     TextTemplates));
    AddDataSets(run);
    EXPECT_EQ(run.Run<TFixedExporter>(FFolder.Path(), FFolder.File("s.ini")),
              (std::vector<std::string>{FFolder.File("m.txt"), FFolder.File("x.txt")}));
    EXPECT_EQ(TempDir::Read(FFolder.File("m.txt")), "M1\nD1.1\nD1.2\nM2\nM3\nD3.1\n");
    EXPECT_EQ(TempDir::Read(FFolder.File("x.txt")), "X9\n");
}

// The one D table expected: the rows for masters 1 and 3 together, in the order they were fetched.
const char* DetailBlock =
    "\t<D>\r\n\t\t<METADATA>\r\n\t\t\t<MID>INTEGER</MID>\r\n\t\t\t<N>INTEGER</N>\r\n\t\t</METADATA>\r\n"
    "\t\t<ROWSET>\r\n"
    "\t\t\t<ROW>\r\n\t\t\t\t<MID>1</MID>\r\n\t\t\t\t<N>1</N>\r\n\t\t\t</ROW>\r\n"
    "\t\t\t<ROW>\r\n\t\t\t\t<MID>1</MID>\r\n\t\t\t\t<N>2</N>\r\n\t\t\t</ROW>\r\n"
    "\t\t\t<ROW>\r\n\t\t\t\t<MID>3</MID>\r\n\t\t\t\t<N>1</N>\r\n\t\t\t</ROW>\r\n"
    "\t\t</ROWSET>\r\n\t</D>\r\n";

TEST_F(MasterDetailTest, AnXMLDetailTableHoldsTheRowsOfEveryMasterRow) {
    TExportRun run(FDatabase, Config("<FILENAME>all.xml</FILENAME>"));
    AddDataSets(run);
    run.Run<TXMLExporter>(FFolder.Path(), FFolder.File("s.ini"));
    const std::string xml = TempDir::Read(FFolder.File("all.xml"));
    // Tables in creation order: M, X, then D with all three detail rows.
    const size_t m = xml.find("\t<M>\r\n"), x = xml.find("\t<X>\r\n"), d = xml.find(DetailBlock);
    // Asserted so that the order checks never compare a missing position.
    ASSERT_NE(d, std::string::npos) << xml;
    EXPECT_LT(m, x);
    EXPECT_LT(x, d);
    // D closes the document, after X.
    EXPECT_TRUE(xml.ends_with("\t</D>\r\n</DATASET>\r\n"));
    EXPECT_EQ(FolderEntries(FFolder.Path()), std::set<std::string>{"all.xml"});
}

TEST_F(MasterDetailTest, XMLFilesPerDatasetGiveTheDetailItsOwnFile) {
    // Here D has an entry in FILENAME, so it gets its own file instead of joining its master's.
    TExportRun run(FDatabase, Config("<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET>"
                                     "<FILENAME>M m.xml D d.xml X x.xml</FILENAME>"));
    AddDataSets(run);
    EXPECT_EQ(run.Run<TXMLExporter>(FFolder.Path(), FFolder.File("s.ini")),
              (std::vector<std::string>{FFolder.File("m.xml"), FFolder.File("d.xml"), FFolder.File("x.xml")}));
    const std::string detail = TempDir::Read(FFolder.File("d.xml"));
    EXPECT_NE(detail.find(DetailBlock), std::string::npos) << detail;
    // The master's file has no D table at all.
    EXPECT_EQ(TempDir::Read(FFolder.File("m.xml")).find("<D>"), std::string::npos);
}

}  // namespace
}  // namespace brevan::test
