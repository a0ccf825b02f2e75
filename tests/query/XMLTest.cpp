/*
 * Checks the reader, writer and tree of query/XML.h, mostly by turning a parsed tree into one line
 * with Dump and comparing strings. ReadXML has a strict mode, where tag names must match exactly
 * and references are decoded, and a tolerant mode, where names are upper-cased, an empty element
 * becomes a value node, references stay as written and text that does not begin with a tag yields
 * no tree. Other tests bound the work the reader does (a per-node item cap, a depth limit, linear
 * time on unclosed tags), check that AsString output reads back strictly into the same tree, and
 * cover child lookup and escaping.
 */
#include "query/XML.h"

#include "rtl/Exception.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

// A tree as one line: element(children...), text nodes in quotes, element
// kinds marked I (ndIdent) or V (ndValue).
std::string Dump(const TXMLNode& node) {
    // A childless value node prints as quoted text; every other node prints its text, a kind
    // marker and its children, so a whole document starts with "ROOT:I(".
    if (node.NodeType == TNodeType::ndValue && node.childs.empty()) return "'" + node.text + "'";
    std::string out = node.text + (node.NodeType == TNodeType::ndIdent ? ":I(" : ":V(");
    for (size_t i = 0; i < node.childs.size(); ++i) {
        if (i > 0) out += " ";
        out += Dump(*node.childs[i]);
    }
    return out + ")";
}

// Turns a thrown Exception into "error: " plus its message and a null root into "none", so one
// string covers every outcome.
std::string Read(const std::string& text, bool strict) {
    try {
        auto root = ReadXML(text, strict);
        return root ? Dump(*root) : "none";
    } catch (const Exception& e) {
        return "error: " + e.Message();
    }
}

struct ReadCase {
    const char* text;
    const char* tree;
};

// Whitespace-only text between elements is dropped but " hi " keeps its blanks; an attribute or
// "/" stays part of the tag name, hence the closing-tag mismatches.
TEST(XMLRead, Strict) {
    const ReadCase cases[] = {
        {"<a><b>x</b></a>", "ROOT:I(a:I(b:I('x')))"},
        {"<a><b>x</c></a>", "error: Expected </b> found '/c'"},
        {"<a> hi </a>", "ROOT:I(a:I(' hi '))"},
        {"<a>\r\n  <b>1</b>\r\n  <c></c>\r\n</a>\r\n", "ROOT:I(a:I(b:I('1') c:I()))"},
        {"<?xml version=\"1.0\"?><a>x</a>", "ROOT:I(a:I('x'))"},
        {"<a x=\"1\"></a>", "error: Expected </a x=\"1\"> found '/a'"},
        {"<r><a/></r>", "error: Expected </a/> found '/r'"},
        // A lone last tag is not read: reading stops at the end of the text.
        {"<a/>", "ROOT:I()"},
        {"<a>1</a><b>", "ROOT:I(a:I('1'))"},
        {"<a>x", "error: Expected </a> found ''"},
        {"<a>x &amp; y &lt;z&gt;</a>", "ROOT:I(a:I('x & y <z>'))"},
        {"<a>1 < 2</a>", "ROOT:I(a:I('1 < 2'))"},  // '<' not followed by '/' is text
        {"<A>x</a>", "error: Expected </A> found '/a'"},  // names match exactly
        {"<a>1</a><b>2</b>", "ROOT:I(a:I('1') b:I('2'))"},
        {"", "none"},
        {"   \r\n ", "none"},
        {"x", "none"},
        {"<p><q>", "error: Expected </p> found 'q'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(c.text, true), c.tree);
    }
}

// A blank inside a tag, a leading character other than '<', or "<>" makes the whole text yield no
// tree.
TEST(XMLRead, Tolerant) {
    const ReadCase cases[] = {
        {"<param><name>D</name></param>", "ROOT:I(PARAM:I(NAME:I('D')))"},
        {"<A>a < b</A>", "ROOT:I(A:I('a' '<' 'b'))"},
        {"<Param>x</PARAM>", "ROOT:I(PARAM:I('x'))"},
        {"<A></A>", "ROOT:I('A')"},        // an empty element is a value node named A
        {"<A>  \r\n </A>", "ROOT:I('A')"},
        {"<A>x<A>y<\\A>z</A>", "ROOT:I(A:I('x' A:I('y') 'z'))"},  // nesting, backslash closing tag
        {"<A><B>x</A>", "ROOT:I(A:I('B' 'x'))"},   // B never closed: empty element
        {"<A>x", "ROOT:I('A' 'x')"},
        {"<A>x &amp; y</A>", "ROOT:I(A:I('x &amp; y'))"},  // references kept as written
        {"<?xml?><a>1</a>", "ROOT:I(A:I('1'))"},
        {"<a>1</a> tail <b></b>", "ROOT:I(A:I('1') 'tail' 'B')"},
        {"<a x=\"1\">v</a>", "none"},  // a blank in the tag makes '<' literal
        {"<?xml version=\"1.0\"?><a>1</a>", "none"},
        {"x<a></a>", "none"},
        {" <a></a>", "none"},
        {"<>", "none"},
        {"", "none"},
        {"<a><?x?>1</a>", "ROOT:I(A:I('1'))"},  // a declaration inside is skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Read(c.text, false), c.tree);
    }
}

TEST(XMLRead, TolerantKeepsInnerTextAndTagAsWritten) {
    // xml holds the inner text without its outer blanks, token the tag as written and text its
    // upper-cased name; Child("param") still finds it because path lookup ignores case.
    auto root = ReadXML("<Param> <Name>D</Name> </Param>", false);
    ASSERT_TRUE(root);
    TXMLNode* param = root->Child("param");
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->xml, "<Name>D</Name>");
    EXPECT_EQ(param->token, "Param");
    EXPECT_EQ(param->text, "PARAM");
    EXPECT_EQ(param->Parent(), root.get());
}

TEST(XMLRead, TolerantReadsAtMost20001ItemsPerNode) {
    std::string text;
    // 20100 empty elements give 20100 items at the root, of which 20001 are kept.
    for (int i = 0; i < 20100; ++i) text += "<a></a>";
    auto root = ReadXML(text, false);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->ChildCount(), 20001);
}

TEST(XMLRead, DeepNestingFailsCleanly) {
    for (bool strict : {true, false}) {
        SCOPED_TRACE(strict);
        std::string deep;
        for (int i = 0; i < 2000; ++i) deep += "<a>";
        for (int i = 0; i < 2000; ++i) deep += "</a>";
        // 2000 levels exceed the limit in both modes; MaxXMLDepth - 1 levels plus the ROOT node
        // still read.
        EXPECT_EQ(Read(deep, strict).substr(0, 80), "error: XML nesting deeper than 256 levels.");
        // Nesting just under the limit still reads.
        std::string ok;
        for (int i = 0; i < MaxXMLDepth - 1; ++i) ok += "<a>";
        ok += "x";
        for (int i = 0; i < MaxXMLDepth - 1; ++i) ok += "</a>";
        EXPECT_EQ(Read(ok, strict).substr(0, 10), strict ? "ROOT:I(a:I" : "ROOT:I(A:I");
    }
}

TEST(XMLRead, UnclosedTagsStayLinear) {
    // Thousands of distinct unclosed tags and lone '<' must not cost quadratic time.
    std::string text = "<r>";
    for (int i = 0; i < 20000; ++i) text += "<t" + std::to_string(i) + ">";
    text += std::string(200000, '<') + "</r>";
    auto root = ReadXML(text, false);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->ChildCount(), 1);
    // The count equals the same 20001 per-node cap, so the run of '<' and the unclosed tags are
    // read without being kept beyond it.
    EXPECT_EQ(root->Child(0)->ChildCount(), 20001);
}

TEST(XMLWrite, LineBreaksAndNames) {
    TXMLNode root;
    root.text = "Params";
    // AddChild returns the new child, owned by its parent.
    TXMLNode* one = root.AddChild("Name", TNodeType::ndIdent);
    one->AddChild("D", TNodeType::ndValue);
    root.AddChild("Empty", TNodeType::ndIdent);
    TXMLNode* two = root.AddChild("Item", TNodeType::ndIdent);
    two->AddChild("a<b & c", TNodeType::ndValue);
    two->AddChild("d", TNodeType::ndValue);

    struct Case {
        const TXMLNode* node;
        bool lower;
        const char* written;
    };
    // A node with one child is written on one line, one with several puts each child after a line
    // break, and values are joined unescaped ("a<b & c" then "d"); lower applies to tag names
    // only, so "D" stays.
    const Case cases[] = {
        {one, false, "<Name>D</Name>\r\n"},  // one child: one line
        {one, true, "<name>D</name>\r\n"},
        {root.Child(1), false, "<Empty></Empty>\r\n"},
        {two, false, "<Item>\r\na<b & cd</Item>\r\n"},  // values are written unescaped, nothing added
        {&root, true,
         "<params>\r\n<name>D</name>\r\n<empty></empty>\r\n<item>\r\na<b & cd</item>\r\n</params>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(c.node->AsString(c.lower), c.written);
    }
    EXPECT_EQ(two->Child(0)->text, "a&lt;b &amp; c");  // AddChild stores the value escaped
}

TEST(XMLWrite, StrictReadOfWrittenTreeGivesSameTree) {
    auto root = ReadXML("<params><param><name>D</name><type>date</type></param></params>", true);
    ASSERT_TRUE(root);
    // Writes only the params element; reading it back gives a ROOT over the same subtree.
    std::string written = root->Child(0)->AsString();
    auto again = ReadXML(written, true);
    ASSERT_TRUE(again);
    EXPECT_EQ(Dump(*again), Dump(*root));
}

TEST(XMLTree, Navigation) {
    auto root = ReadXML("<a><b><c>1</c></b><B>2</B></a>", true);
    ASSERT_TRUE(root);
    TXMLNode* a = root->Child(0);
    // Path lookup splits on backslashes and ignores case; an empty path gives the node itself,
    // while ChildIndex compares exactly, so "B" finds the second child.
    EXPECT_EQ(root->Child("A\\b\\C"), a->Child(0)->Child(0));
    EXPECT_EQ(root->Child(""), root.get());
    EXPECT_EQ(root->Child("a\\x"), nullptr);
    EXPECT_EQ(a->ChildIndex("B"), 1);  // exact letter case
    EXPECT_EQ(a->ChildIndex("x"), -1);
    EXPECT_EQ(a->Child(1)->Index(), 1);
    EXPECT_EQ(root->Index(), -1);
    EXPECT_EQ(a->Child(2), nullptr);
    EXPECT_EQ(a->Child(-1), nullptr);
    // An index out of range is ignored.
    a->DeleteChild(5);
    EXPECT_EQ(a->ChildCount(), 2);
    a->DeleteChild(0);
    EXPECT_EQ(a->Child(0)->text, "B");
    a->DeleteChilds();
    EXPECT_EQ(a->ChildCount(), 0);
}

TEST(XMLEscaping, Cases) {
    struct Case {
        const char* plain;
        const char* escaped;
    };
    // Each pair is checked both ways; unescaping undoes one level only, and an unknown or
    // unterminated reference such as "&x;" or "&lt" is left as it is.
    const Case cases[] = {
        {"a<b&c", "a&lt;b&amp;c"},
        {"\"'<>&", "&quot;&apos;&lt;&gt;&amp;"},
        {"&lt;", "&amp;lt;"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XMLEscape(c.plain), c.escaped);
        EXPECT_EQ(XMLUnescape(c.escaped), c.plain);
    }
    struct Unescape {
        const char* in;
        const char* out;
    };
    const Unescape more[] = {
        {"&amp;lt;", "&lt;"}, {"&amp;amp;", "&amp;"}, {"&x; & &lt", "&x; & &lt"}, {"&", "&"}, {"", ""},
    };
    for (const auto& c : more) EXPECT_EQ(XMLUnescape(c.in), c.out);
}

}  // namespace
}  // namespace brevan
