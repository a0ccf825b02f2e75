// The one place where the script host meets the interpreter: programs are
// compiled against the script API (cached by their text and constants, so a
// block run for every row or day compiles once) and run with the host that
// answers their API calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pascal/HostApi.h"
#include "rtl/StringList.h"

namespace brevan {

class TScript;

struct TCompiledBlock {
    std::shared_ptr<const pascal::Program> Program;  // null when compiling failed
    std::vector<std::string> Messages;                // the compiler's messages
};

// Compiles text with the constants (name=value lines) and the script API, or
// takes the program compiled for the same text and constants before.
TCompiledBlock CompileBlock(const std::string& text, const TStringList& constants);

// Runs a compiled program; its API calls go to host. False with error filled on failure.
bool RunBlock(const pascal::Program& program, TScript& host, const pascal::RunLimits& limits,
              pascal::RunError& error);

// Compilations made so far by the process.
std::int64_t BlockCompilations();

// Registers the constants, the four types and the script API, in that order.
void RegisterScriptApi(pascal::ScriptEngine& engine, const TStringList& constants);

// The host whose program is running on this thread.
TScript& ActiveScriptHost();

}  // namespace brevan
