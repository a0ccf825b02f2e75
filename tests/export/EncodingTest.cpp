// ENCODING of the text writers: the bytes of whole files in each encoding,
// fixed-width columns at fixed byte positions, the warning for characters
// written as "?", and the errors for names that are not encodings or that do
// not apply.
#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "ExportTestSupport.h"

namespace brevan::test {
namespace {

struct TEncodingCase {
    const char* Writer;    // "csv" or "fixed"
    const char* Keys;      // further CONFIG keys
    const char* Template;
    std::string Bytes;     // the whole file
    const char* Warning;   // the warning logged, "" for none; @ stands for the file's path
};

// The fixed case's lines are 3 + 10 + 1 + 1 newline = 15 bytes. The € sign has a byte in
// windows-1252 and ISO-8859-15 but not in ISO-8859-1, so only ISO-8859-1 warns. In the separator
// case, a "?" for each of the 6 separators plus the € in row 3 makes 7. Without FILEFORMAT unix,
// lines end in CRLF. Only an empty ENCODING drops the UTF-8 byte-order mark.
const TEncodingCase EncodingCases[] = {
    // A column of n characters is n bytes: every line is 15 bytes long.
    {"fixed", "<ENCODING>windows-1252</ENCODING><FILEFORMAT>unix</FILEFORMAT>", "[D0:3][s1:-10]|",
     "001A\xE7" "a\xED      |\n"
     "002S\xE3o Jo\xE3o  |\n"
     "003Pre\xE7o 5 \x80 |\n",
     ""},
    {"fixed", "<ENCODING> Windows-1252 </ENCODING>", "[s1:4]",
     "A\xE7" "a\xED\r\nS\xE3o Jo\xE3o\r\nPre\xE7o 5 \x80\r\n", ""},
    {"csv", "<ENCODING>ISO-8859-1</ENCODING>", "[d0:][s1:]",
     "1;\"A\xE7" "a\xED\";\r\n2;\"S\xE3o Jo\xE3o\";\r\n3;\"Pre\xE7o 5 ?\";\r\n",
     "Warning: 1 character has no form in ISO-8859-1 and was written as \"?\" in @"},
    {"csv", "<ENCODING>iso-8859-15</ENCODING><FILEFORMAT>unix</FILEFORMAT>", "[s1:]",
     "\"A\xE7" "a\xED\";\n\"S\xE3o Jo\xE3o\";\n\"Pre\xE7o 5 \xA4\";\n", ""},
    {"csv", "<SEPARATOR>€</SEPARATOR><ENCODING>ISO-8859-1</ENCODING><FILEFORMAT>unix</FILEFORMAT>", "[d0:][s1:]",
     "1?\"A\xE7" "a\xED\"?\n2?\"S\xE3o Jo\xE3o\"?\n3?\"Pre\xE7o 5 ?\"?\n",
     "Warning: 7 characters have no form in ISO-8859-1 and were written as \"?\" in @"},
    // UTF-8, named or not, writes as before: the byte-order mark, then the text as it is.
    {"csv", "", "[s1:]", "\xEF\xBB\xBF\"Açaí\";\r\n\"São João\";\r\n\"Preço 5 €\";\r\n", ""},
    {"csv", "<ENCODING> utf-8 </ENCODING>", "[s1:]", "\xEF\xBB\xBF\"Açaí\";\r\n\"São João\";\r\n\"Preço 5 €\";\r\n", ""},
    {"csv", "<ENCODING></ENCODING><FILEFORMAT>unix</FILEFORMAT>", "[s1:]", "\"Açaí\";\n\"São João\";\n\"Preço 5 €\";\n", ""},
};

// Holds one table T whose three names cover accented letters and €, plus the warnings caught
// during a run.
class EncodingTest : public testing::Test {
protected:
    void SetUp() override {
        FDatabase.Exec("create table T (ID integer, NAME varchar(20))");
        FDatabase.Exec("insert into T values (1, 'Açaí'), (2, 'São João'), (3, 'Preço 5 €')");
    }
    // Runs a writer of the kind over T (and U, the row of T that holds "€"); keeps its warnings.
    std::vector<std::string> Run(const std::string& writer, const std::string& config, const TempDir& folder,
                                 bool withU = false) {
        // Each call builds a fresh run over the fixture database with the given CONFIG.
        TExportRun run(FDatabase, config);
        run.Add("T", "select ID, NAME from T order by ID");
        if (withU)
            run.Add("U", "select ID, NAME from T where ID = 3");
        // Warnings are collected in FWarnings, so a test must clear it between runs.
        run.WarningLog = [this](std::string_view message) { FWarnings.emplace_back(message); };
        const std::string settings = folder.File("settings.ini");
        // "csv" and "fixed" pick their writers, and any other name runs the XML writer.
        if (writer == "csv")
            return run.Run<TSepExporter>(folder.Path(), settings);
        if (writer == "fixed")
            return run.Run<TFixedExporter>(folder.Path(), settings);
        return run.Run<TXMLExporter>(folder.Path(), settings);
    }

    TExportDatabase FDatabase;
    std::vector<std::string> FWarnings;
};

// Each case runs in its own folder and must produce exactly out.txt with the listed bytes and
// warning.
TEST_F(EncodingTest, EachEncodingWritesItsBytes) {
    for (const TEncodingCase& c : EncodingCases) {
        SCOPED_TRACE(std::string(c.Writer) + " " + c.Keys + " " + c.Template);
        TempDir folder;
        FWarnings.clear();
        const auto files =
            Run(c.Writer, Config(std::string("<FILENAME>out.txt</FILENAME>") + c.Keys + "<T>" + c.Template + "</T>"),
                folder);
        // The writer's returned path must equal this path.
        const std::string path = folder.File("out.txt");
        ASSERT_EQ(files, std::vector<std::string>{path});
        EXPECT_EQ(TempDir::Read(path), c.Bytes);
        std::vector<std::string> warnings;
        // An empty Warning means no warning is expected. Otherwise its "@" is replaced by the
        // file's path.
        if (*c.Warning) {
            std::string warning = c.Warning;
            warnings.push_back(warning.replace(warning.find('@'), 1, path));
        }
        EXPECT_EQ(FWarnings, warnings);
    }
}

// Warnings are counted per output file. T's template adds a literal € to each of its 3 rows, and
// row 3's name adds one more, giving 4. U's single row gives 2.
TEST_F(EncodingTest, EachOutputWarnsOfItsOwnCharacters) {
    TempDir folder;
    const auto files = Run("csv",
                           Config("<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET><FILENAME>T;t.txt;U;u.txt</FILENAME>"
                                  "<ENCODING>ISO-8859-1</ENCODING><T>[s1:]€</T><U>[s1:]€</U>"),
                           folder, true);
    EXPECT_EQ(files, (std::vector<std::string>{folder.File("t.txt"), folder.File("u.txt")}));
    EXPECT_EQ(TempDir::Read(folder.File("u.txt")), "\"Pre\xE7o 5 ?\";?\r\n");
    // There is one warning per file, each naming its own path.
    EXPECT_EQ(FWarnings, (std::vector<std::string>{
                             "Warning: 4 characters have no form in ISO-8859-1 and were written as \"?\" in " +
                                 folder.File("t.txt"),
                             "Warning: 2 characters have no form in ISO-8859-1 and were written as \"?\" in " +
                                 folder.File("u.txt")}));
}

// A writer, an ENCODING value, and the message the run must fail with.
struct TEncodingErrorCase {
    const char* Writer;
    const char* Value;
    const char* Message;
};

// Values are trimmed in messages, and "UTF8" without a hyphen is unknown. The XML writer refuses
// any ENCODING, even one matching the encoding it declares.
const TEncodingErrorCase EncodingErrorCases[] = {
    {"csv", "latin9",
     "ENCODING \"latin9\" is not a known encoding (known: UTF-8, windows-1252, ISO-8859-1, ISO-8859-15)"},
    {"fixed", " UTF8 ", "ENCODING \"UTF8\" is not a known encoding (known: UTF-8, windows-1252, ISO-8859-1, ISO-8859-15)"},
    {"xml", " windows-1252 ",
     "ENCODING \"windows-1252\" does not apply: the XML data file declares its own encoding (ISO-8859-1)"},
    {"xml", "ISO-8859-1",
     "ENCODING \"ISO-8859-1\" does not apply: the XML data file declares its own encoding (ISO-8859-1)"},
};

// Every case must throw its message and leave the output folder empty.
TEST_F(EncodingTest, AnEncodingThatIsNotKnownOrDoesNotApplyFailsTheWriterBeforeItWrites) {
    for (const TEncodingErrorCase& c : EncodingErrorCases) {
        SCOPED_TRACE(std::string(c.Writer) + " " + c.Value);
        TempDir folder;
        const std::string config = Config(std::string("<FILENAME>out.txt</FILENAME><ENCODING>") + c.Value +
                                          "</ENCODING><T>[s1:]</T>");
        EXPECT_EQ(MessageOf([&] { Run(c.Writer, config, folder); }), c.Message);
        // No file, not even an empty one, is created before the failure.
        EXPECT_EQ(FolderEntries(folder.Path()), std::set<std::string>{});
    }
}

}  // namespace
}  // namespace brevan::test
