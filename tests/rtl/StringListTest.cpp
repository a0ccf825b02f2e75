/*
 * Checks TStringList: reading and writing comma text and strict delimited text, and name=value
 * access that ignores case unless CaseSensitive is set. It also covers sorted lists with duplicate
 * handling and Find, editing with index errors, NULs kept by every reader, and saving and loading
 * files. Each table case uses a fresh list. The writing cases read their output back to check the
 * round trip.
 */
#include "rtl/StringList.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace brevan {

using Items = std::vector<std::string>;

TEST(StringList, ReadsCommaText) {
    struct Case { const char* text; Items items; };
    // Blanks and commas both split unless quoted, and a doubled quote inside quotes is one quote.
    // Single quotes are ordinary characters. Empty text gives no items, while a quoted empty
    // string gives one.
    const Case cases[] = {
        {"", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"a b c", {"a", "b", "c"}},                  // blanks separate too
        {"  a , b  ,c ", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},                           // a final delimiter adds an empty item
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"ab\"cd", {"ab", "cd"}},                  // a quoted part ends at its closing quote
        {"\"unterminated", {"unterminated"}},
        {"\"\"", {""}},
        {"'001','002'", {"'001'", "'002'"}},
        {"ação,é", {"ação", "é"}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(list.ToVector(), c.items) << c.text;
    }
}

TEST(StringList, WritesCommaText) {
    struct Case { Items items; const char* text; };
    // A lone empty item is written quoted, since bare empty text would read back as no items;
    // items with blanks, commas, quotes or tabs are quoted too.
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a b", "c,d", "e\"f", "", "g"}, "\"a b\",\"c,d\",\"e\"\"f\",,g"},  // an empty item in a longer list stays bare
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const Case& c : cases) {
        TStringList list;
        for (const auto& item : c.items) list.Add(item);
        EXPECT_EQ(list.CommaText(), c.text);
        TStringList back;
        back.SetCommaText(list.CommaText());
        EXPECT_EQ(back.ToVector(), c.items) << c.text;
    }
}

TEST(StringList, StrictDelimiterKeepsBlanks) {
    TStringList list;
    // With StrictDelimiter only ';' splits, so blanks stay in items; quotes still protect a ';',
    // and the written text equals the input.
    list.StrictDelimiter = true;
    list.Delimiter = ';';
    list.SetDelimitedText(" a b ;c;;\"q;x\"");
    EXPECT_EQ(list.ToVector(), (Items{" a b ", "c", "", "q;x"}));
    EXPECT_EQ(list.DelimitedText(), " a b ;c;;\"q;x\"");
}

TEST(StringList, NameValueAccessIgnoresCase) {
    // The name is the text before the first '=', so 'X==y' has value '=y' and 'sem valor' has no
    // name; lookups ignore case.
    TStringList list("LOJA=12\r\nTipo=2\r\nsem valor\r\nX==y");
    EXPECT_EQ(list.Values("loja"), "12");
    EXPECT_EQ(list.Values("TIPO"), "2");
    EXPECT_EQ(list.Values("sem valor"), "");
    EXPECT_EQ(list.Values("x"), "=y");
    EXPECT_EQ(list.Names(1), "Tipo");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(0), "12");
    // SetValue on an existing name rewrites the whole line with the spelling passed in; a new name
    // is appended at index 4, after the four existing lines.
    list.SetValue("tipo", "3");
    EXPECT_EQ(list[1], "tipo=3");
    list.SetValue("NOVO", "x");
    EXPECT_EQ(list[4], "NOVO=x");
    // An empty value deletes the line, which moves 'sem valor' up to index 1.
    list.SetValue("loja", "");
    EXPECT_EQ(list.IndexOfName("LOJA"), -1);
    EXPECT_EQ(list.IndexOf("SEM VALOR"), 1);
    // CaseSensitive is read at lookup time, so the same search now misses.
    list.CaseSensitive = true;
    EXPECT_EQ(list.IndexOf("SEM VALOR"), -1);
}

TEST(StringList, SortedListsFindAndRejectDuplicates) {
    TStringList list;
    list.SetSorted(true);
    // 'banana' matches 'Banana' without regard to case and is dropped, and the order ignores case.
    for (const char* s : {"pera", "Banana", "uva", "banana", "Ameixa"}) list.Add(s);
    EXPECT_EQ(list.ToVector(), (Items{"Ameixa", "Banana", "pera", "uva"}));
    int index = -1;
    EXPECT_TRUE(list.Find("PERA", index));
    EXPECT_EQ(index, 2);
    // On a miss, index is set to the insertion point: 'laranja' falls between 'Banana' and 'pera',
    // at 2.
    EXPECT_FALSE(list.Find("laranja", index));
    EXPECT_EQ(index, 2);
    list.Duplicates = TDuplicates::dupError;
    EXPECT_THROW(list.Add("UVA"), EStringListError);
    // Inserting at a position is refused on a sorted list, even for a new string.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
}

TEST(StringList, EditingAndIndexErrors) {
    TStringList list("a\nb\nc\n");
    EXPECT_EQ(list.Count(), 3);
    // Move takes the item out and puts it at the target, giving b, c, a; Exchange then gives c, b,
    // a, Insert at Count appends d, and Delete(0) leaves b, a, d.
    list.Move(0, 2);
    EXPECT_EQ(list.ToVector(), (Items{"b", "c", "a"}));
    list.Exchange(0, 1);
    list.Insert(3, "d");
    list.Delete(0);
    EXPECT_EQ(list.ToVector(), (Items{"b", "a", "d"}));
    EXPECT_EQ(list.Text(), "b\r\na\r\nd\r\n");
    try {
        // With three items, index 3 is out of range, and the message names it.
        list.Delete(3);
        FAIL();
    } catch (const EStringListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (3)");
    }
    EXPECT_THROW(list[-1], EStringListError);
}

// A NUL is an ordinary character to every reader (a value read from a
// database may hold one): each finishes and keeps it.
TEST(StringList, ReadersKeepNulCharacters) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside the string; a plain literal would end at it.
    const std::string nul = "b=:\0"s "2";
    struct Case { const char* reader; void (*read)(TStringList&, const std::string&); Items items; };
    // A NUL after a blank starts a new item instead of being skipped as a blank, and a last item
    // or line holding only a NUL is kept.
    const Case cases[] = {
        {"CommaText", [](TStringList& l, const std::string& t) { l.SetCommaText(t); }, {nul}},
        {"CommaText, NUL after a blank", [](TStringList& l, const std::string& t) { l.SetCommaText("a \0"s + t); },
         {"a", "\0"s + nul}},
        {"CommaText, quoted", [](TStringList& l, const std::string& t) { l.SetCommaText("\"" + t + "\",x"); },
         {nul, "x"}},
        {"DelimitedText", [](TStringList& l, const std::string& t) { l.SetDelimitedText(t + ",\0"s); },
         {nul, "\0"s}},
        {"DelimitedText, strict", [](TStringList& l, const std::string& t) {
             l.StrictDelimiter = true;
             l.SetDelimitedText(t + ","s);
         }, {nul, ""}},
        {"Text", [](TStringList& l, const std::string& t) { l.SetText(t + "\r\n\0"s); }, {nul, "\0"s}},
        {"LoadFromFile", [](TStringList& l, const std::string& t) {
             // The directory is removed when the lambda returns, after the list has read the file.
             test::TempDir dir;
             l.LoadFromFile(dir.Write("nul.txt", t + "\n"));
         }, {nul}},
    };
    for (const Case& c : cases) {
        TStringList list;
        c.read(list, nul);
        EXPECT_EQ(list.ToVector(), c.items) << c.reader;
    }
    TStringList list;
    list.SetCommaText(nul);
    EXPECT_EQ(list.Names(0), "b");
    EXPECT_EQ(list.Values("b"), ":\0"s "2");
    // The item holding a NUL is written quoted.
    EXPECT_EQ(list.CommaText(), "\"" + nul + "\"");
}

TEST(StringList, FilesRoundTrip) {
    test::TempDir dir;
    TStringList list("ação\r\nlinha 2");
    list.SaveToFile(dir.File("x.txt"));
    // Every line, the last included, is saved with CR LF.
    EXPECT_EQ(test::TempDir::Read(dir.File("x.txt")), "ação\r\nlinha 2\r\n");
    TStringList back;
    // The UTF-8 byte order mark is dropped, and LF ends lines.
    back.LoadFromFile(dir.Write("w.txt", "\xEF\xBB\xBF" "a\nb"));
    EXPECT_EQ(back.ToVector(), (Items{"a", "b"}));
    // QuotedStr wraps the text in single quotes and doubles each single quote inside it.
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
}

}  // namespace brevan
