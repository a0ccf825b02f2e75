// Line templates through the text writers: one row, one template, one line.
#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "ExportTestSupport.h"

namespace brevan::test {
namespace {

// One case of the table: the writer to run, extra CONFIG keys placed before the template, the
// template itself and the single line it must yield.
struct TTemplateCase {
    const char* Writer;  // "csv" or "fixed"
    const char* Keys;    // further CONFIG keys
    const char* Template;
    const char* Line;    // the line written, without its line end
};

// Each template runs against the one row of RowSQL. In csv every item is followed by the
// separator, ';' by default, and text is quoted with '"', so "[s0:][d1:]" gives "AB";12;. The rows
// also pin fallbacks: a separator given as #300 or as two letters yields ';', and "[s6:20]" trims
// G's spaces without padding to 20. In fixed output a negative width pads on the right, [D2:6]
// puts the zeros before the minus sign, 'ã' counts as one character, and "[[" writes the
// placeholder text literally. As the expected lines show, [+5] and [+] share one unnamed counter
// (1, then 2), while ORD and ORD2 count apart.
const TTemplateCase TemplateCases[] = {
    // Separators and quoting.
    {"csv", "<SEPARATOR>|</SEPARATOR>", "[s0:][d1:]", "\"AB\"|12|"},
    {"csv", "<STRING_DELIMITER>#0</STRING_DELIMITER>", "[s0:][d1:]", "AB;12;"},
    {"csv", "<STRING_DELIMITER>'</STRING_DELIMITER>", "[s4:]", "'x\"y';"},
    {"csv", "", "[s0:];[d1:]", "\"AB\";;12;"},
    {"csv", "<SEPARATOR>tab</SEPARATOR>", "[d1:]", "12\t"},
    {"csv", "<SEPARATOR>#9</SEPARATOR>", "[d1:]", "12\t"},
    {"csv", "<SEPARATOR>#300</SEPARATOR>", "[d1:]", "12;"},
    {"csv", "<SEPARATOR>ab</SEPARATOR>", "[d1:]", "12;"},
    {"csv", "<SEPARATOR> </SEPARATOR>", "[d1:]", "12 "},
    {"csv", "<SEPARATOR>#0</SEPARATOR>", "[D1:4]", "0012"},
    {"csv", "", "[s4:]", "\"x\"\"y\";"},
    {"csv", "", "[s6:20]", "\"ab\";"},
    {"csv", "<DECIMALSEPARATOR>,;</DECIMALSEPARATOR>", "[f7:8.2]", "1,50;"},
    {"csv", "<DECIMALSEPARATOR>,</DECIMALSEPARATOR><THOUSANDSEPARATOR>.</THOUSANDSEPARATOR>", "[n8:]", "1.234.567,00;"},
    {"csv", "", "[n8:]", "1,234,567.00;"},
    // Fixed width: zero fill by upper-case letters, widths in characters.
    {"fixed", "", "[s0:-10][D1:5]", "AB        00012"},
    {"fixed", "", "[D2:6]", "0000-5"},
    {"fixed", "", "[D5:6]|[d5:6]", "000007|     7"},
    {"fixed", "", "[s3:-10]|[s3:4]", "ã         |   ã"},
    {"fixed", "", "[S0:6]", "0000AB"},
    {"fixed", "", "[x1:4]|[e7:]|[g7:]", "   C|1.50000000000000E+000|1.5"},
    // Field names, brackets.
    {"fixed", "", "[sA:3][dB:]", " AB12"},
    {"fixed", "", "[[s0:]", "[s0:]"},
    {"fixed", "", "abc[s0:", "abc"},
    {"fixed", "", "[]a]b", "a]b"},
    // Dates: an empty date keeps its width, or leaves only the separator.
    {"fixed", "", "[K9:yyyymmdd]|[k10:yyyymmdd]", "20130501|        "},
    {"csv", "", "[k9:dd/mm/yy][k10:yyyymmdd][d1:]", "01-05-13;;12;"},
    {"csv", "<SHORTDATEFORMAT>dd.mm.yyyy</SHORTDATEFORMAT>", "[k9:ddddd]", "01.05.2013;"},
    // Sequence numbers of a new script.
    {"fixed", "", "[+ORD:.5]|[+5]|[+ORD2:05]|[+]", "00001|    1|    1|2"},
    {"csv", "", "[+ORD:.5][+]", "00001;1;"},
};

// Column indexes follow select order: A=0, B=1, C=2, D=3, E=4, F=5, G=6, H=7, I=8, D1=9, D2=10. So
// [d1:] reads 12 and [k10:...] reads the null D2. T holds one row, so every template yields
// exactly one line.
const char* RowSQL =
    "select 'AB' as A, 12 as B, -5 as C, 'ã' as D, 'x\"y' as E, 7 as F, '  ab  ' as G, 1.5 as H, "
    "1234567.0 as I, D1, D2 from T";

class TemplateCaseTest : public testing::Test {
protected:
    // The fixture is built anew for each test, so every test sees a fresh table T with a single
    // row whose D2 is null.
    void SetUp() override {
        FDatabase.Exec("create table T (A varchar(10), D1 date, D2 date)");
        FDatabase.Exec("insert into T values ('AB', '2013-05-01', null)");
    }
    // The line the template makes of the row.
    std::string LineOf(const TTemplateCase& c) {
        // Each case gets its own folder, so the file-list check below sees only this case's
        // output.
        TempDir folder;
        // The unix file format makes the line end a single line feed, which the end of this method
        // strips. The template goes under a tag named after the dataset T.
        const std::string script =
            Config(std::string("<FILENAME>out.txt</FILENAME><FILEFORMAT>unix</FILEFORMAT>") + c.Keys + "<T>" +
                   c.Template + "</T>");
        TExportRun run(FDatabase, script);
        run.Add("T", RowSQL);
        const std::string settings = folder.File("settings.ini");
        // The same plan goes to either the separated writer or the fixed-width writer. Each
        // returns the paths it wrote, and exactly one out.txt is expected.
        const auto files = std::string(c.Writer) == "csv" ? run.Run<TSepExporter>(folder.Path(), settings)
                                                          : run.Run<TFixedExporter>(folder.Path(), settings);
        EXPECT_EQ(files, std::vector<std::string>{folder.File("out.txt")});
        std::string text = TempDir::Read(folder.File("out.txt"));
        EXPECT_TRUE(text.ends_with("\n"));
        // With one row the file holds one line, so dropping its final line feed leaves the line to
        // compare.
        return text.substr(0, text.size() - 1);
    }
    TExportDatabase FDatabase;
};

TEST_F(TemplateCaseTest, EachTemplateMakesItsLine) {
    for (const TTemplateCase& c : TemplateCases) {
        // The trace names the writer, keys and template, so a failing case can be told apart among
        // the many.
        SCOPED_TRACE(std::string(c.Writer) + " " + c.Keys + " " + c.Template);
        EXPECT_EQ(LineOf(c), c.Line);
    }
}

// A template that cannot be formatted, and the full message the fixed writer must fail with.
struct TErrorCase {
    const char* Template;
    const char* Message;
};

// Each message ends with the place: dataset, row, column and its type, item.
const TErrorCase ErrorCases[] = {
    {"[sZZ:]", "Error converting \"sZZ:\"!\n\rCould not find field!\n\rdataset T, row 1, item [sZZ:]"},
    {"[s0]", "Error converting \"s0\"!\n\rIndex not defined for s0\n\rdataset T, row 1, item [s0]"},
    {"[d0:]", "Error converting \"d0:\"!\n\rFormat '%0:d' invalid or incompatible with argument"
              "\n\rdataset T, row 1, column A (text), item [d0:]"},
    {"[kB:yyyy]", "Error converting \"k1:yyyy\" on field \"B\"!\n\rColumn \"B\" does not hold a date or time"
                  "\n\rdataset T, row 1, column B (integer), item [k1:yyyy]"},
    {"[k1:yyyy]", "Error converting \"k1:yyyy\"!\n\rColumn \"B\" does not hold a date or time"
                  "\n\rdataset T, row 1, column B (integer), item [k1:yyyy]"},
    {"[k40:yyyy]", "Error converting \"k40:yyyy\"!\n\rThe row has no value at index 40\n\rdataset T, row 1, item [k40:yyyy]"},
    {"[s40:]", "Error converting \"s40:\"!\n\rNo argument for format '%40:s'\n\rdataset T, row 1, item [s40:]"},
};

// The messages name the placeholder as resolved: [kB:yyyy] is reported as k1:yyyy because field B
// is column 1. An index past the row gives "no value" for a date item but "No argument" for a text
// item. A failing writer must also leave the folder empty, with neither a partial out.txt nor a
// settings file.
TEST_F(TemplateCaseTest, APlaceholderThatCannotBeFormattedFailsTheWriterNamingIt) {
    for (const TErrorCase& c : ErrorCases) {
        SCOPED_TRACE(c.Template);
        TempDir folder;
        TExportRun run(FDatabase, Config(std::string("<FILENAME>out.txt</FILENAME><T>") + c.Template + "</T>"));
        run.Add("T", RowSQL);
        EXPECT_EQ(MessageOf([&] { run.Run<TFixedExporter>(folder.Path(), folder.File("s.ini")); }), c.Message);
        EXPECT_EQ(FolderEntries(folder.Path()), std::set<std::string>{});
    }
}

// An exact decimal of more digits than a double keeps (SQLite has none: the
// value a PostgreSQL or MariaDB NUMERIC column gives) is laid out from its
// own digits, with the writer's separators; a date item reads it as days.
TEST(TemplateExactDecimal, IsLaidOutFromItsOwnDigits) {
    // TLineTemplates is driven directly here, without a database; the values go straight into
    // Append.
    TempDir folder;
    TLineTemplates templates(CFormats(), folder.File("s.ini"), "t.etl");
    // Index 0 holds more digits than a double can, index 1 is a plain double, and index 2 is a
    // decimal that the date item reads as days.
    const TRowValues values = {TExactDecimal{"-12345678901234567890.125"}, 1.5, TExactDecimal{"46023.5000000000000001"}};
    auto line = [&](const char* lineTemplate) {
        std::string text;
        templates.Append(text, TLineTemplates::Parse(lineTemplate, nullptr), values, nullptr);
        return text;
    };
    // Traced through the expected text: [f0:] rounds the .125 tail to .13 from its own digits.
    // [n0:.0] groups thousands with no decimals. [F0:30.1] zero fills to 30 characters ahead of
    // the sign. [e0:] keeps only 15 significant digits, while [g0:] repeats the exact digits. The
    // .5 of index 2 becomes the 12:00 of the date.
    EXPECT_EQ(line("[f0:]|[n0:.0]|[F0:30.1]|[e0:]|[g0:]|[f1:]|[k2:yyyy-mm-dd hh:nn]"),
              "-12345678901234567890.13|-12,345,678,901,234,567,890|0000000-12345678901234567890.1|"
              "-1.23456789012346E+019|-12345678901234567890.125|1.50|2026-01-01 12:00");
    // Formats is a public member, and changing it between calls changes the lines made afterwards,
    // as the check below expects.
    templates.Formats.DecimalSeparator = ",";
    templates.Formats.ThousandSeparator = ".";
    EXPECT_EQ(line("[n0:.2]|[g0:]"), "-12.345.678.901.234.567.890,13|-12345678901234567890,125");
    // Text and integer items do not accept an exact decimal; both throw rather than write.
    EXPECT_THROW(line("[s0:]"), Exception);
    EXPECT_THROW(line("[d0:]"), Exception);
}

// A CONFIG lacking a <T> entry and a script with no CONFIG at all must both fail with the same
// message naming the dataset.
TEST_F(TemplateCaseTest, ADatasetWithoutTemplateFailsTheWriter) {
    TempDir folder;
    TExportRun run(FDatabase, Config("<FILENAME>out.txt</FILENAME>"));
    run.Add("T", RowSQL);
    EXPECT_EQ(MessageOf([&] { run.Run<TSepExporter>(folder.Path(), folder.File("s.ini")); }),
              "line template not found for table T");
    TExportRun noConfig(FDatabase, "<DATASET><SQL>x</SQL></DATASET>");
    noConfig.Add("T", RowSQL);
    EXPECT_EQ(MessageOf([&] { noConfig.Run<TFixedExporter>(folder.Path(), folder.File("s.ini")); }),
              "line template not found for table T");
}

}  // namespace
}  // namespace brevan::test
