// The script host without a database: block replacement, result codes and
// their message layouts, limits, the compiled-block cache, ShowMessage.
#include "query/Script.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "app/RunLog.h"
#include "pascal/Errors.h"
#include "query/Identifiers.h"

#include <gtest/gtest.h>

namespace brevan {
namespace {

struct BlockCase {
    // cppcheck-suppress unusedStructMember ; read through GetParam() and the test-name generator, which cppcheck does not follow
    const char* Name;
    const char* Sql;
    const char* Out;  // null: the run fails with Error
    const char* Error = nullptr;
};

// WriteLn ends each line with \n\r except the last, giving 'x\n\ry'. A closing tag may use a
// backslash. A block written out by a script, or held in a parameter's value, stays as text.
// 'Error:' in any case, even after blanks, turns the output into a failure whose message is the
// trimmed rest.
const BlockCase kBlocks[] = {
    {"StoresFromParameter", "SELECT * FROM T WHERE STORE IN (<SCRIPT>Write(GetParamValue('SELECTED_STORES'))</SCRIPT>)",
     "SELECT * FROM T WHERE STORE IN (1,2)"},
    {"TwoBlocks", "A<SCRIPT>Write('1')</SCRIPT>B<script>WriteLn('x'); WriteLn('y')</script>C", "A1Bx\n\ryC"},
    {"BackslashClose", "X <SCRIPT>Write('a')<\\SCRIPT> Y <SCRIPT>Write('b')<\\script> Z", "X a Y b Z"},
    {"ProgramNotWrapped", "[<SCRIPT>program P; begin Write('p'); end.</SCRIPT>]", "[p]"},
    {"OutputWithABlockStaysText", "<SCRIPT>Write('<SCRIPT>Write(''z'')</SCRIPT>')</SCRIPT>!",
     "<SCRIPT>Write('z')</SCRIPT>!"},
    {"ParameterTextIsNeverRun", "x=<SCRIPT>Write(GetParamValue('TYPED'))</SCRIPT>", "x=<SCRIPT>Write('no')</SCRIPT>"},
    {"NoBlock", "SELECT 1", "SELECT 1"},
    {"ScriptError", "a <SCRIPT>Write('Error: no stores')</SCRIPT>", nullptr, "no stores"},
    {"ScriptErrorAfterBlanks", "<SCRIPT>WriteLn('  error:   why  ')</SCRIPT>", nullptr, "why"},
};

class ScriptBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ScriptBlocks, ReplacedByTheirOutput) {
    const BlockCase& c = GetParam();
    TDACParams params;
    // Every case runs with SELECTED_STORES set to 1,2 and TYPED holding the text of a block.
    params.CreateParam(ftString, "SELECTED_STORES", ptInput).SetAsString("1,2");
    params.CreateParam(ftString, "TYPED", ptInput).SetAsString("<SCRIPT>Write('no')</SCRIPT>");
    TScript script;
    if (c.Out)
        EXPECT_EQ(script.ExecuteScripts(c.Sql, "SCRIPT", nullptr, &params), c.Out);
    else
        EXPECT_EQ(test::MessageOf([&] { script.ExecuteScripts(c.Sql, "SCRIPT", nullptr, &params); }), c.Error);
}

INSTANTIATE_TEST_SUITE_P(Script, ScriptBlocks, ::testing::ValuesIn(kBlocks),
                         [](const auto& info) { return std::string(info.param.Name); });

// Several tags in turn: one tag's output is never searched for the other's
// blocks, and blocks after an output still run.
TEST(Script, OutputOfOneTagIsNeverRunUnderAnother) {
    TScript script;
    // The CODE block written out by a SCRIPT block stays as text. The CODE block in the input
    // still runs, and so does the SCRIPT block after it.
    EXPECT_EQ(script.ExecuteScripts("<SCRIPT>Write('<CODE>Write(''1'')</CODE>')</SCRIPT>|<CODE>Write('2')</CODE>|"
                                    "<SCRIPT>Write('3')</SCRIPT>",
                                    {"SCRIPT", "CODE"}, nullptr, nullptr),
              "<CODE>Write('1')</CODE>|2|3");
}

// Each run uses a fresh script with no parameters. The limits replace the defaults only when they
// are given.
TScriptResult RunCode(const std::string& code, const pascal::RunLimits* limits = nullptr) {
    TScript script;
    if (limits)
        script.Limits = *limits;
    TScriptResult result;
    script.ExecuteScript(code, nullptr, result);
    return result;
}

TEST(Script, CompileErrorLayout) {
    // A compile error gives code 65535 and a header naming the program, with Script for an unnamed
    // block, followed by the error count and a [Error] (line:col entry. The text ends with \n\r.
    TScriptResult result = RunCode("Write('a'");
    EXPECT_EQ(result.ResultCode, 65535);
    const std::string head = "Compiler errors (Script): 1\r[Error] (1:";
    EXPECT_EQ(result.ResultString.substr(0, head.size()), head);
    EXPECT_EQ(result.ResultString.substr(result.ResultString.size() - 2), "\n\r");

    result = RunCode("program Named; begin Write(1 +); end.");
    EXPECT_EQ(result.ResultString.substr(0, 27), "Compiler errors (Named): 1\r");
}

TEST(Script, RunErrorLayout) {
    TScriptResult result = RunCode("Write('x');\nWrite(IntToStr(1 div StrToInt('0')))");
    EXPECT_EQ(result.ResultCode, static_cast<int>(pascal::ErrorCode::ErDivideByZero));
    EXPECT_EQ(result.ResultString,
              "Error in Script Line 2\n\r" + pascal::ErrorText(pascal::ErrorCode::ErDivideByZero, ""));
    // A failed run is never success, also when the engine's code is 0.
    result = RunCode("RaiseException(ErNoError, 'boom')");
    EXPECT_NE(result.ResultCode, 0);
    EXPECT_EQ(result.ResultString, "Error in Script Line 1\n\rboom");
    // A host routine's exception is a run-time error of the script.
    result = RunCode("Write(GetParam('X').AsString)");
    EXPECT_NE(result.ResultCode, 0);
    EXPECT_NE(result.ResultString.find("Param \"X\" not found."), std::string::npos) << result.ResultString;
}

TEST(Script, OutputResults) {
    struct Case {
        const char* Code;
        int ResultCode;
        const char* Text;
    };
    // 'Error:' gives 9999 and the trimmed rest, which is empty for a bare 'ERROR:'. crc gives 0
    // and Application is empty here, while Translate returns its text. StrReplace with True, True
    // replaces both X and x; with False, False only the lowercase x is replaced. Without a
    // database, RowsAffected is 0.
    const Case cases[] = {
        {"WriteLn('a'); WriteLn('b')", 0, "a\n\rb"},
        {"Write('  Error: no stores ')", 9999, "no stores"},
        {"Write('ERROR:')", 9999, ""},
        {"Write(IntToStr(crc('abc')) + Application + '|' + Translate('Yes'))", 0, "0|Yes"},
        {"Write(StrReplace('aXbxc', 'x', '-', True, True) + StrReplace('aXbxc', 'x', '-', False, False))", 0,
         "a-b-caXb-c"},
        {"Write(IntToStr(RowsAffected) + GetParamValue('NONE')); if GetParamIsNull('NONE') then Write('T')", 0, "0T"},
        {"SetParamValue('NONE', 1); Write(GetResult + 'x')", 0, "x"},
    };
    for (const Case& c : cases) {
        TScriptResult result = RunCode(c.Code);
        EXPECT_EQ(result.ResultCode, c.ResultCode) << c.Code << ": " << result.ResultString;
        EXPECT_EQ(result.ResultString, c.Text) << c.Code;
    }
}

TEST(Script, EveryLimitFailsTheRunNamingIt) {
    struct Case {
        const char* Code;
        pascal::RunLimits Limits;
        const char* Named;
    };
    // Each limit is set alone on top of the defaults, and the run must fail with text naming it.
    // 'tack' and 'emory' match Stack and Memory in either case.
    pascal::RunLimits steps = DefaultScriptLimits();
    steps.MaxSteps = 10000;
    pascal::RunLimits depth = DefaultScriptLimits();
    depth.MaxCallDepth = 50;
    pascal::RunLimits memory = DefaultScriptLimits();
    memory.MaxMemory = 100000;
    pascal::RunLimits time = DefaultScriptLimits();
    // With MaxSteps at 0, the endless loop has to be stopped by the 20 ms timeout.
    time.MaxSteps = 0;
    time.Timeout = std::chrono::milliseconds(20);
    const Case cases[] = {
        {"while True do ;", steps, "Step limit"},
        {"program P; procedure R; begin R; end; begin R; end.", depth, "tack"},
        {"program P; var a: array of Integer; begin SetLength(a, 100000000); end.", memory, "emory"},
        {"while True do Write('0123456789')", memory, "emory"},
        {"while True do ;", time, "Time limit"},
    };
    for (const Case& c : cases) {
        TScriptResult result = RunCode(c.Code, &c.Limits);
        EXPECT_NE(result.ResultCode, 0) << c.Code;
        EXPECT_NE(result.ResultString.find(c.Named), std::string::npos) << c.Code << ": " << result.ResultString;
    }
    // The defaults themselves set both a step limit and a timeout.
    EXPECT_GT(DefaultScriptLimits().MaxSteps, 0);
    EXPECT_GT(DefaultScriptLimits().Timeout.count(), 0);
}

TEST(Script, ConstantsAreStringConstantsOfTheBlock) {
    TStringList constants;
    // Each NAME=value line becomes a string constant that blocks can use.
    constants.Add("DATAINI=2024-01-01");
    TScript script;
    EXPECT_EQ(script.ExecuteScripts("<CODE>Write(DATAINI)</CODE>", "CODE", &constants, nullptr), "2024-01-01");
    // Without constants, the previous ones stay.
    EXPECT_EQ(script.ExecuteScripts("<CODE>Write(DATAINI)</CODE>", "CODE", nullptr, nullptr), "2024-01-01");
}

TEST(Script, ABlockRunManyTimesCompilesOnce) {
    TScript script;
    TDACParams params;
    params.CreateParam(ftString, "N", ptInput);
    // CompilationCount is shared by the whole class, so the test compares a difference rather than
    // an absolute value.
    std::int64_t before = TScript::CompilationCount();
    for (int i = 0; i < 1000; ++i) {
        params.ParamByName("N").SetAsString(std::to_string(i));
        // The block text stays the same while only the parameter changes, so all 1000 runs share
        // one compilation.
        ASSERT_EQ(script.ExecuteScripts("<SCRIPT>Write('cache-' + GetParamValue('N'))</SCRIPT>", "SCRIPT", nullptr,
                                        &params),
                  "cache-" + std::to_string(i));
    }
    EXPECT_EQ(TScript::CompilationCount() - before, 1);
}

TEST(Script, HeadlessShowMessageGoesToTheRunLogAndTheScriptGoesOn) {
    test::TempDir dir;
    // The run log is written under a temporary config directory. In headless mode ShowMessage goes
    // to that log and the script carries on.
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    TScriptResult result = RunCode("ShowMessage('Hello there'); Write('after')");
    EXPECT_EQ(result.ResultString, "after");
    EXPECT_NE(test::TempDir::Read(LogFileName()).find("Script Message: Hello there"), std::string::npos);
    // The variable is unset so that later tests use the usual config location.
    unsetenv("XDG_CONFIG_HOME");
}

TEST(Script, IdentifiersAreReplacedWhole) {
    struct Case {
        const char* Text;
        const char* Out;
    };
    const Case cases[] = {
        {"select * from TMPSTORES join TMPSTORES2", "select * from TMP_7 join TMPSTORES2"},
        {"tmpstores,TMPSTORES.CODE x_TMPSTORES TMPSTORES$", "TMP_7,TMP_7.CODE x_TMPSTORES TMPSTORES$"},
        {"TMPSTORES", "TMP_7"},
    };
    // Only whole names are replaced, ignoring case. TMPSTORES2, x_TMPSTORES and TMPSTORES$ are
    // kept because the next character continues the name, whereas a comma, dot or space ends it.
    for (const Case& c : cases) EXPECT_EQ(ReplaceIdentifier(c.Text, "TMPSTORES", "TMP_7"), c.Out);
    EXPECT_TRUE(IsSQLIdentifier("STORE_CODE"));
    // Empty text, a leading digit, a space and punctuation are all rejected as identifiers.
    for (const char* bad : {"", "1A", "A B", "A;DROP", "A)"}) EXPECT_FALSE(IsSQLIdentifier(bad)) << bad;
}

}  // namespace
}  // namespace brevan
