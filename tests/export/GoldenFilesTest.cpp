// The files the writers make, compared byte for byte with the reviewed files
// in tests/fixtures/export. BREVAN_WRITE_GOLDEN=1 rewrites those files (review
// the difference before committing it).
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "ExportTestSupport.h"

namespace brevan::test {
namespace {

// BREVAN_FIXTURES is a compile definition naming the fixtures folder.
std::string GoldenPath(const std::string& name) { return std::string(BREVAN_FIXTURES) + "/export/" + name; }

// One table with a value of every kind the writers meet.
void CreateGoods(TExportDatabase& database) {
    // One column per kind of value: integer, text, floating point, date, timestamp, time, long
    // text and binary.
    database.Exec(
        "create table GOODS (ID integer, NAME varchar(20), PRICE double, SOLD date, STAMP timestamp, "
        "OPENS time, NOTE varchar(300), DATA longvarbinary)");
    std::string blob;
    // Appends byte i in hex for i from 0 to 99, so the blob literal holds 100 bytes counting up
    // from zero.
    for (int i = 0; i < 100; ++i) {
        static const char* digits = "0123456789ABCDEF";
        blob += digits[i / 16];
        blob += digits[i % 16];
    }
    // 300 characters: the NOTE column's full declared width, well past the 20 the fixed template
    // allows.
    std::string longText;
    for (int i = 0; i < 30; ++i)
        longText += "0123456789";
    // Row 1 carries trailing blanks, the characters XML must escape and a doubled quote, which SQL
    // reads as one.
    database.Exec("insert into GOODS values (1, 'Caçarola  ', 1.5, '2013-05-01', '2013-05-01 14:30:00', "
                  "'08:15:00', 'A & B < C > D \" E '' F', X'" + blob + "')");
    // Row 2: a leap day, the last second of a day, midnight, a tiny price and a null note and
    // blob.
    database.Exec("insert into GOODS values (2, 'Café €', 1e-6, '2024-02-29', '2024-02-29 23:59:59', "
                  "'00:00:00', null, null)");
    // Row 3 is null wherever it can be, except for the long note, the price 1e20 and a one-byte
    // blob.
    database.Exec("insert into GOODS values (3, null, 1e20, null, null, null, '" + longText + "', X'FF')");
}

struct TGoldenCase {
    const char* File;
    const char* Writer;  // "xml", "csv" or "fixed"
    const char* Keys;
};

const char* CsvTemplate = "<GOODS>[d0:][sNAME:][f2:0.3][g2:][kSOLD:yyyy-mm-dd][k4:yyyy-mm-dd hh:nn:ss][t5:hh:nn][s6:][d7:]</GOODS>";
const char* FixedTemplate = "<GOODS>[D0:3] [s1:-12]|[F2:10.2]|[K3:yyyymmdd]|[k4:hhnnss]|[T5:hh:nn]|[s6:-20.20]|</GOODS>";

const TGoldenCase GoldenCases[] = {
    {"goods.xml", "xml", "<DECIMALSEPARATOR>,</DECIMALSEPARATOR>"},
    {"goods-dos.csv", "csv", "<DECIMALSEPARATOR>,</DECIMALSEPARATOR><FILEFORMAT>dos</FILEFORMAT>"},
    {"goods-unix.csv", "csv", "<DECIMALSEPARATOR>,</DECIMALSEPARATOR><FILEFORMAT>unix</FILEFORMAT>"},
    {"goods-dos.txt", "fixed", "<DECIMALSEPARATOR>,</DECIMALSEPARATOR>"},
    {"goods-unix.txt", "fixed", "<DECIMALSEPARATOR>,</DECIMALSEPARATOR><FILEFORMAT>unix</FILEFORMAT>"},
};

TEST(GoldenFilesTest, EachWriterMakesItsFileByteForByte) {
    TExportDatabase database;
    CreateGoods(database);
    // Any value of the variable, even 0, turns rewriting on.
    const bool write = std::getenv("BREVAN_WRITE_GOLDEN") != nullptr;
    for (const TGoldenCase& c : GoldenCases) {
        SCOPED_TRACE(c.File);
        const std::string writer = c.Writer;
        // The XML writer gets no template keys.
        const std::string templates = writer == "csv" ? CsvTemplate : writer == "fixed" ? FixedTemplate : "";
        TExportRun run(database, Config(std::string("<FILENAME>") + c.File + "</FILENAME>" + c.Keys + templates));
        run.Add("GOODS", "select * from GOODS order by ID");
        TempDir folder;
        const std::string settings = folder.File("settings.ini");
        std::vector<std::string> files;
        if (writer == "xml")
            files = run.Run<TXMLExporter>(folder.Path(), settings);
        else if (writer == "csv")
            files = run.Run<TSepExporter>(folder.Path(), settings);
        else
            files = run.Run<TFixedExporter>(folder.Path(), settings);
        ASSERT_EQ(files, std::vector<std::string>{folder.File(c.File)});
        const std::string written = TempDir::Read(folder.File(c.File));
        // In rewrite mode the fixture is replaced first, so the comparison below then always
        // passes.
        if (write)
            std::ofstream(GoldenPath(c.File), std::ios::binary) << written;
        EXPECT_EQ(written, TempDir::Read(GoldenPath(c.File)));
        // The settings path lies in this folder too, so this also requires that these runs leave
        // no settings file.
        EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{c.File}));
    }
}

}  // namespace
}  // namespace brevan::test
