/*
 * Implements the slow and out-of-line paths of a run: growing the chunked value stack, the step
 * and clock checkpoints, counting text for the memory budget, taking tracked boxes apart when a
 * run ends, and the default evaluation of expressions. InitSlot gives each slot the zero value of
 * its type. Records and static arrays become value-semantic list boxes whose element counts are
 * charged to the budget. Class lookups walk the Parent chain upward from the class itself.
 */
#include "pascal/Runtime.h"

#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace brevan::pascal {

// Runs when the current chunk cannot fit n slots. It moves to the next chunk, reuses a kept one if
// it is big enough, and otherwise appends a new chunk. The frame always starts at offset 0, so a
// frame never spans two chunks.
Value* ValueStack::PushSlow(size_t n) {
    {
        size_t next = chunks_.empty() ? 0 : chunk_ + 1;
        // A kept chunk smaller than n cannot hold the frame, so it and every chunk after it are
        // freed and their sizes are taken back from allocated_. A fresh chunk is then appended
        // below.
        if (next < chunks_.size() && chunks_[next].Size < n) {
            for (size_t i = next; i < chunks_.size(); ++i) allocated_ -= chunks_[i].Size;
            chunks_.resize(next);
        }
        if (next >= chunks_.size()) {
            // small first, growing for deep recursion
            size_t grow = chunks_.empty() ? 256 : std::min<size_t>(chunks_.back().Size * 2, 65536);
            // Sizes run 256, 512 and so on up to 65536 per chunk. A frame wider than the growth
            // step gets a chunk of exactly n.
            size_t size = std::max(n, grow);
            // Testing size > limit_ first keeps limit_ - size from wrapping around.
            if (size > limit_ || allocated_ > limit_ - size) throw ERuntimeError(ErrorCode::erOutOfStackRange, "");
            chunks_.push_back({std::make_unique<Value[]>(size), size});
            allocated_ += size;
        }
        chunk_ = next;
        top_ = 0;
    }
    Value* p = &chunks_[chunk_].Slots[top_];
    top_ += n;
    return p;
}

// Drops entries whose box has already died. The next compaction is set at twice the survivors, at
// least 1024; with 3000 live entries, Track compacts again at 6000.
void Ctx::CompactMade() {
    std::erase_if(Made, [](const std::weak_ptr<Box>& w) { return w.expired(); });
    MadeCompactAt = std::max<size_t>(1024, Made.size() * 2);
}

// Each live tracked box first passes its children to TakeChildren into held, and Made is cleared.
// Boxes referenced only by the work list then give up their children in turn, so nested and cyclic
// boxes are unlinked from an explicit list rather than by recursion.
void Ctx::SweepMade() {
    std::vector<std::shared_ptr<Box>> held;
    for (auto& w : Made) {
        if (auto b = w.lock()) b->TakeChildren(held);
    }
    Made.clear();
    std::vector<std::shared_ptr<Box>> pending = std::move(held);
    while (!pending.empty()) {
        std::shared_ptr<Box> next = std::move(pending.back());
        pending.pop_back();
        // A box still referenced elsewhere (use count above 1) is left as it is.
        if (next.use_count() == 1) next->TakeChildren(pending);
    }
}

// Boxes hold their own shared pointer to the budget, so the budget can outlive this Ctx. Clearing
// the callback and owner stops it calling CountText on a destroyed Ctx.
Ctx::~Ctx() {
    if (Budget) {
        Budget->CountText = nullptr;
        Budget->Owner = nullptr;
    }
}

void Ctx::StackOverflow() { throw ERuntimeError(ErrorCode::erOutOfStackRange, ""); }
void Ctx::OutOfMemory() { throw ERuntimeError(ErrorCode::erOutOfMemory, ""); }

namespace {
// Steps between two looks at the clock.
constexpr int64_t kCheckpointSteps = 4096;
}  // namespace

// A maxSteps of 0 or less means no step limit. Steps starts at 0, so the first Step() calls
// Checkpoint at once, which hands out the first batch.
void Ctx::SetTimeBounds(int64_t maxSteps, std::chrono::milliseconds timeout) {
    Steps = 0;
    StepsLeft = maxSteps > 0 ? maxSteps : INT64_MAX;
    HasDeadline = timeout.count() > 0;
    if (HasDeadline) Deadline = std::chrono::steady_clock::now() + timeout;
}

void Ctx::Checkpoint() {
    // once a limit is reached every later step fails again, so that a
    // script catching the error cannot go on
    Steps = 0;
    if (StepsLeft <= 0) throw ERuntimeError(ErrorCode::ErInternalError, "Step limit exceeded");
    if (HasDeadline && std::chrono::steady_clock::now() >= Deadline)
        throw ERuntimeError(ErrorCode::ErInternalError, "Time limit exceeded");
    // A stop of the run (SIGINT, SIGTERM) ends a block at its next checkpoint.
    ThrowIfStopRequested();
    // Grants the next batch from StepsLeft. Steps is chunk - 1 because the step that triggered
    // this call is already counted. With StepsLeft 10000, chunk is 4096, StepsLeft becomes 5904
    // and Steps 4095. With StepsLeft 100, it becomes 0, and the following checkpoint throws.
    int64_t chunk = std::min(kCheckpointSteps, StepsLeft);
    StepsLeft -= chunk;
    Steps = chunk - 1;
}

// Owner and the callback let the budget ask this Ctx for its current text bytes.
void Ctx::StartBudget(size_t limit) {
    Budget = std::make_shared<MemoryBudget>(limit);
    Budget->Owner = this;
    Budget->CountText = [](void* owner) { return static_cast<const Ctx*>(owner)->CountText(); };
}

namespace {
// Heap bytes of a string: short ones live inside the Value.
size_t TextBytes(const std::string& s) { return s.capacity() > 15 ? s.capacity() : 0; }
}  // namespace

// Sums the heap text of ExParam, every global, every allocated stack slot (dead ones too) and the
// items of lists reachable from those or from tracked boxes. The seen set visits each box once, so
// shared or cyclic lists are neither counted twice nor looped over.
size_t Ctx::CountText() const {
    size_t bytes = TextBytes(ExParam);
    std::unordered_set<const Box*> seen;
    std::vector<const ListBox*> pending;
    auto visit = [&](const Value& v) {
        bytes += TextBytes(v.S);
        if (v.T == VT::List && v.H && seen.insert(v.H.get()).second) pending.push_back(AsList(v));
    };
    for (size_t i = 0; i < GlobalCount; ++i) visit(Globals[i]);
    Stack.ForEachSlot(visit);
    for (const auto& w : Made) {
        auto box = w.lock();
        if (!box || !seen.insert(box.get()).second) continue;
        // objects hold their text in lists charged by item; dynamic arrays are walked
        if (auto* list = dynamic_cast<const ListBox*>(box.get())) pending.push_back(list);
    }
    while (!pending.empty()) {
        const ListBox* list = pending.back();
        pending.pop_back();
        for (const Value& v : list->Items) visit(v);
    }
    return bytes;
}

void Expr::Eval(Ctx& c, Value& out) const {
    switch (T->Kind) {
        case TypeKind::Integer:
        case TypeKind::Char:
        case TypeKind::Enum:
            out.T = VT::Int;
            out.I = Int(c);
            return;
        case TypeKind::Boolean:
            out.T = VT::Bool;
            out.I = Int(c);
            return;
        case TypeKind::Real:
            out.T = VT::Real;
            out.D = Real(c);
            return;
        case TypeKind::String:
            out.T = VT::Str;
            out.I = 0;
            out.S = Str(c);
            return;
        default:
            if (Value* r = Ref(c)) {
                CopyValue(out, *r);
                return;
            }
            throw ERuntimeError(ErrorCode::ErInternalError, "");
    }
}

// The default calls Eval, and Eval calls Int for scalar types, so a node must override at least
// one of the two.
int64_t Expr::Int(Ctx& c) const {
    Value v;
    Eval(c, v);
    return v.I;
}

double Expr::Real(Ctx& c) const {
    Value v;
    Eval(c, v);
    return v.D;
}

std::string Expr::Str(Ctx& c) const {
    Value v;
    Eval(c, v);
    return std::move(v.S);
}

// ERuntimeError is kept as it is, std::bad_alloc becomes erOutOfMemory, and anything else becomes
// erException with its what() text.
ERuntimeError ToRuntimeError(const std::exception& e) {
    if (auto* re = dynamic_cast<const ERuntimeError*>(&e)) return *re;
    if (dynamic_cast<const std::bad_alloc*>(&e)) return ERuntimeError(ErrorCode::erOutOfMemory, "");
    return ERuntimeError(ErrorCode::erException, e.what());
}

// Resets the slot in place, dropping any old text and box first. For records and static arrays,
// the item count is reserved from the budget and recorded in Counted (0 with no budget). Each item
// is then initialised recursively.
void InitSlot(Value& slot, const Type* t, const std::shared_ptr<MemoryBudget>& budget) {
    slot.I = 0;
    if (!slot.S.empty()) slot.S.clear();
    if (slot.H) slot.H.reset();
    switch (t->Kind) {
        case TypeKind::Integer:
        case TypeKind::Char:
        case TypeKind::Enum: slot.T = VT::Int; return;
        case TypeKind::Boolean: slot.T = VT::Bool; return;
        case TypeKind::Real: slot.T = VT::Real; slot.D = 0; return;
        case TypeKind::String: slot.T = VT::Str; return;
        case TypeKind::Set: slot.T = VT::Set; return;
        case TypeKind::DynArray: slot.T = VT::List; return;
        case TypeKind::Class:
        case TypeKind::Nil: slot.T = VT::Object; return;
        case TypeKind::Proc: slot.T = VT::Proc; slot.P = nullptr; return;
        case TypeKind::StaticArray:
        case TypeKind::Record: {
            // array[2..5] gives 5 - 2 + 1 = 4 items; a record gives one item per field.
            size_t n = t->Kind == TypeKind::Record ? t->Fields.size() : static_cast<size_t>(t->Hi - t->Lo + 1);
            if (budget && !budget->Reserve(n)) Ctx::OutOfMemory();
            auto box = std::make_shared<ListBox>();
            box->Budget = budget;
            box->Counted = budget ? n : 0;
            box->ValueSemantics = true;
            box->Items.resize(n);
            for (size_t i = 0; i < n; ++i)
                InitSlot(box->Items[i], t->Kind == TypeKind::Record ? t->Fields[i].FieldType : t->Elem, budget);
            slot.T = VT::List;
            slot.H = std::move(box);
            return;
        }
        default: slot.T = VT::Empty; return;
    }
}

Value DefaultValue(const Type* t, const std::shared_ptr<MemoryBudget>& budget) {
    Value v;
    InitSlot(v, t, budget);
    return v;
}

// Compares upper-cased field names, so the caller must pass upperName already upper-cased. Returns
// -1 when no field matches.
int Type::FieldIndex(const std::string& upperName) const {
    for (size_t i = 0; i < Fields.size(); ++i)
        if (UpperCase(Fields[i].Name) == upperName) return static_cast<int>(i);
    return -1;
}

Routine::~Routine() = default;

// Looks in this class first, so a subclass method hides a same-named one further up.
const Routine* ClassInfo::FindMethod(const std::string& upper) const {
    for (const ClassInfo* c = this; c; c = c->Parent) {
        auto it = c->Methods.find(upper);
        if (it != c->Methods.end()) return it->second;
    }
    return nullptr;
}

const PropertyInfo* ClassInfo::FindProperty(const std::string& upper) const {
    for (const ClassInfo* c = this; c; c = c->Parent) {
        auto it = c->Properties.find(upper);
        if (it != c->Properties.end()) return &it->second;
    }
    return nullptr;
}

// The nearest class that declares a default property supplies its name. The property itself is
// looked up from this class, so a subclass property of that name wins.
const PropertyInfo* ClassInfo::DefaultPropertyInfo() const {
    for (const ClassInfo* c = this; c; c = c->Parent)
        if (!c->DefaultProperty.empty()) return FindProperty(c->DefaultProperty);
    return nullptr;
}

// A class counts as inheriting from itself.
bool ClassInfo::InheritsFrom(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->Parent)
        if (c == other) return true;
    return false;
}

}  // namespace brevan::pascal
