// Programs and their exact output, one language feature per row.
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace brevan::pascal::test {
namespace {

using Case = OutputCase;

// A fixture with no state of its own. Each row of kCases becomes a separate instance, so a failing
// row does not stop the others.
class Language : public ::testing::TestWithParam<Case> {};

// ExpectOutput from the harness runs the row's source and compares what it printed with the row's
// expected text. The rows near the end show that a reference taken into an array before the array
// is resized keeps writing to the old storage. So ResizeUnderWith prints 0, and the var parameter
// and Delete leave a[0] as x and abc.
TEST_P(Language, PrintsExpectedOutput) { ExpectOutput(GetParam()); }

// Each row holds a name, a source and the exact output. Worked values: -7 mod 3 gives -1, and 2 +
// 3 * 4 - (1 shl 3) gives 6. 7 / 2 becomes 3 for an Integer target but 3.5 for a Double. A Byte
// 250 + 10 wraps to 4, Byte(300) is 44, and Dec by 50 gives 250. The for bound is reread each
// turn, so setting n to 3 stops at 123. case takes the first matching branch, so 2 prints a.
// Find(42) meets 6 * 7 first, giving 607.
const Case kCases[] = {
    {"WrappedStatement", "WriteLn('x')", "x\n"},
    {"IntegerArithmetic", "WriteLn(IntToStr(7 div 2) + ' ' + IntToStr(-7 mod 3) + ' ' + IntToStr(2 + 3 * 4 - (1 shl 3)))",
     "3 -1 6\n"},
    {"IntegerSlashIntoInteger",
     "program P; var i: Integer; begin i := 7 / 2; WriteLn(IntToStr(i)); WriteLn(IntToStr(7 / 2)); end.", "3\n3\n"},
    {"IntegerSlashIntoReal",
     "program P; var r: Double; begin r := 7 / 2; WriteLn(FloatToStr(r)); WriteLn(FloatToStr(7 / 2)); "
     "r := 1.0 * (7 / 2); WriteLn(FloatToStr(r)); WriteLn(FloatToStr(2.0 + 7 / 2)); end.",
     "3.5\n3.5\n3.5\n5.5\n"},
    {"IntegerWraps", "program P; var i: Integer; b: Byte; begin i := 2147483647; i := i + 1; b := 250; b := b + 10; "
     "WriteLn(IntToStr(i) + ' ' + IntToStr(b)); end.", "-2147483648 4\n"},
    {"Int64AndCardinal", "program P; var x: Int64; c: Cardinal; begin x := 3000000000; x := x * 4; c := 4294967295; "
     "WriteLn(IntToStr(x) + ' ' + IntToStr(c)); end.", "12000000000 4294967295\n"},
    {"CaseOnStrings",
     "program P; var s: string; i: Integer; begin for i := 1 to 3 do begin case IntToStr(i) of '1': s := 'one'; "
     "'2', '3': s := 'more'; else s := 'none'; end; Write(s + ';'); end; "
     "case 'zz' of 'a': Write('a'); else Write('else'); Write('!'); end; end.",
     "one;more;more;else!"},
    {"CaseRangesAndFirstMatch", "program P; var i: Integer; begin for i := 0 to 6 do case i of 1..3: Write('a'); 2, 5: "
     "Write('b'); else Write('-'); end; end.", "-aaa-b-"},
    {"ForDowntoBreakContinue",
     "program P; var i: Integer; begin for i := 10 downto 1 do begin if i = 8 then Continue; if i = 4 then Break; "
     "Write(IntToStr(i)); end; WriteLn(''); for i := 1 to 0 do Write('never'); end.",
     "109765\n"},
    {"ForEndEvaluatedEveryTurn", "program P; var i, n: Integer; begin n := 5; for i := 1 to n do begin n := 3; "
     "Write(IntToStr(i)); end; end.", "123"},
    {"WhileAndRepeat", "program P; var i: Integer; begin i := 0; while i < 3 do begin i := i + 1; Write(IntToStr(i)); end; "
     "repeat i := i - 1; Write('r'); until i = 0; end.", "123rrr"},
    {"RecordsAndArraysByVar",
     "program P; type TPt = record X, Y: Integer; Name: string; end; TArr = array[1..3] of Integer; "
     "var p, q: TPt; a: TArr; i: Integer; "
     "procedure Move(var Pt: TPt; var A: TArr); begin Pt.X := Pt.X + 10; Pt.Name := 'moved'; A[2] := 42; end; "
     "procedure Copy2(Pt: TPt); begin Pt.X := 999; end; "
     "begin p.X := 1; p.Y := 2; q := p; Move(p, a); Copy2(p); q.Y := 7; "
     "WriteLn(IntToStr(p.X) + ' ' + IntToStr(p.Y) + ' ' + p.Name + ' ' + IntToStr(q.X) + ' ' + IntToStr(q.Y)); "
     "for i := Low(a) to High(a) do Write(IntToStr(a[i]) + ','); end.",
     "11 2 moved 1 7\n0,42,0,"},
    {"DynamicArrays",
     "program P; var a, b: array of string; i: Integer; begin SetLength(a, 3); a[0] := 'x'; a[2] := 'z'; b := a; "
     "b[1] := 'y'; for i := 0 to High(a) do Write(a[i]); Write(IntToStr(Length(b))); SetLength(a, 1); "
     "Write(IntToStr(GetArrayLength(a))); end.",
     "xyz31"},
    {"NestedArrays", "program P; var m: array[0..2] of array[0..2] of Integer; i, j: Integer; begin "
     "for i := 0 to 2 do for j := 0 to 2 do m[i][j] := i * 3 + j; Write(IntToStr(m[2][1]) + IntToStr(m[1, 2])); end.",
     "75"},
    {"Sets", "program P; type TColor = (Red, Green, Blue); var s: set of TColor; c: Char; begin s := [Red, Blue]; "
     "Include(s, Green); Exclude(s, Red); if Green in s then Write('g'); if not (Red in s) then Write('r'); "
     "c := 'k'; if c in ['a'..'m', 'z'] then Write('c'); if 5 in [1, 3..6] then Write('5'); "
     "if s = [Green, Blue] then Write('='); end.",
     "grc5="},
    {"EnumsOrdSuccPred", "program P; type TDay = (Mon, Tue, Wed); var d: TDay; begin d := Succ(Mon); "
     "Write(IntToStr(Ord(d)) + IntToStr(Ord(High(TDay))) + IntToStr(Ord(Pred(Wed)))); d := TDay(2); "
     "if d = Wed then Write('w'); end.", "121w"},
    {"WithRecord", "program P; type TR = record A: Integer; B: string; end; var r: TR; begin "
     "with r do begin A := 5; B := 'bee'; end; Write(IntToStr(r.A) + r.B); end.", "5bee"},
    {"TryExceptWithRaiseException",
     "program P; begin try RaiseException(erCustomError, 'boom'); Write('not here'); except "
     "Write(ExceptionParam + ' ' + IntToStr(Ord(ExceptionType)) + ' ' + ExceptionToString(ExceptionType, ExceptionParam)); "
     "end; end.",
     "boom 24 boom"},
    {"TryFinallyRunsOnExitAndError",
     "program P; procedure A; begin try Exit; finally Write('f1'); end; end; begin A; try try "
     "RaiseException(erCustomError, 'x'); finally Write('f2'); end; except Write('e'); end; end.",
     "f1f2e"},
    {"RaiseLastExceptionReachesOuterHandler",
     "program P; begin try try RaiseException(erCustomError, 'inner'); except Write('1'); RaiseLastException; end; "
     "except Write(ExceptionParam); end; end.",
     "1inner"},
    {"ErrorsCaughtByScript",
     "program P; var i, z: Integer; s: string; begin z := 0; try i := 1 div z; except Write(ExceptionToString(ExceptionType, "
     "ExceptionParam) + ';'); end; s := 'ab'; try s[5] := 'x'; except Write(ExceptionToString(ExceptionType, ExceptionParam)); "
     "end; end.",
     "divide by Zero;Out of string range"},
    {"StringIndexing", "program P; var s: string; i: Integer; begin s := 'hello'; s[1] := 'H'; for i := Length(s) downto 1 do "
     "Write(s[i]); Write(s[2] + 'x'); if s[1] = 'H' then Write('!'); end.", "olleHex!"},
    {"StringLiteralsAndChars", "Write('a'#65#$42'b''c' + #13#10 + IntToStr(Ord('A')) + Chr(66))", "aABb'c\r\n65B"},
    {"ShortCircuitBooleans", "program P; function Boom: Boolean; begin RaiseException(erCustomError, 'evaluated'); end; "
     "begin if (1 > 2) and Boom then Write('x'); if (1 < 2) or Boom then Write('ok'); end.", "ok"},
    {"RecursionAndForward", "program P; function IsOdd(n: Integer): Boolean; forward; "
     "function IsEven(n: Integer): Boolean; begin if n = 0 then Result := True else Result := IsOdd(n - 1); end; "
     "function IsOdd(n: Integer): Boolean; begin if n = 0 then Result := False else Result := IsEven(n - 1); end; "
     "begin if IsEven(10) then Write('even'); end.", "even"},
    {"FunctionNameAsResult", "program P; function Twice(x: Integer): Integer; begin Twice := x * 2; end; "
     "begin Write(IntToStr(Twice(21))); end.", "42"},
    {"ConstAndOutParams", "program P; const N = 3; Greeting = 'hi'; procedure Get(out x: Integer; const s: string); "
     "begin x := Length(s) * N; end; var v: Integer; begin Get(v, Greeting); Write(IntToStr(v)); end.", "6"},
    {"GotoAndLabels", "program P; label Done; var i: Integer; begin i := 0; while True do begin i := i + 1; "
     "if i = 3 then goto Done; end; Done: Write(IntToStr(i)); end.", "3"},
    {"ProceduralTypes", "program P; type TFn = function(x: Integer): Integer; function Sq(x: Integer): Integer; "
     "begin Result := x * x; end; var f: TFn; begin f := @Sq; Write(IntToStr(f(5))); end.", "25"},
    {"Variants", "program P; var v: Variant; s: string; begin v := 5; v := v + 1; s := v; Write(s + ' '); v := 'a'; "
     "v := v + 'b'; Write(v); if VarIsNull(Null) then Write(' null'); v := Unassigned; if VarIsEmpty(v) then Write(' empty'); "
     "Write(' ' + IntToStr(VarType(3.5))); end.",
     "6 ab null empty 5"},
    {"NoMainBlock", "program P; var x: Integer; procedure Q; begin end;", ""},
    {"CaseInsensitiveNames", "program P; VAR Abc: INTEGER; BEGIN abc := 2; WRITE(inttostr(ABC)); END.", "2"},
    {"CommentsOfEveryKind", "program P; { brace } (* star *) // line\n begin {$I ignored} Write('c'); end. trailing text",
     "c"},
    {"InListByValue", "program P; var i: Integer; v: Variant; begin i := 1000; if i in [5, 999..1001] then Write('in'); "
     "if not (i in [1, 2]) then Write(' out'); v := 3; if v in [1..4] then Write(' v'); end.", "in out v"},
    {"VariantForCounter", "program P; var v: Variant; begin for v := 1 to 3 do Write(IntToStr(v)); end.", "123"},
    {"SetOperators", "program P; type TN = (a, b, c, d); var x, y: set of TN; begin x := [a, b]; y := [b, c]; "
     "if x + y = [a..c] then Write('u'); if x * y = [b] then Write('i'); if x - y = [a] then Write('d'); "
     "if [b] <= x then Write('s'); if not ([d] <= x) then Write('n'); if x <> y then Write('!'); end.", "uidsn!"},
    {"ProcedureParameters", "program P; type TOp = function(a, b: Integer): Integer; "
     "function Add(a, b: Integer): Integer; begin Result := a + b; end; "
     "function Apply(f: TOp; x: Integer): Integer; begin Result := f(x, x); end; "
     "var g: TOp; begin Write(IntToStr(Apply(@Add, 4))); g := nil; if not Assigned(g) then Write(' nil'); g := Add; "
     "if Assigned(g) then Write(' ' + IntToStr(g(1, 2))); end.", "8 nil 3"},
    {"ValueParamsAreCopies", "program P; procedure Change(s: string; a: array of Integer); begin s := s + '!'; a[0] := 9; end; "
     "var t: string; d: array of Integer; begin t := 'x'; SetLength(d, 1); Change(t, d); "
     "Write(t + IntToStr(d[0])); end.", "x9"},
    {"ExitFromNestedLoops", "program P; function Find(n: Integer): Integer; var i, j: Integer; begin Result := -1; "
     "for i := 1 to 10 do for j := 1 to 10 do if i * j = n then begin Result := i * 100 + j; Exit; end; end; "
     "begin Write(IntToStr(Find(42)) + ' ' + IntToStr(Find(97))); end.", "607 -1"},
    {"TypecastsAndSizes", "program P; type TE = (e0, e1, e2); var b: Byte; e: TE; i: Integer; begin i := 300; b := Byte(i); "
     "e := TE(1); Write(IntToStr(b) + ' ' + IntToStr(Integer(e)) + ' ' + IntToStr(Ord(Boolean(1))) + ' ' + "
     "IntToStr(SizeOf(Integer)) + IntToStr(SizeOf(Int64)) + IntToStr(SizeOf(b)) + ' ' + IntToStr(High(Byte)) + "
     "IntToStr(Low(ShortInt))); Inc(i, 5); Dec(b, 50); Write(' ' + IntToStr(i) + ' ' + IntToStr(b)); end.",
     "44 1 1 481 255-128 305 250"},
    {"VariantOperators", "program P; var v, w: Variant; begin v := 10; w := 2.5; Write(FloatToStr(v * w) + ' '); "
     "v := '7'; w := 3; Write(IntToStr(v + w) + ' '); if v > w then Write('gt '); v := True; if v and True then Write('t '); "
     "v := Null; if VarIsNull(v + 1) then Write('null'); end.", "25 10 gt t null"},
    {"ExceptionPosAndNestedHandlers", "program P;\nbegin\n  try\n    try\n      RaiseException(erCustomError, 'a');\n"
     "    finally\n      Write('f');\n    end;\n  except\n    Write(IntToStr(ExceptionPos) + ExceptionParam);\n"
     "    try RaiseException(erCustomError, 'b'); except Write(ExceptionParam); end;\n    Write(ExceptionParam);\n  end;\nend.",
     "f5aba"},
    {"RepeatContinueChecksCondition", "program P; var i: Integer; begin i := 0; repeat i := i + 1; if i < 3 then Continue; "
     "Write(IntToStr(i)); until i >= 4; end.", "34"},
    {"StringCopiesAreIndependent", "program P; var a, b: string; begin a := 'abc'; b := a; b[1] := 'X'; Write(a + b); end.",
     "abcXbc"},
    {"CaseOnRealsAndVariants", "program P; var r: Double; v: Variant; begin r := 2.5; case r of 1.0: Write('one'); "
     "2.5: Write('two and a half'); end; v := 'b'; case v of 'a': Write(' a'); 'b', 'c': Write(' bc'); end; "
     "v := 7; case v of 1..5: Write(' low'); 6..9: Write(' high'); end; end.", "two and a half bc high"},
    // Arrays resized while an element is referenced: the reference keeps the old storage alive.
    {"ResizeUnderVarParameter", "program P; var a: array of string; procedure Grow(var s: string); "
     "begin SetLength(a, 100000); s := s + '!'; end; begin SetLength(a, 1); a[0] := 'x'; Grow(a[0]); "
     "Write(IntToStr(Length(a)) + a[0]); end.", "100000x"},
    {"ResizeUnderWith", "program P; type TR = record X: Integer; end; var a: array of TR; begin SetLength(a, 1); "
     "with a[0] do begin SetLength(a, 100000); X := 5; end; Write(IntToStr(a[0].X)); end.", "0"},
    {"ResizeWhileNativeArgumentsAreEvaluated", "program P; var a: array of string; function F: Integer; "
     "begin SetLength(a, 100000); Result := 1; end; begin SetLength(a, 1); a[0] := 'abc'; Delete(a[0], F(), 1); "
     "Write(a[0]); end.", "abc"},
    {"ResizeInsideIndex", "program P; var m: array of array of Integer; function F: Integer; begin SetLength(m, 100000); "
     "Result := 0; end; begin SetLength(m, 1); SetLength(m[0], 1); m[0][0] := 7; Write(IntToStr(m[0][F()])); "
     "m[0][F()] := 8; Write(IntToStr(m[0][0])); end.", "78"},
    {"SetLengthOfSharedArrayCopies", "program P; var a, b: array of Integer; begin SetLength(a, 2); a[0] := 1; b := a; "
     "SetLength(b, 3); b[0] := 9; Write(IntToStr(a[0]) + IntToStr(Length(a)) + IntToStr(b[0]) + IntToStr(Length(b))); end.",
     "1293"},
    {"TextAfterEndIgnored", "program P; begin Write('a'); end. garbage (( ", "a"},
};

// CaseName from the harness names each instance. gtest requires those names to be unique and to
// hold only letters, digits and underscores, so a new row needs a fresh name of that form.
INSTANTIATE_TEST_SUITE_P(Programs, Language, ::testing::ValuesIn(kCases), CaseName);

// Unit text goes to RunProgramText unchanged. Its initialization section calls Hello, which is the
// only way the h gets printed.
TEST(Language, UnitTextRunsItsInitialization) {
    // hosts wrap every block that is not a program: a unit reaches the engine only as it is
    Outcome o = RunProgramText("unit U; interface procedure Hello; implementation procedure Hello; begin Write('h'); "
                               "end; initialization Hello; end.");
    // Prints both the compile message and the run error, since either one may be why the text did
    // not run.
    ASSERT_TRUE(o.Ran) << o.Message.ToString() << o.Error.Text;
    EXPECT_EQ(o.Output, "h");
}

// Pairs a script block with the exact program text that WrapScriptBlock must produce from it.
struct WrapCase {
    const char* Block;
    const char* Program;
};

// Checks when the host keeps a block as it is and when it wraps it into program Script.
TEST(Language, BlocksAreWrappedByTheHostsRule) {
    // Rows show the rule: a block is kept when, after leading spaces, it starts with "program" in
    // any case followed by a space or tab. A leading tab, or a word that merely begins with
    // "program", gets wrapped as "program Script; begin " + block + "; end.". A UTF-8 byte order
    // mark is dropped in both cases. An empty block gives an empty statement.
    const WrapCase cases[] = {
        {"WriteLn('x')", "program Script; begin WriteLn('x'); end."},
        {"  PROGRAM P; begin end.", "  PROGRAM P; begin end."},
        {"Program\tP; begin end.", "Program\tP; begin end."},
        {"\tprogram P; begin end.", "program Script; begin \tprogram P; begin end.; end."},
        {"programs := 1", "program Script; begin programs := 1; end."},
        {"\xEF\xBB\xBFprogram P; begin end.", "program P; begin end."},
        {"\xEF\xBB\xBFWrite('b')", "program Script; begin Write('b'); end."},
        {"", "program Script; begin ; end."},
    };
    // Labels a failing row with its block text.
    for (const WrapCase& c : cases) EXPECT_EQ(WrapScriptBlock(c.Block), c.Program) << c.Block;
    // ScriptProgramName returns the name after the keyword and up to the semicolon. The second
    // call shows the keyword matched in any case, with the extra spaces around the name skipped.
    EXPECT_EQ(ScriptProgramName("program Script; begin end."), "Script");
    EXPECT_EQ(ScriptProgramName("PROGRAM  Mine ;"), "Mine");
}

}  // namespace
}  // namespace brevan::pascal::test
