// Runs script texts for the tests: Write appends to the output, WriteLn
// appends a line feed; results carry the compile message or run-time error.
#pragma once

#include "pascal/HostApi.h"
#include "pascal/ScriptBlock.h"

#include "rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace brevan::pascal::test {

struct Outcome {
    bool Compiled = false;
    bool Ran = false;
    std::string Output;
    int Messages = 0;
    CompilerMessage Message;
    RunError Error;
};

// What is printed stays until the run ends, charged to its memory as hosts do.
inline void RegisterOutput(ScriptEngine& e, std::string& out) {
    e.AddFunction("procedure Write(Str : String);", [&out](NativeCall& c) {
        c.C.HoldOutside(c.Str(0).size());
        out += c.Str(0);
    });
    e.AddFunction("procedure WriteLn(Str : String);", [&out](NativeCall& c) {
        c.C.HoldOutside(c.Str(0).size() + 1);
        out += c.Str(0) + "\n";
    });
}

// Compiles and runs a program text as it is.
inline Outcome RunProgramText(const std::string& text, const RunLimits& limits = {}) {
    Outcome o;
    ScriptEngine e;
    e.Limits = limits;
    RegisterOutput(e, o.Output);
    o.Compiled = e.Compile(text);
    o.Messages = e.MessageCount();
    if (!o.Compiled) {
        if (o.Messages) o.Message = e.Message(0);
        return o;
    }
    o.Ran = e.Execute();
    o.Error = e.LastError();
    return o;
}

// A script block, wrapped into a program as hosts do.
inline Outcome RunScript(const std::string& block, const RunLimits& limits = {}) {
    return RunProgramText(WrapScriptBlock(block), limits);
}

// One row of a (program, exact output) table; Name names the test case.
struct OutputCase {
    const char* Name;
    const char* Program;
    const char* Output;
};

inline std::string CaseName(const ::testing::TestParamInfo<OutputCase>& info) { return info.param.Name; }

// Compiles and runs the row's program and compares what it printed.
inline void ExpectOutput(const OutputCase& c) {
    Outcome o = RunScript(c.Program);
    ASSERT_TRUE(o.Compiled) << o.Message.ToString();
    ASSERT_TRUE(o.Ran) << o.Error.Text << " at row " << o.Error.Row;
    EXPECT_EQ(o.Output, c.Output);
}

}  // namespace brevan::pascal::test
