#include "pascal/CallNodes.h"

#include "pascal/StmtNodes.h"

namespace brevan::pascal {

namespace {

void ReleaseSlots(Value* frame, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        Value& v = frame[i];
        if (!v.S.empty()) v.S.clear();
        if (v.S.capacity() > 256) std::string().swap(v.S);
        if (v.H) v.H.reset();
        v.T = VT::Empty;
        v.I = 0;
    }
}

struct FrameGuard {
    Ctx& c;
    Value* savedFp;
    const Routine* savedRoutine;
    Value* frame;
    size_t n;
    ValueStack::Mark mark;
    bool entered = false;
    ~FrameGuard() {
        if (entered) {
            c.Fp = savedFp;
            c.Current = savedRoutine;
            --c.Depth;
        }
        ReleaseSlots(frame, n);
        c.Stack.Pop(mark);
    }
};

}  // namespace

void CallExpr::Invoke(Ctx& c, Value& out) const {
    if (R->Native) {
        ArgFrame args(c, R->Sig, Args);
        NativeCall call{args.Ptrs(), args.Count(), out, c};
        R->Native(call);
        return;
    }
    if (!R->Body) throw ERuntimeError(ErrorCode::erCouldNotCallProc, "");
    c.EnterCall();
    size_t n = R->SlotTypes.size();
    ValueStack::Mark mark;
    Value* frame = c.Stack.Push(n, mark);
    FrameGuard guard{c, c.Fp, c.Current, frame, n, mark};
    size_t np = Args.size();
    for (size_t i = 0; i < np; ++i) {
        if (R->Sig.Params[i].ByRef()) {
            frame[i].T = VT::Ref;
            frame[i].Ref = Args[i]->Ref(c);
        } else {
            Args[i]->Eval(c, frame[i]);
        }
    }
    for (size_t i = np; i < n; ++i) InitSlot(frame[i], R->SlotTypes[i], c.Budget);
    SourcePos pos = c.Pos;
    c.Fp = frame;
    c.Current = R;
    ++c.Depth;
    guard.entered = true;
    if (R->Body->Exec(c) == Flow::Goto) throw ERuntimeError(ErrorCode::ErInternalError, "Label not found");
    if (R->ResultSlot >= 0) {
        Value& res = frame[R->ResultSlot];
        out.T = res.T;
        out.I = res.I;
        out.S.swap(res.S);
        out.H = std::move(res.H);
    }
    c.Pos = pos;
}

void ProcVarCallExpr::Eval(Ctx& c, Value& out) const {
    Value target;
    Target->Eval(c, target);
    auto* r = static_cast<const Routine*>(target.Deref().P);
    if (!r) throw ERuntimeError(ErrorCode::erNullPointerException, "");
    ArgFrame args(c, *Sig, Args);
    SourcePos pos = c.Pos;
    InvokeRoutine(c, *r, args.Ptrs(), args.Count(), out);
    c.Pos = pos;
}

ArgFrame::ArgFrame(Ctx& c, const Signature& sig, const std::vector<ExprPtr>& args) : c_(c) {
    n_ = args.size();
    slots_ = c.Stack.Push(n_, mark_);
    ptrs_.resize(n_);
    for (size_t i = 0; i < n_; ++i) {
        bool byRef = i < sig.Params.size() && sig.Params[i].ByRef();
        if (byRef) {
            ptrs_[i] = args[i]->Ref(c);
            if (!ptrs_[i]) throw ERuntimeError(ErrorCode::ErInternalError, "");
        } else {
            args[i]->Eval(c, slots_[i]);
            ptrs_[i] = &slots_[i];
        }
    }
}

ArgFrame::~ArgFrame() {
    ReleaseSlots(slots_, n_);
    c_.Stack.Pop(mark_);
}

}  // namespace brevan::pascal
