/*
 * Compiles script text into programs and runs them. Each successful compile is kept in a
 * process-wide map, keyed by constants and text and guarded by one mutex. RunBlock points a
 * thread-local host pointer at the given host for the length of a run and then restores the
 * earlier one, so nested runs on a thread each reach their own host through ActiveScriptHost.
 */
#include "query/ScriptEngineBridge.h"

#include <atomic>
#include <map>
#include <mutex>

#include "rtl/Exception.h"

namespace brevan {

namespace {

// Blocks of the process are few (the texts of the loaded scripts); the cache
// starts over when it grows past this many programs.
constexpr size_t MaxCachedBlocks = 1024;

std::map<std::string, std::shared_ptr<const pascal::Program>>& Cache() {
    static std::map<std::string, std::shared_ptr<const pascal::Program>> cache;
    return cache;
}
std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}
std::atomic<std::int64_t> FCompilations{0};
thread_local TScript* FActiveHost = nullptr;

std::string CacheKey(const std::string& text, const TStringList& constants) {
    // The NUL byte keeps the joined constants apart from the text inside the key.
    return constants.JoinedText("\n") + std::string(1, '\0') + text;
}

}  // namespace

TCompiledBlock CompileBlock(const std::string& text, const TStringList& constants) {
    const std::string key = CacheKey(text, constants);
    {
        std::lock_guard<std::mutex> lock(CacheMutex());
        auto found = Cache().find(key);
        if (found != Cache().end())
            return {found->second, {}};
    }
    // The lock is not held while compiling. Two threads that miss the same key may therefore both
    // compile, and the later store replaces the earlier entry.
    pascal::ScriptEngine engine;
    RegisterScriptApi(engine, constants);
    ++FCompilations;
    TCompiledBlock block;
    // A failed compile returns its messages with a null Program and is never cached.
    if (!engine.Compile(text)) {
        for (int i = 0; i < engine.MessageCount(); ++i)
            block.Messages.push_back(engine.MessageText(i));
        return block;
    }
    block.Program = engine.CompiledProgram();
    std::lock_guard<std::mutex> lock(CacheMutex());
    // Past the limit the whole map is dropped at once. Programs already handed out stay alive
    // through their shared pointers.
    if (Cache().size() >= MaxCachedBlocks)
        Cache().clear();
    Cache()[key] = block.Program;
    return block;
}

bool RunBlock(const pascal::Program& program, TScript& host, const pascal::RunLimits& limits,
              pascal::RunError& error) {
    // The destructor puts the previous host back even when Run throws.
    struct TActive {
        TScript* Saved = FActiveHost;
        explicit TActive(TScript& host) { FActiveHost = &host; }
        ~TActive() { FActiveHost = Saved; }
    } active(host);
    return pascal::ScriptEngine::Run(program, limits, error);
}

std::int64_t BlockCompilations() { return FCompilations.load(); }

TScript& ActiveScriptHost() {
    if (!FActiveHost)
        throw Exception("No script host is running");
    return *FActiveHost;
}

}  // namespace brevan
