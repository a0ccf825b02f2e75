// Parameter declarations: cutting, checking and completing the <PARAMS>
// block, the params XML text, and values documents bound into parameters.
#include "query/SQLParser.h"

#include <gtest/gtest.h>

#include "ErrorMessage.h"
#include "rtl/DateTime.h"
#include "rtl/ISODateTime.h"
#include "support/DACTestDatabase.h"

namespace brevan {
namespace {

// The params XML text of a declaration block parsed without a database.
std::string ParamsXML(const std::string& declarations, TSQLParser& parser) {
    // Parse keeps the declarations it cut from the text, and GetParamsAsXML is called after it to
    // write what this Parse kept.
    parser.Parse("SELECT 1 <PARAMS>" + declarations + "</PARAMS>");
    TStringList lines;
    parser.GetParamsAsXML(lines);
    // The lines are joined with \r\n after each one, as the exact-text test shows, so the helper
    // returns one string that can be compared whole.
    return lines.Text();
}

// A query without a block comes back unchanged, with no parameters and an empty XML list. The tag
// names are matched whatever their case, as the mixed PARAMS, params and Param spellings in the
// second query show.
TEST(SQLParser, CutsTheBlockAndCountsTheDeclarations) {
    TSQLParser parser;
    EXPECT_EQ(parser.Parse("SELECT * FROM T WHERE A = :A"), "SELECT * FROM T WHERE A = :A");
    EXPECT_EQ(parser.ParamCount(), 0);
    TStringList none;
    parser.GetParamsAsXML(none);
    EXPECT_EQ(none.Count(), 0);

    // The block may sit in the middle of the text. It is cut out and the text on both sides is
    // joined as it was, so 'SELECT :A' and ' FROM T' give 'SELECT :A FROM T'.
    EXPECT_EQ(parser.Parse("SELECT :A<params><PARAM><name>A</name></PARAM>"
                           "<Param><Name>B</Name></Param></params> FROM T"),
              "SELECT :A FROM T");
    EXPECT_EQ(parser.ParamCount(), 2);
    // ParamNames keeps the names in the order they were declared.
    EXPECT_EQ(parser.ParamNames().CommaText(), "A,B");
}

// Names are compared without case, so Store and STORE clash and the message shows the later
// spelling. A param nested in a group still needs a name. Each case gets a fresh parser, so an
// error in one case leaves nothing behind for the next.
TEST(SQLParser, DeclarationErrors) {
    struct Case {
        const char* Declarations;
        const char* Message;
    } const cases[] = {
        {"<param><name>Store</name></param><param><name>STORE</name></param>", "Duplicated parameter :STORE"},
        {"<param><type>string</type></param>", "Parameter without name"},
        {"<group><param><label>x</label></param></group>", "Parameter without name"},
    };
    for (const Case& c : cases) {
        TSQLParser parser;
        EXPECT_EQ(test::MessageOf([&] { parser.Parse(std::string("x<PARAMS>") + c.Declarations + "</PARAMS>"); }),
                  c.Message);
    }
}

// Worked example: the label's &amp; is written as a bare &. The values text 'Yes=1; No=0;;'
// becomes two items, with the id after '=' and the text before it, and the empty entries are
// dropped. Position 10,20 gives x=10 and y=20, while w and h are 0. A param without a position
// still gets all four as 0. The default is trimmed, and each param ends with an empty line.
TEST(SQLParser, ParamsXMLTextExactly) {
    TSQLParser parser;
    const std::string text = ParamsXML(
        "<param><name>ACTIVE</name><type>single</type><label>A &amp; B</label>"
        "<values>Yes=1; No=0;;</values><position>10,20</position></param>"
        "<param><name>NOTE</name><defaultvalue> hello </defaultvalue></param>",
        parser);
    EXPECT_EQ(text,
              "<params>\r\n"
              "<param>\r\n<name>ACTIVE</name>\r\n<type>single</type>\r\n<label>A & B</label>\r\n"
              "<values>\r\n<item>\r\n<id>1</id>\r\n<text>Yes</text>\r\n</item>\r\n"
              "<item>\r\n<id>0</id>\r\n<text>No</text>\r\n</item>\r\n</values>\r\n"
              "<position>10,20</position>\r\n"
              "<x>10</x>\r\n<y>20</y>\r\n<w>0</w>\r\n<h>0</h>\r\n</param>\r\n\r\n"
              "<param>\r\n<name>NOTE</name>\r\n<defaultvalue>hello</defaultvalue>\r\n"
              "<x>0</x>\r\n<y>0</y>\r\n<w>0</w>\r\n<h>0</h>\r\n</param>\r\n\r\n"
              "</params>\r\n");
}

// A date default keeps the written text as its first child and gains a second child. For 'now'
// that second child is an ISO date-time. A date param declared with no default still has a
// defaultvalue node, with one child.
TEST(SQLParser, DateDefaults) {
    TSQLParser parser;
    parser.Parse("x<PARAMS><param><name>D</name><type>date</type><defaultvalue>now</defaultvalue></param>"
                 "<param><name>E</name><type>date</type><defaultvalue>20130105T00:00:00</defaultvalue></param>"
                 "<param><name>F</name><type>date</type></param></PARAMS>");
    TXMLNode* now = parser.XML()->Child(0)->Child("defaultvalue");
    ASSERT_EQ(now->ChildCount(), 2);
    EXPECT_EQ(now->Child(0)->text, "now");
    EXPECT_TRUE(IsISODateTime(now->Child(1)->text));
    EXPECT_EQ(parser.XML()->Child(1)->Child("defaultvalue")->ChildCount(), 2);
    EXPECT_EQ(parser.XML()->Child(2)->Child("defaultvalue")->ChildCount(), 1);

    // A user parameter with the same name as a date param replaces its default. After this second
    // Parse the node has a single child holding the user's value in compact ISO form, not 'now'.
    TDACParams user;
    user.CreateParam(ftDateTime, "D", ptInput).SetAsDateTime(EncodeDate(2013, 1, 5) + EncodeTime(14, 7, 0));
    parser.SetUserParams(user);
    parser.Parse("x<PARAMS><param><name>D</name><type>date</type><defaultvalue>now</defaultvalue></param></PARAMS>");
    TXMLNode* given = parser.XML()->Child(0)->Child("defaultvalue");
    ASSERT_EQ(given->ChildCount(), 1);
    EXPECT_EQ(given->Child(0)->text, "20130105T14:07:00");
}

// Every kind is written into one values document and read back into an empty list. The count,
// names and values must all survive the round trip.
TEST(ParamValues, RoundTripOfEveryKind) {
    TDACParams params;
    params.CreateParam(ftDateTime, "DATAINI", ptInput).SetAsDateTime(EncodeDate(2013, 1, 1) + EncodeTime(6, 5, 4));
    params.CreateParam(ftInteger, "STORE", ptInput).SetAsInteger(-12);
    // This is 2^53 + 1, which a double cannot hold exactly, so it has to travel as a 64-bit
    // integer to come back equal.
    params.CreateParam(ftLargeint, "BIG", ptInput).SetAsLargeInt(9007199254740993LL);
    params.CreateParam(ftFloat, "RATE", ptInput).SetAsFloat(2.5);
    params.CreateParam(ftFloat, "SUM", ptInput).SetAsFloat(0.1 + 0.2);
    params.CreateParam(ftString, "LIST", ptInput).SetAsString("1,2,3");
    params.CreateParam(ftString, "TEXT", ptInput).SetAsString("a < b & c > \"d\"");
    // A cleared float must come back null, not 0.
    params.CreateParam(ftFloat, "EMPTY", ptInput).Clear();
    const std::string document = XMLParamValues(params);
    // The <, & and > characters and the double quote are written as entities inside a string
    // element.
    EXPECT_NE(document.find("<name>TEXT</name><value><string>a &lt; b &amp; c &gt; &quot;d&quot;</string>"),
              std::string::npos);

    EXPECT_NE(document.find("<name>SUM</name><value><double>0.30000000000000004</double>"), std::string::npos);

    TDACParams bound;
    AssignXMLParamValues(document, bound);
    EXPECT_EQ(bound.ParamByName("SUM").AsFloat(), 0.1 + 0.2);
    ASSERT_EQ(bound.Count(), params.Count());
    EXPECT_EQ(bound.ParamByName("DATAINI").AsDateTime(), params.ParamByName("DATAINI").AsDateTime());
    EXPECT_EQ(bound.ParamByName("STORE").AsInteger(), -12);
    EXPECT_EQ(bound.ParamByName("BIG").AsLargeInt(), 9007199254740993LL);
    EXPECT_EQ(bound.ParamByName("RATE").AsFloat(), 2.5);
    EXPECT_EQ(bound.ParamByName("LIST").AsString(), "1,2,3");
    EXPECT_EQ(bound.ParamByName("TEXT").AsString(), "a < b & c > \"d\"");
    EXPECT_TRUE(bound.ParamByName("EMPTY").IsNull());
}

TEST(ParamValues, EmptyUnknownAndDamagedValues) {
    // member wraps one value for parameter P in the struct layout that the values document uses.
    auto member = [](const std::string& value) {
        return "<value><struct><member><name>P</name><value>" + value + "</value></member></struct></value>";
    };
    TDACParams params;
    params.CreateParam(ftInteger, "P", ptInput).SetAsInteger(7);
    // A boolean value leaves the integer P at 7, with no error.
    AssignXMLParamValues(member("<boolean>true</boolean>"), params);
    EXPECT_EQ(params.ParamByName("P").AsInteger(), 7);
    // An empty double element makes P null.
    AssignXMLParamValues(member("<double></double>"), params);
    EXPECT_TRUE(params.ParamByName("P").IsNull());

    // Each damaged date-time fails with a message that names the text and the parameter. The four
    // cases are too short, missing its seconds, a letter in the date, and month 13.
    for (const char* damaged : {"2013", "20130101T00:00", "2013010xT00:00:00", "20131301T00:00:00"}) {
        SCOPED_TRACE(damaged);
        EXPECT_EQ(test::MessageOf([&] {
                      AssignXMLParamValues(member(std::string("<dateTime.iso8601>") + damaged + "</dateTime.iso8601>"),
                                           params);
                  }),
                  std::string("Invalid date \"") + damaged + "\" for parameter P");
    }
}

// Each product in TestProducts gets its own database with a STORES table. Store 2 has a name
// holding <, & and > so that escaping can be checked.
class SQLParserOnDatabase : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Db = std::make_unique<test::TDACTestDatabase>(GetParam());
        Db->Execute({"CREATE TABLE STORES (ID INTEGER, PARENT INTEGER, NAME VARCHAR(20))",
                     "INSERT INTO STORES VALUES (1, 0, 'North')", "INSERT INTO STORES VALUES (2, 1, 'S<&>')"});
        // With the database set, the selects written in values and defaultvalue are run on it.
        Parser.SetDataBase(&Db->Database);
    }
    // Param(i) is the i-th declared param node of the last Parse.
    TXMLNode& Param(int index) { return *Parser.XML()->Child(index); }

    std::unique_ptr<test::TDACTestDatabase> Db;
    TSQLParser Parser;
};

INSTANTIATE_TEST_SUITE_P(Products, SQLParserOnDatabase, testing::ValuesIn(test::TestProducts));

TEST_P(SQLParserOnDatabase, ListsAndDefaultsFromSelects) {
    // MINID is given as a user parameter so that the default select can bind :MINID.
    TDACParams user;
    user.CreateParam(ftInteger, "MINID", ptInput).SetAsInteger(1);
    Parser.SetUserParams(user);
    Parser.Parse("x<PARAMS>"
                 "<param><name>S</name><type>multiple</type><values>SELECT ID, NAME FROM STORES ORDER BY ID</values>"
                 "<defaultvalue>SELECT ID FROM STORES WHERE ID >= :MINID ORDER BY ID</defaultvalue></param>"
                 "<param><name>T</name><type>tree</type>"
                 "<values>SELECT ID, PARENT, NAME FROM STORES ORDER BY ID</values></param>"
                 "<param><name>O</name><type>single</type><values>SELECT NAME FROM STORES ORDER BY ID</values></param>"
                 "<param><name>P</name><type>single</type>"
                 "<values><SCRIPT>Write('Yes=' + IntToStr(2 - 1) + ';No=0')</SCRIPT></values></param>"
                 "</PARAMS>");
    // With two columns, each row gives an id and a text, and the text is escaped when written out.
    TXMLNode* items = Param(0).Child("values");
    ASSERT_EQ(items->ChildCount(), 2);
    EXPECT_EQ(items->Child(1)->AsString(true), "<item>\r\n<id>2</id>\r\n<text>S&lt;&amp;&gt;</text>\r\n</item>\r\n");
    // For a multiple param, the default select becomes its ids joined with commas: rows 1 and 2
    // give 1,2.
    EXPECT_EQ(Param(0).Child("defaultvalue")->AsString(), "<DEFAULTVALUE>1,2</DEFAULTVALUE>\r\n");
    // A tree select's three columns fill id, parent_id and text, in that order.
    EXPECT_EQ(Param(1).Child("values")->Child(1)->AsString(true),
              "<item>\r\n<id>2</id>\r\n<parent_id>1</parent_id>\r\n<text>S&lt;&amp;&gt;</text>\r\n</item>\r\n");
    // A single column serves as both the id and the text of each item.
    EXPECT_EQ(Param(2).Child("values")->AsString(true),
              "<values>\r\n<item>\r\n<id>North</id>\r\n<text>North</text>\r\n</item>\r\n"
              "<item>\r\n<id>S&lt;&amp;&gt;</id>\r\n<text>S&lt;&amp;&gt;</text>\r\n</item>\r\n</values>\r\n");
    // A SCRIPT block in values is run, and its output 'Yes=1;No=0' is split the same way as
    // literal values text.
    EXPECT_EQ(Param(3).Child("values")->AsString(true),
              "<values>\r\n<item>\r\n<id>1</id>\r\n<text>Yes</text>\r\n</item>\r\n"
              "<item>\r\n<id>0</id>\r\n<text>No</text>\r\n</item>\r\n</values>\r\n");
}

// A tree select with only two columns fails. The type is matched with its case, so 'Tree' is taken
// as a plain list and its two rows are listed.
TEST_P(SQLParserOnDatabase, TreeNeedsThreeColumnsAndListsStopAtTheCap) {
    EXPECT_EQ(test::MessageOf([&] {
                  Parser.Parse("x<PARAMS><param><name>T</name><type>tree</type>"
                               "<values>SELECT ID, NAME FROM STORES</values></param></PARAMS>");
              }),
              "Invalid sintax for tree params.");
    // "Tree" is not "tree": a plain list.
    Parser.Parse("x<PARAMS><param><name>T</name><type>Tree</type>"
                 "<values>SELECT ID, NAME FROM STORES</values></param></PARAMS>");
    EXPECT_EQ(Param(0).Child("values")->ChildCount(), 2);

    Db->Execute({"CREATE TABLE N (V INTEGER)"});
    // This fills N with 1 to 20001, using generate_series on PostgreSQL and a recursive CTE on the
    // other products.
    const std::string fill = Db->IsPostgres() ? "INSERT INTO N SELECT generate_series(1, 20001)"
                                              : "WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s "
                                                "WHERE v < 20001) INSERT INTO N SELECT v FROM s";
    Db->Execute({fill});
    // Around the cap: 19999 rows give 19999 items ending with id 19999. Both 20000 and 20001 rows
    // give 20001 items whose last id is NULL, an extra item added after the cap.
    for (int rows : {19999, 20000, 20001}) {
        SCOPED_TRACE(rows);
        // The <= is written as &lt;= because the select sits inside XML text.
        Parser.Parse("x<PARAMS><param><name>L</name><type>single</type><values>SELECT V, V FROM N WHERE V &lt;= " +
                     std::to_string(rows) + " ORDER BY V</values></param></PARAMS>");
        TXMLNode* values = Param(0).Child("values");
        EXPECT_EQ(values->ChildCount(), rows < 20000 ? rows : 20001);
        TXMLNode* last = values->Child(values->ChildCount() - 1);
        EXPECT_EQ(last->Child("id")->Child(0)->text, rows < 20000 ? std::to_string(rows) : "NULL");
    }
}

}  // namespace
}  // namespace brevan
