#include "query/Script.h"

#include "XALDAC/DACSQL.h"
#include "pascal/ScriptBlock.h"
#include "query/ScriptEngineBridge.h"
#include "query/Sections.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

TScriptResult CompileFailure(const std::string& text, const std::vector<std::string>& messages) {
    if (messages.empty())
        return {1, "Unknown compiler error!"};
    std::string out = "Compiler errors (" + pascal::ScriptProgramName(text) + "): " + std::to_string(messages.size()) + "\r";
    for (const std::string& message : messages)
        out += message + "\n\r";
    return {static_cast<std::uint16_t>(65536 - messages.size()), out};
}

TScriptResult RunFailure(const pascal::RunError& error) {
    // A failed run never reads as success, whatever code the engine gave.
    std::uint16_t code = static_cast<std::uint16_t>(error.Code) & 0x7F;
    if (code == 0)
        code = static_cast<std::uint16_t>(pascal::ErrorCode::ErInternalError);
    return {code, "Error in " + error.UnitName + " Line " + std::to_string(error.Row) + "\n\r" + error.Text};
}

TScriptResult OutputResult(const std::string& output) {
    std::string trimmed = Trim(output);
    if (StartsText("ERROR:", trimmed))
        return {ScriptErrorResultCode, Trim(trimmed.substr(6))};
    return {0, trimmed};
}

}  // namespace

TReentrantLock& ScriptLock() {
    static TReentrantLock lock;
    return lock;
}

pascal::RunLimits DefaultScriptLimits() {
    // Generous for any real block, finite for a block that never ends.
    return pascal::RunLimits::Unattended();
}

TScript::TScript() : Limits(DefaultScriptLimits()) {}

TScript::~TScript() { ClearList(); }

std::int64_t TScript::CompilationCount() { return BlockCompilations(); }

std::string TScript::ExecuteScripts(std::string str, const std::string& scriptTag, const TStringList* constants,
                                    TDACParams* params) {
    str = StringReplace(str, "<\\" + scriptTag + ">", "</" + scriptTag + ">", true, true);
    TLockGuard lock(ScriptLock());
    // The search goes on after each output: printed text is never run as a script.
    size_t from = 1;
    while (SectionExists(str, scriptTag, from)) {
        TSectionPos block = FindSection(str, scriptTag, from);
        std::string code = GetSectionText(block.Section, scriptTag);
        str.erase(block.LeftPos - 1, block.Count);
        TScriptResult result;
        ExecuteScript(code, params, result, constants);
        if (result.ResultCode != 0)
            throw EScriptError(result.ResultString);
        str.insert(block.LeftPos - 1, result.ResultString);
        from = block.LeftPos + result.ResultString.size();
    }
    return str;
}

void TScript::ExecuteScript(const std::string& scriptCode, TDACParams* params, TScriptResult& result,
                            const TStringList* constants) {
    TLockGuard lock(ScriptLock());
    ScripTDACParams = params;
    if (constants)
        Constants = *constants;
    struct TEnd {
        TScript& Script;
        ~TEnd() { Script.ClearList(); }
    } end{*this};
    try {
        RunProgram(pascal::WrapScriptBlock(scriptCode), result);
    } catch (const std::exception& e) {
        result = {static_cast<std::uint16_t>(pascal::ErrorCode::ErInternalError), e.what()};
    }
}

void TScript::RunProgram(const std::string& text, TScriptResult& result) {
    ResultVar.clear();
    TCompiledBlock block = CompileBlock(text, Constants);
    if (!block.Program) {
        result = CompileFailure(text, block.Messages);
        return;
    }
    pascal::RunError error;
    if (!RunBlock(*block.Program, *this, Limits, error)) {
        result = RunFailure(error);
        return;
    }
    result = OutputResult(ResultVar);
}

void TScript::ClearList() { QueryList.clear(); }

std::string TScript::StrReplace(const std::string& s, const std::string& oldPattern, const std::string& newPattern,
                                bool replaceAll, bool ignoreCase) {
    return StringReplace(s, oldPattern, newPattern, replaceAll, ignoreCase);
}

}  // namespace brevan
