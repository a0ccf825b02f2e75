// Type rules: which values may go where, and the conversions that
// assignments, arguments and operands get on the way.
#include "pascal/Compiler.h"
#include "pascal/ExprNodes.h"

namespace brevan::pascal {

// A routine fits a procedural type with the same parameters and result.
bool SameSignature(const Signature& a, const Signature& b) {
    // The parameter counts must match, and both signatures must either have a result or lack one.
    if (a.Params.size() != b.Params.size() || (a.Result == nullptr) != (b.Result == nullptr)) return false;
    auto same = [](const Type* x, const Type* y) {
        // Types match when they are the same pointer, the same non-enum ordinal kind (and, for
        // integers, the same width), both strings, both variants, or reals of the same RealK. Two
        // distinct Int64 types match; two distinct enum types do not.
        return x == y || (x->Kind == y->Kind && x->IsOrdinal() && x->Kind != TypeKind::Enum &&
                          (x->Kind != TypeKind::Integer || x->Int == y->Int)) ||
               (x->Kind == y->Kind && (x->Kind == TypeKind::String || x->Kind == TypeKind::Variant ||
                                       (x->Kind == TypeKind::Real && x->RealK == y->RealK)));
    };
    if (a.Result && !same(a.Result, b.Result)) return false;
    for (size_t i = 0; i < a.Params.size(); ++i)
        if (a.Params[i].ByRef() != b.Params[i].ByRef() || !same(a.Params[i].ParamType, b.Params[i].ParamType))
            return false;
    return true;
}


ExprPtr Compiler::Fold(ExprPtr e) {
    // Nodes that are not constant, and nodes already folded, pass through unchanged.
    if (!e->Constant || dynamic_cast<ConstExpr*>(e.get())) return e;
    Ctx c;
    Value v;
    try {
        // Evaluated once in a fresh Ctx; a runtime error here becomes a compile error at the
        // node's position.
        e->Eval(c, v);
    } catch (const ERuntimeError& err) {
        throw ECompileError(e->Pos, err.Message());
    }
    return std::make_unique<ConstExpr>(e->T, e->Pos, std::move(v));
}

ExprPtr Compiler::RequireLValue(ExprPtr e, SourcePos pos) {
    if (!e->LValue) throw ECompileError(pos, "Variable Expected");
    return e;
}

ExprPtr Compiler::MakeVar(const Symbol& s, SourcePos pos) {
    // A by-reference symbol becomes a RefVarExpr whether global or not; the others pick VarExpr by
    // globalness.
    if (s.ByRef) return std::make_unique<RefVarExpr>(s.T, pos, s.Slot, s.Global);
    if (s.Global) return std::make_unique<VarExpr<true>>(s.T, pos, s.Slot);
    return std::make_unique<VarExpr<false>>(s.T, pos, s.Slot);
}

bool Compiler::Compatible(const Type* from, const Type* to) const {
    if (from == to) return true;
    // An untyped target accepts any type.
    if (to->Kind == TypeKind::Untyped) return true;
    // Variants hold simple values, objects and dynamic arrays; records and
    // static arrays (values copied whole) stay out of them.
    auto whole = [](const Type* t) { return t->Kind == TypeKind::Record || t->Kind == TypeKind::StaticArray; };
    // Checked in both directions, so a variant converts to and from anything except records and
    // static arrays.
    if (to->Kind == TypeKind::Variant) return !whole(from);
    if (from->Kind == TypeKind::Variant) return !whole(to);
    switch (to->Kind) {
        case TypeKind::Integer: return from->Kind == TypeKind::Integer;
        case TypeKind::Real: return from->IsNumber();
        case TypeKind::String: return from->IsText();
        case TypeKind::Char: return from->Kind == TypeKind::Char;
        case TypeKind::Boolean: return from->Kind == TypeKind::Boolean;
        case TypeKind::Set: return from->Kind == TypeKind::Set;
        // nil, the same element pointer, or element types that share a kind and ordinal-ness,
        // excluding record and enum elements. Two separately declared arrays of Integer therefore
        // match.
        case TypeKind::DynArray:
            if (from->Kind == TypeKind::Nil) return true;
            return from->Kind == TypeKind::DynArray &&
                   (from->Elem == to->Elem || (from->Elem->Kind == to->Elem->Kind && from->Elem->IsOrdinal() == to->Elem->IsOrdinal() &&
                                               from->Elem->Kind != TypeKind::Record && from->Elem->Kind != TypeKind::Enum));
        case TypeKind::Class:
            // nil, or a class that inherits from the target class.
            return from->Kind == TypeKind::Nil || (from->Kind == TypeKind::Class && from->Class->InheritsFrom(to->Class));
        case TypeKind::Proc:
            return from->Kind == TypeKind::Nil ||
                   (from->Kind == TypeKind::Proc && SameSignature(*from->Sig, *to->Sig));
        default: return false;
    }
}

ExprPtr Compiler::Coerce(ExprPtr e, const Type* to, SourcePos pos) {
    const Type* from = e->T;
    if (from == to) return e;
    // Every mismatch is reported as "Type mismatch" at pos, not at the expression.
    if (!Compatible(from, to)) throw ECompileError(pos, "Type mismatch");
    if (to->Kind == TypeKind::Untyped) return e;
    if (to->Kind == TypeKind::Variant) {
        if (from->Kind == TypeKind::Variant) return e;
        return Fold(std::make_unique<ToVariantExpr>(to, std::move(e)));
    }
    if (from->Kind == TypeKind::Variant) return std::make_unique<FromVariantExpr>(to, std::move(e));
    switch (to->Kind) {
        case TypeKind::Integer:
            // These widenings only relabel the node in place: the same kind, any integer to Int64,
            // or SmallInt, ShortInt, Byte or Word to Integer. Any other pair, such as Integer to
            // Byte, is wrapped in WrapIntExpr, which is folded when constant.
            if (from->Int == to->Int || to->Int == IntKind::Int64 ||
                (to->Int == IntKind::Integer && (from->Int == IntKind::SmallInt || from->Int == IntKind::ShortInt ||
                                                 from->Int == IntKind::Byte || from->Int == IntKind::Word))) {
                e->T = to;
                return e;
            }
            return Fold(std::make_unique<WrapIntExpr>(to, std::move(e)));
        case TypeKind::Real:
            // An integer gets a conversion node; a real of another RealK is only relabelled.
            if (from->Kind == TypeKind::Integer) return Fold(std::make_unique<IntToRealExpr>(to, std::move(e)));
            e->T = to;
            return e;
        case TypeKind::String:
            // A char gets a conversion node; other text is returned keeping its own type.
            if (from->Kind == TypeKind::Char) return Fold(std::make_unique<CharToStrExpr>(to, std::move(e)));
            return e;
        // Char, Boolean, Set, dynamic array, class and procedural targets are relabelled without a
        // new node.
        default: e->T = to; return e;
    }
}

}  // namespace brevan::pascal
