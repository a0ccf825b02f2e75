/*
 * Checks the string helpers: trimming, ASCII and Latin-1 letter case, and case-insensitive
 * comparison and search with 0-based byte offsets. It also covers replace, split and join, line
 * splitting, and rewriting text to CR LF lines. UTF-8 code point handling counts stray bytes as
 * characters. Text bytes are decoded by their byte order mark, with a fallback when there is none.
 */
#include "rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace brevan {

TEST(StrUtils, TrimDropsBlanksAndControlCharacters) {
    // Control bytes below a blank are trimmed like spaces.
    EXPECT_EQ(Trim(" \t\r\n abc \x01\x1f"), "abc");
    EXPECT_EQ(TrimLeft("  a b "), "a b ");
    EXPECT_EQ(TrimRight("  a b \r\n"), "  a b");
    EXPECT_EQ(Trim(""), "");
    EXPECT_TRUE(IsBlank(" \t\r\n"));
    EXPECT_FALSE(IsBlank(" x "));
}

TEST(StrUtils, LetterCaseCoversAsciiAndLatin1) {
    // UpperCase changes ASCII letters only, while AnsiUpperCase also changes Latin-1 letters held
    // in UTF-8 but leaves ÿ, ß and ÷ as they are.
    EXPECT_EQ(UpperCase("ação abc"), "AçãO ABC");
    EXPECT_EQ(AnsiUpperCase("ação ÿ ß ÷ é"), "AÇÃO ÿ ß ÷ É");
    EXPECT_EQ(AnsiLowerCase("AÇÃO × É"), "ação × é");
    std::string text = "São João €";
    // Changing case never alters the byte length, even with € in the text.
    EXPECT_EQ(AnsiUpperCase(text).size(), text.size());
}

TEST(StrUtils, CaseInsensitiveComparisonAndSearch) {
    EXPECT_TRUE(SameText("Configuração", "CONFIGURAÇÃO"));
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_EQ(PosText("<config>", "xx<CONFIG>yy"), 2u);
    // Offsets are bytes: in 'AÉé' the É takes bytes 1 and 2 and é starts at 3, so a search from 3
    // skips É and finds é.
    EXPECT_EQ(PosText("é", "AÉé", 3), 3u);
    EXPECT_EQ(PosText("zz", "abc"), std::string::npos);
    // A start past the end yields npos, not an error.
    EXPECT_EQ(PosText("a", "abc", 9), std::string::npos);
    EXPECT_TRUE(StartsText("-auto", "-AUTOx"));
    EXPECT_TRUE(EndsText(".ETL", "vendas.etl"));
}

TEST(StrUtils, ReplaceSplitJoin) {
    EXPECT_EQ(StringReplace("a<\\b<\\c", "<\\", "</"), "a</b</c");
    // The fourth argument replaces every match and the fifth ignores case: here both X and x
    // change, while the next line changes only the first match, X.
    EXPECT_EQ(StringReplace("aXbx", "x", "-", true, true), "a-b-");
    EXPECT_EQ(StringReplace("aXbx", "x", "-", false, true), "a-bx");
    EXPECT_EQ(SplitString("a,,b", ','), (std::vector<std::string>{"a", "", "b"}));
    // An empty text still gives one empty item.
    EXPECT_EQ(SplitString("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(JoinStrings({"a", "b", "c"}, " , "), "a , b , c");
    // CR LF, LF and a lone CR each end a line, and a final terminator adds no empty line.
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

// Each line ended by CR LF: what joining SplitLines' lines with CR LF gives.
TEST(StrUtils, CrLfLinesAsTheLinesJoined) {
    // The texts include lone CRs, LF CR pairs, empty lines and missing final terminators; each
    // must come out as SplitLines' lines, each followed by CR LF.
    const char* texts[] = {"", "a", "a\n", "a\r", "a\r\n", "\n", "\r", "\r\n", "\n\r", "\r\r\n", "a\rb\n\nc",
                           "a\r\nb\r\n", "\n\n\n", "x\r\n\r", "\r\n\n\r\n"};
    for (const char* text : texts) {
        std::string joined;
        for (const std::string& line : SplitLines(text)) joined.append(line).append("\r\n");
        EXPECT_EQ(CrLfLines(text), joined) << text;
    }
    // A text already in that form is given back without a copy.
    std::string text;
    // A thousand lines put the text on the heap, so an unchanged data pointer shows the buffer was
    // moved through, not copied; a short string's pointer would stay inside the object either way.
    for (int i = 0; i < 1000; ++i) text += "line\r\n";
    const auto bytes = reinterpret_cast<std::uintptr_t>(text.data());
    text = CrLfLines(std::move(text));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(text.data()), bytes);
}

TEST(StrUtils, ReplaceSameLengthInPlace) {
    struct Case {
        std::string text;
        const char* from;
        const char* to;
        bool ignoreCase;
    };
    const Case cases[] = {
        {"a<\\b<\\c<\\\\", "<\\", "</", false},
        {"<\\script>x<\\SCRIPT>é<\\Script>", "<\\SCRIPT>", "</SCRIPT>", true},
        {"<\\script>", "<\\SCRIPT>", "</SCRIPT>", false},
        {"aaaa", "aa", "bb", false},
        {"São<\\CODE>", "<\\CODE>", "</CODE>", true},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The result must match StringReplace replacing every match with the same case rule,
        // including 'aaaa' to 'bbbb' without overlap and UTF-8 text ahead of the match.
        ReplaceSameLength(text, c.from, c.to, c.ignoreCase);
        EXPECT_EQ(text, StringReplace(c.text, c.from, c.to, true, c.ignoreCase)) << c.text;
    }
}

TEST(StrUtils, Utf8CodePoints) {
    std::string s = "aç€😀b";
    // The code points a, ç, €, the emoji and b make 5; Utf8Copy takes a 0-based start and a count.
    EXPECT_EQ(Utf8Length(s), 5u);
    EXPECT_EQ(Utf8Copy(s, 1, 3), "ç€😀");
    EXPECT_EQ(Utf8Copy(s, 4), "b");
    EXPECT_EQ(Utf8Copy(s, 9), "");
    EXPECT_EQ(Utf8SafeCut(s, 2), 1u);  // never inside ç
    // Byte 3 is where € starts, a boundary, so the cut stays there.
    EXPECT_EQ(Utf8SafeCut(s, 3), 3u);
    EXPECT_EQ(Utf8SafeCut(s, 100), s.size());
    EXPECT_TRUE(IsValidUtf8(s));
    EXPECT_EQ(Utf8Length("N\xBA"), 2u);         // Latin-1 "Nº": the stray byte is a character
    EXPECT_EQ(Utf8Length("\xBA" "a\xC3"), 3u);  // leading stray byte, cut sequence
    EXPECT_EQ(Utf8Offset("N\xBAx", 2), 2u);
    EXPECT_EQ(Utf8Copy("a\xE7\xE3o", 1, 2), "\xE7\xE3");
    // Each of these byte strings must be rejected as UTF-8.
    for (const char* bad : {"\xC3", "\xC3\x28", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80"}) {
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
    }
}

TEST(StrUtils, DecodeTextBytesFollowsByteOrderMarks) {
    // A UTF-8 mark is dropped, UTF-16 in either byte order becomes UTF-8 with a surrogate pair
    // joined into one code point, and text that is already valid UTF-8 passes unchanged.
    EXPECT_EQ(DecodeTextBytes("\xEF\xBB\xBF" "ação"), "ação");
    EXPECT_EQ(DecodeTextBytes(std::string("\xFF\xFE" "a\0\xE7\0", 6)), "aç");
    EXPECT_EQ(DecodeTextBytes(std::string("\xFE\xFF\0a\xD8\x3D\xDE\x00", 8)), "a😀");
    EXPECT_EQ(DecodeTextBytes("a\xE7\xE3o \x80"), "ação €");  // Windows-1252
    EXPECT_EQ(DecodeTextBytes("ação"), "ação");
}

}  // namespace brevan
