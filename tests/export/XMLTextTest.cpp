// Texts of the XML data file: ISO-8859-1 bytes, references, names.
#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "ExportTestSupport.h"

namespace brevan::test {
namespace {

// The text given as UTF-8, and the exact bytes AppendXMLText must produce from it.
struct TTextCase {
    const char* Text;  // UTF-8
    const char* Bytes;
};

// '&', '<' and '>' become entities while quotes stay as they are. Some characters are written as
// single bytes and the rest as decimal references, as for the euro sign. Control characters,
// invalid UTF-8 and non-characters become &#65533;, while tab, CR and LF pass through unchanged.
const TTextCase TextCases[] = {
    {"a & b < c > d \" e ' f", "a &amp; b &lt; c &gt; d \" e ' f"},
    {"ç é ÿ", "\xE7 \xE9 \xFF"},
    {"€ 𝄞", "&#8364; &#119070;"},
    {"tab\tline\r\nend", "tab\tline\r\nend"},
    {"bell\x07 nul", "bell&#65533; nul"},
    {"\xC2\x85 next line", "&#133; next line"},
    {"bad \xFF byte", "bad &#65533; byte"},
    {"\xEF\xBF\xBE", "&#65533;"},
};

TEST(XMLTextTest, TextIsWrittenInTheDeclaredEncoding) {
    for (const TTextCase& c : TextCases) {
        SCOPED_TRACE(c.Text);
        std::string out;
        AppendXMLText(out, c.Text);
        EXPECT_EQ(out, c.Bytes);
    }
}

// An element name must start with a letter or underscore and may go on with digits, '-' and '.'. A
// non-ASCII letter with a byte in the declared encoding is written as that byte. The second
// argument is the word that opens the error message.
TEST(XMLTextTest, ElementNamesAreXMLNamesInTheDeclaredEncoding) {
    EXPECT_EQ(XMLElementName("PREÇO", "Column"), "PRE\xC7O");
    EXPECT_EQ(XMLElementName("_A-1.B", "Column"), "_A-1.B");
    for (const char* bad : {"A B", "1A", "-A", "A€", "", "A<B"})
        EXPECT_EQ(MessageOf([&] { XMLElementName(bad, "Column"); }),
                  std::string("Column \"") + bad + "\" cannot be written as an XML element name.");
}

// The name check fails the writer before anything is written, so the folder stays empty.
TEST(XMLTextTest, AColumnWithoutAnXMLNameFailsTheWriterAndWritesNothing) {
    TExportDatabase database;
    TempDir folder;
    TExportRun run(database, Config("<FILENAME>out.xml</FILENAME>"));
    run.Add("T", "select 1 as \"UNIT PRICE\"");
    EXPECT_EQ(MessageOf([&] { run.Run<TXMLExporter>(folder.Path(), folder.File("s.ini")); }),
              "Column \"UNIT PRICE\" cannot be written as an XML element name.");
    EXPECT_EQ(FolderEntries(folder.Path()), (std::set<std::string>{}));
}

// Table names compare without regard to case, so SALES clashes with Sales; a null dataset is
// rejected on its own.
TEST(XMLTextTest, TwoTablesOfOneNameInOneFileFail) {
    TXMLDatabase database;
    TExportDatabase source;
    TExportRun run(source, "");
    TODBCQuery& query = run.Add("T", "select 1");
    database.AddTable("Sales", &query);
    EXPECT_EQ(MessageOf([&] { database.AddTable("SALES", &query); }), "Table \"SALES\" already exists.");
    EXPECT_EQ(MessageOf([&] { database.AddTable("X", nullptr); }), "DataSet not defined.");
}

}  // namespace
}  // namespace brevan::test
