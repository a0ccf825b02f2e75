#include "pascal/Runtime.h"

#include "rtl/StrUtils.h"

#include <new>

namespace brevan::pascal {

Value* ValueStack::PushSlow(size_t n) {
    {
        size_t next = chunks_.empty() ? 0 : chunk_ + 1;
        if (next < chunks_.size() && chunks_[next].Size < n) {
            for (size_t i = next; i < chunks_.size(); ++i) allocated_ -= chunks_[i].Size;
            chunks_.resize(next);
        }
        if (next >= chunks_.size()) {
            // small first, growing for deep recursion
            size_t grow = chunks_.empty() ? 256 : std::min<size_t>(chunks_.back().Size * 2, 65536);
            size_t size = std::max(n, grow);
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

void Ctx::CompactMade() {
    std::erase_if(Made, [](const std::weak_ptr<Box>& w) { return w.expired(); });
    MadeCompactAt = std::max<size_t>(1024, Made.size() * 2);
}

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
        if (next.use_count() == 1) next->TakeChildren(pending);
    }
}

void Ctx::StackOverflow() { throw ERuntimeError(ErrorCode::erOutOfStackRange, ""); }
void Ctx::StepLimit() { throw ERuntimeError(ErrorCode::ErInternalError, "Step limit exceeded"); }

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

namespace {
// Puts the frame back to empty slots, releasing strings and boxes.
void ClearSlots(Value* frame, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        Value& v = frame[i];
        if (!v.S.empty()) v.S.clear();
        if (v.S.capacity() > 256) std::string().swap(v.S);
        if (v.H) v.H.reset();
        v.T = VT::Empty;
        v.I = 0;
    }
}
}  // namespace

void InvokeRoutine(Ctx& c, const Routine& r, Value** args, size_t count, Value& out) {
    if (r.Native) {
        NativeCall call{args, count, out, c};
        VarStringsGuard guard{r.Sig, args, count};
        r.Native(call);
        return;
    }
    if (!r.Defined || !r.Body) throw ERuntimeError(ErrorCode::erCouldNotCallProc, "");
    c.EnterCall();
    size_t n = r.SlotTypes.size();
    ValueStack::Mark mark;
    Value* frame = c.Stack.Push(n, mark);
    struct Guard {
        Ctx& c;
        Value* saved;
        Value* frame;
        size_t n;
        ValueStack::Mark mark;
        ~Guard() {
            c.Fp = saved;
            --c.Depth;
            ClearSlots(frame, n);
            c.Stack.Pop(mark);
        }
    } guard{c, c.Fp, frame, n, mark};
    for (size_t i = 0; i < n; ++i) {
        if (i < count && i < r.Sig.Params.size()) {
            if (r.Sig.Params[i].ByRef()) {
                frame[i].T = VT::Ref;
                frame[i].Ref = &args[i]->Deref();
            } else {
                CopyValue(frame[i], args[i]->Deref());
            }
        } else {
            InitSlot(frame[i], r.SlotTypes[i], c.Budget);
        }
    }
    ++c.Depth;
    c.Fp = frame;
    SourcePos pos = c.Pos;
    r.Body->Exec(c);
    if (r.ResultSlot >= 0) {
        Value& res = frame[r.ResultSlot];
        out.T = res.T;
        out.I = res.I;
        out.S.swap(res.S);
        out.H = std::move(res.H);
    }
    c.Pos = pos;
}

ERuntimeError ToRuntimeError(const std::exception& e) {
    if (auto* re = dynamic_cast<const ERuntimeError*>(&e)) return *re;
    if (dynamic_cast<const std::bad_alloc*>(&e)) return ERuntimeError(ErrorCode::erOutOfMemory, "");
    return ERuntimeError(ErrorCode::erException, e.what());
}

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
            size_t n = t->Kind == TypeKind::Record ? t->Fields.size() : static_cast<size_t>(t->Hi - t->Lo + 1);
            if (budget && !budget->Reserve(n)) throw ERuntimeError(ErrorCode::erOutOfMemory, "");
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

int Type::FieldIndex(const std::string& upperName) const {
    for (size_t i = 0; i < Fields.size(); ++i)
        if (UpperCase(Fields[i].Name) == upperName) return static_cast<int>(i);
    return -1;
}

Routine::~Routine() = default;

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

const PropertyInfo* ClassInfo::DefaultPropertyInfo() const {
    for (const ClassInfo* c = this; c; c = c->Parent)
        if (!c->DefaultProperty.empty()) return FindProperty(c->DefaultProperty);
    return nullptr;
}

bool ClassInfo::InheritsFrom(const ClassInfo* other) const {
    for (const ClassInfo* c = this; c; c = c->Parent)
        if (c == other) return true;
    return false;
}

}  // namespace brevan::pascal
