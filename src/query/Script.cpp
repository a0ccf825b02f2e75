/*
 * Runs the script blocks found in a text and puts each block's printed output in its place.
 * ExecuteScripts finds every block of each tag while holding the process-wide script lock. It
 * hands the body of each block to ExecuteScript, which wraps it into a program, compiles and runs
 * it through RunProgram, and frees the program's datasets afterwards. RunProgram turns compile
 * failures, run failures and "ERROR:" output into nonzero result codes, and ExecuteScripts raises
 * any nonzero code as an EScriptError. Outputs already put in place are remembered, so later
 * searches skip over them.
 */
#include "query/Script.h"

#include "XALDAC/DACSQL.h"
#include "app/AppGlobals.h"
#include "pascal/ScriptBlock.h"
#include "query/ScriptEngineBridge.h"
#include "query/Sections.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace brevan {

namespace {

// With no messages the code is 1. Otherwise it is 65536 minus the message count, so 2 messages
// give 65534, which stays nonzero for any count from 1 to 65535.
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
    // An output of "  ERROR: bad date " trims to "ERROR: bad date" and becomes code 9999 with the
    // text "bad date". Any other output succeeds, trimmed, with code 0.
    if (StartsText("ERROR:", trimmed))
        return {ScriptErrorResultCode, Trim(trimmed.substr(6))};
    return {0, trimmed};
}

}  // namespace

// A function-local static, built once on first use. It is reentrant because ExecuteScripts holds
// it while ExecuteScript takes it again on the same thread.
TReentrantLock& ScriptLock() {
    static TReentrantLock lock;
    return lock;
}

pascal::RunLimits DefaultScriptLimits() {
    // Generous for any real block, finite for a block that never ends.
    pascal::RunLimits limits = pascal::RunLimits::Unattended();
    // A dry run leaves no file behind: SaveToFile is refused.
    limits.AllowFileWrites = !DryRun;
    return limits;
}

TScript::TScript() : Limits(DefaultScriptLimits()) {}

TScript::~TScript() { ClearList(); }

std::int64_t TScript::CompilationCount() { return BlockCompilations(); }

std::string TScript::ExecuteScripts(std::string str, const std::string& scriptTag, const TStringList* constants,
                                    TDACParams* params) {
    return ExecuteScripts(std::move(str), {scriptTag}, constants, params);
}

std::string TScript::ExecuteScripts(std::string str, std::initializer_list<std::string_view> scriptTags,
                                    const TStringList* constants, TDACParams* params) {
    TLockGuard lock(ScriptLock());
    // Where outputs stand, as [first, end) byte positions counted from 1.
    std::vector<std::pair<size_t, size_t>> outputs;
    // A block [LeftPos, LeftPos+Count) overlaps an output [first, second) when it starts before
    // the output ends and ends after the output starts.
    auto outputAt = [&outputs](const TSectionPos& block) -> const std::pair<size_t, size_t>* {
        for (const auto& output : outputs)
            if (block.LeftPos < output.second && block.LeftPos + block.Count > output.first)
                return &output;
        return nullptr;
    };
    for (std::string_view tag : scriptTags) {
        const std::string name(tag);
        // Both spellings have the same length, so no position found later shifts.
        ReplaceSameLength(str, "<\\" + name + ">", "</" + name + ">", true);
        for (size_t from = 1; SectionExists(str, name, from);) {
            const TSectionPos block = FindSection(str, name, from);
            if (const auto* output = outputAt(block)) {
                // Searching resumes past the output, and at least one byte past the block's start,
                // so the loop always moves forward.
                from = std::max(output->second, block.LeftPos + 1);
                continue;
            }
            TScriptResult result;
            ExecuteScript(GetSectionText(block.Section, name), params, result, constants);
            if (result.ResultCode != 0)
                throw EScriptError(result.ResultString);
            // Positions count from 1, hence the -1. A block at 5 with Count 20 and the output
            // "abc" replaces bytes 5 to 24, and end becomes 8.
            str.replace(block.LeftPos - 1, block.Count, result.ResultString);
            const size_t end = block.LeftPos + result.ResultString.size();
            for (auto& output : outputs)
                if (output.first >= block.LeftPos + block.Count) {
                    output.first = output.first - block.Count + result.ResultString.size();
                    output.second = output.second - block.Count + result.ResultString.size();
                }
            outputs.emplace_back(block.LeftPos, end);
            // Searching goes on after the new output, and its entry in outputs keeps it skipped
            // under the later tags too.
            from = end;
        }
    }
    return str;
}

void TScript::ExecuteScript(const std::string& scriptCode, TDACParams* params, TScriptResult& result,
                            const TStringList* constants) {
    TLockGuard lock(ScriptLock());
    // Stored for the script API routines of this run. Constants change only when some are given;
    // otherwise the earlier ones stay.
    ScripTDACParams = params;
    if (constants)
        Constants = *constants;
    // The destructor frees the datasets on every way out, including exceptions the catch below
    // does not take.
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
    // Cleared so that text written by an earlier run does not show up in this result.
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
