// Script strings count characters (code points), not bytes: Portuguese
// letters, the euro sign and characters outside the BMP are one character
// each, and text that is not valid UTF-8 never breaks the routines.
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace brevan::pascal::test {
namespace {

using Case = OutputCase;

// Parameterized over OutputCase rows like Library; each row compiles and runs in its own engine
// through ExpectOutput.
class UnicodeText : public ::testing::TestWithParam<Case> {};

TEST_P(UnicodeText, PrintsExpectedOutput) { ExpectOutput(GetParam()); }

// Positions count code points, so Length('a😀b') and Pos('b', 'a😀b') are both 3. A position one
// past the end appends or gives '', as in Insert('!', s, 5) on 'ação'. A start of 0 reads as 1 in
// Copy but leaves Delete doing nothing, and SetLength pads with #0. #128 and #150 read as 8364 and
// 8211 while #233 stays 233. In LongStringsAfterChanges, k mod 3 = 0 for 14 of the 40 values of k,
// so n = 14 × 70 + 26 × 35 = 1890.
const Case kCases[] = {
    {"Length",
     "program P; begin Write(IntToStr(Length('ação')) + ' ' + IntToStr(Length('São João')) + ' ' + "
     "IntToStr(Length('€')) + ' ' + IntToStr(Length('a😀b')) + ' ' + IntToStr(Length('abc')) + ' ' + "
     "IntToStr(Length(''))); end.",
     "4 8 1 3 3 0"},
    {"Copy",
     "program P; begin Write(Copy('São João', 5, 4) + '|' + Copy('ação', 2, 2) + '|' + Copy('a😀b', 2, 1) + '|' + "
     "Copy('ação', 4, 10) + '|' + Copy('ação', 5, 1) + '|' + Copy('ação', 0, 2) + '|' + Copy('abcdef', 2, 3) + '|' + "
     "Copy('abc', 2, 9)); end.",
     "João|çã|😀|o||aç|bcd|bc"},
    {"Pos",
     "program P; begin Write(IntToStr(Pos('João', 'São João')) + IntToStr(Pos('o', 'ação')) + "
     "IntToStr(Pos('b', 'a😀b')) + IntToStr(Pos('x', 'ação')) + IntToStr(Pos('c', 'abc')) + "
     "IntToStr(Pos('€', 'ç€'))); end.",
     "543032"},
    {"DeleteAndInsert",
     "program P; var s: string; begin s := 'São João'; Delete(s, 1, 4); Write(s + '|'); Insert('€ ', s, 2); "
     "Write(s + '|'); s := 'ação'; Insert('!', s, 5); Write(s + '|'); Delete(s, 2, 2); Write(s + '|'); "
     "Insert('😀', s, 99); Delete(s, 9, 1); Delete(s, 0, 1); Write(s + '|'); s := 'abcdef'; Delete(s, 2, 3); "
     "Insert('XY', s, 2); Write(s); end.",
     "João|J€ oão|ação!|ao!|ao!😀|aXYef"},
    {"IndexReadAndWrite",
     "program P; var s: string; i: Integer; begin s := 'ação'; Write(s[2]); s[2] := 'c'; s[3] := 'a'; "
     "Write(s + ' '); s[1] := 'é'; s[4] := '😀'; Write(s + IntToStr(Length(s)) + ' '); s := 'São João'; "
     "for i := Length(s) downto 1 do Write(s[i]); s := 'abc'; s[2] := 'ã'; Write(' ' + s); end.",
     "çacao éca😀4 oãoJ oãS aãc"},
    {"IndexOutOfRange",
     "program P; var s: string; c: Char; begin s := 'ação'; try c := s[5]; except "
     "Write(ExceptionToString(ExceptionType, ExceptionParam)); end; try s[5] := 'x'; except Write('|w'); end; "
     "try c := s[0]; except Write('|0'); end; Write('|' + s[4]); end.",
     "Out of string range|w|0|o"},
    {"SetLength",
     "program P; var s: string; begin s := 'ação'; SetLength(s, 2); Write(s + '|'); SetLength(s, 4); "
     "Write(IntToStr(Length(s)) + IntToStr(Ord(s[4])) + '|'); s := '😀😀'; SetLength(s, 1); Write(s + '|'); "
     "s := 'abc'; SetLength(s, 1); Write(s); SetLength(s, 0); Write(IntToStr(Length(s))); end.",
     "aç|40|😀|a0"},
    {"Padding",
     "program P; begin Write('[' + PadL('ção', 5) + '][' + PadR('é', 3) + '][' + PadZ('7', 3) + '][' + "
     "PadL('ação', 2) + '][' + PadR('€', 1) + '][' + PadL('ab', 4) + ']'); end.",
     "[  ção][é  ][007][ação][€][  ab]"},
    {"RepeatedChars",
     "program P; begin Write(StringOfChar('é', 3) + '|' + Replicate('€', 2) + '|' + StringOfChar('😀', 2) + '|' + "
     "StringOfChar('x', 3) + '|' + IntToStr(Length(StringOfChar('ã', 4)))); end.",
     "ééé|€€|😀😀|xxx|4"},
    {"OrdAndChr",
     "program P; begin Write(IntToStr(Ord('é')) + ' ' + IntToStr(Ord('€')) + ' ' + IntToStr(Ord('😀')) + ' ' + "
     "Chr(233) + Chr(8364) + Chr(128512) + Chr(65) + ' ' + IntToStr(Ord(#233)) + ' ' + IntToStr(Ord(#$E9)) + ' ' + "
     "IntToStr(Ord(#128)) + ' ' + IntToStr(Ord(#$80)) + ' ' + IntToStr(Ord(#150)) + ' ' + #233 + #128 + #$1F600 + "
     "#$20AC + ' ' + IntToStr(Length(#227'o'))); end.",
     "233 8364 128512 é€😀A 233 233 8364 8364 8211 é€😀€ 2"},
    {"ChrOutOfRange",
     "program P; var n: Integer; c: Char; begin n := $110000; try c := Chr(n); except Write('big'); end; "
     "n := -1; try c := Chr(n); except Write(' negative'); end; n := $D800; try c := Chr(n); except "
     "Write(' surrogate'); end; n := $10FFFF; c := Chr(n); Write(' ' + IntToStr(Ord(c))); end.",
     "big negative surrogate 1114111"},
    {"StrGetAndStrSet",
     "program P; var s: string; begin s := 'ação'; Write(StrGet(s, 3)); StrSet('a', 3, s); StrSet('€', 1, s); "
     "Write(s); try StrGet(s, 5); except Write('|range'); end; end.",
     "ã€çao|range"},
    {"CaseConversion",
     "program P; begin Write(AnsiUpperCase('são joão') + '|' + AnsiLowerCase('AÇÃO') + '|' + UpperCase('são') + '|' + "
     "LowerCase('ÃB')); end.",
     "SÃO JOÃO|ação|SãO|Ãb"},
    {"FormatWidth", "program P; begin Write(Format('[%5s][%-4s][%.2s]', ['ção', 'é', 'ãõú'])); end.",
     "[  ção][é   ][ãõ]"},
    {"CharsInExpressions",
     "program P; var c: Char; s: string; v: Variant; begin c := 'é'; case c of 'a'..'z': Write('ascii'); "
     "'é': Write('acute'); end; if c > 'z' then Write('>'); if c in ['à'..'ÿ'] then Write('in'); Inc(c); Write(c); "
     "Write(Succ('ã')); c := #$10FFFF; try Inc(c); except Write('!'); end; c := 'ê'; s := ''; s := s + c; s := s + '€' + 'x'; Write(s + c + '|'); v := 'ç'; c := v; "
     "Write(c + v + '|'); if 'ação' < 'açõ' then Write('lt'); end.",
     "acute>inêä!ê€xê|çç|lt"},
    // Long ASCII strings remember being ASCII; every kind of change, even
    // one that keeps the byte size or lands in a reused buffer, forgets it.
    {"LongStringsAfterChanges",
     "program P; var s, t: string; a: array of string; k, n: Integer; "
     "procedure Check(x: string); begin Write(IntToStr(Length(x)) + ' '); end; "
     "begin n := 0; for k := 0 to 39 do begin if k mod 3 = 0 then s := StringOfChar('a', 70) else "
     "s := StringOfChar('é', 35); n := n + Length(s); end; Write(IntToStr(n) + ' '); "
     "s := StringOfChar('a', 70); Check(s); s := s + 'é'; Delete(s, 1, 2); Check(s); Write(s[69] + ' '); "
     "s := StringOfChar('a', 70); Check(s); s[3] := 'é'; Check(s); Write(s[4] + Copy(s, 3, 2) + ' '); "
     "s := StringOfChar('a', 70); Check(s); t := StringOfChar('c', 68) + 'ã'; s := t; Check(s); "
     "SetLength(a, 1); a[0] := StringOfChar('a', 70); Check(a[0]); a[0] := t; Check(a[0]); "
     "s := StringOfChar('a', 70); Check(s); Insert('ç', s, 71); Delete(s, 1, 2); Check(s); "
     "s := StringOfChar('a', 70); Check(s); StrSet('õ', 1, s); Delete(s, 70, 1); Check(s); Write(Copy(s, 1, 2)); end.",
     "1890 70 69 é 70 70 aéa 70 69 70 69 70 69 70 69 õa"},
    {"ListSeparatorsAreAscii",
     "program P; var l: TStringList; begin l := TStringList.Create; try l.Delimiter := 'é'; except Write('range '); end; "
     "l.Delimiter := ';'; l.DelimitedText := 'ação;é'; Write(IntToStr(l.Count) + l.Strings[1]); l.Free; end.",
     "range 2é"},
    {"AsciiUnchanged",
     "program P; var s: string; i, n: Integer; begin s := 'hello world'; n := 0; for i := 1 to Length(s) do "
     "if s[i] = 'o' then n := n + 1; s[1] := 'H'; Delete(s, 6, 1); Insert('_', s, 6); Write(s + IntToStr(n) + "
     "Copy(s, 7, 5) + IntToStr(Pos('wor', s)) + PadL('x', 3) + StringOfChar('-', 2) + IntToStr(Ord('A')) + Chr(66) + "
     "#67); end.",
     "Hello_world2world7  x--65BC"},
};

// Each row becomes a test named Programs/UnicodeText.PrintsExpectedOutput/ followed by its Name.
INSTANTIATE_TEST_SUITE_P(Programs, UnicodeText, ::testing::ValuesIn(kCases), CaseName);

// Text from a host that is not UTF-8 (here Latin-1 bytes, a stray
// continuation byte and a cut sequence): each bad byte is one character,
// read as its Windows-1252 character. A host routine that changes a var
// string in place is seen by the next Length; a Char that is no code point
// becomes U+FFFD.
TEST(UnicodeTextFromHost, InvalidBytesAreOneCharacterEach) {
    // The engine is built directly rather than through RunScript so that host routines can be
    // registered. The script is a full program compiled as is, without WrapScriptBlock, and
    // RegisterOutput still charges Write to the run.
    ScriptEngine e;
    std::string out;
    RegisterOutput(e, out);
    // cppcheck-suppress constParameter ; a script routine the script host registers; it writes its var parameters through the call
    e.AddFunction("procedure Accent(var S: string)", [](NativeCall& c) { c.Arg(0).S.replace(0, 2, "\xC3\xA9"); });
    // Returns 0x110000, one past the highest code point, as a Char; writing it must produce the
    // replacement character that ends the expected output, not an error.
    e.AddFunction("function BadChar: Char", [](NativeCall& c) { c.Result = Value::Int(0x110000); });
    e.AddFunction("function Raw(I: Integer): string", [](NativeCall& c) {
        // Indexed by the script's argument, which the loop keeps within 0 to 3; these are the
        // malformed host texts described above.
        static const char* const kTexts[] = {"a\xE7\xE3o", "N\xBA", "\xE2\x82", "\x80\xFF"};
        c.Result = Value::Str(kTexts[c.Int(0)]);
    });
    // For each Raw text, the loop prints Length, the Ord of the last character and the Ord of the
    // first. For example, '4:111:97' for Raw(0) means four characters, ending in 'o' and starting
    // with 'a'. The remaining statements apply index writes, Copy, Pos, Delete and PadL to Raw
    // texts, and each must also count a bad byte as one character.
    ASSERT_TRUE(e.Compile(
        "program P; var s: string; i: Integer; begin for i := 0 to 3 do begin s := Raw(i); "
        "Write(IntToStr(Length(s)) + ':' + IntToStr(Ord(s[Length(s)])) + ':' + IntToStr(Ord(s[1])) + ' '); end; "
        "s := Raw(0); s[2] := 'c'; Write(s + ' ' + IntToStr(Length(Copy(Raw(0), 2, 2))) + ' ' + "
        "IntToStr(Pos('o', Raw(0))) + ' '); s := Raw(1); Delete(s, 2, 1); Write(s + ' ' + PadL(Raw(1), 3)); "
        "s := StringOfChar('a', 70); i := Length(s); Accent(s); Write(' ' + IntToStr(i) + IntToStr(Length(s))); "
        "Write(' ' + BadChar); end."));
    // Asserted with the error text, so a run-time failure in any routine is shown instead of a
    // shorter output.
    ASSERT_TRUE(e.Execute()) << e.LastError().Text;
    EXPECT_EQ(out, "4:111:97 2:186:78 2:8218:226 2:255:8364 ac\xE3o 2 4 N  N\xBA 7069 \xEF\xBF\xBD");
}

}  // namespace
}  // namespace brevan::pascal::test
