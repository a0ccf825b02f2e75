/*
 * Compiles and runs one script text, collecting everything that Write and WriteLn print into the
 * result. Compile messages and run-time errors become one error text in the host's format. Ok is
 * set only when both the compile and the run succeed. Output printed before a run-time error stays
 * in the result.
 */
#include "ScriptRunner.h"

#include "pascal/HostApi.h"
#include "pascal/ScriptBlock.h"

namespace brevan {

TScriptRunResult RunScriptText(const std::string& text, const pascal::RunLimits& limits) {
    using namespace pascal;
    TScriptRunResult result;
    // The wrapped code, not the raw text, is what gets compiled and named in the compile error
    // header.
    std::string code = WrapScriptBlock(text);
    ScriptEngine engine;
    engine.Limits = limits;
    // what was printed stays until the run ends: it counts against the run's memory
    auto print = [&result](NativeCall& c, const std::string& s) {
        c.C.HoldOutside(s.size());
        result.Output += s;
    };
    engine.AddFunction("procedure Write(Str : String);", [print](NativeCall& c) { print(c, c.Str(0)); });
    engine.AddFunction("procedure WriteLn(Str : String);", [print](NativeCall& c) { print(c, c.Str(0) + "\n\r"); });
    engine.AddFunction("function GetResult : String;", [&](NativeCall& c) {
        // The output's length is checked before GetResult copies the whole output into a string
        // value.
        c.C.CheckString(result.Output.size());
        c.Result = Value::Str(result.Output);
    });
    if (!engine.Compile(code)) {
        int n = engine.MessageCount();
        // A failed compile with no messages gets a fixed text, so Error is never left empty on
        // failure.
        if (n == 0) {
            result.Error = "Unknown compiler error!";
            return result;
        }
        // For example, two messages give the header "Compiler errors (<name>): 2\r", then each
        // message text followed by "\n\r".
        result.Error = "Compiler errors (" + ScriptProgramName(code) + "): " + std::to_string(n) + "\r";
        for (int i = 0; i < n; ++i) result.Error += engine.MessageText(i) + "\n\r";
        return result;
    }
    if (!engine.Execute()) {
        const RunError& e = engine.LastError();
        result.Error = "Error in " + e.UnitName + " Line " + std::to_string(e.Row) + "\n\r" + e.Text;
        return result;
    }
    result.Ok = true;
    return result;
}

}  // namespace brevan
