// Executable statement nodes.
#pragma once

#include "pascal/ExprNodes.h"

namespace brevan::pascal {

// Runs statements in order. A Goto whose label is in this block jumps to that statement index and
// counts a step, as loops do. A Goto to a label that is not here is returned so that an enclosing
// block can resolve it.
class BlockStmt : public Stmt {
public:
    using Stmt::Stmt;
    Flow Exec(Ctx& c) const override {
        size_t i = 0, n = Body.size();
        while (i < n) {
            Flow f = Body[i]->Exec(c);
            if (f == Flow::Normal) {
                ++i;
                continue;
            }
            if (f == Flow::Goto) {
                size_t target = FindLabel(c.GotoLabel);
                if (target != SIZE_MAX) {
                    c.Step();
                    i = target;
                    continue;
                }
            }
            return f;
        }
        return Flow::Normal;
    }
    // A linear search; SIZE_MAX means the label belongs to some outer block.
    size_t FindLabel(int id) const {
        for (const auto& [label, index] : Labels)
            if (label == id) return index;
        return SIZE_MAX;
    }
    std::vector<StmtPtr> Body;
    std::vector<std::pair<int, size_t>> Labels;  // label id -> statement index
};

class EmptyStmt : public Stmt {
public:
    using Stmt::Stmt;
    Flow Exec(Ctx&) const override { return Flow::Normal; }
};

class FlowStmt : public Stmt {
public:
    FlowStmt(SourcePos pos, Flow f, int label = -1) : Stmt(pos), F(f), Label(label) {}
    Flow Exec(Ctx& c) const override {
        // The target label travels in c.GotoLabel, and the block that owns the label reads it.
        if (F == Flow::Goto) c.GotoLabel = Label;
        return F;
    }
    Flow F;
    int Label;
};

// A call whose result (if any) is dropped.
class ExprStmt : public Stmt {
public:
    ExprStmt(SourcePos pos, ExprPtr e) : Stmt(pos), E(std::move(e)) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        // The result lands in a local Value and is dropped.
        Value v;
        E->Eval(c, v);
        return Flow::Normal;
    }
    ExprPtr E;
};

// Assignments by the kind of the target. The value is computed before the
// target's storage is located, so a call that resizes an array cannot leave
// the target dangling.
class AssignIntStmt : public Stmt {
public:
    AssignIntStmt(SourcePos pos, ExprPtr l, ExprPtr r, IntKind kind)
        : Stmt(pos), L(std::move(l)), R(std::move(r)), Kind(kind) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        // WrapInt fits the value to the target kind: for Byte, 300 becomes 44.
        int64_t v = WrapInt(Kind, R->Int(c));
        L->Ref(c)->I = v;
        return Flow::Normal;
    }
    ExprPtr L, R;
    IntKind Kind;
};

// Integer assignment to a local or global slot of a 32-bit or 64-bit variable.
template <bool Global, bool Wide>
class AssignSlotIntStmt : public Stmt {
public:
    AssignSlotIntStmt(SourcePos pos, int slot, ExprPtr r) : Stmt(pos), Slot(slot), R(std::move(r)) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        int64_t v = R->Int(c);
        (Global ? c.Globals : c.Fp)[Slot].I = Wide ? v : static_cast<int32_t>(static_cast<uint32_t>(v));
        return Flow::Normal;
    }
    int Slot;
    ExprPtr R;
};

class AssignRealStmt : public Stmt {
public:
    AssignRealStmt(SourcePos pos, ExprPtr l, ExprPtr r, bool single)
        : Stmt(pos), L(std::move(l)), R(std::move(r)), Single(single) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        double v = R->Real(c);
        // Rounding through float gives a Single its precision while the slot still stores a
        // double.
        if (Single) v = static_cast<float>(v);
        L->Ref(c)->D = v;
        return Flow::Normal;
    }
    ExprPtr L, R;
    bool Single;
};

class AssignStrStmt : public Stmt {
public:
    AssignStrStmt(SourcePos pos, ExprPtr l, ExprPtr r) : Stmt(pos), L(std::move(l)), R(std::move(r)) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        std::string v = R->Str(c);
        c.ChargeText(v.size());
        Value* p = L->Ref(c);
        // The old mark is derived from address and size; a new string could reuse the same address
        // with the same size, so the mark is cleared rather than trusted.
        ForgetAscii(*p);
        p->S = std::move(v);
        return Flow::Normal;
    }
    ExprPtr L, R;
};

// s := s + x, done in place.
class AppendStrStmt : public Stmt {
public:
    AppendStrStmt(SourcePos pos, ExprPtr l, std::vector<ExprPtr> parts)
        : Stmt(pos), L(std::move(l)), Parts(std::move(parts)) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        // A single Char part is appended straight into the target, with no temporary tail string.
        if (Parts.size() == 1 && Parts[0]->T->Kind == TypeKind::Char) {
            int64_t ch = Parts[0]->Int(c);
            Value* p = L->Ref(c);
            // A code point takes at most 4 UTF-8 bytes, so growth is checked for that worst case.
            c.CheckGrowth(p->S.size() + 4, 4);
            ForgetAscii(*p);
            AppendChar(p->S, ch);
            return Flow::Normal;
        }
        // All parts are computed before L->Ref, following the same rule as the assignments above.
        std::string tail;
        for (const auto& e : Parts) {
            if (e->T->Kind == TypeKind::Char) AppendChar(tail, e->Int(c));
            else tail += e->Str(c);
        }
        Value* p = L->Ref(c);
        c.CheckGrowth(p->S.size() + tail.size(), tail.size());
        ForgetAscii(*p);
        p->S += tail;
        return Flow::Normal;
    }
    ExprPtr L;
    std::vector<ExprPtr> Parts;
};

class AssignValueStmt : public Stmt {
public:
    AssignValueStmt(SourcePos pos, ExprPtr l, ExprPtr r) : Stmt(pos), L(std::move(l)), R(std::move(r)) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        Value v;
        R->Eval(c, v);
        // Only the string bytes are charged. The members are moved out of the local v, which dies
        // here, so a record that R produced is not deep-copied a second time.
        c.ChargeText(v.S.size());
        Value* p = L->Ref(c);
        p->T = v.T;
        p->I = v.I;
        p->S = std::move(v.S);
        p->H = std::move(v.H);
        return Flow::Normal;
    }
    ExprPtr L, R;
};

// s[i] := c
class AssignStrCharStmt : public Stmt {
public:
    AssignStrCharStmt(SourcePos pos, ExprPtr s, ExprPtr index, ExprPtr ch)
        : Stmt(pos), S(std::move(s)), Index(std::move(index)), Ch(std::move(ch)) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        int64_t ch = Ch->Int(c);
        int64_t i = Index->Int(c);
        Value* p = S->Ref(c);
        // ASCII into a pure-ASCII string replaces one byte: size and ASCII content stay the same,
        // so the mark stays valid.
        if (ch >= 0 && ch < 0x80 && i >= 1 && static_cast<uint64_t>(i) <= p->S.size() && AsciiValue(*p)) {
            p->S[static_cast<size_t>(i - 1)] = static_cast<char>(ch);  // stays ASCII, same size
            return Flow::Normal;
        }
        size_t at = 0, len = 0;
        // i is 1-based: zero, a negative index or one past the last character raises out of range.
        if (!LocateChar(p->S, i, at, len)) throw ERuntimeError(ErrorCode::ErOutOfRange, "Out of string range");
        // The new character can be up to 4 bytes long where the old one was 1.
        c.CheckGrowth(p->S.size() + 4, 4);
        ForgetAscii(*p);
        ReplaceChar(p->S, at, len, ch);
        return Flow::Normal;
    }
    ExprPtr S, Index, Ch;
};

class IfStmt : public Stmt {
public:
    IfStmt(SourcePos pos, ExprPtr cond, StmtPtr then, StmtPtr otherwise)
        : Stmt(pos), Cond(std::move(cond)), Then(std::move(then)), Else(std::move(otherwise)) {}
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        // Any non-zero integer counts as true.
        if (Cond->Int(c)) return Then ? Then->Exec(c) : Flow::Normal;
        return Else ? Else->Exec(c) : Flow::Normal;
    }
    ExprPtr Cond;
    StmtPtr Then, Else;
};

class WhileStmt : public Stmt {
public:
    WhileStmt(SourcePos pos, ExprPtr cond, StmtPtr body) : Stmt(pos), Cond(std::move(cond)), Body(std::move(body)) {}
    // Each turn sets the position and counts a step before the test. Continue just starts the next
    // turn, Break ends the loop normally, and Exit and Goto go up to the enclosing statements.
    Flow Exec(Ctx& c) const override {
        for (;;) {
            c.Pos = Pos;
            c.Step();
            if (!Cond->Int(c)) return Flow::Normal;
            Flow f = Body->Exec(c);
            if (f == Flow::Break) return Flow::Normal;
            if (f == Flow::Exit || f == Flow::Goto) return f;
        }
    }
    ExprPtr Cond;
    StmtPtr Body;
};

class RepeatStmt : public Stmt {
public:
    RepeatStmt(SourcePos pos, StmtPtr body, ExprPtr cond) : Stmt(pos), Body(std::move(body)), Cond(std::move(cond)) {}
    // The body runs before the first test and the loop ends once the condition is true; c.Pos
    // moves to CondPos so that an error in the condition reports the until clause.
    Flow Exec(Ctx& c) const override {
        for (;;) {
            c.Step();
            Flow f = Body->Exec(c);
            if (f == Flow::Break) return Flow::Normal;
            if (f == Flow::Exit || f == Flow::Goto) return f;
            c.Pos = CondPos;
            if (Cond->Int(c)) return Flow::Normal;
        }
    }
    StmtPtr Body;
    ExprPtr Cond;
    SourcePos CondPos;
};

// for v := a to|downto b do: b is evaluated again before every turn.
class ForStmt : public Stmt {
public:
    ForStmt(SourcePos pos, ExprPtr var, ExprPtr from, ExprPtr to, StmtPtr body, bool down, IntKind kind)
        : Stmt(pos), Var(std::move(var)), From(std::move(from)), To(std::move(to)), Body(std::move(body)),
          Down(down), Kind(kind) {
        Limit.Bind(To.get());
    }
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        int64_t v = From->Int(c);
        // a loop counter is a plain variable: its storage stays put during the loop
        Value* p = Var->Ref(c);
        if (Var->T->Kind == TypeKind::Variant) p->T = VT::Int;
        p->I = v;
        bool narrow = Kind == IntKind::Integer;
        for (;;) {
            if (Limit.Kind == 0) c.Pos = Pos;  // only a computed end can fail here
            int64_t limit = Limit.Get(c);
            // The counter is read back from its storage, so an assignment to it in the body
            // changes the next turn.
            v = p->I;
            // Checked before each turn, so from > to (from < to for downto) runs the body zero
            // times.
            if (Down ? v < limit : v > limit) return Flow::Normal;
            c.Step();
            Flow f = Body->Exec(c);
            if (f != Flow::Normal && f != Flow::Continue) {
                if (f == Flow::Break) return Flow::Normal;
                return f;
            }
            // stop at the end of the type instead of wrapping around
            v = p->I;
            // Ending on equality avoids the step past the limit: for i := 2147483647 to 2147483647
            // would otherwise wrap to -2147483648 and run again.
            if (v == limit) return Flow::Normal;
            // Adding 1, or all ones to subtract 1, in unsigned arithmetic cannot overflow a signed
            // type.
            v = static_cast<int64_t>(static_cast<uint64_t>(v) + (Down ? ~uint64_t{0} : uint64_t{1}));
            p->I = narrow ? static_cast<int32_t>(v) : WrapInt(Kind, v);
        }
    }
    ExprPtr Var, From, To;
    StmtPtr Body;
    bool Down;
    IntKind Kind;
    IntOperand Limit;
};

// case: the first branch with a matching label wins. Kind: 0 ordinal, 1 real, 2 string, 3 Variant.
class CaseStmt : public Stmt {
public:
    // Lo, Hi and Text run in parallel, one entry per label.
    struct Branch {
        std::vector<ExprPtr> Lo, Hi;  // Hi null for single labels
        std::vector<const std::string*> Text;  // constant string labels, read in place
        StmtPtr Body;
    };
    CaseStmt(SourcePos pos, ExprPtr sel, int kind) : Stmt(pos), Sel(std::move(sel)), Kind(kind) {}
    Flow Exec(Ctx& c) const override;
    void Prepare();
    ExprPtr Sel;
    int Kind;
    std::vector<Branch> Branches;
    StmtPtr Else;
};

// with: the record or object of each expression is held in a slot; names
// inside the body reach it through that slot.
class WithStmt : public Stmt {
public:
    using Stmt::Stmt;
    // Each expression is evaluated once, in order, before the body runs. An assignable expression
    // is held as a reference, so writes in the body reach the original; any other expression is
    // evaluated into the slot itself.
    Flow Exec(Ctx& c) const override {
        c.Pos = Pos;
        for (size_t i = 0; i < Exprs.size(); ++i) {
            Value& slot = Global[i] ? c.Globals[Slots[i]] : c.Fp[Slots[i]];
            if (Exprs[i]->LValue) {
                Value* target = Exprs[i]->RefKeep(c, slot.H);
                slot.T = VT::Ref;
                slot.Ref = target;
            } else {
                Exprs[i]->Eval(c, slot);
            }
        }
        return Body->Exec(c);
    }
    std::vector<ExprPtr> Exprs;
    std::vector<int> Slots;
    std::vector<bool> Global;
    StmtPtr Body;
};

class TryExceptStmt : public Stmt {
public:
    TryExceptStmt(SourcePos pos, StmtPtr body, StmtPtr handler)
        : Stmt(pos), Body(std::move(body)), Handler(std::move(handler)) {}
    Flow Exec(Ctx& c) const override;
    StmtPtr Body, Handler;
};

class TryFinallyStmt : public Stmt {
public:
    TryFinallyStmt(SourcePos pos, StmtPtr body, StmtPtr fin) : Stmt(pos), Body(std::move(body)), Finally(std::move(fin)) {}
    // The finally part runs on both paths; on an exception the same exception is rethrown after
    // it. c.Pos is put back because the finally statements overwrite it.
    Flow Exec(Ctx& c) const override {
        Flow f;
        try {
            f = Body->Exec(c);
        } catch (...) {
            // the error keeps the position of the statement that failed
            SourcePos failed = c.Pos;
            Finally->Exec(c);
            c.Pos = failed;
            throw;
        }
        Flow g = Finally->Exec(c);
        // A Break, Exit or Goto from the finally part overrides the body's result; otherwise the
        // body's result is returned.
        return g != Flow::Normal ? g : f;
    }
    StmtPtr Body, Finally;
};

}  // namespace brevan::pascal
