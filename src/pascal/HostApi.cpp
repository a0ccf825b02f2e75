/*
 * ScriptEngine keeps a shared environment of registered constants, types and native routines,
 * compiles program text against it, and runs the result under the public RunLimits. Compile and
 * Execute each clear what the last call left: Compile drops the messages and the program, and
 * Execute drops the run error. Run builds a fresh context for every call, with its memory budget,
 * native stack floor, slot limit, step and time bounds, and global slots. It turns any exception
 * into a RunError that carries the context's last position.
 */
#include "pascal/HostApi.h"

#include "pascal/StmtNodes.h"
#include "rtl/CallTimeLimit.h"

#include <algorithm>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>

namespace brevan::pascal {

std::string CompilerMessage::ToString() const {
    return "[" + Kind + "] (" + std::to_string(Row) + ":" + std::to_string(Col) + "): " + Text;
}

ScriptEngine::ScriptEngine() : env_(std::make_shared<Environment>(StandardEnvironment())) {}

void ScriptEngine::Reset() {
    // The environment is rebuilt from scratch, so every constant, type and routine added earlier
    // is gone.
    env_ = std::make_shared<Environment>(StandardEnvironment());
    program_.reset();
    messages_.clear();
    error_ = RunError{};
}

void ScriptEngine::AddConstant(const std::string& name, const std::string& value) {
    env_->AddConstant(name, env_->T.String, Value::Str(value));
}

void ScriptEngine::AddType(const std::string& name, const std::string& declaration) {
    env_->AddType(name, declaration);
}

void ScriptEngine::AddFunction(const std::string& declaration, NativeFn fn) {
    env_->AddRoutine(declaration, std::move(fn));
}

bool ScriptEngine::Compile(const std::string& text) {
    messages_.clear();
    // The program is dropped before compiling, so after a failed compile Execute reports
    // erNoMainProc instead of running an older program.
    program_.reset();
    try {
        program_ = CompileProgram(text, env_);
        return true;
    } catch (const ECompileError& e) {
        // Compilation stops at the first ECompileError, so a failed compile leaves exactly one
        // message; exceptions other than this and bad_alloc propagate to the caller.
        messages_.push_back({"Error", e.Pos.Row, e.Pos.Col, e.Message()});
    } catch (const std::bad_alloc&) {
        messages_.push_back({"Error", 0, 0, "Out of memory"});
    }
    return false;
}

bool ScriptEngine::Execute() {
    error_ = RunError{};
    if (!program_) {
        error_.Code = ErrorCode::erNoMainProc;
        error_.Text = ErrorText(error_.Code, "");
        return false;
    }
    return Run(*program_, Limits, error_);
}

namespace {
// The lowest address the run's calls may reach on this thread's stack:
// reserve bytes above its real end (at most half the stack stays reserved,
// so a small stack still gets a guard).
const char* StackLowLimit(size_t reserve) {
    // The frame of this function stands for the current stack depth.
    const char* here = static_cast<const char*>(__builtin_frame_address(0));
    const char* low = nullptr;
    size_t size = 0;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        void* addr = nullptr;
        if (pthread_attr_getstack(&attr, &addr, &size) == 0) low = static_cast<const char*>(addr);
        pthread_attr_destroy(&attr);
    }
    // This fallback is used when the thread attributes are unavailable or the current frame lies
    // outside the range they report.
    if (!low || here < low || here > low + size) {
        // no attributes: the stack limit of the process, from here down
        rlimit rl{};
        if (getrlimit(RLIMIT_STACK, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return nullptr;
        size = static_cast<size_t>(rl.rlim_cur);
        // This stops here - size from wrapping below address zero.
        if (size > reinterpret_cast<uintptr_t>(here)) return nullptr;
        low = here - size;
    }
    size_t left = static_cast<size_t>(here - low);
    // For example, with reserve 64 KiB and 80 KiB left, min(64K, 40K) gives a floor 40 KiB above
    // the stack's end.
    return low + std::min(reserve, left / 2);
}

// Native stack one level of expression nesting may take while it runs.
constexpr size_t kBytesPerExpressionLevel = 192;
}  // namespace

bool ScriptEngine::Run(const Program& program, const RunLimits& limits, RunError& error) {
    Ctx c;
    c.Limits = limits;
    c.StartBudget(limits.MaxMemory);
    c.UnitName = program.Name;
    // Deeper expressions get a larger guard: a height of 10 adds 10 * 192 = 1920 bytes to
    // StackReserve.
    c.StackLow = StackLowLimit(limits.StackReserve + program.ExpressionHeight * kBytesPerExpressionLevel);
    c.Stack.SetLimit(limits.MaxStackSlots);
    c.SetTimeBounds(limits.MaxSteps, limits.Timeout);
    // A host call in flight (a statement) is cut short at the same time.
    std::optional<TThreadTimeLimit> hostCallLimit;
    // The limit object lives until Run returns, on every path.
    if (c.HasDeadline) hostCallLimit.emplace(c.Deadline, "Time limit exceeded");
    error = RunError{};
    try {
        std::vector<Value> globals(program.GlobalTypes.size());
        for (size_t i = 0; i < globals.size(); ++i) InitSlot(globals[i], program.GlobalTypes[i], c.Budget);
        c.Globals = globals.data();
        c.GlobalCount = globals.size();
        // Clear is declared after globals, so it is destroyed first, on both return and throw: the
        // slot count is zeroed and the values are cleared and swept before the vector itself goes.
        struct Clear {
            std::vector<Value>& g;
            Ctx& c;
            ~Clear() {
                c.GlobalCount = 0;
                g.clear();
                c.SweepMade();
            }
        } clear{globals, c};
        // A Goto flow that escapes the main block means that no enclosing statement held its
        // label.
        if (program.Main->Exec(c) == Flow::Goto) throw ERuntimeError(ErrorCode::ErInternalError, "Label not found");
        return true;
    } catch (const std::exception& e) {
        ERuntimeError re = ToRuntimeError(e);
        error.Code = re.Code;
        error.Param = re.Param;
        error.Text = re.Message();
    } catch (...) {
        error.Code = ErrorCode::ErInternalError;
        error.Text = ErrorText(error.Code, "");
    }
    error.UnitName = program.Name;
    error.Row = c.Pos.Row;
    error.Col = c.Pos.Col;
    return false;
}

Value& RecordField(Value& record, size_t index) {
    auto* l = AsList(record.Deref());
    if (!l || index >= l->Items.size()) throw ERuntimeError(ErrorCode::erOutofRecordRange, "");
    return l->Items[index];
}

Value NewRecord(const Type* recordType) { return DefaultValue(recordType, nullptr); }

}  // namespace brevan::pascal
