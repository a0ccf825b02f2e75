// The reader of e2e record files: what a record gives, and the records it
// refuses (a refused record fails its own test, naming file and line).
#include "E2ECase.h"
#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace brevan::test {
namespace {

// Each test gets its own temporary folder holding the shared settings.ini and database.sql, which
// ReadRecords reads from the folder it is given, plus the bytes for one expect-file.
class E2ERecords : public testing::Test {
protected:
    void SetUp() override {
        // The shared settings template: the first test's ini block replaces its DATAINI=46023 in
        // place, and its [LOG] section must stay between [PARAMS] and the [FORMATS] section the
        // block adds.
        dir.Write("settings.ini", "[DATABASE]\nTYPE=@TYPE@\n[PARAMS]\nDATAINI=46023\n[LOG]\nLOGTYPE=1\n");
        dir.Write("database.sql", "CREATE TABLE store (code varchar(10));\n");
        std::filesystem::create_directories(dir.File("topic/dos"));
        // The bytes for "expect-file out.csv" of case dos: a byte-order mark and CR LF lines,
        // which an expect block cannot hold because a record file holds no CR.
        dir.Write("topic/dos/out.csv", "\xEF\xBB\xBF" "a;\r\nb;\r\n");
    }
    std::vector<TE2ECase> Read(const std::string& text) {
        // Writes the text as topic.records and reads it with topic "topic", so cases are named
        // topic.<case> and expect-file looks in topic/<case>/.
        return ReadRecords(dir.Write("topic.records", text), "topic", dir.Path());
    }
    TempDir dir;
};

TEST_F(E2ERecords, ARecordGivesWhatACaseFolderGives) {
    // Two records give three cases: the products line makes plain one case per product (sqlite,
    // then postgresql), then dos on the default sqlite.
    const std::vector<TE2ECase> cases = Read(
        "# two cases\n"
        "case plain\n"
        "products sqlite postgresql\n"
        "command -AUTO a.etl X=1\n"
        "exit 1\n"
        "window 46030 46036\n"
        "\n"
        "script a.etl\n"
        "<CONFIG>\n"
        "\n"
        "</CONFIG>\n"
        "----\n"
        "ini\n"
        "[PARAMS]\n"
        "DATAINI=1\n"
        "SELECTED_STORES='001'\n"
        "[FORMATS]\n"
        "LOCALE=C\n"
        "----\n"
        "sql\n"
        "INSERT INTO store VALUES ('001');\n"
        "----\n"
        "expect out.txt\n"
        "line 1\n"
        "\n"
        "# not a comment\n"
        "----\n"
        "log\n"
        " EXPORT\n"
        "!Error\n"
        "----\n"
        "stderr\n"
        "(empty)\n"
        "----\n"
        "stdout\n"
        "== a\\.etl, pass 1\n"
        "!secret\n"
        "----\n"
        "case dos\n"
        "command -AUTO b.etl\n"
        "expect-file out.csv\n");
    ASSERT_EQ(cases.size(), 3u);
    const TE2ECase& plain = cases[0];
    EXPECT_EQ(plain.Error, "");
    EXPECT_EQ(plain.Name, "topic.plain");
    EXPECT_EQ(plain.Product, "sqlite");
    EXPECT_EQ(cases[1].Product, "postgresql");
    EXPECT_EQ(plain.Command, "-AUTO a.etl X=1");
    EXPECT_EQ(plain.Exit, 1);
    EXPECT_EQ(plain.Window, "46030 46036");
    EXPECT_EQ(plain.Scripts.at("a.etl"), "<CONFIG>\n\n</CONFIG>\n");
    // DATAINI is replaced where it stands, SELECTED_STORES is added at the end of [PARAMS] before
    // [LOG], and the unknown [FORMATS] section is appended at the end.
    EXPECT_EQ(plain.Settings,
              "[DATABASE]\nTYPE=@TYPE@\n[PARAMS]\nDATAINI=1\nSELECTED_STORES='001'\n[LOG]\nLOGTYPE=1\n[FORMATS]\nLOCALE=C\n");
    EXPECT_EQ(plain.DatabaseSQL, "CREATE TABLE store (code varchar(10));\n");
    EXPECT_EQ(plain.ExtraSQL, "INSERT INTO store VALUES ('001');\n");
    // Inside an expect block, blank lines and "#" lines are content, and each line gets its LF.
    EXPECT_EQ(plain.Expected.at("out.txt"), "line 1\n\n# not a comment\n");
    // Pattern lines are stored as written, leading blank and "!" included; only the runner gives
    // them meaning.
    EXPECT_EQ(plain.Log, (std::vector<std::string>{" EXPORT", "!Error"}));
    EXPECT_EQ(plain.Stderr, std::vector<std::string>{"(empty)"});
    EXPECT_EQ(plain.Stdout, (std::vector<std::string>{"== a\\.etl, pass 1", "!secret"}));
    // A record without a stdout block leaves the list empty, so its stdout goes unchecked.
    EXPECT_TRUE(cases[2].Stdout.empty());
    EXPECT_FALSE(plain.NoOutputs);
    EXPECT_EQ(cases[2].Name, "topic.dos");
    EXPECT_EQ(cases[2].Error, "");
    EXPECT_EQ(cases[2].Expected.at("out.csv"), "\xEF\xBB\xBF" "a;\r\nb;\r\n");
}

TEST_F(E2ERecords, ARecordThatCannotBeReadFailsNamingTheLine) {
    struct TBad {
        const char* Text;
        const char* Error;  // the end of the message
    };
    const TBad bad[] = {
        {"case a\nfrobnicate\n", ".records:2: unknown directive \"frobnicate\""},
        {"case a\nlog\n x\n", ".records:4: the block \"log\" has no \"----\" line"},
        {"case a\nexpect-file none.txt\n", "topic/a/none.txt"},
        {"case a\nexit one\n", ".records:2: exit takes a number"},
        {"case a\nproducts sqlite oracle\n", ".records:2: unknown product \"oracle\""},
        {"case a\nini\nDATAINI=1\n----\n", ".records:4: an ini block starts with a [SECTION] line"},
        {"case a b\n", ".records:1: a case name is letters, digits, \"-\" and \"_\""},
        {"case a\ncase a\n", ".records:2: a second case a"},
        {"case a\nexpect x\n1\n----\nexpect x\n2\n----\n", ".records:7: output x expected twice"},
        {"case a\nlog x\n----\n", ".records:2: \"log\" takes no argument"},
        {"case a\nsql\nx\r\n----\n", "the file holds a CR: records are LF lines"},
    };
    for (const TBad& item : bad) {
        SCOPED_TRACE(item.Text);
        const std::vector<TE2ECase> cases = Read(item.Text);
        // A refused record still yields a case carrying the message in Error, so it fails its own
        // test instead of vanishing.
        ASSERT_FALSE(cases.empty());
        EXPECT_TRUE(cases.back().Error.ends_with(item.Error)) << cases.back().Error;
    }
}

// A guide's example is a record: the reader sees the fences, the record
// reader the blocks they stand for, on the guide's own lines.
TEST_F(E2ERecords, AGuideExampleIsARecord) {
    const std::string guide =
        "# Writing scripts\n"
        "Prose with `code` and a list:\n"
        "- <!-- case inline --> is prose, not a directive\n"
        "<!-- case first -->\n"
        "<!-- exit 1 -->\n"
        "```sh command\n"
        "brevan-etl -AUTO a.etl X=1\n"
        "```\n"
        "The script `a.etl`:\n"
        "```xml script a.etl\n"
        "<CONFIG>\n"
        "```\n"
        "~~~text expect out.txt\n"
        "```\n"
        "~~~\n"
        "```text stderr\n"
        "brevan-etl: a.etl: Error (1:2) [x] a.b\n"
        "!- Error -\n"
        "```\n"
        "```text log\n"
        "(empty)\n"
        "```\n";
    // One output line per guide line: prose and the command's fences become blank, other closing
    // fences "----", and stderr and log text is escaped for the regex (". ( ) [ ]") while a
    // leading "!" keeps its meaning.
    EXPECT_EQ(GuideRecords(guide).Text,
              "\n\n\ncase first\nexit 1\n\ncommand -AUTO a.etl X=1\n\n\nscript a.etl\n<CONFIG>\n----\n"
              "expect out.txt\n```\n----\nstderr\nbrevan-etl: a\\.etl: Error \\(1:2\\) \\[x\\] a\\.b\n"
              "!- Error -\n----\nlog\n(empty)\n----\n");
    EXPECT_TRUE(GuideRecords(guide).Errors.empty());
    const std::vector<TE2ECase> cases = ReadGuide(dir.Write("scripts.md", guide), "guide-scripts", dir.Path());
    ASSERT_EQ(cases.size(), 1u);
    EXPECT_EQ(cases[0].Error, "");
    EXPECT_EQ(cases[0].Name, "guide-scripts.first");
    EXPECT_EQ(cases[0].Command, "-AUTO a.etl X=1");
    EXPECT_EQ(cases[0].Exit, 1);
    // A block's lines each end in LF, as in a record file.
    EXPECT_EQ(cases[0].Scripts.at("a.etl"), "<CONFIG>\n");
    // The ``` line inside the ~~~ fence is the expected output's only line.
    EXPECT_EQ(cases[0].Expected.at("out.txt"), "```\n");
}

TEST_F(E2ERecords, AGuideFenceOfNoExampleFailsNamingTheLine) {
    struct TBad {
        const char* Text;
        const char* Error;  // a part of the message
    };
    // Each entry pairs a guide text with part of its error, naming scripts.md and the guide line:
    // a fence naming only a language, a command not starting "brevan-etl", an unclosed fence
    // (named at its opening line), and an HTML comment line, which is always read as a directive.
    const TBad bad[] = {
        {"<!-- case a -->\n\n```xml\n<CONFIG>\n```\n", "scripts.md:3: a fenced block whose info string names no part of an example (\"```<language> <part>\")"},
        {"<!-- case a -->\n```sh command\n./brevan-etl -AUTO a.etl\n```\n", "scripts.md:3: a command block holds one line \"brevan-etl <arguments>\""},
        {"<!-- case a -->\n```text expect x\n", "scripts.md:2: a fenced block without its closing fence"},
        {"<!-- case a -->\n```text expect\nx\n```\n", "scripts.md:2: \"expect\" needs a file name"},
        {"<!-- case a -->\n<!-- a remark -->\n", "scripts.md:2: unknown directive \"a\""},
    };
    for (const TBad& item : bad) {
        SCOPED_TRACE(item.Text);
        const std::vector<TE2ECase> cases = ReadGuide(dir.Write("scripts.md", item.Text), "guide-scripts", dir.Path());
        ASSERT_FALSE(cases.empty());
        // find rather than ends_with: the message starts with the guide's path and may go on past
        // the quoted part.
        EXPECT_NE(cases.back().Error.find(item.Error), std::string::npos) << cases.back().Error;
    }
}

}  // namespace
}  // namespace brevan::test
