// The state of one program run and the base classes of the executable
// nodes the compiler produces. Nodes carry resolved slots and types: running
// them does no name lookup.
#pragma once

#include "pascal/Errors.h"
#include "pascal/Types.h"
#include "pascal/Value.h"
#include "rtl/FormatSettings.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brevan::pascal {

// Frames of script routines live on this stack; chunks never move, so a
// pointer to a slot stays valid while its frame lives.
class ValueStack {
public:
    struct Mark {
        size_t Chunk = 0;
        size_t Top = 0;
    };
    Value* Push(size_t n, Mark& mark) {
        mark = {chunk_, top_};
        if (!chunks_.empty() && top_ + n <= chunks_[chunk_].Size) {
            Value* p = &chunks_[chunk_].Slots[top_];
            top_ += n;
            return p;
        }
        return PushSlow(n);
    }
    void Pop(const Mark& mark) {
        chunk_ = mark.Chunk;
        top_ = mark.Top;
    }
    // Most slots the stack may allocate; beyond: erOutOfStackRange.
    void SetLimit(size_t slots) { limit_ = slots; }
    // Every slot allocated, live or left over from a call that ended.
    template <class F>
    void ForEachSlot(F f) const {
        for (const Chunk& chunk : chunks_)
            for (size_t i = 0; i < chunk.Size; ++i) f(chunk.Slots[i]);
    }

private:
    Value* PushSlow(size_t n);
    struct Chunk {
        std::unique_ptr<Value[]> Slots;
        size_t Size = 0;
    };
    std::vector<Chunk> chunks_;
    size_t chunk_ = 0;
    size_t top_ = 0;
    size_t allocated_ = 0;
    size_t limit_ = SIZE_MAX;
};

// Limits of one run.
struct RunLimits {
    static constexpr int64_t kDefaultMaxSteps = 2'000'000'000;
    static constexpr std::chrono::milliseconds kDefaultTimeout{10 * 60 * 1000};

    int MaxCallDepth = 4000;
    size_t MaxStringLength = 64u << 20;      // bytes of one string
    // Bytes one run may hold: text wherever it lives, the elements of records,
    // arrays and string lists, and the output the host keeps (see MemoryBudget).
    size_t MaxMemory = 256u << 20;
    size_t StackReserve = 256u << 10;        // native stack kept free below the deepest call
    size_t MaxStackSlots = 1u << 20;         // variables of all active calls
    // Loop turns and calls a run may make; 0: no limit. Beyond: "Step limit exceeded".
    int64_t MaxSteps = kDefaultMaxSteps;
    // Wall-clock time of a run; 0: no limit. Beyond: "Time limit exceeded".
    std::chrono::milliseconds Timeout = kDefaultTimeout;
    // TStringList.LoadFromFile / SaveToFile may touch (regular) files.
    bool AllowFiles = true;
    // SaveToFile may write them (LoadFromFile still reads when AllowFiles).
    bool AllowFileWrites = true;
    // The formats of the run's date and number routines (DateToStr,
    // FormatFloat, Format, StrToFloat, ...): the host hands in its run's.
    TFormatSettings Formats;

    // The step and time bounds of the host's settings; 0 means no limit, but
    // a run nobody watches always has both (0 gives the default there).
    void SetTimeBounds(int64_t maxSteps, std::chrono::milliseconds timeout, bool unattended) {
        MaxSteps = maxSteps > 0 ? maxSteps : unattended ? kDefaultMaxSteps : 0;
        Timeout = timeout.count() > 0 ? timeout : unattended ? kDefaultTimeout : std::chrono::milliseconds(0);
    }
    static RunLimits Unattended() {
        RunLimits l;
        l.SetTimeBounds(0, std::chrono::milliseconds(0), true);
        return l;
    }
};

enum class Flow : uint8_t { Normal, Break, Continue, Exit, Goto };

struct Ctx {
    Ctx() = default;
    Ctx(const Ctx&) = delete;
    Ctx& operator=(const Ctx&) = delete;
    ~Ctx();

    Value* Fp = nullptr;
    Value* Globals = nullptr;
    size_t GlobalCount = 0;
    SourcePos Pos;
    int64_t Steps = 0;                 // left before the next checkpoint (Checkpoint)
    int64_t StepsLeft = INT64_MAX;     // beyond those
    bool HasDeadline = false;
    std::chrono::steady_clock::time_point Deadline;
    int Depth = 0;
    int GotoLabel = -1;
    ValueStack Stack;
    RunLimits Limits;
    const char* StackLow = nullptr;  // lowest usable native stack address
    std::shared_ptr<MemoryBudget> Budget;
    std::string UnitName;
    // the exception being handled by an except block
    ErrorCode ExCode = ErrorCode::ErNoError;
    std::string ExParam;
    SourcePos ExPos;

    // Dynamic arrays and objects made by the run: emptied when the run ends,
    // which frees cycles such as an array of Variant that holds itself.
    std::vector<std::weak_ptr<Box>> Made;
    void Track(const std::shared_ptr<Box>& box) {
        if (Made.size() >= MadeCompactAt) CompactMade();
        Made.push_back(box);
    }
    void CompactMade();
    void SweepMade();
    size_t MadeCompactAt = 1024;

    // Sets the budget up for this run: its text is counted by CountText.
    void StartBudget(size_t limit);
    // The bytes of text the run's variables, arrays, records and Variants hold.
    size_t CountText() const;

    // A string of that length is being made: checked against the string
    // limit and charged to the budget.
    void CheckString(size_t length) const {
        if (length > Limits.MaxStringLength) throw ERuntimeError(ErrorCode::erOutOfMemory, "");
        ChargeText(length);
    }
    // A string grows to length by added bytes.
    void CheckGrowth(size_t length, size_t added) const {
        if (length > Limits.MaxStringLength) throw ERuntimeError(ErrorCode::erOutOfMemory, "");
        ChargeText(added);
    }
    // Text stored where it may stay (a variable, an element, an argument).
    void ChargeText(size_t bytes) const {
        if (Budget && !Budget->AddText(bytes)) OutOfMemory();
    }
    // Bytes a host routine keeps for the run until it ends (what Write printed).
    void HoldOutside(size_t bytes) const {
        if (Budget && !Budget->AddOutside(bytes)) OutOfMemory();
    }
    void EnterCall() {
        if (Depth >= Limits.MaxCallDepth || (StackLow && static_cast<const char*>(__builtin_frame_address(0)) < StackLow))
            StackOverflow();
        Step();
    }
    // Counts one loop turn or call against the step and time limits.
    void Step() {
        if (--Steps < 0) Checkpoint();
    }
    // Every few thousand steps: the step limit and the clock.
    void Checkpoint();
    void SetTimeBounds(int64_t maxSteps, std::chrono::milliseconds timeout);
    [[noreturn]] static void StackOverflow();
    [[noreturn]] static void OutOfMemory();
};

class Expr {
public:
    Expr(const Type* t, SourcePos pos) : T(t), Pos(pos) {}
    virtual ~Expr() = default;

    const Type* T;
    SourcePos Pos;
    bool LValue = false;     // Ref gives the storage
    bool Stable = false;     // a variable: its storage cannot move while an expression runs
    bool Constant = false;   // may be folded at compile time

    // An independent value (records and static arrays copied).
    virtual void Eval(Ctx& c, Value& out) const;
    virtual int64_t Int(Ctx& c) const;
    virtual double Real(Ctx& c) const;
    virtual std::string Str(Ctx& c) const;
    virtual Value* Ref(Ctx& c) const { return nullptr; }
    // The storage, and in keeper the box that holds it (an array or a
    // record), for references that live across statements: var parameters,
    // with. A kept box is never resized in place.
    virtual Value* RefKeep(Ctx& c, std::shared_ptr<Box>& keeper) const { return Ref(c); }
    bool Bool(Ctx& c) const { return Int(c) != 0; }
};
using ExprPtr = std::unique_ptr<Expr>;

struct Stmt {
    explicit Stmt(SourcePos pos) : Pos(pos) {}
    virtual ~Stmt() = default;
    virtual Flow Exec(Ctx& c) const = 0;
    SourcePos Pos;
};
using StmtPtr = std::unique_ptr<Stmt>;

// Calls a routine with the given argument storage (var parameters point at
// the caller's values) and puts the function result in out.
void InvokeRoutine(Ctx& c, const Routine& r, Value** args, size_t count, Value& out);

// The error of a native exception, for except blocks and the host.
ERuntimeError ToRuntimeError(const std::exception& e);

// A native routine may change the strings of its var parameters in place:
// their ASCII marks (see Value::S) are dropped once it returns or fails.
struct VarStringsGuard {
    const Signature& Sig;
    Value** Args;
    size_t Count;
    ~VarStringsGuard() {
        for (size_t i = 0; i < Count && i < Sig.Params.size(); ++i)
            if (Sig.Params[i].ByRef() && Args[i] && Args[i]->T == VT::Str) Args[i]->I = 0;
    }
};

}  // namespace brevan::pascal
