// The standard library, each routine group against exact outputs.
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace brevan::pascal::test {
namespace {

using Case = OutputCase;

// Parameterized over OutputCase rows and holds no state of its own; each row gets a fresh
// ScriptEngine because ExpectOutput goes through RunScript, so nothing a row declares, prints or
// leaves in a list carries into the next row.
class Library : public ::testing::TestWithParam<Case> {};

// ExpectOutput asserts compilation and execution before comparing, so a broken row reports the
// compiler message or the run error with its row instead of a bare output mismatch; the comparison
// is exact, with no trimming.
TEST_P(Library, PrintsExpectedOutput) { ExpectOutput(GetParam()); }

// Rows are whole programs or bare statements that RunScript wraps. The expected texts pin edge
// behaviour: Copy('Hello World', 10, 99) clips to 'ld' and a start beyond the end gives ''. Pos
// gives 7 then 0, printed as '70'. PadL('abcdef', 3) keeps all six characters. StringReplace
// without rfReplaceAll changes only the first match. Round(2.5) is 2 while Round(3.5) is 4. The
// edited list goes [TWO,zero] then [TWO,zero,x,y], and Move(3, 0) gives [y,TWO,zero,x]. A sorted
// list drops a second 'b' until dupAccept is set.
const Case kCases[] = {
    {"Conversions",
     "program P; begin Write(IntToStr(StrToInt(' 42')) + ' ' + IntToStr(StrToIntDef('x', -1)) + ' ' + "
     "Int64ToStr(StrToInt64('9000000000')) + ' ' + IntToStr(StrToInt64Def('', 5)) + ' ' + FloatToStr(StrToFloat('2.5')) + "
     "' ' + FloatToStr(0.1 + 0.2) + ' ' + IntToHex(255, 4) + ' ' + IntToHex(-1, 8)); end.",
     "42 -1 9000000000 5 2.5 0.3 00FF FFFFFFFF"},
    {"CopyPosDeleteInsert",
     "program P; var s: string; begin s := 'Hello World'; Write(Copy(s, 7, 5) + '|' + Copy(s, 10, 99) + '|' + "
     "Copy(s, 50, 2) + '|' + IntToStr(Pos('World', s)) + IntToStr(Pos('x', s)) + '|'); Delete(s, 1, 6); Insert('>', s, 1); "
     "Write(s + '|' + IntToStr(Length(s))); end.",
     "World|ld||70|>World|6"},
    {"CaseAndTrim",
     "Write(UpperCase('abç') + LowerCase('ABÇ') + AnsiUpperCase('ção') + AnsiLowerCase('ÇÃO') + '[' + Trim('  a  ') + ']' "
     "+ '[' + TrimLeft('  a ') + ']' + '[' + TrimRight(' a  ') + ']')",
     "ABçabÇÇÃOção[a][a ][ a]"},
    {"Padding",
     "Write('[' + PadL('ab', 5) + '][' + PadR('ab', 5) + '][' + PadZ('42', 5) + '][' + PadL('abcdef', 3) + '][' + "
     "StringOfChar('-', 3) + Replicate('=', 2) + ']')",
     "[   ab][ab   ][00042][abcdef][---==]"},
    {"StrGetSetReplaceQuote",
     "program P; var s: string; begin s := 'abc'; StrSet('X', 2, s); Write(s + StrGet(s, 3) + ' ' + "
     "StringReplace('a-b-A', 'a', '*', [rfReplaceAll, rfIgnoreCase]) + ' ' + StringReplace('a-a', 'a', '*', []) + ' ' + "
     "QuotedStr('it''s')); end.",
     "aXcc *-b-* *-a 'it''s'"},
    {"CompareRoutines",
     "program P; begin if SameText('Abc', 'aBC') then Write('same '); Write(IntToStr(CompareStr('a', 'b')) + ' ' + "
     "IntToStr(CompareStr('b', 'a')) + ' '); if CompareText('ABC', 'abd') < 0 then Write('less'); if 'a' <> 'A' then "
     "Write(' case-sensitive'); end.",
     "same -1 1 less case-sensitive"},
    {"FormatAndFormatFloat",
     "Write(Format('%s=%d, %5.2f|%-4s|%x', ['n', 42, 3.14159, 'ab', 255]) + ' ' + FormatFloat('#,##0.00', 1234567.891) + "
     "' ' + FormatFloat('0.0', 2))",
     "n=42,  3.14|ab  |FF 1,234,567.89 2.0"},
    {"Maths",
     "program P; var r: Double; begin r := Sqrt(16) + Int(2.7) + Abs(-1.5); Write(FloatToStr(r) + ' ' + IntToStr(Round(2.5)) + "
     "IntToStr(Round(3.5)) + IntToStr(Trunc(-2.7)) + ' ' + IntToStr(Abs(-4)) + ' ' + FloatToStr(Sin(0) + Cos(0)) + ' ' + "
     "IntToStr(Min(3, 9)) + IntToStr(Max(3, 9)) + ' ' + IntToStr(Round(Pi * 1000))); end.",
     "7.5 24-2 4 1 39 3142"},
    {"StringListCommaTextValuesSort",
     "program P; var l: TStringList; i: Integer; begin l := TStringList.Create; try l.CommaText := 'b=2,\"c d=3\",a=1'; "
     "Write(IntToStr(l.Count) + ' ' + l.Values['c d'] + ' ' + l.Names[0] + ' '); l.Values['z'] := '26'; l.Sort; "
     "for i := 0 to l.Count - 1 do Write(l[i] + ';'); Write(' ' + l.CommaText + ' ' + IntToStr(l.IndexOfName('b')) + "
     "IntToStr(l.IndexOf('zz')) + ' ' + l.ValueFromIndex[3]); finally l.Free; end; end.",
     "3 3 b a=1;b=2;c d=3;z=26; a=1,b=2,\"c d=3\",z=26 1-1 26"},
    {"StringListEditing",
     "program P; var l, m: TStringList; i: Integer; begin l := TStringList.Create; m := TStringList.Create; "
     "l.Add('one'); l.Append('two'); l.Insert(0, 'zero'); l.Exchange(0, 2); l.Delete(1); l.Strings[0] := 'TWO'; "
     "m.Text := 'x' + #13#10 + 'y'; l.AddStrings(m); l.Move(3, 0); "
     "for i := 0 to l.Count - 1 do Write(l.Strings[i] + ','); l.Delimiter := ';'; l.StrictDelimiter := True; "
     "Write(' ' + l.DelimitedText); l.Clear; Write(' ' + IntToStr(l.Count)); "
     "m.Sorted := True; m.Add('a'); if m.Find('x', i) then Write(' found ' + IntToStr(i)); end.",
     "y,TWO,zero,x, y;TWO;zero;x 0 found 1"},
    {"StringListWithAndObjects",
     "program P; var l: TStringList; o: TObject; begin l := TStringList.Create; o := TObject.Create; "
     "with l do begin Add('a'); AddObject('b', o); end; if l.Objects[1] = o then Write('same'); "
     "if l.Objects[0] = nil then Write(' nil'); Write(' ' + IntToStr(l.IndexOfObject(o))); "
     "if l is TStrings then Write(' is'); if Assigned(l) then Write(' assigned'); end.",
     "same nil 1 is assigned"},
    {"SortedListDuplicates",
     "program P; var l: TStringList; begin l := TStringList.Create; l.Sorted := True; l.Add('b'); l.Add('a'); l.Add('b'); "
     "Write(l.CommaText + ' '); l.Duplicates := dupAccept; l.Add('a'); Write(l.CommaText + ' '); l.Duplicates := dupError; "
     "try l.Add('a'); except Write(IntToStr(Ord(ExceptionType)) + ' '); end; l.CaseSensitive := True; "
     "Write(IntToStr(l.IndexOf('A'))); end.",
     "a,b a,a,b 20 -1"},
    {"Components", "program P; var c: TComponent; begin c := TComponent.Create(nil); c.Name := 'n1'; c.Tag := 5; "
     "Write(c.Name + IntToStr(c.Tag) + IntToStr(c.ComponentCount)); if c.FindComponent('x') = nil then Write(' none'); "
     "with TComponent.Create(c) do Name := 'child'; Write(' ' + IntToStr(c.ComponentCount) + ' ' + c.Components[0].Name + ' ' + "
     "c.FindComponent('CHILD').Owner.Name); end.",
     "n150 none 1 child n1"},
    {"FormatDateTimeOnFixedDate",
     "program P; var d: TDateTime; begin d := EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0); "
     "Write(FormatDateTime('yyyy-mm-dd hh:nn:ss', d) + ' ' + FormatDateTime('dd/mm/yy', d) + ' ' + DateToStr(d) + ' ' + "
     "IntToStr(DayOfWeek(d)) + ' ' + FloatToStr(EncodeDate(2024, 1, 1))); end.",
     "2024-02-29 13:05:09 29-02-24 2024-02-29 5 45292"},
    {"DateArithmetic",
     "program P; var d: TDateTime; y, m, dd, h, n, s, ms: Word; begin d := EncodeDate(2024, 1, 31); d := IncMonth(d, 1); "
     "DecodeDate(d, y, m, dd); Write(IntToStr(y) + '-' + IntToStr(m) + '-' + IntToStr(dd) + ' '); "
     "DecodeTime(EncodeTime(1, 2, 3, 4), h, n, s, ms); Write(IntToStr(h) + IntToStr(n) + IntToStr(s) + IntToStr(ms) + ' '); "
     "Write(IntToStr(DaysBetween(IncDay(d, 10), d)) + ' '); if IsLeapYear(2000) and not IsLeapYear(1900) then Write('leap '); "
     "Write(IntToStr(DateTimeToUnix(EncodeDate(1970, 1, 2))) + ' ' + FormatDateTime('yyyy', UnixToDateTime(0)) + ' '); "
     "Write(DateTimeToStr(StrToDateTime('2020-05-06 07:08:09')) + ' ' + FloatToStr(StrToDate('2000-01-01'))); "
     "if TryEncodeDate(2023, 2, 29, d) then Write(' bad') else Write(' invalid'); "
     "Write(' ' + IntToStr(SecsPerDay)); end.",
     "2024-2-29 1234 10 leap 86400 1970 2020-05-06 07:08:09 36526 invalid 86400"},
    {"VariantArrays", "program P; var v: Variant; begin v := VarArrayCreate([0, 2], varVariant); VarArraySet('x', 1, v); "
     "Write(VarArrayGet(v, 1) + IntToStr(VarType(VarArrayGet(v, 0)))); end.", "x0"},
};

// Each row becomes its own test named from its Name field through CaseName, such as
// Routines/Library.PrintsExpectedOutput/Maths, so names must be unique and made only of letters,
// digits and underscores. Date rows use fixed inputs only: EncodeDate(2024, 2, 29) gives DayOfWeek
// 5, EncodeDate(2024, 1, 1) is serial 45292, IncMonth from January 31 lands on February 29, and
// the '/' in 'dd/mm/yy' prints as '-'.
INSTANTIATE_TEST_SUITE_P(Routines, Library, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace brevan::pascal::test
