// Names, members, indexes, calls, type casts and the generic built-ins.
#include "pascal/CallNodes.h"
#include "pascal/Compiler.h"
#include "pascal/StmtNodes.h"

#include "rtl/StrUtils.h"

#include <cmath>

namespace brevan::pascal {

namespace {

// A built-in computed by a small function over its argument nodes.
class FnExpr : public Expr {
public:
    using Fn = void (*)(Ctx&, const FnExpr&, Value&);
    FnExpr(const Type* t, SourcePos pos, Fn fn) : Expr(t, pos), F(fn) {}
    void Eval(Ctx& c, Value& out) const override { F(c, *this, out); }
    // Int, Real and Str each run the whole function into a fresh Value and read back just one
    // field. So each built-in's function must fill the field that matches its declared type; for
    // example, the Length function sets I, which Int returns.
    int64_t Int(Ctx& c) const override {
        Value v;
        F(c, *this, v);
        return v.I;
    }
    double Real(Ctx& c) const override {
        Value v;
        F(c, *this, v);
        return v.D;
    }
    std::string Str(Ctx& c) const override {
        Value v;
        F(c, *this, v);
        return std::move(v.S);
    }
    // Function that computes the built-in. It reads its operands from A and its mode from K.
    Fn F;
    // Argument nodes, in the order MagicCall pushes them. Functions index them directly; for
    // example, SetLength expects A[0] to be the target and A[1] the new length.
    std::vector<ExprPtr> A;
    const Type* Aux = nullptr;  // element type, integer kind holder
    // Mode selector set per built-in: +1 or -1 for Inc and Dec, nonzero for High, Max and Include,
    // and zero for Low, Min and Exclude.
    int64_t K = 0;
};

// Builds a brand-new list on every evaluation, so two evaluations of the same literal never share
// storage.
class ArrayLitExpr : public Expr {
public:
    ArrayLitExpr(const Type* t, SourcePos pos) : Expr(t, pos) {}
    void Eval(Ctx& c, Value& out) const override {
        auto box = std::make_shared<ListBox>();
        box->Items.resize(Items.size());
        // Each element is evaluated in source order straight into its slot of the new list.
        for (size_t i = 0; i < Items.size(); ++i) Items[i]->Eval(c, box->Items[i]);
        out.T = VT::List;
        out.H = std::move(box);
        // The new handle is registered with the context, as is every list and object created in
        // this file.
        c.Track(out.H);
    }
    std::vector<ExprPtr> Items;
};

// Sets a dynamic array to exactly n elements, clamping negative lengths to zero. Only the
// difference is charged to or returned to the budget: growing from 3 to 5 reserves 2, and
// shrinking from 5 to 2 releases 3. Slots from the old length up to n are initialised for elem,
// while surviving slots keep their values.
void ResizeArray(Ctx& c, Value& arr, const Type* elem, int64_t n) {
    if (n < 0) n = 0;
    auto* old = AsList(arr);
    size_t have = old ? old->Items.size() : 0;
    size_t want = static_cast<size_t>(n);
    if (want > have) {
        // A refused reservation ends through Ctx::OutOfMemory before the array is touched.
        if (c.Budget && !c.Budget->Reserve(want - have)) Ctx::OutOfMemory();
    } else if (c.Budget) {
        c.Budget->Release(have - want);
    }
    if (old && arr.H.use_count() > 1) {
        // shared (another variable, a var parameter, a with): resize a copy
        arr.H.reset(old->Clone());
        old = AsList(arr);
        c.Track(arr.H);
    }
    // A nil array has no list at all. A new one is created and tied to the context's budget, so
    // the first SetLength on an unassigned array still works.
    if (!old) {
        auto box = std::make_shared<ListBox>();
        box->Budget = c.Budget;
        arr.T = VT::List;
        arr.H = box;
        old = box.get();
        c.Track(arr.H);
    }
    // Counted is kept equal to the new length once the budget has been moved by the difference.
    old->Counted = want;
    old->Items.resize(want);
    for (size_t i = have; i < want; ++i) InitSlot(old->Items[i], elem, c.Budget);
}

// Returns the element or character count of e, avoiding a copy where possible. Strings count
// characters, using the byte length when the value is known to be ASCII, so 'héllo' gives 5, not
// 6. A Variant holding a list counts its items, and any other Variant counts the characters of its
// string form. Arrays count items, and a nil dynamic array yields 0.
int64_t LengthOf(Ctx& c, const Expr& e) {
    Value tmp;
    if (e.T->Kind == TypeKind::String) {
        // An assignable string is read in place through Ref; any other string is evaluated into
        // tmp.
        Value* s = e.LValue ? e.Ref(c) : (e.Eval(c, tmp), &tmp);
        return static_cast<int64_t>(AsciiValue(*s) ? s->S.size() : CharCount(s->S));
    }
    const Value& v = Materialize(c, e, tmp);
    if (e.T->Kind == TypeKind::Variant) {
        if (v.T == VT::List && v.H) return static_cast<int64_t>(AsList(v)->Items.size());
        return static_cast<int64_t>(CharCount(VariantToStr(v)));
    }
    auto* l = AsList(v);
    return l ? static_cast<int64_t>(l->Items.size()) : 0;
}

}  // namespace

// Resolves a bare identifier. Enclosing with scopes are searched first, innermost outward, so a
// field or member there hides any variable, constant or routine of the same name. Only then are
// the symbol tables consulted through Lookup. asCallee is set when the name is about to be called,
// which keeps a routine name from being turned into a procedure value.
ExprPtr Compiler::NameExpr(const AstNode& n, const Type* want, bool asCallee) {
    std::string up = UpperCase(n.Text);
    for (size_t i = withs_.size(); i-- > 0;) {
        const WithScope& w = withs_[i];
        // Inside a with on a record, the name becomes a field read through the with's hidden slot.
        if (w.T->Kind == TypeKind::Record) {
            int f = w.T->FieldIndex(up);
            if (f >= 0) {
                auto base = std::make_unique<RefVarExpr>(w.T, n.Pos, w.Slot, w.Global);
                return std::make_unique<FieldExpr>(w.T->Fields[f].FieldType, n.Pos, std::move(base), f);
            }
        } else if (w.T->Class->FindProperty(up) || w.T->Class->FindMethod(up)) {
            // Inside a with on a class, properties and methods go through MemberOf with no call
            // node, so a method found here is called with no arguments.
            return MemberOf(std::make_unique<RefVarExpr>(w.T, n.Pos, w.Slot, w.Global), n.Text, nullptr, n.Pos, want);
        }
    }
    const Symbol* s = Lookup(up);
    if (!s) throw UnknownIdentifier(n.Pos, n.Text);
    switch (s->Kind) {
        case Symbol::K::Var: return MakeVar(*s, n.Pos);
        case Symbol::K::Const: {
            auto c = std::make_unique<ConstExpr>(s->T, n.Pos, s->V);
            return c;
        }
        case Symbol::K::Routine:
            // A routine name where a procedural type is expected, such as an assignment to a
            // procedure variable, yields a constant procedure value; its signature must match
            // exactly.
            if (want && want->Kind == TypeKind::Proc && !asCallee) {
                if (!SameSignature(s->R->Sig, *want->Sig)) throw ECompileError(n.Pos, "Type mismatch");
                Value v;
                v.T = VT::Proc;
                v.P = s->R;
                return std::make_unique<ConstExpr>(want, n.Pos, v);
            }
            // Otherwise the routine is called with no arguments, and Args rejects the call if the
            // routine declares parameters.
            return CallRoutine(s->R, {}, nullptr, 0, n.Pos);
        // A built-in named without parentheses gets a null call node and therefore zero arguments.
        case Symbol::K::Magic: return MagicCall(s->M, nullptr, n.Pos, want);
        // A type name on its own is not a value.
        case Symbol::K::Type: throw ECompileError(n.Pos, "Type mismatch");
    }
    throw ECompileError(n.Pos, "Syntax error");
}

// Resolves obj.member, with properties taking precedence over methods of the same name. A property
// cannot be called with parentheses, and an indexed property needs its index, which IndexAccess
// supplies. A method is called with obj as its first argument, followed by the arguments after the
// callee in callAst.
ExprPtr Compiler::MemberOf(ExprPtr obj, const std::string& member, const AstNode* callAst, SourcePos pos,
                           const Type* want) {
    const ClassInfo* cls = obj->T->Class;
    std::string up = UpperCase(member);
    if (const PropertyInfo* p = cls->FindProperty(up)) {
        if (callAst) throw ECompileError(pos, "Syntax error");
        if (p->IndexType) throw ECompileError(pos, "Invalid number of parameters");
        return PropertyGet(std::move(obj), *p, nullptr, pos);
    }
    if (const Routine* m = cls->FindMethod(up)) {
        std::vector<ExprPtr> lead;
        lead.push_back(std::move(obj));
        return CallRoutine(m, std::move(lead), callAst, 1, pos);
    }
    throw UnknownIdentifier(pos, member);
}

// Compiles a property read as a call to its getter. The object goes first and, for indexed
// properties, the index coerced to the index type goes second. A property without a getter cannot
// be read.
ExprPtr Compiler::PropertyGet(ExprPtr obj, const PropertyInfo& p, const AstNode* index, SourcePos pos) {
    if (!p.Getter) throw ECompileError(pos, "Type mismatch");
    auto call = std::make_unique<CallExpr>(p.PropType, pos, p.Getter);
    call->Args.push_back(std::move(obj));
    if (index) call->Args.push_back(Coerce(Expression(*index, p.IndexType), p.IndexType, index->Pos));
    call->Prepare();
    return call;
}

// Compiles Class.Create by making a fresh native routine for each construction site. Its
// parameters are simply the types of the arguments given, so any argument list compiles here, and
// cls->Construct interprets it at run time. The result is stamped with cls and tracked.
ExprPtr Compiler::Construct(const ClassInfo* cls, const AstNode* callAst, SourcePos pos) {
    auto fn = std::make_unique<Routine>();
    fn->Name = cls->Name + ".Create";
    fn->Native = [cls](NativeCall& call) {
        std::shared_ptr<ObjectBox> obj = cls->Construct(call);
        obj->Class = cls;
        call.Result.T = VT::Object;
        call.Result.H = std::move(obj);
        call.C.Track(call.Result.H);
    };
    auto call = std::make_unique<CallExpr>(cls->ClassType, pos, fn.get());
    if (callAst) {
        for (size_t i = 1; i < callAst->Kids.size(); ++i) {
            call->Args.push_back(Expression(*callAst->Kids[i]));
            // Each argument is compiled without an expected type and becomes a by-value parameter
            // of exactly its own type.
            fn->Sig.Params.push_back({"A", ParamMode::Value, call->Args.back()->T});
        }
    }
    // The program takes ownership, which keeps the raw pointer held by the CallExpr valid for the
    // program's lifetime.
    prog_->Routines.push_back(std::move(fn));
    call->Prepare();
    return call;
}

// Builds the final argument list for sig. leading holds already-compiled arguments such as a
// method's object, and the rest come from callAst's children starting at firstArg. The total must
// equal the parameter count exactly, so no parameter is optional.
std::vector<ExprPtr> Compiler::Args(const Signature& sig, std::vector<ExprPtr> leading, const AstNode* callAst,
                                    size_t firstArg, SourcePos pos) {
    const auto& params = sig.Params;
    size_t given = leading.size() + (callAst ? callAst->Kids.size() - firstArg : 0);
    if (given != params.size()) throw ECompileError(pos, "Invalid number of parameters");
    std::vector<ExprPtr> out = std::move(leading);
    for (size_t i = out.size(); i < params.size(); ++i) {
        // The subtracted offset equals leading.size() once the count check has passed. For
        // example, a method with parameters (Self, X), one leading argument, call children
        // [callee, x] and firstArg 1 maps i = 1 to child 1.
        const AstNode& a = *callAst->Kids[firstArg + i - (params.size() - (callAst->Kids.size() - firstArg))];
        const Param& p = params[i];
        // By-reference arguments must be assignable and are passed without coercion, so their
        // types must agree. Untyped parameters take anything. Otherwise the kinds must be the same
        // and compatible, with the same integer kind. Reals must share a kind or both be
        // non-Single, so Double and Extended variables are interchangeable but Single matches only
        // Single.
        if (p.ByRef()) {
            ExprPtr e = Expression(a);
            if (!e->LValue) throw ECompileError(a.Pos, "Variable Expected");
            const Type* t = p.ParamType;
            bool same = t->Kind == TypeKind::Untyped || e->T == t ||
                        (e->T->Kind == t->Kind && Compatible(e->T, t) &&
                         (t->Kind != TypeKind::Integer || e->T->Int == t->Int) &&
                         (t->Kind != TypeKind::Real || e->T->RealK == t->RealK ||
                          (e->T->RealK != RealKind::Single && t->RealK != RealKind::Single)));
            if (!same) throw ECompileError(a.Pos, "Type mismatch");
            out.push_back(std::move(e));
        } else {
            // Value arguments are compiled with the parameter type as a hint and then converted to
            // it.
            out.push_back(Coerce(Expression(a, p.ParamType), p.ParamType, a.Pos));
        }
    }
    return out;
}

ExprPtr Compiler::CallRoutine(const Routine* r, std::vector<ExprPtr> leading, const AstNode* callAst,
                              size_t firstArg, SourcePos pos) {
    // Procedures have no result type and are typed Void.
    auto call = std::make_unique<CallExpr>(r->Sig.Result ? r->Sig.Result : T_.Void, pos, r);
    call->Args = Args(r->Sig, std::move(leading), callAst, firstArg, pos);
    call->Prepare();
    return call;
}

// Compiles a call written with parentheses. A plain name is tried against with scopes, routines,
// built-ins and type names (a cast) before being treated as a procedural variable. Name.Create on
// a class type constructs an object, and obj.method calls a method. Any other callee must evaluate
// to a procedural value.
ExprPtr Compiler::Call(const AstNode& n, const Type* want) {
    const AstNode& callee = *n.Kid(0);
    SourcePos pos = n.Pos;
    if (callee.Kind == Ast::Name) {
        std::string up = UpperCase(callee.Text);
        for (size_t i = withs_.size(); i-- > 0;) {
            const WithScope& w = withs_[i];
            // A record field with this name ends the with search, so a method of an outer with
            // class cannot hide it.
            if (w.T->Kind == TypeKind::Record && w.T->FieldIndex(up) >= 0) break;
            if (w.T->Kind == TypeKind::Class && w.T->Class->FindMethod(up))
                return MemberOf(std::make_unique<RefVarExpr>(w.T, pos, w.Slot, w.Global), callee.Text, &n, pos, want);
        }
        const Symbol* s = Lookup(up);
        if (!s) throw UnknownIdentifier(callee.Pos, callee.Text);
        switch (s->Kind) {
            case Symbol::K::Routine: return CallRoutine(s->R, {}, &n, 1, pos);
            case Symbol::K::Magic: return MagicCall(s->M, &n, pos, want);
            case Symbol::K::Type: {
                // A cast takes exactly one argument; Kids also holds the callee.
                if (n.Kids.size() != 2) throw ECompileError(pos, "Invalid number of parameters");
                const Type* to = s->T;
                ExprPtr e = Expression(*n.Kid(1), to);
                const Type* from = e->T;
                // A cast to the argument's own type returns the argument unchanged.
                if (from == to) return e;
                // Casts between ordinal types reinterpret the integer through WrapIntExpr, for
                // example making an enum from an integer, and fold when the argument is constant.
                // Class-to-class casts only retag the expression, with no run-time check. Any
                // other cast is an ordinary conversion.
                if (to->IsOrdinal() && (from->IsOrdinal())) {
                    return Fold(std::make_unique<WrapIntExpr>(to, std::move(e)));
                }
                if (to->Kind == TypeKind::Class && from->Kind == TypeKind::Class) {
                    e->T = to;
                    return e;
                }
                return Coerce(std::move(e), to, pos);
            }
            default: break;
        }
        // Only variables and constants reach this point. asCallee keeps the name from becoming a
        // procedure value, and the result must be of procedural type to be called through
        // ProcVarCallExpr.
        ExprPtr target = NameExpr(callee, nullptr, true);
        if (target->T->Kind != TypeKind::Proc) throw ECompileError(pos, "Syntax error");
        const Signature* sig = target->T->Sig;
        auto pc = std::make_unique<ProcVarCallExpr>(sig->Result ? sig->Result : T_.Void, pos, std::move(target), sig);
        pc->Args = Args(*sig, {}, &n, 1, pos);
        return pc;
    }
    if (callee.Kind == Ast::Field) {
        const AstNode& base = *callee.Kid(0);
        if (base.Kind == Ast::Name) {
            const Symbol* s = Lookup(UpperCase(base.Text));
            // TypeName.Create(...) constructs an object; any other member named on a class type is
            // unknown.
            if (s && s->Kind == Symbol::K::Type && s->T->Kind == TypeKind::Class) {
                if (!SameText(callee.Text, "Create")) throw UnknownIdentifier(callee.Pos, callee.Text);
                return Construct(s->T->Class, &n, pos);
            }
        }
        ExprPtr obj = Expression(base);
        // A non-class base falls through, and the whole callee is compiled again below as a
        // procedural value, such as a record field of procedural type.
        if (obj->T->Kind == TypeKind::Class) return MemberOf(std::move(obj), callee.Text, &n, pos, want);
    }
    ExprPtr target = Expression(callee);
    if (target->T->Kind != TypeKind::Proc) throw ECompileError(pos, "Syntax error");
    const Signature* sig = target->T->Sig;
    auto pc = std::make_unique<ProcVarCallExpr>(sig->Result ? sig->Result : T_.Void, pos, std::move(target), sig);
    pc->Args = Args(*sig, {}, &n, 1, pos);
    return pc;
}

// Compiles base.name without parentheses. This is either Class.Create with no arguments, a record
// field as an assignable FieldExpr, or a class member through MemberOf, which reads a property or
// calls a parameterless method.
ExprPtr Compiler::FieldAccess(const AstNode& n, const Type* want) {
    const AstNode& base = *n.Kid(0);
    if (base.Kind == Ast::Name) {
        const Symbol* s = Lookup(UpperCase(base.Text));
        if (s && s->Kind == Symbol::K::Type && s->T->Kind == TypeKind::Class) {
            if (!SameText(n.Text, "Create")) throw UnknownIdentifier(n.Pos, n.Text);
            return Construct(s->T->Class, nullptr, n.Pos);
        }
    }
    ExprPtr b = Expression(base);
    if (b->T->Kind == TypeKind::Record) {
        int f = b->T->FieldIndex(UpperCase(n.Text));
        if (f < 0) throw UnknownIdentifier(n.Pos, n.Text);
        const Type* ft = b->T->Fields[f].FieldType;
        return std::make_unique<FieldExpr>(ft, n.Pos, std::move(b), f);
    }
    if (b->T->Kind == TypeKind::Class) return MemberOf(std::move(b), n.Text, nullptr, n.Pos, want);
    throw ECompileError(n.Pos, "Type mismatch");
}

// Compiles base[i, j, ...]. When base is obj.Prop and Prop is indexed, the first index goes to the
// property getter and next starts at 2. Each further index then wraps the expression so far, left
// to right. So a[1, 2] on an array of arrays becomes two nested ArrayIndexExpr nodes, and s[3] on
// a string yields a Char.
ExprPtr Compiler::IndexAccess(const AstNode& n) {
    const AstNode& baseAst = *n.Kid(0);
    size_t next = 1;
    ExprPtr e;
    if (baseAst.Kind == Ast::Field) {
        ExprPtr obj = Expression(*baseAst.Kid(0));
        if (obj->T->Kind == TypeKind::Class) {
            const PropertyInfo* p = obj->T->Class->FindProperty(UpperCase(baseAst.Text));
            if (p && p->IndexType) {
                e = PropertyGet(std::move(obj), *p, n.Kid(1), n.Pos);
                next = 2;
            }
        }
    }
    if (!e) e = Expression(baseAst);
    for (; next < n.Kids.size(); ++next) {
        const AstNode& ix = *n.Kids[next];
        const Type* t = e->T;
        switch (t->Kind) {
            case TypeKind::String: {
                ExprPtr i = Coerce(Expression(ix, T_.Integer), T_.Integer, ix.Pos);
                e = std::make_unique<StrIndexExpr>(T_.Char, n.Pos, std::move(e), std::move(i));
                break;
            }
            case TypeKind::StaticArray:
            case TypeKind::DynArray: {
                ExprPtr i = Expression(ix, T_.Integer);
                if (!i->T->IsOrdinal()) throw ECompileError(ix.Pos, "Type mismatch");
                // Char, Boolean and enum indexes are widened to Int64 through WrapIntExpr before
                // indexing.
                if (i->T->Kind != TypeKind::Integer) i = std::make_unique<WrapIntExpr>(T_.Int64, std::move(i));
                // The base offset passed is the static array's Lo, or 0 for dynamic arrays.
                e = std::make_unique<ArrayIndexExpr>(t->Elem, n.Pos, std::move(e), std::move(i),
                                                     t->Kind == TypeKind::StaticArray ? t->Lo : 0);
                break;
            }
            case TypeKind::Class: {
                // A class can be indexed only through its default property, which takes this one
                // index.
                const PropertyInfo* p = t->Class->DefaultPropertyInfo();
                if (!p) throw ECompileError(n.Pos, "Type mismatch");
                e = PropertyGet(std::move(e), *p, &ix, n.Pos);
                break;
            }
            default: throw ECompileError(n.Pos, "Type mismatch");
        }
    }
    return e;
}

// Each element is compiled against the array's element type, or against Variant for array of
// const. Ranges such as [1..3] are rejected.
ExprPtr Compiler::ArrayLiteral(const AstNode& n, const Type* arrayType) {
    const Type* elem = arrayType == T_.ArrayOfConst ? T_.Variant : arrayType->Elem;
    auto lit = std::make_unique<ArrayLitExpr>(arrayType, n.Pos);
    for (const auto& k : n.Kids) {
        if (k->Kind == Ast::Range) throw ECompileError(k->Pos, "Type mismatch");
        lit->Items.push_back(Coerce(Expression(*k, elem), elem, k->Pos));
    }
    return lit;
}

// Compiles a call to a compiler built-in. args holds the call's arguments without the callee and
// is empty when the built-in was named without parentheses. Each case checks the argument count
// and kinds, then returns a constant, a rewritten expression, or an FnExpr whose small function
// does the work at run time.
ExprPtr Compiler::MagicCall(Magic m, const AstNode* callAst, SourcePos pos, const Type* want) {
    std::vector<const AstNode*> args;
    if (callAst)
        for (size_t i = 1; i < callAst->Kids.size(); ++i) args.push_back(callAst->Kids[i].get());
    auto need = [&](size_t lo, size_t hi) {
        if (args.size() < lo || args.size() > hi) throw ECompileError(pos, "Invalid number of parameters");
    };
    // mismatch always throws; its ExprPtr return type only lets cases write return mismatch(...).
    auto mismatch = [&](const AstNode* a) -> ExprPtr { throw ECompileError(a ? a->Pos : pos, "Type mismatch"); };
    auto fn = [&](const Type* t, FnExpr::Fn f) { return std::make_unique<FnExpr>(t, pos, f); };
    // typeArg yields the type when the argument is the bare name of a type, which lets High, Low
    // and SizeOf accept either a type or a value.
    auto typeArg = [&](const AstNode* a) -> const Type* {
        if (a->Kind != Ast::Name) return nullptr;
        const Symbol* s = Lookup(UpperCase(a->Text));
        return s && s->Kind == Symbol::K::Type ? s->T : nullptr;
    };

    switch (m) {
        case Magic::Exit:
        case Magic::Break:
        // These are statements, not expressions.
        case Magic::Continue: throw ECompileError(pos, "Syntax error");
        case Magic::Length:
        case Magic::GetArrayLength: {
            need(1, 1);
            ExprPtr a = Expression(*args[0]);
            if (a->T->Kind == TypeKind::Char) a = Coerce(std::move(a), T_.String, args[0]->Pos);  // Length('é')
            TypeKind k = a->T->Kind;
            if (k != TypeKind::String && k != TypeKind::StaticArray && k != TypeKind::DynArray && k != TypeKind::Variant)
                return mismatch(args[0]);
            auto e = fn(T_.Integer, [](Ctx& c, const FnExpr& f, Value& out) {
                out.T = VT::Int;
                out.I = LengthOf(c, *f.A[0]);
            });
            e->A.push_back(std::move(a));
            return e;
        }
        case Magic::SetLength:
        case Magic::SetArrayLength: {
            need(2, 2);
            // The target must be assignable because the function resizes it in place through Ref.
            ExprPtr a = RequireLValue(Expression(*args[0]), args[0]->Pos);
            TypeKind k = a->T->Kind;
            if (k != TypeKind::String && k != TypeKind::DynArray) return mismatch(args[0]);
            auto e = fn(T_.Void, [](Ctx& c, const FnExpr& f, Value&) {
                int64_t n = f.A[1]->Int(c);
                Value* v = f.A[0]->Ref(c);
                if (f.A[0]->T->Kind == TypeKind::String) {
                    // cut after n characters, or add #0 characters up to n
                    if (n < 0) n = 0;
                    ForgetAscii(*v);
                    // CharOffset gives the byte position just after n characters. For 'héllo' (6
                    // bytes) and n = 2 it lands at byte 3, so the string is cut to 'hé'.
                    size_t at = CharOffset(v->S, static_cast<size_t>(n));
                    if (at < v->S.size()) return v->S.resize(at);
                    // Otherwise the string is padded, and add is the number of missing characters:
                    // growing 'héllo' to 7 appends two #0 bytes. CheckGrowth sees the new byte
                    // size before the append.
                    size_t add = static_cast<size_t>(n) - (IsAscii(v->S) ? v->S.size() : CharCount(v->S));
                    c.CheckGrowth(v->S.size() + add, add);
                    v->S.append(add, '\0');
                } else {
                    ResizeArray(c, *v, f.A[0]->T->Elem, n);
                }
            });
            e->A.push_back(std::move(a));
            // The new length is converted to Int64 so the function can read it with Int.
            e->A.push_back(Coerce(Expression(*args[1], T_.Integer), T_.Int64, args[1]->Pos));
            return e;
        }
        case Magic::High:
        case Magic::Low: {
            need(1, 1);
            bool high = m == Magic::High;
            // A type name is handled at compile time. Otherwise the argument's own type is used,
            // and its value matters only for strings and dynamic arrays.
            const Type* t = typeArg(args[0]);
            ExprPtr a;
            if (!t) {
                a = Expression(*args[0]);
                t = a->T;
            }
            int64_t lo = 0, hi = 0;
            switch (t->Kind) {
                case TypeKind::Integer:
                    switch (t->Int) {
                        case IntKind::Byte: hi = 255; break;
                        case IntKind::ShortInt: lo = -128; hi = 127; break;
                        case IntKind::Word: hi = 65535; break;
                        case IntKind::SmallInt: lo = -32768; hi = 32767; break;
                        case IntKind::Integer: lo = INT32_MIN; hi = INT32_MAX; break;
                        case IntKind::Cardinal: hi = UINT32_MAX; break;
                        default: lo = INT64_MIN; hi = INT64_MAX; break;
                    }
                    break;
                // Char spans 0 to 255 here and Boolean 0 to 1; enums and static arrays use their
                // declared bounds.
                case TypeKind::Char: hi = 255; break;
                case TypeKind::Boolean: hi = 1; break;
                case TypeKind::Enum:
                case TypeKind::StaticArray: lo = t->Lo; hi = t->Hi; break;
                case TypeKind::String:
                case TypeKind::DynArray: {
                    // String and dynamic-array bounds depend on the value, so a type name here is
                    // a mismatch. At run time, High is the length for strings and the length minus
                    // 1 for arrays, and Low is 1 or 0, so an empty dynamic array has High -1.
                    if (!a) return mismatch(args[0]);
                    auto e = fn(T_.Integer, [](Ctx& c, const FnExpr& f, Value& out) {
                        out.T = VT::Int;
                        int64_t len = LengthOf(c, *f.A[0]);
                        bool str = f.A[0]->T->Kind == TypeKind::String;
                        out.I = f.K ? (str ? len : len - 1) : (str ? 1 : 0);
                    });
                    e->K = high;
                    e->A.push_back(std::move(a));
                    return e;
                }
                default: return mismatch(args[0]);
            }
            // The constant keeps the argument's type, so High(Byte) is a Byte and High of an enum
            // is that enum. Static array bounds are Integer, and integer types for which IsWide
            // holds give Int64.
            const Type* rt = t->Kind == TypeKind::StaticArray ? T_.Integer
                             : (t->Kind == TypeKind::Integer && t->IsWide()) ? T_.Int64 : t;
            return std::make_unique<ConstExpr>(rt, pos, Value::Int(high ? hi : lo));
        }
        case Magic::Inc:
        case Magic::Dec: {
            need(1, 2);
            ExprPtr a = RequireLValue(Expression(*args[0]), args[0]->Pos);
            if (!a->T->IsOrdinal()) return mismatch(args[0]);
            // At run time the step defaults to 1 and is multiplied by K, which is +1 for Inc and
            // -1 for Dec.
            auto e = fn(T_.Void, [](Ctx& c, const FnExpr& f, Value&) {
                int64_t by = f.A.size() > 1 ? f.A[1]->Int(c) : 1;
                Value* v = f.A[0]->Ref(c);
                // The sum is formed in unsigned arithmetic so it wraps instead of overflowing. For
                // example, Inc on a Byte holding 255 computes 256, which WrapInt then adjusts for
                // the Byte kind.
                int64_t r = static_cast<int64_t>(static_cast<uint64_t>(v->I) + static_cast<uint64_t>(f.K * by));
                const Type* t = f.A[0]->T;
                // A Char result that is not a valid code point raises a range error. Integers are
                // wrapped to their kind, while enums and booleans are stored as computed, without
                // a check.
                if (t->Kind == TypeKind::Char && !IsCodePoint(r)) throw ERuntimeError(ErrorCode::ErOutOfRange, "");
                v->I = t->Kind == TypeKind::Integer ? WrapInt(t->Int, r) : r;
            });
            e->K = m == Magic::Inc ? 1 : -1;
            e->A.push_back(std::move(a));
            // The optional step is converted to Int64, whatever integer type it has.
            if (args.size() > 1) e->A.push_back(Coerce(Expression(*args[1]), T_.Int64, args[1]->Pos));
            return e;
        }
        case Magic::Ord: {
            need(1, 1);
            ExprPtr a = Expression(*args[0]);
            // Ord accepts any ordinal. A Variant is converted to Integer, an integer is returned
            // as is, and other ordinals become their integer value through WrapIntExpr, folded
            // when constant.
            if (!a->T->IsOrdinal()) {
                if (a->T->Kind == TypeKind::Variant) return Coerce(std::move(a), T_.Integer, pos);
                return mismatch(args[0]);
            }
            if (a->T->Kind == TypeKind::Integer) return a;
            return Fold(std::make_unique<WrapIntExpr>(T_.Integer, std::move(a)));
        }
        case Magic::Chr: {
            need(1, 1);
            ExprPtr a = Expression(*args[0]);
            // Chr accepts an integer or a Variant and reinterprets the number as a Char.
            if (a->T->Kind != TypeKind::Integer) {
                if (a->T->Kind == TypeKind::Variant) a = Coerce(std::move(a), T_.Integer, pos);
                else return mismatch(args[0]);
            }
            return Fold(std::make_unique<WrapIntExpr>(T_.Char, std::move(a)));
        }
        case Magic::Succ:
        case Magic::Pred: {
            need(1, 1);
            ExprPtr a = Expression(*args[0]);
            const Type* t = a->T;
            if (!t->IsOrdinal()) return mismatch(args[0]);
            // Succ and Pred add +1 or -1 in Int64 arithmetic and wrap the sum back to the
            // argument's type. So they work on enums, chars and integers alike, and Fold can
            // reduce them when the argument is constant.
            auto one = std::make_unique<ConstExpr>(T_.Int64, pos, Value::Int(m == Magic::Succ ? 1 : -1));
            ExprPtr sum = std::make_unique<IntBinExpr<BinOp::Add, true>>(T_.Int64, pos, std::move(a), std::move(one));
            return Fold(std::make_unique<WrapIntExpr>(t, std::move(sum)));
        }
        case Magic::SizeOf: {
            need(1, 1);
            const Type* t = typeArg(args[0]);
            if (!t) t = Expression(*args[0])->T;
            // A recursive std::function lets the lambda size nested types. Records are summed with
            // no padding, so a record of a Byte and an Integer gives 5. A static array multiplies
            // its element count by its element size, and every kind not listed, such as strings,
            // dynamic arrays and classes, counts as 4.
            std::function<int64_t(const Type*)> size = [&](const Type* x) -> int64_t {
                switch (x->Kind) {
                    case TypeKind::Integer:
                        switch (x->Int) {
                            case IntKind::Byte: case IntKind::ShortInt: return 1;
                            case IntKind::Word: case IntKind::SmallInt: return 2;
                            case IntKind::Integer: case IntKind::Cardinal: return 4;
                            default: return 8;
                        }
                    case TypeKind::Char: case TypeKind::Boolean: case TypeKind::Enum: return 1;
                    case TypeKind::Real: return x->RealK == RealKind::Single ? 4 : x->RealK == RealKind::Extended ? 10 : 8;
                    case TypeKind::Variant: return 16;
                    case TypeKind::Set: return 32;
                    case TypeKind::StaticArray: return (x->Hi - x->Lo + 1) * size(x->Elem);
                    case TypeKind::Record: {
                        int64_t s = 0;
                        for (const auto& f : x->Fields) s += size(f.FieldType);
                        return s;
                    }
                    default: return 4;
                }
            };
            return std::make_unique<ConstExpr>(T_.Integer, pos, Value::Int(size(t)));
        }
        case Magic::Include:
        case Magic::Exclude: {
            need(2, 2);
            ExprPtr s = RequireLValue(Expression(*args[0]), args[0]->Pos);
            if (s->T->Kind != TypeKind::Set) return mismatch(args[0]);
            // The element is compiled with the set's element type as a hint. Any ordinal value is
            // accepted and is added to or removed from the set's S data at run time.
            ExprPtr v = Expression(*args[1], s->T->Elem);
            if (!v->T->IsOrdinal()) return mismatch(args[1]);
            auto e = fn(T_.Void, [](Ctx& c, const FnExpr& f, Value&) {
                int64_t member = f.A[1]->Int(c);
                Value* set = f.A[0]->Ref(c);
                if (f.K) SetAdd(set->S, member);
                else SetRemove(set->S, member);
            });
            e->K = m == Magic::Include;
            e->A.push_back(std::move(s));
            e->A.push_back(std::move(v));
            return e;
        }
        case Magic::Assigned: {
            need(1, 1);
            ExprPtr a = Expression(*args[0]);
            TypeKind k = a->T->Kind;
            // Only reference-like kinds can be tested.
            if (k != TypeKind::Class && k != TypeKind::Proc && k != TypeKind::DynArray && k != TypeKind::Nil &&
                k != TypeKind::Variant)
                return mismatch(args[0]);
            auto e = fn(T_.Boolean, [](Ctx& c, const FnExpr& f, Value& out) {
                Value v;
                f.A[0]->Eval(c, v);
                // After Deref, a procedure value is tested by its routine pointer and everything
                // else by its handle, so an empty dynamic array or a nil object counts as
                // unassigned.
                const Value& x = v.Deref();
                out.T = VT::Bool;
                out.I = x.T == VT::Proc ? x.P != nullptr : x.H != nullptr;
            });
            e->A.push_back(std::move(a));
            return e;
        }
        case Magic::Min:
        case Magic::Max: {
            need(2, 2);
            ExprPtr a = Expression(*args[0]);
            ExprPtr b = Expression(*args[1]);
            if (!a->T->IsNumber() || !b->T->IsNumber()) return mismatch(args[0]);
            // The result type is Extended when either side is real, Int64 when either integer is
            // wide, and Integer otherwise; both operands are converted to it. For example, Max(1,
            // 2.5) is 2.5 as an Extended.
            bool real = a->T->Kind == TypeKind::Real || b->T->Kind == TypeKind::Real;
            const Type* rt = real ? T_.Extended : (a->T->IsWide() || b->T->IsWide()) ? T_.Int64 : T_.Integer;
            auto e = fn(rt, [](Ctx& c, const FnExpr& f, Value& out) {
                if (f.T->Kind == TypeKind::Real) {
                    double x = f.A[0]->Real(c), y = f.A[1]->Real(c);
                    out.T = VT::Real;
                    // When the operands compare equal, or either real is NaN, the second operand
                    // is returned.
                    out.D = f.K ? (x > y ? x : y) : (x < y ? x : y);
                } else {
                    int64_t x = f.A[0]->Int(c), y = f.A[1]->Int(c);
                    out.T = VT::Int;
                    out.I = f.K ? (x > y ? x : y) : (x < y ? x : y);
                }
            });
            e->K = m == Magic::Max;
            e->A.push_back(Coerce(std::move(a), rt, pos));
            e->A.push_back(Coerce(std::move(b), rt, pos));
            return e;
        }
        case Magic::Abs: {
            need(1, 1);
            // The caller's expected type is passed down as a hint for the argument.
            ExprPtr a = Expression(*args[0], want);
            if (a->T->Kind == TypeKind::Variant) a = Coerce(std::move(a), T_.Extended, pos);
            if (!a->T->IsNumber()) return mismatch(args[0]);
            const Type* rt = a->T->Kind == TypeKind::Real ? T_.Extended : a->T->IsWide() ? T_.Int64 : T_.Integer;
            auto e = fn(rt, [](Ctx& c, const FnExpr& f, Value& out) {
                if (f.T->Kind == TypeKind::Real) {
                    out.T = VT::Real;
                    out.D = std::fabs(f.A[0]->Real(c));
                } else {
                    int64_t x = f.A[0]->Int(c);
                    out.T = VT::Int;
                    // Negation is done unsigned to avoid signed overflow, so Abs of the most
                    // negative Int64 comes back unchanged.
                    out.I = x < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(x)) : x;
                }
            });
            e->A.push_back(Coerce(std::move(a), rt, pos));
            // Copying the argument's Constant flag lets Fold treat the call as constant when its
            // argument is.
            e->Constant = e->A[0]->Constant;
            return Fold(std::move(e));
        }
        default: break;
    }
    throw ECompileError(pos, "Syntax error");
}

}  // namespace brevan::pascal
