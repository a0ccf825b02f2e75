// Any text through the script language's lexer, parser and checker: it must
// compile or be rejected with a compile error, never crash or hang.
#include "pascal/Environment.h"
#include "pascal/Parser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace brevan::pascal;
    static std::shared_ptr<const Environment> env = [] {
        auto e = std::make_shared<Environment>();
        e->AddRoutine("procedure WriteLn(Str : String);", [](NativeCall&) {});
        e->AddType("TScriptParam", " record  Name : Variant;  IsNull : variant;  Value : Variant;  AsString : Variant; end;");
        return e;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ParseRoutineHeader(text);
    } catch (const ECompileError&) {
    }
    try {
        CompileProgram(text, env);
    } catch (const ECompileError&) {
    }
    return 0;
}
