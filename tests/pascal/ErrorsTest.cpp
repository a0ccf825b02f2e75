// Compile errors with their position, and run-time errors with the row of
// the failing statement.
#include "ScriptHarness.h"

#include <gtest/gtest.h>

namespace brevan::pascal::test {
namespace {

// A program that must fail to compile, with the 1-based row and column and the text of the single
// error expected.
struct CompileCase {
    // cppcheck-suppress unusedStructMember ; read through GetParam() and the test-name generator, which cppcheck does not follow
    const char* Name;
    // Lines are split by "\n", and rows count from 1.
    const char* Program;
    int Row;
    int Col;
    const char* Text;
};

class CompileErrors : public ::testing::TestWithParam<CompileCase> {};

// Expecting exactly one message checks that compiling stops at the first error.
TEST_P(CompileErrors, ReportOneMessageWithPosition) {
    const CompileCase& c = GetParam();
    Outcome o = RunScript(c.Program);
    ASSERT_FALSE(o.Compiled);
    EXPECT_EQ(o.Messages, 1);
    EXPECT_EQ(o.Message.Text, c.Text);
    EXPECT_EQ(o.Message.Row, c.Row);
    EXPECT_EQ(o.Message.Col, c.Col);
}

// Positions point at the token where parsing failed. For MissingSemicolon, the missing ';' after
// "i := 1" on row 4 is reported at row 5, column 3, where the next "i" starts. Foo is at column 11
// of "  WriteLn(Foo);". NoRaiseStatement shows raise is no statement: column 9 is where Exception
// begins. The bare WriteLn(Nope) is wrapped, as its case name says, and its column is 31 although
// Nope starts at column 9 of the given text.
const CompileCase kCompileCases[] = {
    {"MissingSemicolon", "program P;\nvar i: Integer;\nbegin\n  i := 1\n  i := 2;\nend.", 5, 3, "Semicolon (';') expected"},
    {"UnknownIdentifier", "program P;\nbegin\n  WriteLn(Foo);\nend.", 3, 11, "Unknown identifier 'Foo'"},
    {"TypeMismatch", "program P;\nvar i: Integer;\nbegin\n  i := 'text';\nend.", 4, 8, "Type mismatch"},
    {"UnterminatedString", "program P;\nbegin\n  WriteLn('abc);\nend.", 3, 11, "String error"},
    {"UnterminatedComment", "program P;\nbegin { never closed\nend.", 2, 7, "Comment error"},
    {"UnexpectedEnd", "program P;\nbegin\n  WriteLn('a');\n", 4, 1, "Unexpected end of file"},
    {"DuplicateIdentifier", "program P;\nvar a: Integer;\n    a: string;\nbegin end.", 3, 5, "Duplicate identifier 'a'"},
    {"UnknownType", "program P;\nvar a: TNothing;\nbegin end.", 2, 8, "Unknown type 'TNothing'"},
    {"WrongArgumentCount", "program P;\nbegin\n  WriteLn('a', 'b');\nend.", 3, 10, "Invalid number of parameters"},
    {"VarParamNeedsVariable", "program P;\nvar s: string;\nbegin\n  Delete('abc', 1, 1);\nend.", 4, 10, "Variable Expected"},
    {"BreakOutsideLoop", "program P;\nbegin\n  Break;\nend.", 3, 3, "Not in a loop"},
    {"UnsatisfiedForward", "program P;\nprocedure A; forward;\nbegin A; end.", 2, 1, "Unsatisfied Forward A"},
    {"MissingPeriod", "program P;\nbegin\nend", 3, 4, "Unexpected end of file"},
    {"StatementOutsideBegin", "program P;\nx := 1;", 2, 1, "'BEGIN' expected"},
    {"WrappedSingleStatementColumns", "WriteLn(Nope)", 1, 31, "Unknown identifier 'Nope'"},
    {"RoutineDoesNotFitProceduralType",
     "program P;\ntype TFn = function(x: Integer): Integer;\nfunction F(s: string): Integer; begin end;\n"
     "var g: TFn;\nbegin\n  g := F;\nend.", 6, 8, "Type mismatch"},
    {"RecordIntoVariant", "program P;\ntype TR = record A: Integer; end;\nvar r: TR; v: Variant;\nbegin\n  v := r;\nend.",
     5, 8, "Type mismatch"},
    {"NoRaiseStatement", "program P;\nbegin\n  raise Exception.Create('x');\nend.", 3, 9, "Semicolon (';') expected"},
};

// Each instance is named after its Name field, so a failure shows which program broke.
INSTANTIATE_TEST_SUITE_P(Programs, CompileErrors, ::testing::ValuesIn(kCompileCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// ToString puts kind, row and column ahead of the text.
TEST(CompileErrors, MessageTextCarriesKindAndPosition) {
    Outcome o = RunScript("program P;\nbegin\n  X := 1;\nend.");
    EXPECT_EQ(o.Message.ToString(), "[Error] (3:3): Unknown identifier 'X'");
}

// A program that compiles but stops at run time, with the error code, the row of the failing
// statement and the text expected.
struct RunCase {
    // cppcheck-suppress unusedStructMember ; read through GetParam() and the test-name generator, which cppcheck does not follow
    const char* Name;
    const char* Program;
    ErrorCode Code;
    int Row;
    const char* Text;
};

class RunErrors : public ::testing::TestWithParam<RunCase> {};


// GetParamValue always throws, so the HostRoutineThrows case surfaces as erException with an
// "Exception: " prefix. UnitName comes from the program header P.
TEST_P(RunErrors, StopWithCodeRowAndText) {
    const RunCase& c = GetParam();
    std::string out;
    ScriptEngine e;
    RegisterOutput(e, out);
    // cppcheck-suppress constParameter ; a script routine the script host registers: every routine of the table takes the call the same way
    e.AddFunction("function GetParamValue(Name : String) : string; ", [](NativeCall& call) -> void {
        throw Exception("Param \"" + call.Str(0) + "\" not found.");
    });
    ASSERT_TRUE(e.Compile(c.Program)) << e.MessageText(0);
    ASSERT_FALSE(e.Execute());
    EXPECT_EQ(e.LastError().Code, c.Code);
    EXPECT_EQ(e.LastError().Row, c.Row);
    EXPECT_EQ(e.LastError().Text, c.Text);
    EXPECT_EQ(e.LastError().UnitName, "P");
}

// The row is that of the failing statement, not of its caller or handler.
// ErrorInsideRoutineReportsItsRow passes F(1) and fails on row 4, inside F, rather than at the
// call F(0). FinallyKeepsTheFailingRow reports row 5, not the finally block. RealDivisionByZero
// relies on the unassigned z being zero. FreedObject expects a call on a freed list to give a null
// pointer error.
const RunCase kRunCases[] = {
    {"DivisionByZero", "program P;\nvar a, b: Integer;\nbegin\n  b := 0;\n  a := 10 div b;\nend.", ErrorCode::ErDivideByZero,
     5, "divide by Zero"},
    {"RealDivisionByZero", "program P;\nvar r: Double; z: Integer;\nbegin\n  r := 1 / z;\nend.", ErrorCode::ErDivideByZero,
     4, "divide by Zero"},
    {"StringIndexOutOfRange", "program P;\nvar s: string; c: Char;\nbegin\n  s := 'abc';\n  c := s[4];\nend.",
     ErrorCode::ErOutOfRange, 5, "Out of string range"},
    {"ArrayIndexOutOfRange", "program P;\nvar a: array[1..3] of Integer;\nbegin\n  a[4] := 1;\nend.",
     ErrorCode::ErOutOfRange, 4, "Out Of Range"},
    {"HostRoutineThrows", "program P;\nvar s: string;\nbegin\n  s := 'a';\n  s := GetParamValue('X');\nend.",
     ErrorCode::erException, 5, "Exception: Param \"X\" not found."},
    {"ErrorInsideRoutineReportsItsRow",
     "program P;\nfunction F(x: Integer): Integer;\nbegin\n  Result := 100 div x;\nend;\nbegin\n  F(1);\n  F(0);\nend.",
     ErrorCode::ErDivideByZero, 4, "divide by Zero"},
    {"FinallyKeepsTheFailingRow",
     "program P;\nvar z: Integer;\nbegin\n  try\n    z := 1 div z;\n  finally\n    z := 2;\n  end;\nend.",
     ErrorCode::ErDivideByZero, 5, "divide by Zero"},
    {"CustomError", "program P;\nbegin\n  RaiseException(erCustomError, 'my text');\nend.", ErrorCode::erCustomError, 3,
     "my text"},
    {"NativeConversionError", "program P;\nvar i: Integer;\nbegin\n  i := StrToInt('1a');\nend.", ErrorCode::erException,
     4, "Exception: '1a' is not a valid integer value"},
    {"FreedObject", "program P;\nvar l: TStringList;\nbegin\n  l := TStringList.Create;\n  l.Free;\n  l.Add('x');\nend.",
     ErrorCode::erNullPointerException, 6, "Null Pointer Exception"},
    {"NullVariantIntoInteger", "program P;\nvar v: Variant; i: Integer;\nbegin\n  v := Null;\n  i := v;\nend.",
     ErrorCode::erNullVariantError, 5, "Null variant error"},
};

INSTANTIATE_TEST_SUITE_P(Programs, RunErrors, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A host exception can be caught by the script: ExceptionType's ordinal is 20, and ExceptionParam
// holds the message without the "Exception: " prefix.
TEST(RunErrors, HostRoutineErrorIsCatchableByScript) {
    ScriptEngine e;
    std::string out;
    RegisterOutput(e, out);
    e.AddFunction("function GetParam(Name : String) : string;",
                  [](NativeCall&) -> void { throw Exception("Param \"Y\" not found."); });
    ASSERT_TRUE(e.Compile("program P; begin try GetParam('Y'); except Write(IntToStr(Ord(ExceptionType)) + ':' + "
                          "ExceptionParam); end; end."));
    ASSERT_TRUE(e.Execute());
    EXPECT_EQ(out, "20:Param \"Y\" not found.");
}

// Fixes the ordinals 0, 15, 20 and 24 that scripts see for these codes.
TEST(RunErrors, ScriptsNameEveryCodeInTheEnginesOrder) {
    Outcome o = RunScript("Write(IntToStr(Ord(ErNoError)) + ' ' + IntToStr(Ord(ErDivideByZero)) + ' ' + "
                          "IntToStr(Ord(erException)) + ' ' + IntToStr(Ord(erCustomError)))");
    ASSERT_TRUE(o.Ran) << o.Message.Text << o.Error.Text;
    EXPECT_EQ(o.Output, "0 15 20 24");
}

// Unbounded recursion ends as erOutOfStackRange on row 4, where the recursive call is made.
TEST(Limits, DeepRecursionEndsAsRunTimeError) {
    Outcome o = RunScript("program P;\nfunction Down(n: Integer): Integer;\nbegin\n  Result := Down(n + 1) + 1;\nend;\n"
                          "begin\n  Down(0);\nend.");
    ASSERT_TRUE(o.Compiled);
    ASSERT_FALSE(o.Ran);
    EXPECT_EQ(o.Error.Code, ErrorCode::erOutOfStackRange);
    EXPECT_EQ(o.Error.Row, 4);
}

// The stack error can be caught, and ExceptionToString gives its text.
TEST(Limits, DeepRecursionIsCatchable) {
    Outcome o = RunScript("program P; var d: Integer; procedure R; begin d := d + 1; R; end; "
                          "begin try R; except Write('stopped ' + ExceptionToString(ExceptionType, '')); end; end.");
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    EXPECT_EQ(o.Output, "stopped Out Of Stack Range");
}

// s doubles 1, 2, 4 and so on, so after about twenty turns it passes the 1 << 20 length limit; the
// failure is reported on row 6, the doubling statement.
TEST(Limits, RunawayStringEndsAsOutOfMemory) {
    RunLimits limits;
    limits.MaxStringLength = 1 << 20;
    Outcome o = RunScript("program P;\nvar s: string;\nbegin\n  s := 'x';\n  while True do\n    s := s + s;\nend.", limits);
    ASSERT_FALSE(o.Ran);
    EXPECT_EQ(o.Error.Code, ErrorCode::erOutOfMemory);
    EXPECT_EQ(o.Error.Row, 6);
}

// A budget of 100000 units is set, and the test expects the inner SetLength loop to outgrow it on
// row 6.
TEST(Limits, RunawayArraysEndAsOutOfMemory) {
    RunLimits limits;
    limits.MaxMemory = 100000 * MemoryBudget::kUnit;
    Outcome o = RunScript("program P;\nvar a: array of array of Integer; i: Integer;\nbegin\n  SetLength(a, 1000);\n"
                          "  for i := 0 to 999 do\n    SetLength(a[i], 1000);\nend.",
                          limits);
    ASSERT_FALSE(o.Ran);
    EXPECT_EQ(o.Error.Code, ErrorCode::erOutOfMemory);
    EXPECT_EQ(o.Error.Row, 6);
}

// Adding the same one-character string forever must still hit the memory budget.
TEST(Limits, RunawayStringListEndsAsOutOfMemory) {
    RunLimits limits;
    limits.MaxMemory = 50000 * MemoryBudget::kUnit;
    Outcome o = RunScript("program P; var l: TStringList; begin l := TStringList.Create; while True do l.Add('x'); end.",
                          limits);
    ASSERT_FALSE(o.Ran);
    EXPECT_EQ(o.Error.Code, ErrorCode::erOutOfMemory);
}

// big shows each Add counts the length of its text, since 100000-character strings use up the
// budget quickly. churn runs 100000 turns, each dropping what it added, and must finish, so
// dropped text is given back to the budget.
TEST(Limits, StringListCountsTextSizeAndGivesBackWhatItDrops) {
    RunLimits limits;
    limits.MaxMemory = 50000 * MemoryBudget::kUnit;
    Outcome big = RunScript("program P; var l: TStringList; s: string; begin l := TStringList.Create; "
                            "s := StringOfChar('x', 100000); while True do l.Add(s); end.", limits);
    ASSERT_FALSE(big.Ran);
    EXPECT_EQ(big.Error.Code, ErrorCode::erOutOfMemory);
    Outcome churn = RunScript("program P; var l: TStringList; i: Integer; begin l := TStringList.Create; "
                              "for i := 1 to 100000 do begin l.Add('item'); l.Text := 'a' + #13#10 + 'b'; l.Delete(0); "
                              "l.Clear; end; Write('done'); end.", limits);
    ASSERT_TRUE(churn.Ran) << churn.Error.Text;
    EXPECT_EQ(churn.Output, "done");
}

TEST(Limits, ErrorsCaughtInLoopsDoNotGrowTheStack) {
    // each turn fails while the arguments of a call are being evaluated
    RunLimits limits;
    // With 20000 slots, 50000 caught failures could not all leave a partial argument behind; n =
    // 50000 confirms every turn was caught.
    limits.MaxStackSlots = 20000;
    Outcome o = RunScript("program P; var i, n, z: Integer; s: string; begin s := 'abc'; for i := 1 to 50000 do try "
                          "s := Copy(s, 1 div z, 1); except n := n + 1; end; Write(IntToStr(n)); end.", limits);
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    EXPECT_EQ(o.Output, "50000");
}

// Four endless forms are tried: a plain loop, a goto, a loop inside try, and recursion inside try.
// The step limit must stop each one, and an except block in the script does not swallow it.
TEST(Limits, StepLimitStopsEndlessLoopsEvenWhenCaught) {
    RunLimits limits;
    limits.MaxSteps = 10000;
    for (const char* program : {"program P; begin while True do ; end.",
                                "program P; label L; begin L: goto L; end.",
                                "program P; begin repeat try while True do ; except end; until False; end.",
                                "program P; procedure R; begin R; end; begin while True do try R; except end; end."}) {
        Outcome o = RunScript(program, limits);
        ASSERT_TRUE(o.Compiled) << program;
        ASSERT_FALSE(o.Ran) << program;
        EXPECT_EQ(o.Error.Text, "Step limit exceeded") << program;
    }
}

// Builds a chain 100000 deep of variants nesting arrays and of string lists holding the previous
// list. Freeing these must not recurse once per link, and the run must end normally.
TEST(Limits, LongChainsOfNestedValuesAreFreedWithoutRecursion) {
    Outcome o = RunScript("program P; var v, w: Variant; a: array of Variant; l, m: TStringList; i: Integer; begin "
                          "for i := 1 to 100000 do begin a := nil; SetLength(a, 1); a[0] := v; v := a; end; "
                          "w := VarArrayCreate([0, 0], varVariant); "
                          "for i := 1 to 100000 do begin l := TStringList.Create; if m <> nil then l.AddObject('x', m); "
                          "m := l; end; Write('built'); end.");
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    EXPECT_EQ(o.Output, "built");
}

// The cycles here are an array holding itself through a variant, two string lists holding each
// other, and a component owning a child created with it as owner.
TEST(Limits, CyclesAreFreedWhenTheRunEnds) {
    // LeakSanitizer reports the test if a cycle outlives the run
    Outcome o = RunScript("program P; var a: array of Variant; v: Variant; l, m: TStringList; c: TComponent; begin "
                          "SetLength(a, 1); v := a; a[0] := v; l := TStringList.Create; m := TStringList.Create; "
                          "l.AddObject('m', m); m.AddObject('l', l); c := TComponent.Create(nil); "
                          "TComponent.Create(c).Tag := 1; Write('cycles'); end.");
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    EXPECT_EQ(o.Output, "cycles");
}

// Each expression has 999 terms: i = 1 + 999 = 1000, x = 0.5 + 999 × (1000 / 2) = 499500.5, v
// stays 2, and s is 1 + 999 = 1000 characters long.
TEST(Limits, LongFlatExpressionsCompileAndRun) {
    std::string sum = "program P; var i: Integer; x: Double; s: string; v: Variant; begin i := 1";
    for (int k = 0; k < 999; ++k) sum += "+1";
    sum += "; x := 0.5";
    for (int k = 0; k < 999; ++k) sum += "+i/2";
    sum += "; v := 2; v := v";
    for (int k = 0; k < 999; ++k) sum += "*1";
    sum += "; s := 'a'";
    for (int k = 0; k < 999; ++k) sum += "+'b'";
    sum += "; Write(IntToStr(i) + ' ' + FloatToStr(x) + ' ' + VarToStr(v) + ' ' + IntToStr(Length(s))); end.";
    Outcome o = RunScript(sum);
    ASSERT_TRUE(o.Compiled) << o.Message.ToString();
    ASSERT_TRUE(o.Ran) << o.Error.Text;
    EXPECT_EQ(o.Output, "1000 499500.5 2 1000");
}

// The byte order mark is skipped both before a full program and before a bare statement that gets
// wrapped.
TEST(Compile, ByteOrderMarkIsSkipped) {
    Outcome o = RunScript("\xEF\xBB\xBFprogram P; begin Write('bom'); end.");
    ASSERT_TRUE(o.Compiled) << o.Message.ToString();
    EXPECT_EQ(o.Output, "bom");
    o = RunScript("\xEF\xBB\xBFWrite('wrapped')");
    ASSERT_TRUE(o.Compiled) << o.Message.ToString();
    EXPECT_EQ(o.Output, "wrapped");
}

// The 300-character name is quoted cut down to its first 64 characters.
TEST(Compile, LongUnknownIdentifierIsQuotedAndCut) {
    std::string name(300, 'q');
    Outcome o = RunScript("program P; begin " + name + " := 1; end.");
    ASSERT_FALSE(o.Compiled);
    EXPECT_EQ(o.Message.Text, "Unknown identifier '" + std::string(64, 'q') + "'");
}

// 5000 nested parentheses and a 20000-term chain are both rejected with the same message instead
// of exhausting the parser, while the 999-term expressions above still compile.
TEST(Limits, ParserRejectsDeepNestingWithoutCrashing) {
    std::string deep = "program P; var i: Integer; begin i := " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; end.";
    Outcome o = RunScript(deep);
    ASSERT_FALSE(o.Compiled);
    EXPECT_EQ(o.Message.Text, "Program nested too deeply");
    std::string chain = "program P; var i: Integer; begin i := 1";
    for (int k = 0; k < 20000; ++k) chain += "+1";
    o = RunScript(chain + "; end.");
    ASSERT_FALSE(o.Compiled);
    EXPECT_EQ(o.Message.Text, "Program nested too deeply");
}

}  // namespace
}  // namespace brevan::pascal::test
