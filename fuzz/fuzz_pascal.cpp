// Any text through the script language: lexer, parser and checker must
// compile it or reject it with a compile error; a program that compiles is
// run under tight limits and must end, with or without a run-time error.
// Never a crash, hang or sanitizer report.
#include "pascal/HostApi.h"
#include "pascal/Parser.h"
#include "pascal/ScriptBlock.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brevan::pascal;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ParseRoutineHeader(text);
    } catch (const ECompileError&) {
    }
    ScriptEngine engine;
    std::string out;
    auto write = [&out](NativeCall& c) {
        c.C.HoldOutside(c.Str(0).size());
        if (out.size() < (1u << 16)) out += c.Str(0);
    };
    engine.AddFunction("procedure Write(Str : String);", write);
    engine.AddFunction("procedure WriteLn(Str : String);", write);
    engine.AddType("TScriptParam", " record  Name : Variant;  IsNull : variant;  Value : Variant;  AsString : Variant; end;");
    // as hosts hand blocks over; a text the wrapping broke (a unit) as it is
    std::string program = WrapScriptBlock(text);
    if (!engine.Compile(program) && (program == text || !engine.Compile(std::string(text)))) return 0;
    engine.Limits.MaxSteps = 20000;
    engine.Limits.MaxCallDepth = 200;
    engine.Limits.MaxMemory = 4u << 20;
    engine.Limits.MaxStringLength = 1 << 16;
    engine.Limits.MaxStackSlots = 1 << 16;
    engine.Limits.Timeout = std::chrono::seconds(2);
    engine.Limits.AllowFiles = false;
    engine.Execute();
    return 0;
}
