// The parameter dialog's model: declarations in, controls out; operator
// answers in, the values document out, as AssignXMLParamValues binds it.
#include "query/ParamDialogModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "CommaLocale.h"
#include "ErrorMessage.h"
#include "query/SQLParser.h"
#include "rtl/DateTime.h"
#include "support/DACTestDatabase.h"

namespace brevan {
namespace {

using Kind = TParamControlKind;

// The declarations document of a declaration block, completed by the parser.
std::string Declarations(const std::string& block, TSQLParser& parser) {
    // Wraps the block in a bare SELECT so the parser reads it as the statement's PARAMS, then
    // joins the completed declarations that GetParamsAsXML writes. The parser comes from the
    // caller so that a database can be set on it first, as the SELECT-filled lists need.
    parser.Parse("SELECT 1 <PARAMS>" + block + "</PARAMS>");
    TStringList lines;
    parser.GetParamsAsXML(lines);
    return lines.Text();
}

// Report mode is the default, the mode whose buttons include Print; only
// CaptionButtonsAndQueryMode asks for the query mode.
TParamDialogModel Model(const std::string& block, TParamDialogMode mode = TParamDialogMode::mdReport) {
    TSQLParser parser;
    return ReadParamDialogModel(Declarations(block, parser), mode);
}

// Builds the expected values document with its exact spacing and CRLF line ends, one member to a
// line, so tests compare the generated text byte for byte.
std::string Document(const std::vector<std::string>& members) {
    std::string out = "<value>  <struct>\r\n";
    for (const std::string& member : members)
        out += member + "\r\n";
    return out + "</struct> </value>\r\n";
}

// Example: Member("P", "int", "7") gives "<member> <name>P</name> <value><int>7</int></value>
// </member>", the value wrapped in an element named by its type.
std::string Member(const std::string& name, const std::string& type, const std::string& value) {
    return "<member> <name>" + name + "</name> <value><" + type + ">" + value + "</" + type + "></value>  </member>";
}

// Runs the body in the C locale and again where numbers are written "1,5".
void InBothLocales(const std::function<void()>& body) {
    // The first run is in the C locale and is checked before any locale change.
    body();
    test::CommaLocale locale;
    std::string reason;
    // A failure that gives a reason skips the test, leaving the first run's results standing. A
    // failure with an empty reason fails the test instead. GTEST_SKIP and FAIL both return from
    // this function, so the second run never happens then.
    if (!locale.Enter(reason)) {
        if (!reason.empty())
            GTEST_SKIP() << reason;
        FAIL() << "locale " << test::CommaLocaleName << " could not be generated";
    }
    // Failures from the second run carry the locale's name, which tells them apart from failures
    // in the first run.
    SCOPED_TRACE(test::CommaLocaleName);
    body();
}

using Codes = std::vector<std::string>;
// A case holding Keep sets no answer, so its document shows exactly what InitialAnswers produced.
constexpr std::nullopt_t Keep = std::nullopt;  // the answer is the control's initial one
// A date with no time part; the date and time cases add a time of day to it.
const TDateTime Jan5 = EncodeDate(2013, 1, 5);

// Each case declares one parameter. It gives the control expected from that declaration, an
// optional answer to replace the initial one, and the member expected in the values document.
struct ControlCase {
    const char* Param;  // the inside of one param element named P
    Kind ExpectedKind;
    TParamRect Place;
    TParamAnswer Initial;
    std::optional<TParamAnswer> Answer;
    const char* Type;   // the member's type element
    const char* Value;  // and its text
};

// The cases show how declarations become controls. Default sizes differ by kind: list 200x21,
// checklist and tree 200x200 and 100x100, text 100x21, checkbox 130x21. A two-number position
// keeps the default width and height. "2,INVERT" selects every code but 2. A default that is no
// code (9) falls back to the first code, "1". Numbers are trimmed and written with a dot. A date
// is written with its time dropped. A time is written on 18991230, whatever date the answer
// carries.
const ControlCase ControlCases[] = {
    {"<type>multiple</type><values>A=1;B=2;C=3</values><defaultvalue>1,3</defaultvalue><position>10,20</position>",
     Kind::pkCheckList, {10, 20, 200, 200}, TParamAnswer::Codes({"1", "3"}), TParamAnswer::Codes({"3", "7"}),
     "string", "3,7"},
    {"<type>multiple</type><values>A=1;B=2;C=3</values><defaultvalue>ALL</defaultvalue>", Kind::pkCheckList,
     {0, 0, 200, 200}, TParamAnswer::Codes({"1", "2", "3"}), Keep, "string", "1,2,3"},
    {"<type>multiple</type><values>A=1;B=2;C=3</values><defaultvalue>2,INVERT</defaultvalue>", Kind::pkCheckList,
     {0, 0, 200, 200}, TParamAnswer::Codes({"1", "3"}), TParamAnswer::Codes({}), "string", ""},
    {"<type>single</type><values>Yes=1;No=0</values><defaultvalue>0</defaultvalue>", Kind::pkList, {0, 0, 200, 21},
     TParamAnswer::Text("0"), Keep, "string", "0"},
    {"<type>single</type><values>Yes=1;No=0</values><defaultvalue>9</defaultvalue>", Kind::pkList, {0, 0, 200, 21},
     TParamAnswer::Text("1"), TParamAnswer(), "string", ""},
    {"<type>integer</type><position>5,6,70</position><defaultvalue>42</defaultvalue>", Kind::pkInteger,
     {5, 6, 70, 21}, TParamAnswer::Text("42"), TParamAnswer::Text(" -17 "), "int", "-17"},
    {"<type>integer</type>", Kind::pkInteger, {0, 0, 100, 21}, TParamAnswer::Text(""), TParamAnswer::Text("  "),
     "int", ""},
    {"<type>largeint</type>", Kind::pkLargeInt, {0, 0, 100, 21}, TParamAnswer::Text(""),
     TParamAnswer::Text("9007199254740993"), "i8", "9007199254740993"},
    {"<type>float</type><defaultvalue>2.5</defaultvalue>", Kind::pkFloat, {0, 0, 100, 21}, TParamAnswer::Text("2.5"),
     TParamAnswer::Text("1234567,89"), "double", "1234567.89"},
    {"<type>float</type>", Kind::pkFloat, {0, 0, 100, 21}, TParamAnswer::Text(""), TParamAnswer::Text("-0.1"),
     "double", "-0.1"},
    {"<type>string</type><defaultvalue>a &lt; b</defaultvalue>", Kind::pkText, {0, 0, 100, 21},
     TParamAnswer::Text("a < b"), Keep, "string", "a &lt; b"},
    {"<type>string</type>", Kind::pkText, {0, 0, 100, 21}, TParamAnswer::Text(""),
     TParamAnswer::Text("x</string><string>y & z"), "string", "x&lt;/string&gt;&lt;string&gt;y &amp; z"},
    {"<type>color</type><position>1,2,3,4</position>", Kind::pkText, {1, 2, 3, 4}, TParamAnswer::Text(""),
     TParamAnswer::Text("red"), "string", "red"},
    {"<type>date</type><defaultvalue>20130105T14:07:00</defaultvalue>", Kind::pkDate, {0, 0, 100, 21},
     TParamAnswer::Date(Jan5 + EncodeTime(14, 7, 0, 0)), Keep, "dateTime.iso8601", "20130105T00:00:00"},
    {"<type>time</type><defaultvalue>14:07:00</defaultvalue>", Kind::pkTime, {0, 0, 100, 21},
     TParamAnswer::Date(EncodeTime(14, 7, 0, 0)), TParamAnswer::Date(Jan5 + EncodeTime(6, 5, 4, 0)),
     "dateTime.iso8601", "18991230T06:05:04"},
    {"<type>time</type>", Kind::pkTime, {0, 0, 100, 21}, TParamAnswer(), Keep, "dateTime.iso8601", ""},
    {"<type>checkbox</type><defaultvalue>1</defaultvalue>", Kind::pkCheckBox, {0, 0, 130, 21},
     TParamAnswer::Checked(true), Keep, "int", "1"},
    {"<type>checkbox</type>", Kind::pkCheckBox, {0, 0, 130, 21}, TParamAnswer::Checked(false), Keep, "int", "0"},
    {"<type>tree</type><defaultvalue>5</defaultvalue><values>"
     "<item><id>1</id><parent_id>0</parent_id><text>All</text></item>"
     "<item><id>5</id><parent_id>1</parent_id><text>North</text></item></values>",
     Kind::pkCheckTree, {0, 0, 100, 100}, TParamAnswer::Codes({"5"}), TParamAnswer::Codes({"1", "5"}), "string",
     "1,5 "},
    {"<type>combotree</type><values><item><id>1</id><parent_id>0</parent_id><text>All</text></item></values>",
     Kind::pkDropDownTree, {0, 0, 100, 50}, TParamAnswer(), TParamAnswer::Text("1"), "string", "1"},
};

// Both locales must give the same controls and documents. An ASSERT failing inside the lambda
// returns from the lambda, which skips the remaining cases as well.
TEST(ParamDialogModel, ControlsAndTheirValuesDocument) {
    InBothLocales([] {
        for (const ControlCase& c : ControlCases) {
            SCOPED_TRACE(c.Param);
            const TParamDialogModel model = Model(std::string("<param><name>P</name>") + c.Param + "</param>");
            ASSERT_EQ(model.Controls.size(), 1u);
            const TParamControl& control = model.Controls[0];
            EXPECT_EQ(control.Name, "P");
            EXPECT_EQ(control.Kind, c.ExpectedKind);
            EXPECT_EQ(control.Place, c.Place);
            EXPECT_TRUE(control.Initial == c.Initial);
            // InitialAnswers fills one answer from each control's Initial; only a case with an
            // Answer replaces entry 0.
            TParamDialogAnswers answers = InitialAnswers(model);
            if (c.Answer)
                answers.Values[0] = *c.Answer;
            EXPECT_EQ(ParamValuesDocument(model, answers), Document({Member("P", c.Type, c.Value)}));
        }
    });
}

// The values document must bind back through AssignXMLParamValues to exactly the typed text. The
// forged text tries to close the T member and add a second N member. The bound count of 2 and the
// T value show it stays one escaped string.
TEST(ParamDialogModel, ValuesSurviveTheRoundTripExactly) {
    const TParamDialogModel model = Model("<param><name>T</name><type>string</type></param>"
                                          "<param><name>N</name><type>float</type></param>");
    for (const char* text : {"a<b", "&", "&amp;", "x</string></value></member><member><name>N</name><value>"
                                                  "<string>forged</string></value></member>",
                             "'\"<>&lt;"}) {
        SCOPED_TRACE(text);
        TParamDialogAnswers answers = InitialAnswers(model);
        answers.Values[0] = TParamAnswer::Text(text);
        // "0,1" uses a comma as the decimal mark and must still bind as 0.1, even though this test
        // runs only in the current locale.
        answers.Values[1] = TParamAnswer::Text("0,1");
        TDACParams bound;
        AssignXMLParamValues(ParamValuesDocument(model, answers), bound);
        ASSERT_EQ(bound.Count(), 2);
        EXPECT_EQ(bound.ParamByName("T").AsString(), text);
        EXPECT_EQ(bound.ParamByName("N").AsFloat(), 0.1);
    }
}

// "now" is the moment the model is read; a date declared without a default
// gets the moment the declarations were completed, to the second.
TEST(ParamDialogModel, DateDefaultNow) {
    // The two readings bracket the model's reading, so a "now" default must fall between them.
    const TDateTime before = Now();
    const TParamDialogModel model = Model("<param><name>D</name><type>date</type><defaultvalue>now</defaultvalue>"
                                          "</param><param><name>E</name><type>date</type></param>");
    const TDateTime after = Now();
    const TDateTime* now = model.Controls[0].Initial.AsDate();
    const TDateTime* completed = model.Controls[1].Initial.AsDate();
    ASSERT_NE(now, nullptr);
    ASSERT_NE(completed, nullptr);
    EXPECT_GE(*now, before);
    EXPECT_LE(*now, after);
    // The completed moment is kept only to the second, so it may be up to one second earlier than
    // before.
    EXPECT_GE(*completed, before - EncodeTime(0, 0, 1, 0));
    EXPECT_LE(*completed, after);
}

// Each typed text is checked twice: TryParamNumberText must accept or refuse it, and the values
// document must then either contain the written form or throw. For example, ",5" is written "0.5"
// and "1.5E-7" is written "1.5e-07". Either a comma or a dot is accepted as the decimal mark, but
// a text with both, or with a space, is refused. Integers must fit 32 bits and large integers 64
// bits.
TEST(ParamDialogModel, NumberTexts) {
    struct Case {
        Kind ControlKind;
        const char* Typed;
        const char* Written;  // null: refused
    } const cases[] = {
        {Kind::pkFloat, " -1,5 ", "-1.5"},     {Kind::pkFloat, "+2", "2"},
        {Kind::pkFloat, "1234567.89", "1234567.89"}, {Kind::pkFloat, ",5", "0.5"},
        {Kind::pkFloat, "1e3", "1000"},        {Kind::pkFloat, "1.5E-7", "1.5e-07"},
        {Kind::pkFloat, "1.234,5", nullptr},   {Kind::pkFloat, "1,234.5", nullptr},
        {Kind::pkFloat, "1 234", nullptr},     {Kind::pkFloat, "abc", nullptr},
        {Kind::pkFloat, "1e", nullptr},        {Kind::pkFloat, "1e999", nullptr},
        {Kind::pkFloat, "--1", nullptr},       {Kind::pkFloat, ".", nullptr},
        {Kind::pkInteger, "+12", "12"},        {Kind::pkInteger, "-2147483648", "-2147483648"},
        {Kind::pkInteger, "1.5", nullptr},     {Kind::pkInteger, "1,0", nullptr},
        {Kind::pkInteger, "12a", nullptr},     {Kind::pkInteger, "2147483648", nullptr},
        {Kind::pkInteger, "$FF", nullptr},     {Kind::pkLargeInt, "9223372036854775807", "9223372036854775807"},
        {Kind::pkLargeInt, "9223372036854775808", nullptr},
    };
    const TParamDialogModel model = Model("<param><name>I</name><type>integer</type></param>"
                                          "<param><name>L</name><type>largeint</type></param>"
                                          "<param><name>F</name><type>float</type></param>");
    // The same texts must give the same results when the locale writes numbers with a comma.
    InBothLocales([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Typed);
            std::string written;
            EXPECT_EQ(TryParamNumberText(c.ControlKind, c.Typed, written), c.Written != nullptr);
            // Maps the case's kind to the position of I, L or F in the model, which follows
            // declaration order.
            const int index = c.ControlKind == Kind::pkInteger ? 0 : c.ControlKind == Kind::pkLargeInt ? 1 : 2;
            TParamDialogAnswers answers = InitialAnswers(model);
            answers.Values[index] = TParamAnswer::Text(c.Typed);
            if (c.Written) {
                EXPECT_EQ(written, c.Written);
                // Searching for ">written</" checks that the written form is the whole text of an
                // element, not just part of one.
                EXPECT_NE(ParamValuesDocument(model, answers).find(std::string(">") + c.Written + "</"),
                          std::string::npos);
            } else {
                // A refused text is reported when the document is built, naming both the typed
                // text and the parameter.
                EXPECT_EQ(test::MessageOf([&] { ParamValuesDocument(model, answers); }),
                          std::string("Invalid number \"") + c.Typed + "\" for parameter " +
                              model.Controls[index].Name);
            }
        }
    });
}

// A text answer given to a date control is refused while the document is built, and the message
// names the parameter.
TEST(ParamDialogModel, AnswerOfTheWrongKindNamesTheParameter) {
    const TParamDialogModel model = Model("<param><name>D</name><type>date</type></param>");
    TParamDialogAnswers answers = InitialAnswers(model);
    answers.Values[0] = TParamAnswer::Text("yesterday");
    EXPECT_EQ(test::MessageOf([&] { ParamValuesDocument(model, answers); }), "Parameter D expects a date");
}

TEST(ParamDialogModel, DeclarationWithoutTypeAndMalformedDocuments) {
    // A declaration without a type fails when the model is read. An unbalanced document fails with
    // the reader's own message. An empty document gives a model with no controls instead of an
    // error.
    EXPECT_EQ(test::MessageOf([] { Model("<param><name>P</name></param>"); }), "\"type\" node not found.");
    EXPECT_EQ(test::MessageOf([] { ReadParamDialogModel("<params><param><name>P</name></params>"); }),
              "Expected </param> found '/params'");
    EXPECT_TRUE(ReadParamDialogModel("").Controls.empty());
}

TEST(ParamDialogModel, CaptionButtonsAndQueryMode) {
    const std::string block = "<label>Sales &amp; stock</label><param><name>P</name><type>string</type></param>";
    const TParamDialogModel report = Model(block);
    // The label's entity is decoded, so the caption holds a plain "&".
    EXPECT_EQ(report.Caption, "Sales & stock");
    const TParamDialogButtons reportButtons = report.Buttons();
    EXPECT_TRUE(reportButtons.PrintVisible);
    EXPECT_EQ(reportButtons.PrintCaption, "&Print");
    EXPECT_EQ(reportButtons.PreviewCaption, "P&review");
    EXPECT_EQ(reportButtons.CancelCaption, "&Cancel");

    // Query mode hides Print and relabels the preview button "&OK", while Cancel stays as in
    // report mode.
    const TParamDialogButtons queryButtons = Model(block, TParamDialogMode::mdQuery).Buttons();
    EXPECT_FALSE(queryButtons.PrintVisible);
    EXPECT_EQ(queryButtons.PreviewCaption, "&OK");
    EXPECT_EQ(queryButtons.CancelCaption, "&Cancel");
    EXPECT_EQ(ParamDialogPrintResult, "report/print");
    EXPECT_EQ(ParamDialogPreviewResult, "report/preview");
}

// A group splits its parameters into pages. S names its page "Stores", and the tab labelled STORES
// puts T on that same page 0, so the model keeps no dialog tabs. R's label makes the page
// "Region", and U ends on a third page, "Unknown". D lies outside the group and is always sent.
// Inside the group, only the active page sends answers; every other member goes out empty.
TEST(ParamDialogModel, GroupPagesSendOnlyTheActivePage) {
    const TParamDialogModel model =
        Model("<size>0,400</size>"
              "<param><name>D</name><type>string</type><label>Day</label><visible>false</visible></param>"
              "<group><label>Where</label><position>10,40,300,150</position>"
              "<param><name>S</name><type>single</type><groupname>Stores</groupname><values>A=1</values></param>"
              "<param><name>R</name><type>string</type><label>Region</label><saveconf>true</saveconf></param>"
              "<tab><label>STORES</label><param><name>T</name><type>integer</type></param></tab>"
              "<param><name>U</name><type>string</type></param>"
              "</group>");
    EXPECT_TRUE(model.Tabs.empty());
    EXPECT_EQ(model.Panel.Controls, std::vector<int>{0});
    EXPECT_EQ(model.Panel.Groups, std::vector<int>{0});
    ASSERT_EQ(model.Groups.size(), 1u);
    const TParamGroup& group = model.Groups[0];
    EXPECT_EQ(group.Caption, "Where");
    EXPECT_EQ(group.Place, (TParamRect{10, 40, 300, 150}));
    ASSERT_EQ(group.Pages.size(), 3u);
    EXPECT_EQ(group.Pages[0].Caption, "Stores");
    EXPECT_EQ(group.Pages[0].Controls, (std::vector<int>{1, 3}));
    EXPECT_EQ(group.Pages[1].Caption, "Region");
    EXPECT_EQ(group.Pages[2].Caption, "Unknown");
    EXPECT_FALSE(model.Controls[0].Visible);
    // The control lookup ignores case: "r" finds R.
    EXPECT_TRUE(model.Control("r")->SaveConf);
    EXPECT_EQ(model.Control("T")->GroupPage, 0);
    // The width 310 is the group's left 10 plus its width 300. The height is the declared 400,
    // since the group ends at 190. ClientSize adds 20 to the width and 50 to the height.
    EXPECT_EQ(model.ContentSize, (TParamSize{310, 400}));
    EXPECT_EQ(model.ClientSize(), (TParamSize{330, 450}));

    // U is answered "u" but never appears in either document, because its page, index 2, is never
    // made active.
    TParamDialogAnswers answers = InitialAnswers(model);
    answers.Values[0] = TParamAnswer::Text("mon");
    answers.Values[2] = TParamAnswer::Text("north");
    answers.Values[3] = TParamAnswer::Text("7");
    answers.Values[4] = TParamAnswer::Text("u");
    const std::string D = Member("D", "string", "mon");
    EXPECT_EQ(ParamValuesDocument(model, answers),
              Document({D, Member("S", "string", "1"), Member("R", "string", ""), Member("T", "int", "7"),
                        Member("U", "string", "")}));
    // Making page 1 active swaps which members carry answers: R now sends "north", while S and T
    // go out empty.
    answers.ActiveGroupPages[0] = 1;
    EXPECT_EQ(ParamValuesDocument(model, answers),
              Document({D, Member("S", "string", ""), Member("R", "string", "north"), Member("T", "int", ""),
                        Member("U", "string", "")}));
}

TEST(ParamDialogModel, DialogTabs) {
    // Each top-level tab lists its own controls and groups. A group positioned 0,0,0,0 gets the
    // default 200x200. Its parameters record the tab and group that hold them.
    const TParamDialogModel model = Model("<tab><label>One</label><param><name>A</name><type>string</type>"
                                          "<position>0,0,50,300</position></param></tab>"
                                          "<tab><label>Two</label><group><position>0,0,0,0</position>"
                                          "<param><name>B</name><type>string</type></param></group></tab>");
    ASSERT_EQ(model.Tabs.size(), 2u);
    EXPECT_EQ(model.Tabs[0].Caption, "One");
    EXPECT_EQ(model.Tabs[0].Controls, std::vector<int>{0});
    EXPECT_EQ(model.Tabs[1].Groups, std::vector<int>{0});
    EXPECT_EQ(model.Groups[0].Place, (TParamRect{0, 0, 200, 200}));
    EXPECT_EQ(model.Groups[0].Tab, 1);
    EXPECT_EQ(model.Control("B")->Tab, 1);
    EXPECT_EQ(model.Control("B")->Group, 0);
    // The content height, 300, comes from A's declared height; the width, 200, comes from the
    // group, which is wider than A.
    EXPECT_EQ(model.ContentSize, (TParamSize{200, 300}));
}

TEST(ParamDialogModel, TreesLinkByCodeAndBreakCycles) {
    // Nodes keep declaration order but are linked by parent code, so node 0 (code 5), listed
    // before its parent, still becomes a child of node 1 (code 1). A parent code of 0 matches no
    // node. In the 8 and 9 loop, node 3 is made a root with node 4 as its child. A root's Parent
    // is -1.
    const TParamDialogModel model =
        Model("<param><name>T</name><type>tree</type><values>"
              "<item><id>5</id><parent_id>1</parent_id><text>North</text></item>"
              "<item><id>1</id><parent_id>0</parent_id><text>All</text></item>"
              "<item><id>7</id><parent_id>5</parent_id><text>Shop</text></item>"
              "<item><id>8</id><parent_id>9</parent_id><text>Loop A</text></item>"
              "<item><id>9</id><parent_id>8</parent_id><text>Loop B</text></item>"
              "</values></param>");
    const TParamTree& tree = model.Controls[0].Tree;
    ASSERT_EQ(tree.Nodes.size(), 5u);
    EXPECT_EQ(tree.Roots, (std::vector<int>{1, 3}));
    EXPECT_EQ(tree.Nodes[1].Children, std::vector<int>{0});
    EXPECT_EQ(tree.Nodes[0].Children, std::vector<int>{2});
    EXPECT_EQ(tree.Nodes[2].Parent, 0);
    EXPECT_EQ(tree.Nodes[3].Children, std::vector<int>{4});
    EXPECT_EQ(tree.Nodes[3].Parent, -1);
}

// The declared size is cut to fit the screen and raised to at least 248x180. The flag is set only
// when cutting was needed. For example, 1000x100 becomes 800x180 with the flag set, and 100x100
// becomes 248x180 without it. A size equal to the screen is not flagged.
TEST(ParamDialogModel, DeclaredSizeFitsTheScreen) {
    struct Case {
        TParamSize Declared, Screen;
        TParamDialogFit Fit;
    } const cases[] = {
        {{1000, 800}, {800, 600}, {{800, 600}, true}},
        {{300, 200}, {800, 600}, {{300, 200}, false}},
        {{100, 100}, {800, 600}, {{248, 180}, false}},
        {{1000, 100}, {800, 600}, {{800, 180}, true}},
        {{800, 600}, {800, 600}, {{800, 600}, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitParamDialog(c.Declared, c.Screen), c.Fit) << c.Declared.Width << "x" << c.Declared.Height;
}

// Runs once for each product name in test::TestProducts.
class ParamDialogOnDatabase : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Products, ParamDialogOnDatabase, testing::ValuesIn(test::TestProducts));

// Codes come back exactly, whatever characters they hold.
TEST_P(ParamDialogOnDatabase, ListsFilledBySelectKeepTheirCodes) {
    // The codes hold "=", ";", "," and markup characters, all of which must pass through lists and
    // the values document unchanged.
    test::TDACTestDatabase db(GetParam());
    db.Execute({"CREATE TABLE CODES (ID INTEGER, CODE VARCHAR(40), PARENT VARCHAR(40), NAME VARCHAR(40))",
                "INSERT INTO CODES VALUES (1, 'a=b;c,d', '', 'First = one; ok')",
                "INSERT INTO CODES VALUES (2, 'x</id>&amp;', 'a=b;c,d', 'S<&>')"});
    TSQLParser parser;
    parser.SetDataBase(&db.Database);
    const std::string declarations =
        Declarations("<param><name>M</name><type>multiple</type><defaultvalue>ALL</defaultvalue>"
                     "<values>SELECT CODE, NAME FROM CODES ORDER BY ID</values></param>"
                     "<param><name>O</name><type>single</type><values>SELECT CODE FROM CODES ORDER BY ID</values>"
                     "</param>"
                     "<param><name>T</name><type>tree</type>"
                     "<values>SELECT CODE, PARENT, NAME FROM CODES ORDER BY ID</values></param>",
                     parser);
    const TParamDialogModel model = ReadParamDialogModel(declarations);
    // With two columns, the second is the item's text and the first its code. With one column, the
    // code is also the text. The tree reads code, parent code and text, so row 1's empty parent
    // makes it a root and row 2 links to it.
    const std::vector<TParamItem> named = {{"First = one; ok", "a=b;c,d"}, {"S<&>", "x</id>&amp;"}};
    const std::vector<TParamItem> plain = {{"a=b;c,d", "a=b;c,d"}, {"x</id>&amp;", "x</id>&amp;"}};
    EXPECT_EQ(model.Control("M")->Items, named);
    EXPECT_EQ(model.Control("O")->Items, plain);
    const TParamTree& tree = model.Control("T")->Tree;
    ASSERT_EQ(tree.Nodes.size(), 2u);
    EXPECT_EQ(tree.Nodes[1].Code, "x</id>&amp;");
    EXPECT_EQ(tree.Nodes[1].Text, "S<&>");
    EXPECT_EQ(tree.Nodes[1].Parent, 0);

    TParamDialogAnswers answers = InitialAnswers(model);
    // An ALL default selects every code, and the single list starts on the first code.
    EXPECT_TRUE(answers.Values[0] == TParamAnswer::Codes({"a=b;c,d", "x</id>&amp;"}));
    EXPECT_TRUE(answers.Values[1] == TParamAnswer::Text("a=b;c,d"));
    answers.Values[1] = TParamAnswer::Text("x</id>&amp;");
    answers.Values[2] = TParamAnswer::Codes({"x</id>&amp;"});
    TDACParams bound;
    AssignXMLParamValues(ParamValuesDocument(model, answers), bound);
    // The bound multiple value joins the selected codes with commas, codes kept exactly as stored.
    EXPECT_EQ(bound.ParamByName("M").AsString(), "a=b;c,d,x</id>&amp;");
    EXPECT_EQ(bound.ParamByName("O").AsString(), "x</id>&amp;");
    EXPECT_EQ(bound.ParamByName("T").AsString(), "x</id>&amp;");
}

}  // namespace
}  // namespace brevan
