// Executable calls of script and native routines.
#pragma once

#include "pascal/Runtime.h"

namespace brevan::pascal {

class CallExpr : public Expr {
public:
    CallExpr(const Type* t, SourcePos pos, const Routine* r) : Expr(t, pos), R(r) {}
    void Eval(Ctx& c, Value& out) const override { Invoke(c, out); }
    int64_t Int(Ctx& c) const override;
    double Real(Ctx& c) const override {
        Value v;
        Invoke(c, v);
        return v.D;
    }
    std::string Str(Ctx& c) const override {
        Value v;
        Invoke(c, v);
        return std::move(v.S);
    }
    void Invoke(Ctx& c, Value& out) const;
    template <class Take>
    void CallScript(Ctx& c, Take take) const;
    // Chooses how each argument is passed; called once the arguments are set.
    void Prepare();

    const Routine* R;
    std::vector<ExprPtr> Args;
    // 0 generic copy, 1 integer-like value, 2 real value, 3 by reference,
    // 4 shared read-only (a native routine reads the caller's variable)
    std::vector<uint8_t> Pass;
};

// A call through a routine reference held in a variable.
class ProcVarCallExpr : public Expr {
public:
    ProcVarCallExpr(const Type* t, SourcePos pos, ExprPtr target, const Signature* sig)
        : Expr(t, pos), Target(std::move(target)), Sig(sig) {}
    void Eval(Ctx& c, Value& out) const override;
    ExprPtr Target;
    const Signature* Sig;
    std::vector<ExprPtr> Args;
};

// Evaluates the arguments of a call into temporary slots of the value stack;
// var parameters point at the caller's storage.
class ArgFrame {
public:
    ArgFrame(Ctx& c, const Signature& sig, const std::vector<ExprPtr>& args, const uint8_t* pass = nullptr);
    ~ArgFrame();
    ArgFrame(const ArgFrame&) = delete;
    ArgFrame& operator=(const ArgFrame&) = delete;
    Value** Ptrs() { return ptrs_; }
    size_t Count() const { return n_; }

private:
    Ctx& c_;
    ValueStack::Mark mark_;
    Value* slots_ = nullptr;
    size_t n_ = 0;
    Value** ptrs_ = nullptr;
    Value* inline_[8];              // most calls: no allocation
    std::vector<Value*> overflow_;
};

}  // namespace brevan::pascal
