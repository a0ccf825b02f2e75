// Executable expression nodes: variables, literals, operators, conversions.
#pragma once

#include "pascal/Runtime.h"
#include "pascal/ScriptText.h"

#include <cmath>
#include <cstring>

namespace brevan::pascal {

// ---------- literals and variables

class ConstExpr : public Expr {
public:
    // Int, Real and Str read the payload field directly without checking V's kind, so V must hold
    // the field its type uses; Constant lets parents mark themselves constant.
    ConstExpr(const Type* t, SourcePos pos, Value v) : Expr(t, pos), V(std::move(v)) { Constant = true; }
    void Eval(Ctx&, Value& out) const override { CopyValue(out, V); }
    int64_t Int(Ctx&) const override { return V.I; }
    double Real(Ctx&) const override { return V.D; }
    std::string Str(Ctx&) const override { return V.S; }
    Value V;
};

// A slot of the current frame (Global=false) or of the globals.
template <bool Global>
class VarExpr : public Expr {
public:
    // Stable tells CmpExpr that Ref returns storage it can read in place, so it can compare
    // strings without copying them.
    VarExpr(const Type* t, SourcePos pos, int slot) : Expr(t, pos), Slot(slot) {
        LValue = true;
        Stable = true;
    }
    // cppcheck-suppress constParameter ; hands out the variable's slot in the frame for writing
    Value& At(Ctx& c) const { return Global ? c.Globals[Slot] : c.Fp[Slot]; }
    Value* Ref(Ctx& c) const override { return &At(c); }
    void Eval(Ctx& c, Value& out) const override { CopyValue(out, At(c)); }
    int64_t Int(Ctx& c) const override { return At(c).I; }
    double Real(Ctx& c) const override { return At(c).D; }
    std::string Str(Ctx& c) const override { return At(c).S; }
    int Slot;
};

// A var parameter (or a with-binding): the slot points at the storage.
class RefVarExpr : public Expr {
public:
    // Unlike VarExpr, globality is a field checked on each access, and every access goes through
    // Deref to reach the referenced storage.
    RefVarExpr(const Type* t, SourcePos pos, int slot, bool global) : Expr(t, pos), Slot(slot), Global(global) {
        LValue = true;
        Stable = true;
    }
    Value& At(Ctx& c) const { return (Global ? c.Globals[Slot] : c.Fp[Slot]).Deref(); }
    Value* Ref(Ctx& c) const override { return &At(c); }
    // A slot that holds a plain value is returned as is and keeper is left unchanged; a reference
    // slot gives its target, and the box that owns the target is copied into keeper so the storage
    // stays alive while the caller uses the pointer.
    Value* RefKeep(Ctx& c, std::shared_ptr<Box>& keeper) const override {
        Value& slot = Global ? c.Globals[Slot] : c.Fp[Slot];
        if (slot.T != VT::Ref) return &slot;
        keeper = slot.H;  // passed on: the caller's keeper
        return slot.Ref;
    }
    void Eval(Ctx& c, Value& out) const override { CopyValue(out, At(c)); }
    int64_t Int(Ctx& c) const override { return At(c).I; }
    double Real(Ctx& c) const override { return At(c).D; }
    std::string Str(Ctx& c) const override { return At(c).S; }
    int Slot;
    bool Global;
};

// An integer operand read without a virtual call when it is a local slot or
// a constant (the common leaves of loop arithmetic and comparisons).
struct IntOperand {
    // Binding caches how to read an integer operand, so Get avoids the virtual call for the common
    // leaves.
    const Expr* E = nullptr;
    // 0 any expression, 1 local slot, 2 constant, 3 global slot,
    // 4 "a op b" of two such leaves (add, subtract, multiply, bitwise)
    uint8_t Kind = 0;
    // K is the slot index for kinds 1 and 3 and the value itself for kind 2; LK and RK play the
    // same roles for the two leaves of kind 4.
    int64_t K = 0;
    uint8_t Op = 0, LKind = 0, RKind = 0;
    bool Wide = false;
    int64_t LK = 0, RK = 0;

    void Bind(const Expr* e);
    // Kind 1 reads a local slot, kind 3 reads a global slot, and any other kind returns k as a
    // constant.
    static int64_t Leaf(const Ctx& c, uint8_t kind, int64_t k) {
        return kind == 1 ? c.Fp[k].I : kind == 3 ? c.Globals[k].I : k;
    }
    int64_t Pair(Ctx& c) const;
    int64_t Get(Ctx& c) const {
        switch (Kind) {
            case 1: return c.Fp[K].I;
            case 2: return K;
            case 3: return c.Globals[K].I;
            case 4: return Pair(c);
            default: return E->Int(c);
        }
    }
};

// Evaluates an rvalue into a value kept by the caller (used for r.f of a function result).
inline const Value& Materialize(Ctx& c, const Expr& e, Value& tmp) {
    // An lvalue is read in place with no copy; otherwise the value is evaluated into tmp, which
    // must outlive the returned reference.
    if (e.LValue) return *e.Ref(c);
    e.Eval(c, tmp);
    return tmp;
}

class FieldExpr : public Expr {
public:
    FieldExpr(const Type* t, SourcePos pos, ExprPtr base, int index)
        : Expr(t, pos), Base(std::move(base)), Index(index) {
        // A field of an lvalue record is itself writable; a field of a call result is not, so Ref
        // then gives null.
        LValue = Base->LValue;
    }
    // A record value a native routine left unset has no fields.
    static Value& At(const Value& record, int index) {
        // Raises erOutofRecordRange when the value holds no list or has fewer fields than index +
        // 1.
        auto* l = AsList(record);
        if (!l || static_cast<size_t>(index) >= l->Items.size())
            throw ERuntimeError(ErrorCode::erOutofRecordRange, "");
        return l->Items[static_cast<size_t>(index)];
    }
    Value* Ref(Ctx& c) const override {
        if (!LValue) return nullptr;
        return &At(*Base->Ref(c), Index);
    }
    // Keeps the box that owns the record's field list, so the field pointer survives while the
    // caller holds keeper.
    Value* RefKeep(Ctx& c, std::shared_ptr<Box>& keeper) const override {
        if (!LValue) return nullptr;
        const Value& record = *Base->Ref(c);
        Value* p = &At(record, Index);
        keeper = record.H;
        return p;
    }
    // Materialize lets this work on rvalue records, for example a field of a function result.
    void Eval(Ctx& c, Value& out) const override {
        Value tmp;
        const Value& b = Materialize(c, *Base, tmp);
        CopyValue(out, At(b, Index));
    }
    // For an lvalue record the field is read through Ref, so the whole record is never copied.
    int64_t Int(Ctx& c) const override {
        if (LValue) return Ref(c)->I;
        return Expr::Int(c);
    }
    double Real(Ctx& c) const override {
        if (LValue) return Ref(c)->D;
        return Expr::Real(c);
    }
    std::string Str(Ctx& c) const override {
        if (LValue) return Ref(c)->S;
        return Expr::Str(c);
    }
    ExprPtr Base;
    int Index;
};

// a[i] of a static (Lo..Hi) or dynamic (Lo = 0) array. The index is computed
// before the array is located, so a call in the index cannot leave it dangling.
class ArrayIndexExpr : public Expr {
public:
    // The index is shifted by Lo. Example: for array[5..9], a[7] is item 2, and a[4] becomes -1
    // and raises ErOutOfRange.
    ArrayIndexExpr(const Type* t, SourcePos pos, ExprPtr base, ExprPtr index, int64_t lo)
        : Expr(t, pos), Base(std::move(base)), Index(std::move(index)), Lo(lo) {
        LValue = Base->LValue;
    }
    Value* At(const Value& arr, int64_t i) const {
        i -= Lo;
        auto* list = AsList(arr);
        // A value with no list, a negative position or a position past the end all raise
        // ErOutOfRange.
        if (!list || i < 0 || static_cast<uint64_t>(i) >= list->Items.size())
            throw ERuntimeError(ErrorCode::ErOutOfRange, "");
        return &list->Items[static_cast<size_t>(i)];
    }
    Value* Ref(Ctx& c) const override {
        if (!LValue) return nullptr;
        int64_t i = Index->Int(c);
        return At(*Base->Ref(c), i);
    }
    // Computes the index before locating the array, as Ref does, and keeps the box that owns the
    // items list alive through keeper.
    Value* RefKeep(Ctx& c, std::shared_ptr<Box>& keeper) const override {
        if (!LValue) return nullptr;
        int64_t i = Index->Int(c);
        const Value& arr = *Base->Ref(c);
        Value* p = At(arr, i);
        keeper = arr.H;
        return p;
    }
    // Shared by Eval, Int, Real and Str. An rvalue array is evaluated whole into tmp, which lives
    // until f has read the element.
    template <class F>
    auto Read(Ctx& c, F f) const {
        int64_t i = Index->Int(c);
        if (LValue) return f(*At(*Base->Ref(c), i));
        Value tmp;
        Base->Eval(c, tmp);
        return f(*At(tmp, i));
    }
    void Eval(Ctx& c, Value& out) const override {
        // The lambda returns 0 only so that Read's deduced return type is not void.
        Read(c, [&out](const Value& v) { CopyValue(out, v); return 0; });
    }
    int64_t Int(Ctx& c) const override {
        return Read(c, [](const Value& v) { return v.I; });
    }
    double Real(Ctx& c) const override {
        return Read(c, [](const Value& v) { return v.D; });
    }
    std::string Str(Ctx& c) const override {
        return Read(c, [](const Value& v) { return v.S; });
    }
    ExprPtr Base, Index;
    int64_t Lo;
};

// s[i]: the i-th character of a string, 1-based.
class StrIndexExpr : public Expr {
public:
    StrIndexExpr(const Type* t, SourcePos pos, ExprPtr base, ExprPtr index)
        : Expr(t, pos), Base(std::move(base)), Index(std::move(index)) {}
    // Only Int is overridden: the result is the character's code. An rvalue base is copied into a
    // temporary Value because At takes a non-const Value.
    int64_t Int(Ctx& c) const override {
        int64_t i = Index->Int(c);
        if (Base->LValue) return At(*Base->Ref(c), i);
        std::string s = Base->Str(c);
        Value v;
        v.S = std::move(s);
        return At(v, i);
    }
    // ReadChar decides validity for a 1-based position; a failure raises ErOutOfRange with its own
    // message.
    static int64_t At(Value& v, int64_t i) {
        int64_t ch = 0;
        if (!ReadChar(v, i, ch)) throw ERuntimeError(ErrorCode::ErOutOfRange, "Out of string range");
        return ch;
    }
    ExprPtr Base, Index;
};

// ---------- conversions

class IntToRealExpr : public Expr {
public:
    IntToRealExpr(const Type* t, ExprPtr e) : Expr(t, e->Pos), E(std::move(e)) { Constant = E->Constant; }
    double Real(Ctx& c) const override {
        // UInt64 values are reinterpreted as unsigned first, so the bit pattern of -1 converts to
        // about 1.8e19 rather than -1.0.
        if (E->T->Kind == TypeKind::Integer && E->T->Int == IntKind::UInt64)
            return static_cast<double>(static_cast<uint64_t>(E->Int(c)));
        return static_cast<double>(E->Int(c));
    }
    ExprPtr E;
};

class CharToStrExpr : public Expr {
public:
    // A Char is carried as its integer code, and CharText turns that code into string text.
    CharToStrExpr(const Type* t, ExprPtr e) : Expr(t, e->Pos), E(std::move(e)) { Constant = E->Constant; }
    std::string Str(Ctx& c) const override { return CharText(E->Int(c)); }
    ExprPtr E;
};

// Integer to integer of another width, enum <-> integer, Boolean <-> integer.
class WrapIntExpr : public Expr {
public:
    WrapIntExpr(const Type* t, ExprPtr e) : Expr(t, e->Pos), E(std::move(e)) { Constant = E->Constant; }
    // Integer targets are wrapped to their width by WrapInt. Char targets must be valid code
    // points or raise ErOutOfRange. Boolean targets map any non-zero value to 1. Enum values pass
    // through unchanged.
    int64_t Int(Ctx& c) const override {
        int64_t v = E->Int(c);
        if (T->Kind == TypeKind::Integer) return WrapInt(T->Int, v);
        if (T->Kind == TypeKind::Char) {
            if (!IsCodePoint(v)) throw ERuntimeError(ErrorCode::ErOutOfRange, "");
            return v;
        }
        if (T->Kind == TypeKind::Boolean) return v != 0;
        return v;
    }
    ExprPtr E;
};

// A typed value into a Variant.
class ToVariantExpr : public Expr {
public:
    ToVariantExpr(const Type* t, ExprPtr e) : Expr(t, e->Pos), E(std::move(e)) { Constant = E->Constant; }
    // A Char becomes a string Variant and an Integer or enum becomes an Int Variant. Every other
    // kind, Boolean included, is stored in the source's own representation.
    void Eval(Ctx& c, Value& out) const override {
        const Type* s = E->T;
        switch (s->Kind) {
            case TypeKind::Char:
                out.T = VT::Str;
                out.I = 0;
                out.S = CharText(E->Int(c));
                return;
            case TypeKind::Integer:
            case TypeKind::Enum:
                out.T = VT::Int;
                out.I = E->Int(c);
                return;
            default: E->Eval(c, out); return;
        }
    }
    ExprPtr E;
};


class FromVariantExpr : public Expr {
public:
    FromVariantExpr(const Type* t, ExprPtr e) : Expr(t, e->Pos), E(std::move(e)) {}
    // The Variant is dereferenced before conversion, so a Variant that holds a reference converts
    // its target.
    int64_t Int(Ctx& c) const override {
        Value v;
        E->Eval(c, v);
        if (T->Kind == TypeKind::Boolean) return VariantToBool(v.Deref());
        if (T->Kind == TypeKind::Char) {
            std::string s = VariantToStr(v.Deref());
            size_t len = 0;
            char32_t ch = s.empty() ? 0 : DecodeChar(s, 0, len);
            // A Char needs exactly one encoded character: "" or "ab" (the first decode uses 1 of 2
            // bytes) raises ErTypeMismatch.
            if (s.empty() || len != s.size()) throw ERuntimeError(ErrorCode::ErTypeMismatch, "");
            return ch;
        }
        int64_t i = VariantToInt(v.Deref());
        // Integer targets are wrapped to their width; enum targets keep the raw integer.
        return T->Kind == TypeKind::Integer ? WrapInt(T->Int, i) : i;
    }
    double Real(Ctx& c) const override {
        Value v;
        E->Eval(c, v);
        return VariantToReal(v.Deref());
    }
    std::string Str(Ctx& c) const override {
        Value v;
        E->Eval(c, v);
        return VariantToStr(v.Deref());
    }
    void Eval(Ctx& c, Value& out) const override {
        // Variant targets, and kinds that are not ordinal, real or string, copy the dereferenced
        // value whole; the other targets are left to Expr::Eval.
        if (T->Kind == TypeKind::Variant || !(T->IsOrdinal() || T->Kind == TypeKind::Real || T->Kind == TypeKind::String)) {
            Value v;
            E->Eval(c, v);
            CopyValue(out, v.Deref());
            return;
        }
        Expr::Eval(c, out);
    }
    ExprPtr E;
};

// ---------- operators

enum class BinOp : uint8_t { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor, Shl, Shr, Eq, Ne, Lt, Gt, Le, Ge };

// What integer operators share: their operands, read through IntOperand.
class IntBinBase : public Expr {
public:
    // Both operands are bound after they are moved into L and R, so A and B describe the owned
    // nodes. Children are built before their parent, so their own A and B are already bound when
    // Bind inspects them.
    IntBinBase(const Type* t, SourcePos pos, ExprPtr l, ExprPtr r, BinOp op, bool wide)
        : Expr(t, pos), L(std::move(l)), R(std::move(r)), OpCode(op), WideOp(wide) {
        Constant = L->Constant && R->Constant;
        A.Bind(L.get());
        B.Bind(R.get());
    }
    ExprPtr L, R;
    IntOperand A, B;
    BinOp OpCode;
    bool WideOp;
};

template <BinOp Op, bool Wide>
class IntBinExpr : public IntBinBase {
public:
    IntBinExpr(const Type* t, SourcePos pos, ExprPtr l, ExprPtr r)
        : IntBinBase(t, pos, std::move(l), std::move(r), Op, Wide) {}
    // Add, Sub and Mul work on uint64_t, so overflow wraps modulo 2^64 instead of being undefined.
    int64_t Int(Ctx& c) const override {
        int64_t a = A.Get(c);
        int64_t b = B.Get(c);
        uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
        int64_t r;
        if constexpr (Op == BinOp::Add) r = static_cast<int64_t>(ua + ub);
        else if constexpr (Op == BinOp::Sub) r = static_cast<int64_t>(ua - ub);
        else if constexpr (Op == BinOp::Mul) r = static_cast<int64_t>(ua * ub);
        else if constexpr (Op == BinOp::IntDiv || Op == BinOp::Mod) {
            if (b == 0) throw ERuntimeError(ErrorCode::ErDivideByZero, "");
            // Dividing by -1 is done as an unsigned negation, so the minimum value does not
            // overflow. For the narrow case, -2147483648 div -1 gives 2147483648, which truncates
            // back to -2147483648; mod by -1 gives 0.
            if (b == -1) r = Op == BinOp::IntDiv ? static_cast<int64_t>(0 - ua) : 0;
            else if constexpr (!Wide) {
                // both operands hold 32-bit values: the narrow division is much faster
                int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
                r = Op == BinOp::IntDiv ? x / y : x % y;
            } else {
                r = Op == BinOp::IntDiv ? a / b : a % b;
            }
        } else if constexpr (Op == BinOp::And) r = a & b;
        else if constexpr (Op == BinOp::Or) r = a | b;
        else if constexpr (Op == BinOp::Xor) r = a ^ b;
        else if constexpr (Op == BinOp::Shl) r = static_cast<int64_t>(ua << (b & (Wide ? 63 : 31)));
        else if constexpr (Op == BinOp::Shr) {
            // A narrow shr is a logical shift of the low 32 bits: -1 shr 28 is 0xFFFFFFFF >> 28 =
            // 15.
            if (Wide) r = static_cast<int64_t>(ua >> (b & 63));
            else r = static_cast<int64_t>(static_cast<uint32_t>(ua) >> (b & 31));
        }
        // A narrow result keeps only its low 32 bits, read as signed: 2147483647 + 1 gives
        // -2147483648.
        if constexpr (Wide) return r;
        else return static_cast<int32_t>(static_cast<uint32_t>(r));
    }
};

template <BinOp Op>
class CmpExpr : public Expr {
public:
    // Kind: 0 ordinal, 1 real, 2 string
    CmpExpr(const Type* t, SourcePos pos, ExprPtr l, ExprPtr r, int kind)
        : Expr(t, pos), L(std::move(l)), R(std::move(r)), Kind(kind) {
        Constant = L->Constant && R->Constant;
        // Only ordinal comparisons use IntOperand; real and string comparisons call the children's
        // virtual accessors.
        if (kind == 0) {
            A.Bind(L.get());
            B.Bind(R.get());
        }
        // A string constant on the right is read in place through RText instead of being copied on
        // each evaluation.
        if (auto* k = dynamic_cast<const ConstExpr*>(R.get()); k && kind == 2) RText = &k->V.S;
    }
    template <typename A>
    static bool Test(const A& a, const A& b) {
        if constexpr (Op == BinOp::Eq) return a == b;
        else if constexpr (Op == BinOp::Ne) return a != b;
        else if constexpr (Op == BinOp::Lt) return a < b;
        else if constexpr (Op == BinOp::Gt) return a > b;
        else if constexpr (Op == BinOp::Le) return a <= b;
        else return a >= b;
    }
    int64_t Int(Ctx& c) const override {
        if (Kind == 0) {
            int64_t a = A.Get(c);
            return Test(a, B.Get(c));
        }
        if (Kind == 1) {
            double a = L->Real(c);
            return Test(a, R->Real(c));
        }
        // Both sides stable: the strings are compared in place. A left lvalue against a constant
        // right also avoids copies. Any other case copies both strings.
        if (L->Stable && R->Stable) return Test(L->Ref(c)->S, R->Ref(c)->S);
        if (RText && L->LValue) return Test(L->Ref(c)->S, *RText);
        std::string a = L->Str(c);
        return Test(a, R->Str(c));
    }
    ExprPtr L, R;
    int Kind;
    IntOperand A, B;
    const std::string* RText = nullptr;  // a constant right side, read in place
};

template <BinOp Op>
class RealBinExpr : public Expr {
public:
    RealBinExpr(const Type* t, SourcePos pos, ExprPtr l, ExprPtr r) : Expr(t, pos), L(std::move(l)), R(std::move(r)) {
        Constant = L->Constant && R->Constant;
    }
    // Any Op other than Add, Sub and Mul is treated as division, and a zero divisor raises
    // ErDivideByZero instead of giving an infinity or NaN.
    double Real(Ctx& c) const override {
        double a = L->Real(c);
        double b = R->Real(c);
        if constexpr (Op == BinOp::Add) return a + b;
        else if constexpr (Op == BinOp::Sub) return a - b;
        else if constexpr (Op == BinOp::Mul) return a * b;
        else {
            if (b == 0) throw ERuntimeError(ErrorCode::ErDivideByZero, "");
            return a / b;
        }
    }
    ExprPtr L, R;
};

// Joins any number of strings and Chars.
class ConcatExpr : public Expr {
public:
    ConcatExpr(const Type* t, SourcePos pos) : Expr(t, pos) {}
    // Parts are appended left to right; a Char part is appended as its encoded character.
    // CheckString is called with the running length after each part, so an over-long result is
    // caught before the remaining parts are evaluated.
    std::string Str(Ctx& c) const override {
        std::string out;
        for (const auto& p : Parts) {
            if (p->T->Kind == TypeKind::Char) AppendChar(out, p->Int(c));
            else if (p->LValue) out += p->Ref(c)->S;
            else out += p->Str(c);
            c.CheckString(out.size());
        }
        return out;
    }
    std::vector<ExprPtr> Parts;
};

// and / or of Booleans, evaluated left to right with short circuit.
class LogicExpr : public Expr {
public:
    LogicExpr(const Type* t, SourcePos pos, ExprPtr l, ExprPtr r, bool isAnd)
        : Expr(t, pos), L(std::move(l)), R(std::move(r)), IsAnd(isAnd) {
        Constant = L->Constant && R->Constant;
    }
    int64_t Int(Ctx& c) const override {
        bool a = L->Int(c) != 0;
        // and stops when the left side is false and returns 0; or stops when it is true and
        // returns 1. R is evaluated only otherwise.
        if (IsAnd ? !a : a) return a;
        return R->Int(c) != 0;
    }
    ExprPtr L, R;
    bool IsAnd;
};

class NegExpr : public Expr {
public:
    NegExpr(const Type* t, ExprPtr e) : Expr(t, e->Pos), E(std::move(e)) { Constant = E->Constant; }
    int64_t Int(Ctx& c) const override {
        // Negation is done through uint64_t to avoid overflow; narrow results keep 32 bits, so
        // -(-2147483648) stays -2147483648.
        int64_t v = static_cast<int64_t>(0 - static_cast<uint64_t>(E->Int(c)));
        return T->IsWide() ? v : static_cast<int32_t>(static_cast<uint32_t>(v));
    }
    double Real(Ctx& c) const override { return -E->Real(c); }
    ExprPtr E;
};

class NotExpr : public Expr {
public:
    NotExpr(const Type* t, ExprPtr e) : Expr(t, e->Pos), E(std::move(e)) { Constant = E->Constant; }
    int64_t Int(Ctx& c) const override {
        // A Boolean gets a logical not giving 0 or 1; any other type gets a bitwise complement
        // wrapped to the type's integer width.
        if (T->Kind == TypeKind::Boolean) return E->Int(c) == 0;
        return WrapInt(T->Int, ~E->Int(c));
    }
    ExprPtr E;
};

// ---------- sets

class SetLitExpr : public Expr {
public:
    SetLitExpr(const Type* t, SourcePos pos) : Expr(t, pos) {}
    // A set is 32 bytes, so 256 member bits. Ranges are clamped to 0..255: [3..300] adds 3..255, a
    // single 300 adds nothing, and a range with lo > hi is empty.
    void Eval(Ctx& c, Value& out) const override {
        out.T = VT::Set;
        out.S.assign(32, '\0');
        for (size_t i = 0; i < Lo.size(); ++i) {
            int64_t a = Lo[i]->Int(c);
            int64_t b = Hi[i] ? Hi[i]->Int(c) : a;
            if (a < 0) a = 0;
            if (b > 255) b = 255;
            for (int64_t m = a; m <= b; ++m) SetAdd(out.S, m);
        }
    }
    std::vector<ExprPtr> Lo, Hi;  // Hi[i] null for single members
};

// x in [a, b..c]: membership by value, for ordinals of any size.
class InListExpr : public Expr {
public:
    InListExpr(const Type* t, SourcePos pos, ExprPtr member) : Expr(t, pos), Member(std::move(member)) {}
    // Membership is tested by value, so it works beyond the 256 members of a set. The ranges are
    // evaluated in order and the test stops at the first match.
    int64_t Int(Ctx& c) const override {
        int64_t m = Member->Int(c);
        for (size_t i = 0; i < Lo.size(); ++i) {
            int64_t lo = Lo[i]->Int(c);
            if (Hi[i] ? (m >= lo && m <= Hi[i]->Int(c)) : m == lo) return 1;
        }
        return 0;
    }
    ExprPtr Member;
    std::vector<ExprPtr> Lo, Hi;
};

class InSetExpr : public Expr {
public:
    InSetExpr(const Type* t, SourcePos pos, ExprPtr member, ExprPtr set)
        : Expr(t, pos), Member(std::move(member)), Set(std::move(set)) {}
    int64_t Int(Ctx& c) const override {
        int64_t m = Member->Int(c);
        // An lvalue set is tested in place; any other set is evaluated into a temporary.
        if (Set->LValue) return SetHas(Set->Ref(c)->S, m);
        Value v;
        Set->Eval(c, v);
        return SetHas(v.S, m);
    }
    ExprPtr Member, Set;
};

// + - * of sets, and = <> <= >= between sets.
class SetBinExpr : public Expr {
public:
    SetBinExpr(const Type* t, SourcePos pos, ExprPtr l, ExprPtr r, BinOp op)
        : Expr(t, pos), L(std::move(l)), R(std::move(r)), Op(op) {}
    // Pads or cuts a set string to 32 bytes, so an empty string compares equal to 32 zero bytes.
    static void Norm(std::string& s) { s.resize(32, '\0'); }
    void Eval(Ctx& c, Value& out) const override {
        Value a, b;
        L->Eval(c, a);
        R->Eval(c, b);
        Norm(a.S);
        Norm(b.S);
        out.T = VT::Set;
        out.S.assign(32, '\0');
        for (int i = 0; i < 32; ++i) {
            unsigned char x = a.S[i], y = b.S[i];
            // Add gives the union, Sub gives a minus b, and any other Op gives the intersection.
            out.S[i] = static_cast<char>(Op == BinOp::Add ? (x | y) : Op == BinOp::Sub ? (x & ~y) : (x & y));
        }
    }
    int64_t Int(Ctx& c) const override {
        Value a, b;
        L->Eval(c, a);
        R->Eval(c, b);
        Norm(a.S);
        Norm(b.S);
        switch (Op) {
            case BinOp::Eq: return a.S == b.S;
            case BinOp::Ne: return a.S != b.S;
            // a <= b is a subset test: it fails if any bit of a is missing from b. a >= b is the
            // reverse test.
            case BinOp::Le:
                for (int i = 0; i < 32; ++i)
                    if (a.S[i] & ~b.S[i]) return false;
                return true;
            case BinOp::Ge:
                for (int i = 0; i < 32; ++i)
                    if (b.S[i] & ~a.S[i]) return false;
                return true;
            default: return false;
        }
    }
    ExprPtr L, R;
    BinOp Op;
};

// ---------- Variants

// An operator on Variants, decided by the values at run time.
Value VariantBinary(BinOp op, const Value& a, const Value& b);

class VariantBinExpr : public Expr {
public:
    VariantBinExpr(const Type* t, SourcePos pos, ExprPtr l, ExprPtr r, BinOp op)
        : Expr(t, pos), L(std::move(l)), R(std::move(r)), Op(op) {}
    // Both operands are always evaluated (there is no short circuit) and dereferenced, and only a
    // string result is length-checked.
    void Eval(Ctx& c, Value& out) const override {
        Value a, b;
        L->Eval(c, a);
        R->Eval(c, b);
        out = VariantBinary(Op, a.Deref(), b.Deref());
        if (out.T == VT::Str) c.CheckString(out.S.size());
    }
    int64_t Int(Ctx& c) const override {
        Value v;
        Eval(c, v);
        return v.I;
    }
    ExprPtr L, R;
    BinOp Op;
};

// Equality of objects, routine references and nil.
class RefEqExpr : public Expr {
public:
    RefEqExpr(const Type* t, SourcePos pos, ExprPtr l, ExprPtr r, bool equal)
        : Expr(t, pos), L(std::move(l)), R(std::move(r)), Equal(equal) {}
    // Routine references compare by their P pointer; every other value compares by the address of
    // its H box, so two values with no box compare equal.
    static const void* Identity(const Value& v) {
        if (v.T == VT::Proc) return v.P;
        return v.H.get();
    }
    int64_t Int(Ctx& c) const override {
        Value a, b;
        L->Eval(c, a);
        R->Eval(c, b);
        return (Identity(a) == Identity(b)) == Equal;
    }
    ExprPtr L, R;
    bool Equal;
};

// Works in uint64_t and truncates narrow results exactly as IntBinExpr does. The default branch is
// xor, because Bind admits only the six listed operators.
inline int64_t IntOperand::Pair(Ctx& c) const {
    uint64_t a = static_cast<uint64_t>(Leaf(c, LKind, LK));
    uint64_t b = static_cast<uint64_t>(Leaf(c, RKind, RK));
    uint64_t r;
    switch (static_cast<BinOp>(Op)) {
        case BinOp::Add: r = a + b; break;
        case BinOp::Sub: r = a - b; break;
        case BinOp::Mul: r = a * b; break;
        case BinOp::And: r = a & b; break;
        case BinOp::Or: r = a | b; break;
        default: r = a ^ b; break;
    }
    return Wide ? static_cast<int64_t>(r) : static_cast<int32_t>(static_cast<uint32_t>(r));
}

// A child integer operator whose operands are both leaves becomes kind 4, flattening one level: in
// (i + 1) < n, A is kind 4. Division, shifts and deeper trees stay kind 0. Only plain VarExpr and
// ConstExpr nodes become leaves; a RefVarExpr stays kind 0. A constant's value is copied into K
// once, at bind time.
inline void IntOperand::Bind(const Expr* e) {
    E = e;
    if (auto* bin = dynamic_cast<const IntBinBase*>(e)) {
        BinOp op = bin->OpCode;
        bool simple = op == BinOp::Add || op == BinOp::Sub || op == BinOp::Mul || op == BinOp::And ||
                      op == BinOp::Or || op == BinOp::Xor;
        auto leaf = [](uint8_t k) { return k >= 1 && k <= 3; };
        if (simple && leaf(bin->A.Kind) && leaf(bin->B.Kind)) {
            Kind = 4;
            Op = static_cast<uint8_t>(op);
            Wide = bin->WideOp;
            LKind = bin->A.Kind;
            LK = bin->A.K;
            RKind = bin->B.Kind;
            RK = bin->B.K;
        }
        return;
    }
    if (auto* v = dynamic_cast<const VarExpr<false>*>(e)) {
        Kind = 1;
        K = v->Slot;
    } else if (auto* g = dynamic_cast<const VarExpr<true>*>(e)) {
        Kind = 3;
        K = g->Slot;
    } else if (auto* k = dynamic_cast<const ConstExpr*>(e)) {
        Kind = 2;
        K = k->V.I;
    }
}

}  // namespace brevan::pascal
