// Expressions: names, operators, calls, literals and conversions.
#include "pascal/CallNodes.h"
#include "pascal/Compiler.h"
#include "pascal/StmtNodes.h"

#include "rtl/StrUtils.h"

namespace brevan::pascal {

namespace {

// Whether an operator tree holds a "/" (walked without recursion: chains are long).
bool ContainsSlash(const AstNode* root) {
    // The walk uses an explicit stack. It goes only through Binary and Unary nodes, so a "/"
    // inside a call argument or an index, as in f(a/b), does not count.
    std::vector<const AstNode*> pending{root};
    while (!pending.empty()) {
        const AstNode* n = pending.back();
        pending.pop_back();
        // Null kids and non-operator nodes are skipped and never expanded.
        if (!n || (n->Kind != Ast::Binary && n->Kind != Ast::Unary)) continue;
        if (n->Kind == Ast::Binary && n->Op == Tok::Slash) return true;
        for (const auto& k : n->Kids) pending.push_back(k.get());
    }
    return false;
}

// Only + - * and / count. div and mod are excluded, so they never pass an Extended hint to their
// operands.
bool IsArithmetic(Tok op) { return op == Tok::Plus || op == Tok::Minus || op == Tok::Star || op == Tok::Slash; }

// Any token not listed maps to Ge. Callers must pass only comparison tokens; in Operator,
// GreaterEq reaches this default.
BinOp CmpOp(Tok t) {
    switch (t) {
        case Tok::Eq: return BinOp::Eq;
        case Tok::NotEq: return BinOp::Ne;
        case Tok::Less: return BinOp::Lt;
        case Tok::Greater: return BinOp::Gt;
        case Tok::LessEq: return BinOp::Le;
        default: return BinOp::Ge;
    }
}

// Turns the runtime operator into a template argument. kind picks the comparison domain that
// Operator chose: 0 for integers, chars and other ordinals, 1 for Extended reals, 2 for strings.
// Any other op builds a Ge node.
ExprPtr MakeCmp(BinOp op, const Type* b, SourcePos pos, ExprPtr l, ExprPtr r, int kind) {
    switch (op) {
        case BinOp::Eq: return std::make_unique<CmpExpr<BinOp::Eq>>(b, pos, std::move(l), std::move(r), kind);
        case BinOp::Ne: return std::make_unique<CmpExpr<BinOp::Ne>>(b, pos, std::move(l), std::move(r), kind);
        case BinOp::Lt: return std::make_unique<CmpExpr<BinOp::Lt>>(b, pos, std::move(l), std::move(r), kind);
        case BinOp::Gt: return std::make_unique<CmpExpr<BinOp::Gt>>(b, pos, std::move(l), std::move(r), kind);
        case BinOp::Le: return std::make_unique<CmpExpr<BinOp::Le>>(b, pos, std::move(l), std::move(r), kind);
        default: return std::make_unique<CmpExpr<BinOp::Ge>>(b, pos, std::move(l), std::move(r), kind);
    }
}

// Wide is true when Operator gives the node an Int64 result. Any op not listed builds Shr, so "/"
// must already be rewritten to IntDiv, as Operator does before calling.
template <bool Wide>
ExprPtr MakeIntBin(BinOp op, const Type* t, SourcePos pos, ExprPtr l, ExprPtr r) {
    switch (op) {
        case BinOp::Add: return std::make_unique<IntBinExpr<BinOp::Add, Wide>>(t, pos, std::move(l), std::move(r));
        case BinOp::Sub: return std::make_unique<IntBinExpr<BinOp::Sub, Wide>>(t, pos, std::move(l), std::move(r));
        case BinOp::Mul: return std::make_unique<IntBinExpr<BinOp::Mul, Wide>>(t, pos, std::move(l), std::move(r));
        case BinOp::IntDiv: return std::make_unique<IntBinExpr<BinOp::IntDiv, Wide>>(t, pos, std::move(l), std::move(r));
        case BinOp::Mod: return std::make_unique<IntBinExpr<BinOp::Mod, Wide>>(t, pos, std::move(l), std::move(r));
        case BinOp::And: return std::make_unique<IntBinExpr<BinOp::And, Wide>>(t, pos, std::move(l), std::move(r));
        case BinOp::Or: return std::make_unique<IntBinExpr<BinOp::Or, Wide>>(t, pos, std::move(l), std::move(r));
        case BinOp::Xor: return std::make_unique<IntBinExpr<BinOp::Xor, Wide>>(t, pos, std::move(l), std::move(r));
        case BinOp::Shl: return std::make_unique<IntBinExpr<BinOp::Shl, Wide>>(t, pos, std::move(l), std::move(r));
        default: return std::make_unique<IntBinExpr<BinOp::Shr, Wide>>(t, pos, std::move(l), std::move(r));
    }
}

// Only four real operators exist; any other op becomes Div. Operator rejects div, mod, shl, shr
// and the logic operators on reals before reaching here.
ExprPtr MakeRealBin(BinOp op, const Type* t, SourcePos pos, ExprPtr l, ExprPtr r) {
    switch (op) {
        case BinOp::Add: return std::make_unique<RealBinExpr<BinOp::Add>>(t, pos, std::move(l), std::move(r));
        case BinOp::Sub: return std::make_unique<RealBinExpr<BinOp::Sub>>(t, pos, std::move(l), std::move(r));
        case BinOp::Mul: return std::make_unique<RealBinExpr<BinOp::Mul>>(t, pos, std::move(l), std::move(r));
        default: return std::make_unique<RealBinExpr<BinOp::Div>>(t, pos, std::move(l), std::move(r));
    }
}

}  // namespace

// want is the type the caller expects. It is passed down so literals, set or array brackets and
// names can adapt to it. Unary and binary results are constant-folded.
ExprPtr Compiler::Expression(const AstNode& n, const Type* want) {
    switch (n.Kind) {
        case Ast::IntLit: {
            // An integer literal gets the smallest of Integer, Cardinal, Int64 and UInt64 that
            // holds its magnitude. For example, 3000000000 is above 0x7FFFFFFF but not above
            // 0xFFFFFFFF, so it is a Cardinal. Values above the Int64 maximum keep their bits
            // through the cast to int64, while the type still says UInt64.
            uint64_t v = n.Int;
            const Type* t = v <= 0x7FFFFFFFu ? T_.Integer : v <= 0xFFFFFFFFu ? T_.Cardinal
                            : v <= 0x7FFFFFFFFFFFFFFFull ? T_.Int64 : T_.UInt64;
            return std::make_unique<ConstExpr>(t, n.Pos, Value::Int(static_cast<int64_t>(v)));
        }
        case Ast::RealLit: return std::make_unique<ConstExpr>(T_.Extended, n.Pos, Value::Real(n.Real));
        case Ast::StrLit:
            // Flag marks a character literal: its first character, decoded from offset 0, becomes
            // a Char constant.
            if (n.Flag) {
                size_t len = 0;
                return std::make_unique<ConstExpr>(T_.Char, n.Pos, Value::Int(DecodeChar(n.Text, 0, len)));
            }
            return std::make_unique<ConstExpr>(T_.String, n.Pos, Value::Str(n.Text));
        case Ast::Nil: {
            // nil is an Object-tagged Value with an empty handle, typed Nil so reference
            // comparisons against class and procedure values accept it.
            Value v;
            v.T = VT::Object;
            return std::make_unique<ConstExpr>(T_.Nil, n.Pos, v);
        }
        case Ast::Name: return NameExpr(n, want, false);
        case Ast::SetLit:
            // A bracket literal is an array only when a dynamic array or array of const is
            // expected; otherwise it is a set.
            if (want && (want->Kind == TypeKind::DynArray || want == T_.ArrayOfConst)) return ArrayLiteral(n, want);
            return SetLiteral(n, want);
        case Ast::Unary: return Fold(Unary(n, want));
        case Ast::Binary: return Fold(Binary(n, want));
        case Ast::Call: return Call(n, want);
        case Ast::Index: return IndexAccess(n);
        case Ast::Field: return FieldAccess(n, want);
        default: throw ECompileError(n.Pos, "Syntax error");
    }
}

ExprPtr Compiler::Unary(const AstNode& n, const Type* want) {
    // The operand gets the same hint as the whole unary expression.
    ExprPtr e = Expression(*n.Kid(0), want);
    const Type* t = e->T;
    // Unary plus only checks the type and returns the operand unchanged.
    if (n.Op == Tok::Plus) {
        if (!t->IsNumber() && t->Kind != TypeKind::Variant) throw ECompileError(n.Pos, "Type mismatch");
        return e;
    }
    if (n.Op == Tok::Minus) {
        // Variant negation is compiled as the runtime subtraction 0 - e.
        if (t->Kind == TypeKind::Variant) {
            auto zero = std::make_unique<ConstExpr>(T_.Variant, n.Pos, Value::Int(0));
            return std::make_unique<VariantBinExpr>(T_.Variant, n.Pos, std::move(zero), std::move(e), BinOp::Sub);
        }
        // Integer negation widens its type: wide operands give Int64, all other integer types give
        // Integer.
        if (t->Kind == TypeKind::Integer) return std::make_unique<NegExpr>(t->IsWide() ? T_.Int64 : T_.Integer, std::move(e));
        if (t->Kind == TypeKind::Real) return std::make_unique<NegExpr>(t, std::move(e));
        throw ECompileError(n.Pos, "Type mismatch");
    }
    // not
    if (t->Kind == TypeKind::Boolean) return std::make_unique<NotExpr>(T_.Boolean, std::move(e));
    // not on an integer is bitwise and keeps the operand's type. A Variant is first coerced to
    // Boolean, so Variant not is always logical.
    if (t->Kind == TypeKind::Integer) return std::make_unique<NotExpr>(t, std::move(e));
    if (t->Kind == TypeKind::Variant) return std::make_unique<NotExpr>(T_.Boolean, Coerce(std::move(e), T_.Boolean, n.Pos));
    throw ECompileError(n.Pos, "Type mismatch");
}

// A chain a + b - c ... is a tree as deep as it is long: its left spine is
// compiled in a loop, from the innermost operator out.
ExprPtr Compiler::Binary(const AstNode& n, const Type* want) {
    // Each spine entry pairs a Binary node on the left path with the hint that node received.
    std::vector<std::pair<const AstNode*, const Type*>> spine;
    const AstNode* node = &n;
    for (; node->Kind == Ast::Binary; node = node->Kid(0)) {
        spine.emplace_back(node, want);
        bool plain = node->Op == Tok::KwIn || node->Op == Tok::KwIs || node->Op == Tok::KwAs;
        // The left operand inherits an Extended hint only through + - * / when the expected type
        // is Real. Comparisons, logic, in, is and as pass no hint. For x := a + b * c with Real x,
        // leaf a is compiled with Extended.
        want = !plain && IsArithmetic(node->Op) && want && want->Kind == TypeKind::Real ? T_.Extended : nullptr;
    }
    // The innermost left leaf is compiled first. Then the spine is walked back from its last
    // entry, so operators are applied from the innermost out and each result is folded.
    ExprPtr l = Expression(*node, want);
    for (size_t i = spine.size(); i-- > 0;) l = Fold(Operator(*spine[i].first, spine[i].second, std::move(l)));
    return l;
}

// One operator whose left operand l is compiled (for the operand's expected type).
ExprPtr Compiler::Operator(const AstNode& n, const Type* want, ExprPtr l) {
    Tok op = n.Op;
    SourcePos pos = n.Pos;
    const AstNode& la = *n.Kid(0);
    const AstNode& ra = *n.Kid(1);
    // The left side of in must be ordinal or Variant; a Variant is tested as Int64.
    if (op == Tok::KwIn) {
        if (!l->T->IsOrdinal() && l->T->Kind != TypeKind::Variant) throw ECompileError(pos, "Type mismatch");
        if (l->T->Kind == TypeKind::Variant) l = Coerce(std::move(l), T_.Int64, pos);
        // With a literal on the right, no set value is built. Each element or range becomes a
        // bound in an InListExpr test.
        if (ra.Kind == Ast::SetLit) {
            const Type* et = l->T;
            auto in = std::make_unique<InListExpr>(T_.Boolean, pos, std::move(l));
            for (const auto& k : ra.Kids) {
                const AstNode* lo = k->Kind == Ast::Range ? k->Kid(0) : k.get();
                const AstNode* hi = k->Kind == Ast::Range ? k->Kid(1) : nullptr;
                auto member = [&](const AstNode* a) {
                    ExprPtr e = Expression(*a, et);
                    // A member must have the tested value's type kind, and enums must be the exact
                    // type. A Variant member is allowed only when testing an integer, and is then
                    // coerced to Int64.
                    bool ok = e->T->Kind == et->Kind && (et->Kind != TypeKind::Enum || e->T == et);
                    if (!ok && !(et->Kind == TypeKind::Integer && e->T->Kind == TypeKind::Variant))
                        throw ECompileError(a->Pos, "Type mismatch");
                    return e->T->Kind == TypeKind::Variant ? Coerce(std::move(e), T_.Int64, a->Pos) : std::move(e);
                };
                in->Lo.push_back(member(lo));
                in->Hi.push_back(hi ? member(hi) : nullptr);
            }
            return in;
        }
        // Otherwise a new Set type whose element is the left type is made for each use and given
        // as the right operand's hint. The const_cast is needed because NewType returns const.
        const Type* setType = NewType(TypeKind::Set);
        const_cast<Type*>(setType)->Elem = l->T;
        ExprPtr r = Expression(ra, setType);
        if (r->T->Kind != TypeKind::Set) throw ECompileError(pos, "Type mismatch");
        return std::make_unique<InSetExpr>(T_.Boolean, pos, std::move(l), std::move(r));
    }
    if (op == Tok::KwIs || op == Tok::KwAs) {
        // The right side of is or as must name a class type, and the left side must be
        // class-typed.
        const Symbol* s = ra.Kind == Ast::Name ? Lookup(UpperCase(ra.Text)) : nullptr;
        if (!s || s->Kind != Symbol::K::Type || s->T->Kind != TypeKind::Class || l->T->Kind != TypeKind::Class)
            throw ECompileError(pos, "Type mismatch");
        const ClassInfo* cls = s->T->Class;
        // Each is or as use creates its own native routine, owned by prog_->Routines, whose
        // closure captures the class and the operator.
        auto fn = std::make_unique<Routine>();
        bool isOp = op == Tok::KwIs;
        fn->Native = [cls, isOp](NativeCall& call) {
            auto* obj = static_cast<ObjectBox*>(call.Arg(0).H.get());
            // A nil object makes is false, and as returns nil unchanged. A non-nil object whose
            // runtime class does not inherit from the target makes as raise ErTypeMismatch.
            bool match = obj && obj->Class && obj->Class->InheritsFrom(cls);
            if (isOp) {
                call.Result = Value::Bool(match);
            } else {
                if (obj && !match) throw ERuntimeError(ErrorCode::ErTypeMismatch, "");
                CopyValue(call.Result, call.Arg(0));
            }
        };
        fn->Sig.Params.push_back({"Obj", ParamMode::Value, l->T});
        prog_->Routines.push_back(std::move(fn));
        // The result is Boolean for is and the target class type for as.
        auto call = std::make_unique<CallExpr>(isOp ? T_.Boolean : s->T, pos, prog_->Routines.back().get());
        call->Args.push_back(std::move(l));
        call->Prepare();
        return call;
    }

    // Arithmetic operators hint Extended to the right operand only when Real is wanted. Other
    // operators hint the left operand's type, so a set literal or enum name on the right adapts to
    // the left.
    bool wantReal = want && want->Kind == TypeKind::Real;
    const Type* hint = wantReal ? T_.Extended : nullptr;
    ExprPtr r = Expression(ra, IsArithmetic(op) ? hint : l->T);
    // A left set literal that compiled to a different set type is compiled again with the right
    // set's type, so both element types agree.
    if (r->T->Kind == TypeKind::Set && l->T->Kind != TypeKind::Set && la.Kind == Ast::SetLit) l = Expression(la, r->T);
    // an integer quotient beside a real operand is a real quotient
    if ((op == Tok::Plus || op == Tok::Minus || op == Tok::Star || op == Tok::Slash || op == Tok::Eq ||
         op == Tok::NotEq || op == Tok::Less || op == Tok::Greater || op == Tok::LessEq || op == Tok::GreaterEq) &&
        !wantReal) {
        // When one side is real and the other is integer with a "/" inside, the integer side is
        // compiled again with an Extended hint. For r + 1/2, the right side first compiles as
        // IntDiv giving 0; recompiled, it becomes the real quotient 0.5.
        if (l->T->Kind == TypeKind::Real && r->T->Kind == TypeKind::Integer && ContainsSlash(&ra))
            r = Expression(ra, T_.Extended);
        else if (r->T->Kind == TypeKind::Real && l->T->Kind == TypeKind::Integer && ContainsSlash(&la))
            l = Expression(la, T_.Extended);
    }
    const Type* lt = l->T;
    const Type* rt = r->T;
    bool variant = lt->Kind == TypeKind::Variant || rt->Kind == TypeKind::Variant;
    // It always throws; the ExprPtr return type lets it be used in return statements.
    auto mismatch = [&]() -> ExprPtr { throw ECompileError(pos, "Type mismatch"); };

    BinOp bop;
    switch (op) {
        case Tok::Plus: bop = BinOp::Add; break;
        case Tok::Minus: bop = BinOp::Sub; break;
        case Tok::Star: bop = BinOp::Mul; break;
        case Tok::Slash: bop = BinOp::Div; break;
        case Tok::KwDiv: bop = BinOp::IntDiv; break;
        case Tok::KwMod: bop = BinOp::Mod; break;
        case Tok::KwAnd: bop = BinOp::And; break;
        case Tok::KwOr: bop = BinOp::Or; break;
        case Tok::KwXor: bop = BinOp::Xor; break;
        case Tok::KwShl: bop = BinOp::Shl; break;
        case Tok::KwShr: bop = BinOp::Shr; break;
        default: bop = CmpOp(op); break;
    }
    // This relies on every comparison value of BinOp being ordered at or after Eq and every other
    // value before it.
    bool compare = bop >= BinOp::Eq;

    if (variant) {
        // When the left side is Variant and the right is not, the right must be Compatible with
        // Variant.
        if (lt->Kind == TypeKind::Variant && rt->Kind != TypeKind::Variant && !Compatible(rt, T_.Variant)) return mismatch();
        ExprPtr a = Coerce(std::move(l), T_.Variant, pos);
        ExprPtr b = Coerce(std::move(r), T_.Variant, pos);
        // and or or with a Boolean side becomes a Boolean LogicExpr. Other Variant operations are
        // computed at runtime, and comparisons among them are typed Boolean.
        if ((bop == BinOp::And || bop == BinOp::Or) && (lt->Kind == TypeKind::Boolean || rt->Kind == TypeKind::Boolean)) {
            return std::make_unique<LogicExpr>(T_.Boolean, pos, Coerce(std::move(a), T_.Boolean, pos),
                                               Coerce(std::move(b), T_.Boolean, pos), bop == BinOp::And);
        }
        const Type* rtype = compare ? T_.Boolean : T_.Variant;
        ExprPtr e = std::make_unique<VariantBinExpr>(rtype, pos, std::move(a), std::move(b), bop);
        return e;
    }

    if (compare) {
        // If either number is real, both sides become Extended (kind 1); otherwise the integers
        // are compared directly (kind 0).
        if (lt->IsNumber() && rt->IsNumber()) {
            if (lt->Kind == TypeKind::Real || rt->Kind == TypeKind::Real)
                return MakeCmp(bop, T_.Boolean, pos, Coerce(std::move(l), T_.Extended, pos),
                               Coerce(std::move(r), T_.Extended, pos), 1);
            return MakeCmp(bop, T_.Boolean, pos, std::move(l), std::move(r), 0);
        }
        if (lt->IsText() && rt->IsText()) {
            // Char against Char compares codes; any other text pair is compared as strings.
            if (lt->Kind == TypeKind::Char && rt->Kind == TypeKind::Char)
                return MakeCmp(bop, T_.Boolean, pos, std::move(l), std::move(r), 0);
            return MakeCmp(bop, T_.Boolean, pos, Coerce(std::move(l), T_.String, pos),
                           Coerce(std::move(r), T_.String, pos), 2);
        }
        // Other ordinals must share a kind, and enums must be the same type.
        if (lt->IsOrdinal() && lt->Kind == rt->Kind && (lt->Kind != TypeKind::Enum || lt == rt))
            return MakeCmp(bop, T_.Boolean, pos, std::move(l), std::move(r), 0);
        // Sets support = <> <= and >=, but not < or >.
        if (lt->Kind == TypeKind::Set && rt->Kind == TypeKind::Set && bop != BinOp::Lt && bop != BinOp::Gt)
            return std::make_unique<SetBinExpr>(T_.Boolean, pos, std::move(l), std::move(r), bop);
        bool refL = lt->Kind == TypeKind::Class || lt->Kind == TypeKind::Nil || lt->Kind == TypeKind::Proc;
        bool refR = rt->Kind == TypeKind::Class || rt->Kind == TypeKind::Nil || rt->Kind == TypeKind::Proc;
        // Class, nil and procedure values compare only by identity, and only with = and <>.
        if (refL && refR && (bop == BinOp::Eq || bop == BinOp::Ne))
            return std::make_unique<RefEqExpr>(T_.Boolean, pos, std::move(l), std::move(r), bop == BinOp::Eq);
        return mismatch();
    }

    if (bop == BinOp::And || bop == BinOp::Or || bop == BinOp::Xor) {
        if (lt->Kind == TypeKind::Boolean && rt->Kind == TypeKind::Boolean) {
            // Boolean xor is compiled as inequality.
            if (bop == BinOp::Xor) return MakeCmp(BinOp::Ne, T_.Boolean, pos, std::move(l), std::move(r), 0);
            return std::make_unique<LogicExpr>(T_.Boolean, pos, std::move(l), std::move(r), bop == BinOp::And);
        }
        // Non-Boolean logic operands must both be integers; they fall through to the bitwise
        // integer nodes below.
        if (lt->Kind != TypeKind::Integer || rt->Kind != TypeKind::Integer) return mismatch();
    }
    // Nested ConcatExpr parts are taken over, so a + b + c becomes one node with three parts. The
    // node is constant only when every part is.
    if (bop == BinOp::Add && lt->IsText() && rt->IsText()) {
        auto cat = std::make_unique<ConcatExpr>(T_.String, pos);
        for (ExprPtr* side : {&l, &r}) {
            if (auto* inner = dynamic_cast<ConcatExpr*>(side->get())) {
                for (auto& p : inner->Parts) cat->Parts.push_back(std::move(p));
            } else {
                cat->Parts.push_back(std::move(*side));
            }
        }
        cat->Constant = true;
        for (const auto& p : cat->Parts) cat->Constant = cat->Constant && p->Constant;
        return cat;
    }
    // Union, difference and intersection keep the left operand's set type.
    if (lt->Kind == TypeKind::Set && rt->Kind == TypeKind::Set &&
        (bop == BinOp::Add || bop == BinOp::Sub || bop == BinOp::Mul))
        return std::make_unique<SetBinExpr>(lt, pos, std::move(l), std::move(r), bop);
    if (!lt->IsNumber() || !rt->IsNumber()) return mismatch();
    bool real = lt->Kind == TypeKind::Real || rt->Kind == TypeKind::Real;
    if (bop == BinOp::IntDiv || bop == BinOp::Mod || bop == BinOp::Shl || bop == BinOp::Shr) {
        if (real) return mismatch();
    } else if (bop == BinOp::Div) {
        // "/" is real if either operand is real or Real is wanted. So i := 7 / 2 stores 3, while r
        // := 7 / 2 stores 3.5.
        real = real || wantReal;
        if (!real) bop = BinOp::IntDiv;  // integer / integer is an integer quotient
    }
    if (real) {
        return MakeRealBin(bop, T_.Extended, pos, Coerce(std::move(l), T_.Extended, pos),
                           Coerce(std::move(r), T_.Extended, pos));
    }
    // Narrow operands such as two Bytes are computed as Integer; a wide operand on either side
    // makes the whole operation Int64.
    if (lt->IsWide() || rt->IsWide()) return MakeIntBin<true>(bop, T_.Int64, pos, std::move(l), std::move(r));
    return MakeIntBin<false>(bop, T_.Integer, pos, std::move(l), std::move(r));
}

ExprPtr Compiler::SetLiteral(const AstNode& n, const Type* want) {
    // The element type comes from an expected set type, or else from the first element's type.
    const Type* t = want && want->Kind == TypeKind::Set ? want : nullptr;
    // Nil is only a placeholder type; the real set type is assigned after the loop.
    auto set = std::make_unique<SetLitExpr>(T_.Nil, n.Pos);
    bool constant = true;
    for (const auto& k : n.Kids) {
        const AstNode* lo = k->Kind == Ast::Range ? k->Kid(0) : k.get();
        const AstNode* hi = k->Kind == Ast::Range ? k->Kid(1) : nullptr;
        ExprPtr a = Expression(*lo, t ? t->Elem : nullptr);
        if (!t) {
            auto* nt = const_cast<Type*>(NewType(TypeKind::Set));
            nt->Elem = a->T;
            t = nt;
        }
        // Each low bound must be ordinal and of the element's type kind; high bounds get the
        // element type as their hint.
        if (!a->T->IsOrdinal()) throw ECompileError(lo->Pos, "Type mismatch");
        if (t->Elem->Kind != a->T->Kind && !(t->Elem->Kind == TypeKind::Integer && a->T->Kind == TypeKind::Integer))
            throw ECompileError(lo->Pos, "Type mismatch");
        constant = constant && a->Constant;
        set->Lo.push_back(std::move(a));
        if (hi) {
            ExprPtr b = Expression(*hi, t->Elem);
            constant = constant && b->Constant;
            set->Hi.push_back(std::move(b));
        } else {
            set->Hi.push_back(nullptr);
        }
    }
    // An empty [] with no set expected becomes a set of Byte.
    if (!t) {
        auto* nt = const_cast<Type*>(NewType(TypeKind::Set));
        nt->Elem = T_.Byte;
        t = nt;
    }
    set->T = t;
    // The literal counts as constant when every bound is constant; an empty literal stays constant
    // and is folded.
    set->Constant = constant;
    return Fold(std::move(set));
}

}  // namespace brevan::pascal
