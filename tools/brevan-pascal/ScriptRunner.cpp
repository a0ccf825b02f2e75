#include "ScriptRunner.h"

#include "pascal/HostApi.h"

#include "rtl/StrUtils.h"

namespace brevan {

std::string WrapProgram(const std::string& text) {
    size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    size_t end = p;
    // the word: characters above code 33, stopping before the text's last character
    while (end + 1 < text.size() && static_cast<unsigned char>(text[end]) > 33) ++end;
    if (SameText(text.substr(p, end - p), "program")) return text;
    return "program Script; begin " + text + "; end.";
}

namespace {
// The program name: the text before the first ';' without "program ".
std::string ProgramName(const std::string& code) {
    std::string head = code.substr(0, code.find(';'));
    return Trim(StringReplace(head, "program ", "", true, true));
}
}  // namespace

TScriptRunResult RunScriptText(const std::string& text) {
    using namespace pascal;
    TScriptRunResult result;
    std::string code = WrapProgram(text);
    ScriptEngine engine;
    engine.AddFunction("procedure Write(Str : String);", [&](NativeCall& c) { result.Output += c.Str(0); });
    engine.AddFunction("procedure WriteLn(Str : String);", [&](NativeCall& c) {
        result.Output += c.Str(0);
        result.Output += "\n\r";
    });
    engine.AddFunction("function GetResult : String;", [&](NativeCall& c) {
        c.Result = Value::Str(result.Output);
    });
    if (!engine.Compile(code)) {
        int n = engine.MessageCount();
        if (n == 0) {
            result.Error = "Unknown compiler error!";
            return result;
        }
        result.Error = "Compiler errors (" + ProgramName(code) + "): " + std::to_string(n) + "\r";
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
