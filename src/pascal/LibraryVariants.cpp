// Variant routines and the var… type codes.
#include "pascal/ExprNodes.h"
#include "pascal/Library.h"

namespace brevan::pascal {

namespace {
// Maps a value's kind to the var codes registered below. Integers in 32-bit range report
// varInteger (3) and wider ones varInt64 (20). Lists report varArray or varVariant, 0x200C. Any
// kind not listed reports 9.
int64_t VarTypeOf(const Value& v) {
    switch (v.T) {
        case VT::Empty: return 0;
        case VT::Null: return 1;
        case VT::Int: return v.I >= INT32_MIN && v.I <= INT32_MAX ? 3 : 20;
        case VT::Real: return 5;
        case VT::Bool: return 11;
        case VT::Str: return 256;
        case VT::List: return 0x2000 | 12;
        default: return 9;
    }
}

// Indexes are always zero-based, whatever lower bound the array was created with. A non-list or an
// index outside 0..size-1 raises ErOutOfRange. The returned reference is used to write elements in
// place.
Value& ElementOf(Value& arr, int64_t i) {
    auto* l = AsList(arr);
    if (!l || i < 0 || static_cast<uint64_t>(i) >= l->Items.size()) throw ERuntimeError(ErrorCode::ErOutOfRange, "");
    return l->Items[static_cast<size_t>(i)];
}
}  // namespace

void RegisterVariantLibrary(Environment& env) {
    struct Code {
        const char* Name;
        int64_t Value;
    };
    // Script constants with the var type codes that VarTypeOf returns; varTypeMask and varArray
    // are bit masks rather than kinds.
    const Code codes[] = {{"varEmpty", 0},    {"varNull", 1},     {"varSmallint", 2}, {"varInteger", 3},
                          {"varSingle", 4},   {"varDouble", 5},   {"varCurrency", 6}, {"varDate", 7},
                          {"varOleStr", 8},   {"varDispatch", 9}, {"varError", 10},   {"varBoolean", 11},
                          {"varVariant", 12}, {"varUnknown", 13}, {"varShortInt", 16}, {"varByte", 17},
                          {"varWord", 18},    {"varLongWord", 19}, {"varInt64", 20},  {"varString", 256},
                          {"varTypeMask", 0xFFF}, {"varArray", 0x2000}};
    for (const auto& c : codes) env.AddConstant(c.Name, env.T.Integer, Value::Int(c.Value));
    RegisterTable(env, {
        {"function Null: Variant", [](NativeCall& c) { c.Result = Value::Null(); }},
        {"function Unassigned: Variant", [](NativeCall& c) { c.Result = Value(); }},
        {"function VarIsNull(V: Variant): Boolean", [](NativeCall& c) { SetBool(c, c.Arg(0).T == VT::Null); }},
        {"function VarIsEmpty(V: Variant): Boolean", [](NativeCall& c) { SetBool(c, c.Arg(0).T == VT::Empty); }},
        {"function VarIsClear(V: Variant): Boolean", [](NativeCall& c) { SetBool(c, c.Arg(0).T == VT::Empty); }},
        {"function VarType(V: Variant): Integer", [](NativeCall& c) { SetInt(c, VarTypeOf(c.Arg(0))); }},
        {"function VarToStr(V: Variant): string", [](NativeCall& c) { SetStr(c, VariantToStr(c.Arg(0))); }},
        {"function VarArrayCreate(Bounds: array of Integer; VarType: Integer): Variant",
         [](NativeCall& c) {
             // Bounds must be a two-item list of low and high. The count is high - low + 1: [0, 9]
             // gives 10, and [5, 3] gives -1, which is clamped to an empty array. Elements are
             // reached from index 0 regardless of the low bound.
             auto* b = AsList(c.Arg(0));
             if (!b || b->Items.size() != 2) throw ERuntimeError(ErrorCode::ErTypeMismatch, "");
             int64_t n = b->Items[1].I - b->Items[0].I + 1;
             if (n < 0) n = 0;
             // The element count is reserved against the context's budget before allocating; a
             // refusal ends in OutOfMemory. Counted records that amount on the box, and the new
             // list is registered with the context through Track.
             if (c.C.Budget && !c.C.Budget->Reserve(static_cast<size_t>(n))) Ctx::OutOfMemory();
             auto box = std::make_shared<ListBox>();
             box->Budget = c.C.Budget;
             box->Counted = static_cast<size_t>(n);
             box->Items.resize(static_cast<size_t>(n));
             c.Result.T = VT::List;
             c.Result.H = std::move(box);
             c.C.Track(c.Result.H);
         }},
        {"function VarArrayGet(var S: Variant; I: Integer): Variant",
         [](NativeCall& c) { CopyValue(c.Result, ElementOf(c.Arg(0), c.Int(1))); }},
        {"procedure VarArraySet(C: Variant; I: Integer; var S: Variant)",
         [](NativeCall& c) {
             // Arguments are value, index, then target array. The value's string length is charged
             // to the context before the copy; the target is checked by ElementOf.
             c.C.ChargeText(c.Arg(0).S.size());
             CopyValue(ElementOf(c.Arg(2), c.Int(1)), c.Arg(0));
         }},
    });
}

}  // namespace brevan::pascal
