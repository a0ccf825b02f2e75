#include "query/Macros.h"

#include "ErrorMessage.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

using test::MessageOf;

TEST(Macros, ExpandCases) {
    struct Case {
        std::string text;
        std::string expanded;
    };
    const Case cases[] = {
        {"<DEFINE><NAME>A</NAME>x</DEFINE>select #A, #a, #AB, a#A", "select x, x, #AB, a#A"},
        // a body may use a macro defined after it
        {"<DEFINE><NAME>A</NAME>#B+#B</DEFINE><DEFINE><NAME>B</NAME>1</DEFINE>#A", "1+1"},
        {"no macros", "no macros"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ExpandMacros(text);
        EXPECT_EQ(text, c.expanded) << c.text;
    }
}

// The limit holds for the text a macro would make, before it is made: up to
// the limit it expands, one byte more is refused naming the macro and size.
TEST(Macros, LimitOfTheExpandedText) {
    const std::string script = "<DEFINE><NAME>TEN</NAME>0123456789</DEFINE>#TEN #ten #Ten";  // 32 bytes expanded
    struct Case {
        size_t limit;
        std::string error;  // empty: expands
    };
    const Case cases[] = {
        {32, ""},
        {31, "Expanding the macro #TEN makes the script text 32 bytes long, more than the 31 bytes a script may have"},
        {1, "Expanding the macro #TEN makes the script text 32 bytes long, more than the 1 bytes a script may have"},
    };
    for (const Case& c : cases) {
        std::string text = script;
        if (c.error.empty()) {
            ExpandMacros(text, c.limit);
            EXPECT_EQ(text, "0123456789 0123456789 0123456789");
        } else {
            EXPECT_EQ(MessageOf([&] { ExpandMacros(text, c.limit); }), c.error) << c.limit;
        }
    }
    // A text already past the limit may still lose bytes to its macros.
    std::string shrinking = "<DEFINE><NAME>LONGNAME</NAME>x</DEFINE>#LONGNAME#LONGNAME";
    ExpandMacros(shrinking, 4);
    EXPECT_EQ(shrinking, "x#LONGNAME");
}

// Seven levels of sixteen uses each would make 2^28 copies of the innermost
// body: the level that crosses 64 MiB is refused, and no text larger than
// the one before it is built.
TEST(Macros, GeometricGrowthStopsAtTheLevelThatCrossesTheLimit) {
    std::string text = "<DEFINE><NAME>M0</NAME>" + std::string(100, 'x') + "</DEFINE>";
    for (int level = 1; level <= 7; ++level) {
        text += "<DEFINE><NAME>M" + std::to_string(level) + "</NAME>";
        for (int use = 0; use < 16; ++use) text += " #M" + std::to_string(level - 1);
        text += "</DEFINE>";
    }
    text += "#M7";
    EXPECT_EQ(MessageOf([&] { ExpandMacros(text); }),
              "Expanding the macro #M4 makes the script text 105976307 bytes long, more than the 64 MiB (67108864 "
              "bytes) a script may have");
    EXPECT_LT(text.capacity(), kMaxExpandedScriptBytes / 8);
}

}  // namespace
}  // namespace brevan
