/*
 * Executes calls of script and native routines. For a script routine, CallScriptRoutine pushes a
 * frame of slots on the value stack. The frame is filled either from the call's own argument
 * expressions (CallScript, guided by the Pass modes that Prepare sets) or from values already
 * evaluated (InvokeRoutine). FrameGuard restores the frame pointer, the depth and the stack on
 * every exit. For a native routine, an ArgFrame supplies pointers to evaluated temporaries or to
 * caller variables and releases them in its destructor. Prepare must run before CallScript, which
 * indexes Pass by argument.
 */
#include "pascal/CallNodes.h"

#include "pascal/StmtNodes.h"

#include <algorithm>

namespace brevan::pascal {

namespace {

// Strings are emptied, and a buffer above 256 bytes is freed outright so that large texts are not
// held by reused stack slots. Boxes are dropped and the tag reset. Slots flagged in plain are
// skipped because they hold no string or box.
void ReleaseSlots(Value* frame, size_t n, const uint8_t* plain = nullptr) {
    for (size_t i = 0; i < n; ++i) {
        if (plain && plain[i]) continue;
        Value& v = frame[i];
        if (!v.S.empty()) v.S.clear();
        if (v.S.capacity() > 256) std::string().swap(v.S);
        if (v.H) v.H.reset();
        v.T = VT::Empty;
        v.I = 0;
    }
}

// entered becomes true only after Fp and Depth change. A failure in fill or InitSlot therefore
// leaves those alone, but the slots are still released and the stack popped.
struct FrameGuard {
    Ctx& c;
    Value* savedFp;
    Value* frame;
    size_t n;
    ValueStack::Mark mark;
    const uint8_t* plain = nullptr;
    bool allPlain = false;
    bool entered = false;
    ~FrameGuard() {
        if (entered) {
            c.Fp = savedFp;
            --c.Depth;
        }
        // Until the guard learns the routine's plain flags, plain is null and allPlain false, so
        // an early failure releases every slot.
        if (!allPlain) ReleaseSlots(frame, n, plain);
        c.Stack.Pop(mark);
    }
};

// Every call of a script routine: a frame on the value stack, its parameter
// slots set by fill (which returns how many it set), the other slots empty,
// the body run, and the result slot handed to take. The depth count goes
// up only once the frame is complete, and the guard lowers it only then.
template <class Fill, class Take>
void CallScriptRoutine(Ctx& c, const Routine& r, Fill fill, Take take) {
    // A routine without a definition or body raises before any frame exists.
    if (!r.Defined || !r.Body) throw ERuntimeError(ErrorCode::erCouldNotCallProc, "");
    c.EnterCall();
    size_t n = r.SlotTypes.size();
    ValueStack::Mark mark;
    Value* frame = c.Stack.Push(n, mark);
    FrameGuard guard{c, c.Fp, frame, n, mark};
    size_t np = fill(frame);
    size_t text = 0;
    // The string bytes of the parameters just set are charged to the budget.
    for (size_t i = 0; i < np; ++i) text += frame[i].S.size();
    if (text) c.ChargeText(text);
    const uint8_t* plain = r.SlotPlain.data();
    for (size_t i = np; i < n; ++i) {
        // A plain slot gets only its type tag and a zero; every other slot is initialised from its
        // type against the budget.
        if (plain[i]) {
            frame[i].T = r.SlotTag[i];
            frame[i].I = 0;
        } else {
            InitSlot(frame[i], r.SlotTypes[i], c.Budget);
        }
    }
    guard.plain = plain;
    guard.allPlain = r.AllPlain;
    // The caller's position is put back only after a normal return.
    SourcePos pos = c.Pos;
    c.Fp = frame;
    ++c.Depth;
    // cppcheck-suppress unreadVariable ; read by the guard's destructor
    guard.entered = true;
    // A Goto that escapes the body matched no label inside the routine.
    if (r.Body->Exec(c) == Flow::Goto) throw ERuntimeError(ErrorCode::ErInternalError, "Label not found");
    // A negative ResultSlot, as for a procedure, skips take.
    if (r.ResultSlot >= 0) take(frame[r.ResultSlot], plain[r.ResultSlot] != 0);
    c.Pos = pos;
}

// Moves the result out of its slot (a plain slot holds no string or box).
void TakeResult(Value& out, Value& res, bool plain) {
    out.T = res.T;
    out.I = res.I;
    if (!plain) {
        out.S.swap(res.S);
        out.H = std::move(res.H);
    }
}

}  // namespace

template <class Take>
void CallExpr::CallScript(Ctx& c, Take take) const {
    CallScriptRoutine(
        c, *R,
        [this, &c](Value* frame) {
            size_t np = Args.size();
            for (size_t i = 0; i < np; ++i) {
                switch (Pass[i]) {
                    case 1:
                        frame[i].T = VT::Int;
                        frame[i].I = Args[i]->Int(c);
                        break;
                    case 2:
                        frame[i].T = VT::Real;
                        frame[i].D = Args[i]->Real(c);
                        break;
                    case 3:
                        frame[i].T = VT::Ref;
                        frame[i].Ref = Args[i]->RefKeep(c, frame[i].H);
                        break;
                    default: Args[i]->Eval(c, frame[i]);
                }
            }
            return np;
        },
        take);
}

void InvokeRoutine(Ctx& c, const Routine& r, Value** args, size_t count, Value& out) {
    if (r.Native) {
        NativeCall call{args, count, out, c};
        VarStringsGuard guard{r.Sig, args, count};
        r.Native(call);
        return;
    }
    CallScriptRoutine(
        c, r,
        [&](Value* frame) {
            // Extra arguments are ignored. Parameters left without arguments are initialised by
            // CallScriptRoutine's own loop, which starts at np.
            size_t np = std::min({count, r.Sig.Params.size(), r.SlotTypes.size()});
            for (size_t i = 0; i < np; ++i) {
                if (r.Sig.Params[i].ByRef()) {
                    frame[i].T = VT::Ref;
                    // A var parameter points at the argument's target, while a value parameter
                    // gets its own copy.
                    frame[i].Ref = &args[i]->Deref();
                } else {
                    CopyValue(frame[i], args[i]->Deref());
                }
            }
            return np;
        },
        [&out](Value& res, bool plain) { TakeResult(out, res, plain); });
}

void CallExpr::Invoke(Ctx& c, Value& out) const {
    if (R->Native) {
        // Pass is handed over only when set, so ArgFrame falls back to the signature when it is
        // empty.
        ArgFrame args(c, R->Sig, Args, Pass.empty() ? nullptr : Pass.data());
        NativeCall call{args.Ptrs(), args.Count(), out, c};
        VarStringsGuard guard{R->Sig, args.Ptrs(), args.Count()};
        R->Native(call);
        return;
    }
    CallScript(c, [&out](Value& res, bool plain) { TakeResult(out, res, plain); });
}

int64_t CallExpr::Int(Ctx& c) const {
    if (R->Native) {
        Value v;
        Invoke(c, v);
        return v.I;
    }
    int64_t result = 0;
    CallScript(c, [&result](const Value& res, bool) { result = res.I; });
    return result;
}

void CallExpr::Prepare() {
    // Arguments beyond the parameter list keep mode 0.
    Pass.assign(Args.size(), 0);
    bool anyRef = false;
    for (const auto& p : R->Sig.Params) anyRef = anyRef || p.ByRef();
    for (size_t i = 0; i < Args.size() && i < R->Sig.Params.size(); ++i) {
        const Param& p = R->Sig.Params[i];
        TypeKind k = p.ParamType->Kind;
        // Mode 4 requires all of the following: a native routine, no var parameter anywhere in its
        // signature, and an lvalue argument of exactly the parameter's type. Otherwise integer,
        // char and enum parameters get mode 1, real gets mode 2, and everything else gets 0.
        if (p.ByRef()) Pass[i] = 3;
        else if (R->Native && !anyRef && Args[i]->LValue && Args[i]->T == p.ParamType) Pass[i] = 4;
        else if (k == TypeKind::Integer || k == TypeKind::Char || k == TypeKind::Enum) Pass[i] = 1;
        else if (k == TypeKind::Real) Pass[i] = 2;
    }
}

void ProcVarCallExpr::Eval(Ctx& c, Value& out) const {
    Value target;
    Target->Eval(c, target);
    // The target's dereferenced value holds the routine in P, and nil raises.
    auto* r = static_cast<const Routine*>(target.Deref().P);
    if (!r) throw ERuntimeError(ErrorCode::erNullPointerException, "");
    ArgFrame args(c, *Sig, Args);
    SourcePos pos = c.Pos;
    InvokeRoutine(c, *r, args.Ptrs(), args.Count(), out);
    c.Pos = pos;
}

ArgFrame::ArgFrame(Ctx& c, const Signature& sig, const std::vector<ExprPtr>& args, const uint8_t* pass) : c_(c) {
    n_ = args.size();
    slots_ = c.Stack.Push(n_, mark_);
    // Up to 8 argument pointers are kept inline; more go to overflow_.
    if (n_ <= std::size(inline_)) {
        ptrs_ = inline_;
    } else {
        overflow_.resize(n_);
        ptrs_ = overflow_.data();
    }
    try {
        for (size_t i = 0; i < n_; ++i) {
            bool byRef = i < sig.Params.size() && sig.Params[i].ByRef();
            if (pass && pass[i] == 4) {
                ptrs_[i] = args[i]->RefKeep(c, slots_[i].H);
            } else if (byRef) {
                // A var argument must yield storage; a null pointer raises.
                ptrs_[i] = args[i]->RefKeep(c, slots_[i].H);
                if (!ptrs_[i]) throw ERuntimeError(ErrorCode::ErInternalError, "");
            } else {
                args[i]->Eval(c, slots_[i]);
                ptrs_[i] = &slots_[i];
            }
        }
    } catch (...) {
        // no destructor runs for a half-built frame: give its slots back here
        ReleaseSlots(slots_, n_);
        c.Stack.Pop(mark_);
        throw;
    }
}

ArgFrame::~ArgFrame() {
    // Every slot is released, including slots whose pointer was directed at caller storage.
    ReleaseSlots(slots_, n_);
    c_.Stack.Pop(mark_);
}

}  // namespace brevan::pascal
