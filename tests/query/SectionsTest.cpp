#include "query/Sections.h"

#include "ErrorMessage.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

std::string ParseError(const std::string& text, const std::string& name, size_t start) {
    return "Error parsing SQL: \r\n" + text + "\r\nID: " + name + "\r\nPosition: " + std::to_string(start);
}

using test::MessageOf;

struct FindCase {
    const char* text;
    const char* name;
    size_t start;
    size_t leftPos;
    const char* section;
};

TEST(Sections, FindSectionCases) {
    const FindCase cases[] = {
        {"<A>x</A>", "A", 1, 1, "<A>x</A>"},
        // nested sections of the same name make one section
        {"<A>x<A>y</A>z</A>", "A", 1, 1, "<A>x<A>y</A>z</A>"},
        {"pre <A><A></A><A></A></A> post", "A", 1, 5, "<A><A></A><A></A></A>"},
        // any letter case; the section keeps its own case
        {"<params>a</Params>", "PARAMS", 1, 1, "<params>a</Params>"},
        {"<Config><x>1</x></CONFIG>", "config", 1, 1, "<Config><x>1</x></CONFIG>"},
        // other names inside do not count
        {"<A><B></A></B>", "A", 1, 1, "<A><B></A>"},
        // Start skips earlier sections
        {"<A>1</A><A>2</A>", "A", 2, 9, "<A>2</A>"},
        {"<A>1</A><A>2</A>", "A", 9, 9, "<A>2</A>"},
        // byte positions in UTF-8 text, Latin-1 letters in names
        {"ção<SEÇÃO>é</seção>", "Seção", 1, 6, "<SEÇÃO>é</seção>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TSectionPos pos = FindSection(c.text, c.name, c.start);
        EXPECT_EQ(pos.LeftPos, c.leftPos);
        EXPECT_EQ(pos.Section, c.section);
        EXPECT_EQ(pos.Count, std::string(c.section).size());
        EXPECT_EQ(pos.SectionName, c.name);
    }
}

TEST(Sections, FindSectionErrors) {
    struct Case {
        const char* text;
        const char* name;
        size_t start;
    };
    const Case cases[] = {
        {"no tags here", "A", 1},           // no opening tag
        {"<A>open only", "A", 1},           // no closing tag
        {"</A><A>", "A", 1},                // closing tag only before the opening one
        {"<A><A>x</A>", "A", 1},            // tags do not balance
        {"<A>1</A>", "A", 2},               // nothing at or after Start
        {"<A>1</A>", "A", 1000},            // Start past the end
        {"", "A", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MessageOf([&] { FindSection(c.text, c.name, c.start); }), ParseError(c.text, c.name, c.start));
    }
}

TEST(Sections, SectionExistsCases) {
    struct Case {
        const char* text;
        const char* name;
        size_t start;
        bool exists;
    };
    const Case cases[] = {
        {"<A>x</A>", "A", 1, true},       {"<a>x</A>", "A", 1, true},
        {"x", "A", 1, false},             {"</A>", "A", 1, false},
        {"<A>1</A>", "A", 2, false},      {"<A>1</A><A>2</A>", "A", 5, true},
        {"<AB></AB>", "A", 1, false},     {"", "A", 1, false},
        {"<A>x</A>", "A", 0, true},  // Start 0 counts as the beginning
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SectionExists(c.text, c.name, c.start), c.exists);
    }
}

TEST(Sections, OpeningTagWithoutClosingTag) {
    const char* texts[] = {"<PARAMS> a", "</PARAMS><PARAMS>", "<params>"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MessageOf([&] { SectionExists(text, "PARAMS"); }), "Tag \"</PARAMS>\" not found.");
        EXPECT_EQ(MessageOf([&] { GetSectionText(text, "PARAMS"); }), "Tag \"</PARAMS>\" not found.");
        std::string copy = text;
        EXPECT_EQ(MessageOf([&] { DeleteSection(copy, "PARAMS"); }), "Tag \"</PARAMS>\" not found.");
        EXPECT_EQ(copy, text);
    }
    // The name is quoted as it was asked for.
    EXPECT_EQ(MessageOf([] { SectionExists("<config>", "Config"); }), "Tag \"</Config>\" not found.");
}

TEST(Sections, GetSectionTextCases) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"<A>  x y \r\n</A>", "A", "x y"},
        {"<A>\t\r\n</A>", "A", ""},
        {"<a><A>in</A></a>", "A", "<A>in</A>"},
        {"<CONFIG><OUTPUTYPE> Csv </outputype></CONFIG>", "outputype", "Csv"},
        {"<A>first</A><A>second</A>", "A", "first"},
        {"no section", "A", ""},
        {"</A>", "A", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GetSectionText(c.text, c.name), c.value);
    }
    // Opening tag, closing tag, but unbalanced: the parse error reaches the caller.
    EXPECT_EQ(MessageOf([] { GetSectionText("<A><A></A>", "A"); }), ParseError("<A><A></A>", "A", 1));
}

TEST(Sections, DeleteSectionRemovesFirstOnly) {
    struct Case {
        const char* before;
        const char* name;
        bool deleted;
        const char* after;
    };
    const Case cases[] = {
        {"a<params>1</params>b<PARAMS>2</PARAMS>c", "Params", true, "ab<PARAMS>2</PARAMS>c"},
        {"<A>x<A>y</A>z</A>rest", "a", true, "rest"},
        {"nothing", "A", false, "nothing"},
        {"</A> only a closing tag", "A", false, "</A> only a closing tag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        std::string text = c.before;
        EXPECT_EQ(DeleteSection(text, c.name), c.deleted);
        EXPECT_EQ(text, c.after);
    }
    std::string unbalanced = "<A><A></A>";
    EXPECT_THROW(DeleteSection(unbalanced, "A"), Exception);
    EXPECT_EQ(unbalanced, "<A><A></A>");
}

TEST(Sections, InvalidUtf8AndOddNamesStayInBounds) {
    // Tags of names that end in '<' or start with '/' can overlap their own
    // closing tag; nothing may be read outside the text.
    const char* names[] = {"", "/", "<", ">", "A<", "/A", "\xC3", "A\xC3"};
    const char* texts[] = {"<></>", "<//>", "<<></<>", "<A<></A<>", "<\xC3></\xC3>", "<A\xC3></A\xC3\xA9>",
                           "\xFF<\xC3", "<></></>"};
    for (const char* name : names) {
        for (const char* text : texts) {
            std::string copy = text;
            try {
                if (SectionExists(text, name)) {
                    TSectionPos pos = FindSection(text, name);
                    EXPECT_LE(pos.LeftPos - 1 + pos.Count, copy.size());
                }
                GetSectionText(text, name);
                DeleteSection(copy, name);
            } catch (const Exception&) {
            }
        }
    }
}

// One search's outcome as text: the section found, or the error raised.
template <typename F>
std::string Outcome(F&& search) {
    try {
        return search();
    } catch (const Exception& e) {
        return "error: " + e.Message();
    }
}

// An index of a text answers every search as the plain searches of that text do.
TEST(Sections, IndexAnswersAsTheSearches) {
    const char* texts[] = {"<A>x</A>",     "<a>x<A>y</A>z</A> <A>2</A>", "<A>open only",      "</A><A>",
                           "<A><A>x</A>",  "<AB></AB><A$></A$>",         "<A><B></A></B>",    "",
                           "<<A>>x<//A></A>", "ção<SEÇÃO>é</seção>",      "<A >x</A ><A>y</A>", "\xC3<a>x</a>"};
    const char* names[] = {"A", "a", "AB", "A$", "B", "Seção", "A ", "", "<"};
    for (const char* text : texts) {
        const TSectionIndex index(text);
        for (const char* name : names) {
            for (size_t start : {0, 1, 2, 5, 9, 100}) {
                SCOPED_TRACE(std::string(text) + " / " + name + " / " + std::to_string(start));
                EXPECT_EQ(Outcome([&] { return index.Exists(name, start) ? "yes" : "no"; }),
                          Outcome([&] { return SectionExists(text, name, start) ? "yes" : "no"; }));
                auto found = [](const TSectionPos& pos) { return std::to_string(pos.LeftPos) + ":" + pos.Section; };
                EXPECT_EQ(Outcome([&] { return found(index.Find(name, start)); }),
                          Outcome([&] { return found(FindSection(text, name, start)); }));
            }
        }
    }
}

}  // namespace
}  // namespace brevan
