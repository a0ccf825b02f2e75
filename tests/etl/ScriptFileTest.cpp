/*
 * Tests how a script definition is loaded and what its CONFIG section yields. LoadScriptDefinition
 * reads a script file in any of several text encodings, or one encrypted by EncodeFile, and
 * refuses paths that are not regular files; the loaded text matches what PrepareDefinitionText
 * produces. ReadScriptRunConfig then reads from that text the output type, the day and store
 * flags, the command to run after the file, the log table and the grouping statement. Fixtures
 * come from the BREVAN_FIXTURES folder, and every encoding of the sales fixture must give the same
 * definition.
 */
#include "etl/ScriptFile.h"
#include "export/WriterRegistry.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "app/EncryptedFile.h"
#include "query/Sections.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brevan {
namespace {

using test::TempDir;

// Path of an etl fixture under the BREVAN_FIXTURES folder.
std::string Fixture(const std::string& name) { return std::string(BREVAN_FIXTURES) + "/etl/" + name; }

using test::MessageOf;

// The same script saved as plain text in four encodings; each must load to the same definition.
const char* const PlainForms[] = {"vendas.etl", "vendas-cp1252.etl", "vendas-utf16.etl", "vendas-utf8bom.etl"};

TEST(ScriptFile, EveryTextEncodingGivesTheSameDefinition) {
    const std::string expected = LoadScriptDefinition(Fixture("vendas.etl"));
    // Accented letters and the dash survive, so every encoding is decoded to one common form.
    EXPECT_NE(expected.find("Vendas diárias por loja — exportação"), std::string::npos);
    // The fixture closes this tag with a backslash; loading turns it into a normal closing tag,
    // and the check below confirms no backslash form is left.
    EXPECT_NE(expected.find("</Separate_By_Day>"), std::string::npos);
    EXPECT_NE(expected.find("  </SQL>\r\n"), std::string::npos);
    EXPECT_EQ(expected.find("<\\"), std::string::npos);
    for (const char* name : PlainForms) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadScriptDefinition(Fixture(name)), expected);
    }
}

TEST(ScriptFile, EncryptedScriptGivesTheDefinitionOfItsPlainSource) {
    TempDir dir;
    for (const char* name : PlainForms) {
        SCOPED_TRACE(name);
        std::string encrypted = dir.File(std::string("enc-") + name);
        EncodeFile(Fixture(name), encrypted);
        // An encoded file starts with EncryptedFileMarker. Asserting this before loading makes a
        // failure point at EncodeFile rather than at the loader.
        ASSERT_EQ(static_cast<unsigned char>(TempDir::Read(encrypted).at(0)), EncryptedFileMarker);
        EXPECT_EQ(LoadScriptDefinition(encrypted), LoadScriptDefinition(Fixture(name)));
    }
    // Same run keys too.
    std::string encrypted = dir.File("enc-vendas.etl");
    // Only LOJA is passed as a parameter name and there is no store columns callback, so the
    // grouping text depends on the definition alone.
    TScriptRunConfig a = ReadScriptRunConfig(LoadScriptDefinition(encrypted), {"LOJA"}, nullptr);
    TScriptRunConfig b = ReadScriptRunConfig(LoadScriptDefinition(Fixture("vendas.etl")), {"LOJA"}, nullptr);
    EXPECT_EQ(a.GroupSQLText, b.GroupSQLText);
    EXPECT_EQ(a.ExportType, "csv");
}

TEST(ScriptFile, MissingFile) {
    TempDir dir;
    const std::string missing = dir.File("nada.etl");
    // The message quotes the path, and the error is an EFileError, so callers can catch file
    // problems apart from other errors.
    EXPECT_EQ(MessageOf([&] { LoadScriptDefinition(missing); }), "File \"" + missing + "\" not found.");
    EXPECT_THROW(LoadScriptDefinition(missing), EFileError);
}

// Only a path that resolves to a regular file is read as a script; anything
// else is refused without being read (a FIFO would block the run forever).
TEST(ScriptFile, APathThatIsNoRegularFileIsRefusedUnread) {
    TempDir dir;
    const std::string fifo = dir.File("fila.etl"), link = dir.File("ligacao.etl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The link points at a file that is never created, so it dangles.
    ASSERT_EQ(::symlink(dir.File("nada.etl").c_str(), link.c_str()), 0);
    const std::pair<std::string, std::string> cases[] = {
        {dir.Path(), "File \"" + dir.Path() + "\" is a folder, not a script file"},
        {fifo, "File \"" + fifo + "\" is not a regular file (a FIFO), so it is not read as a script"},
        {"/dev/null", "File \"/dev/null\" is not a regular file (a character device), so it is not read as a script"},
        {link, "File \"" + link + "\" not found: it is a symbolic link to \"" + dir.File("nada.etl") +
                   "\", which does not exist"},
    };
    // Each kind is named in its own message: folder, FIFO, character device, and a dangling link
    // together with its target.
    for (const auto& [path, message] : cases) {
        EXPECT_EQ(MessageOf([&] { LoadScriptDefinition(path); }), message);
        EXPECT_THROW(LoadScriptDefinition(path), EFileError);
    }
    // A link to a script is read as the script.
    ASSERT_EQ(::symlink(Fixture("vendas.etl").c_str(), dir.File("vendas.etl").c_str()), 0);
    // A link to an existing script is followed and loads like the script itself.
    EXPECT_EQ(LoadScriptDefinition(dir.File("vendas.etl")), LoadScriptDefinition(Fixture("vendas.etl")));
}

TEST(ScriptFile, DamagedEncryptedFileFailsWithAnError) {
    TempDir dir;
    std::string file = dir.File("bad.etl");
    EncodeFile(Fixture("vendas.etl"), file);
    std::string bytes = TempDir::Read(file);
    // Half of an encoded file, and then its first three bytes alone, must each raise an Exception
    // rather than load partial text.
    dir.Write("bad.etl", bytes.substr(0, bytes.size() / 2));
    EXPECT_THROW(LoadScriptDefinition(file), Exception);
    dir.Write("header.etl", bytes.substr(0, 3));  // the encrypted header alone
    EXPECT_THROW(LoadScriptDefinition(dir.File("header.etl")), Exception);
}

TEST(ScriptFile, DefinitionTextCases) {
    struct Case {
        const char* text;
        const char* definition;
    };
    // Bare LF and bare CR become CRLF, existing CRLF stays, and non-empty text gets a final CRLF.
    // Each "<\" becomes "</" while a backslash not after "<" stays, so "<\<\\" gives "</</\" plus
    // CRLF. Empty text stays empty.
    const Case cases[] = {
        {"a\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb\n\nc", "a\r\nb\r\n\r\nc\r\n"},
        {"<A>x<\\A>", "<A>x</A>\r\n"},
        {"<\\<\\\\", "</</\\\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PrepareDefinitionText(c.text), c.definition) << c.text;
}

// Wraps keys in a CONFIG section with CRLF lines, as a loaded definition has them.
std::string WithConfig(const std::string& keys) { return "<CONFIG>\r\n" + keys + "\r\n</CONFIG>\r\n"; }

TEST(ScriptRunConfig, OutputTypes) {
    struct Case {
        const char* keys;
        const char* exportType;
        bool hasWriter;
    };
    // Tag names match in any letter case. The value is trimmed of blanks, tabs and line breaks,
    // lower-cased and checked against the writer registry. A blank or missing type gives xml,
    // while an unknown type such as cvs is kept as written and has no writer.
    const Case cases[] = {
        {"<OUTPUTYPE> CSV </OUTPUTYPE>", "csv", true},
        {"<outputype>fixed</outputype>", "fixed", true},
        {"<OutPutype>\r\n\tDataBase\r\n</OUTPUTYPE>", "database", true},
        {"<OUTPUTYPE>Xml</OUTPUTYPE>", "xml", true},
        {"<OUTPUTYPE>txt</OUTPUTYPE>", "txt", true},
        {"<OUTPUTYPE>  </OUTPUTYPE>", "xml", true},
        {"<OUTPUTYPE>c sv</OUTPUTYPE>", "c sv", false},
        {"<OUTPUTYPE>cvs</OUTPUTYPE>", "cvs", false},
        {"", "xml", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TScriptRunConfig config = ReadScriptRunConfig(WithConfig(c.keys), {}, nullptr);
        EXPECT_EQ(config.ExportType, c.exportType);
        EXPECT_EQ(WriterRegistered(config.ExportType), c.hasWriter);
    }
}

TEST(ScriptRunConfig, TrueFlags) {
    struct Case {
        const char* value;
        bool on;
    };
    // Only the word true, in any letter case and with surrounding blanks, turns a flag on; yes, 1
    // and near spellings do not.
    const Case cases[] = {
        {"TRUE", true}, {"true", true}, {" True \r\n", true}, {"yes", false},
        {"1", false},   {"", false},    {"truee", false},     {"t rue", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string day = WithConfig(std::string("<SEPARATE_BY_DAY>") + c.value + "</SEPARATE_BY_DAY>");
        EXPECT_EQ(ReadScriptRunConfig(day, {}, nullptr).FileByDay, c.on);
        int asked = 0;
        // Counts the requests for store columns: once when SEPARATE_BY_STORE is on and never
        // otherwise, so the callback runs only when a store statement is built.
        auto columns = [&asked] {
            ++asked;
            return std::vector<TStoreColumn>{{"CODE", false}};
        };
        std::string store = WithConfig(std::string("<SEPARATE_BY_STORE>") + c.value + "</SEPARATE_BY_STORE>");
        TScriptRunConfig config = ReadScriptRunConfig(store, {}, columns);
        EXPECT_EQ(asked, c.on ? 1 : 0);
        EXPECT_EQ(config.GroupSQLText.find("FROM STORE") != std::string::npos, c.on);
    }
    // Without the key, FileByDay is false.
    EXPECT_FALSE(ReadScriptRunConfig(WithConfig(""), {}, nullptr).FileByDay);
}

TEST(ScriptRunConfig, ExecuteAndLogTable) {
    struct Case {
        const char* keys;
        std::optional<std::string> execute;
        const char* logTable;
    };
    // EXECUTE is trimmed but keeps its letter case. An empty tag gives an empty string while a
    // missing tag gives nullopt, so absent and blank can be told apart. LOG_DB_TABLE is trimmed
    // and kept as one string.
    const Case cases[] = {
        // Paths keep their letter case: file systems here are case-sensitive.
        {"<EXECUTE>  /opt/Tools/Send.SH \r\n</EXECUTE>", "/opt/Tools/Send.SH", ""},
        {"<EXECUTE></EXECUTE>", "", ""},
        {"", std::nullopt, ""},
        {"<LOG_DB_TABLE> ETL_LOG;vendas;FALSE </LOG_DB_TABLE>", std::nullopt, "ETL_LOG;vendas;FALSE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TScriptRunConfig config = ReadScriptRunConfig(WithConfig(c.keys), {}, nullptr);
        EXPECT_EQ(config.ExecuteAfterFile, c.execute);
        EXPECT_EQ(config.LogToDB, c.logTable);
    }
}

// Expected store statement for parameters LOJA and DATAINI. Each parameter becomes a varchar cast
// after the two date casts. Then come the callback's columns, those flagged false first and then
// those flagged true, each group in given order: CODE, PHOTO, NAME, NOTES becomes CODE, NAME,
// PHOTO, NOTES. Last comes a SCRIPT block that adds a WHERE on SELECTED_STORES when that parameter
// is set.
const std::string StoreSQL =
    " select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM, "
    " cast(:LOJA as varchar(250)) LOJA, "
    " cast(:DATAINI as varchar(250)) DATAINI, "
    " STORE.CODE, STORE.NAME, STORE.PHOTO, STORE.NOTES"
    " FROM STORE "
    " \t<SCRIPT> "
    " \t\tprogram InternalStoreSelection; "
    " \t \tbegin "
    " \t\t  if( not GetParamIsNull('SELECTED_STORES') ) then "
    " \t\t\t  writeln(' WHERE CODE in ('+GetParam('SELECTED_STORES').Value+')  ' )"
    " \t\t end. "
    " \t</SCRIPT> ";

// With neither a store flag nor a SEPARATE_BY_SQL key, the grouping statement selects one row of
// the parameter casts.
const std::string SingleRowSQL =
    "select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM "
    ",  cast(:LOJA as varchar(250)) LOJA"
    ",  cast(:DATAINI as varchar(250)) DATAINI"
    " from RDB$DATABASE";

TEST(ScriptRunConfig, GroupingStatement) {
    const std::vector<std::string> params = {"LOJA", "DATAINI"};
    auto columns = [] {
        return std::vector<TStoreColumn>{{"CODE", false}, {"PHOTO", true}, {"NAME", false}, {"NOTES", true}};
    };
    const std::string bySQL = "<SEPARATE_BY_SQL> select CODE from STORE </SEPARATE_BY_SQL>";
    const std::string byStore = "<SEPARATE_BY_STORE>true</SEPARATE_BY_STORE>";
    struct Case {
        std::string definition;
        std::string group;
        bool hasConfig;
    };
    // SEPARATE_BY_SQL takes precedence over SEPARATE_BY_STORE. An empty SEPARATE_BY_SQL gives an
    // empty statement rather than falling back. A definition without CONFIG gives no statement and
    // HasConfig false.
    const Case cases[] = {
        {WithConfig(bySQL), "select CODE from STORE", true},
        {WithConfig(byStore + bySQL), "select CODE from STORE", true},  // the statement wins
        {WithConfig(byStore), StoreSQL, true},
        {WithConfig(""), SingleRowSQL, true},
        {WithConfig("<SEPARATE_BY_SQL></SEPARATE_BY_SQL>"), "", true},
        {"<DATASET></DATASET>", "", false},  // no CONFIG: no grouping statement at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        TScriptRunConfig config = ReadScriptRunConfig(c.definition, params, columns);
        EXPECT_EQ(config.GroupSQLText, c.group);
        EXPECT_EQ(config.HasConfig, c.hasConfig);
    }
    // The store statement's script block is a section the script run can find.
    EXPECT_EQ(GetSectionText(StoreSQL, "SCRIPT").substr(0, 30), "program InternalStoreSelection");
    // With no parameter names only the two date casts remain, followed by two spaces before the
    // from clause.
    EXPECT_EQ(SingleRowGroupSQL({}),
              "select cast(:DATAINI as date) DATAINI , cast(:DATAFIM as date) DATAFIM  from RDB$DATABASE");
}

TEST(ScriptRunConfig, UnclosedSectionsReportTheTag) {
    struct Case {
        std::string definition;
        const char* message;
    };
    // A missing close tag, whether for CONFIG or for a key inside it, raises an error that names
    // that close tag.
    const Case cases[] = {
        {"<CONFIG>\r\n<OUTPUTYPE>csv</OUTPUTYPE>", "Tag \"</CONFIG>\" not found."},
        {WithConfig("<OUTPUTYPE>csv"), "Tag \"</OUTPUTYPE>\" not found."},
        {WithConfig("<SEPARATE_BY_SQL>select 1"), "Tag \"</SEPARATE_BY_SQL>\" not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        EXPECT_EQ(MessageOf([&] { ReadScriptRunConfig(c.definition, {}, nullptr); }), c.message);
    }
    EXPECT_EQ(MessageOf([] { ReadScriptRunConfig(LoadScriptDefinition(Fixture("unclosed-config.etl")), {}, nullptr); }),
              "Tag \"</CONFIG>\" not found.");
}

TEST(ScriptRunConfig, FixtureScripts) {
    TScriptRunConfig vendas = ReadScriptRunConfig(LoadScriptDefinition(Fixture("vendas.etl")), {"LOJA"},
                                                  [] { return std::vector<TStoreColumn>{{"CODE", false}}; });
    EXPECT_TRUE(vendas.HasConfig);
    EXPECT_EQ(vendas.ExportType, "csv");
    EXPECT_TRUE(vendas.FileByDay);  // closed with a backslash, lower-case tags
    EXPECT_EQ(vendas.ExecuteAfterFile, "/opt/Tools/Send.SH");
    EXPECT_EQ(vendas.LogToDB, "ETL_LOG;vendas;FALSE");
    EXPECT_NE(vendas.GroupSQLText.find(" STORE.CODE FROM STORE "), std::string::npos);
    // ReadConfigKey matches a lower-case key name and returns the value as written.
    EXPECT_EQ(ReadConfigKey(LoadScriptDefinition(Fixture("vendas.etl")), "filename"), "vendas_#DATAINI#.csv");

    // A script without CONFIG still reads, with xml as the type, no day split and no grouping
    // statement.
    TScriptRunConfig bare = ReadScriptRunConfig(LoadScriptDefinition(Fixture("no-config.etl")), {"LOJA"}, nullptr);
    EXPECT_FALSE(bare.HasConfig);
    EXPECT_EQ(bare.ExportType, "xml");
    EXPECT_FALSE(bare.FileByDay);
    EXPECT_EQ(bare.GroupSQLText, "");
    // ReadConfigKey gives nullopt when there is no CONFIG section to look in.
    EXPECT_EQ(ReadConfigKey(LoadScriptDefinition(Fixture("no-config.etl")), "OUTPUTYPE"), std::nullopt);
}

}  // namespace
}  // namespace brevan
