// Variant conversions and operators, decided by the values at run time.
#include "pascal/ExprNodes.h"

#include "rtl/Format.h"

#include <cmath>

namespace brevan::pascal {

namespace {
// Both helpers are [[noreturn]], so a switch that ends in a call to them needs no return after it.
[[noreturn]] void Mismatch() { throw ERuntimeError(ErrorCode::ErTypeMismatch, ""); }
[[noreturn]] void NullError() { throw ERuntimeError(ErrorCode::erNullVariantError, ""); }

// Text is read as a real with CFormats(). Text that does not read is a type mismatch, never zero.
double TextToReal(const std::string& s) {
    double d;
    if (!TryStrToFloat(s, d, CFormats())) Mismatch();
    return d;
}
}  // namespace

std::string VariantToStr(const Value& v) {
    switch (v.T) {
        case VT::Empty:
        // Empty and Null both print as an empty string. VariantToInt treats Null differently and
        // raises erNullVariantError.
        case VT::Null: return {};
        case VT::Int: return IntToStr(v.I);
        case VT::Real: return FloatToStr(v.D, CFormats());
        case VT::Bool: return v.I ? "True" : "False";
        case VT::Str: return v.S;
        default: Mismatch();
    }
}

int64_t VariantToInt(const Value& v) {
    switch (v.T) {
        case VT::Empty: return 0;
        // Empty counts as 0, but Null refuses the conversion.
        case VT::Null: NullError();
        case VT::Int: return v.I;
        // True converts to -1, not 1. VariantToReal does the same.
        case VT::Bool: return v.I ? -1 : 0;
        case VT::Real:
            // The 9.2e18 bound stays just under the largest int64_t, which is about 9.223e18, so
            // the cast below cannot overflow. NaN and infinities are refused.
            if (!std::isfinite(v.D) || std::fabs(v.D) > 9.2e18) Mismatch();
            // nearbyint rounds in the current rounding mode. Under the default mode 2.5 gives 2
            // and 3.5 gives 4.
            return static_cast<int64_t>(std::nearbyint(v.D));
        case VT::Str: {
            int64_t i;
            // Whole-number text is read exactly first. Only text that is not a whole number, such
            // as "2.7", goes through the real path and becomes 3.
            if (TryStrToInt64(v.S, i)) return i;
            double d = TextToReal(v.S);
            if (std::fabs(d) > 9.2e18) Mismatch();
            return static_cast<int64_t>(std::nearbyint(d));
        }
        default: Mismatch();
    }
}

double VariantToReal(const Value& v) {
    switch (v.T) {
        case VT::Empty: return 0;
        case VT::Null: NullError();
        case VT::Int: return static_cast<double>(v.I);
        case VT::Bool: return v.I ? -1 : 0;
        case VT::Real: return v.D;
        case VT::Str: return TextToReal(v.S);
        default: Mismatch();
    }
}

bool VariantToBool(const Value& v) {
    switch (v.T) {
        case VT::Empty: return false;
        case VT::Null: NullError();
        case VT::Int:
        case VT::Bool: return v.I != 0;
        case VT::Real: return v.D != 0;
        case VT::Str:
            // Only these three spellings of each word are recognised, so "tRuE" falls through to
            // the number reading and raises a mismatch. "0" gives false and "2" gives true.
            if (v.S == "True" || v.S == "true" || v.S == "TRUE") return true;
            if (v.S == "False" || v.S == "false" || v.S == "FALSE") return false;
            return VariantToReal(v) != 0;
        default: Mismatch();
    }
}

Value VariantBinary(BinOp op, const Value& a, const Value& b) {
    // The comparison operators are the ones that sort at or after Eq in BinOp.
    bool compare = op >= BinOp::Eq;
    // With a Null operand, arithmetic gives Null. Eq is true only when both sides are Null, and
    // the ordering comparisons are always false.
    if (a.T == VT::Null || b.T == VT::Null) {
        if (!compare) return Value::Null();
        bool both = a.T == b.T;
        if (op == BinOp::Eq) return Value::Bool(both);
        if (op == BinOp::Ne) return Value::Bool(!both);
        return Value::Bool(false);
    }
    auto cmp = [&](auto x, auto y) {
        switch (op) {
            case BinOp::Eq: return Value::Bool(x == y);
            case BinOp::Ne: return Value::Bool(x != y);
            case BinOp::Lt: return Value::Bool(x < y);
            case BinOp::Gt: return Value::Bool(x > y);
            case BinOp::Le: return Value::Bool(x <= y);
            default: return Value::Bool(x >= y);
        }
    };
    bool aText = a.T == VT::Str || a.T == VT::Empty;
    bool bText = b.T == VT::Str || b.T == VT::Empty;
    // Two strings, or a string and Empty, compare as text, and Add joins them. Other operators on
    // them fall through to the number paths below.
    if (aText && bText && (a.T == VT::Str || b.T == VT::Str)) {
        if (compare) return cmp(a.S, b.S);
        if (op == BinOp::Add) return Value::Str(a.S + b.S);
    }
    // Two booleans compare as their stored integers and combine logically with And, Or and Xor.
    // Any other operator takes the integer path, where true is -1.
    if (a.T == VT::Bool && b.T == VT::Bool) {
        if (compare) return cmp(a.I, b.I);
        if (op == BinOp::And) return Value::Bool(a.I && b.I);
        if (op == BinOp::Or) return Value::Bool(a.I || b.I);
        if (op == BinOp::Xor) return Value::Bool((a.I != 0) != (b.I != 0));
    }
    // The real path is chosen when either side is Real, when the operator is Div, or when a string
    // meets an arithmetic operator other than IntDiv and Mod.
    bool real = a.T == VT::Real || b.T == VT::Real || op == BinOp::Div ||
                (a.T == VT::Str && !compare && op != BinOp::IntDiv && op != BinOp::Mod) ||
                (b.T == VT::Str && !compare && op != BinOp::IntDiv && op != BinOp::Mod);
    // A string compared with a non-text operand compares as a number. Example: "10" < 9 is false
    // here, while "10" < "9" is true as text above.
    if (compare && (a.T == VT::Str || b.T == VT::Str)) real = true;
    // The bitwise, shift, IntDiv and Mod operators always take the integer path, even with a Real
    // operand. Example: 2.6 and 1 rounds 2.6 to 3 and gives 1.
    if (real && op != BinOp::IntDiv && op != BinOp::Mod && op != BinOp::And && op != BinOp::Or &&
        op != BinOp::Xor && op != BinOp::Shl && op != BinOp::Shr) {
        double x = VariantToReal(a), y = VariantToReal(b);
        if (compare) return cmp(x, y);
        switch (op) {
            case BinOp::Add: return Value::Real(x + y);
            case BinOp::Sub: return Value::Real(x - y);
            case BinOp::Mul: return Value::Real(x * y);
            default:
                if (y == 0) throw ERuntimeError(ErrorCode::ErDivideByZero, "");
                return Value::Real(x / y);
        }
    }
    // Each side is converted with VariantToInt, so a string such as "7" works as 7 here.
    int64_t x = VariantToInt(a), y = VariantToInt(b);
    if (compare) return cmp(x, y);
    // Add, Sub and Mul are done in uint64_t, so overflow wraps around instead of being undefined.
    // Example: INT64_MAX + 1 gives INT64_MIN.
    uint64_t ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    switch (op) {
        case BinOp::Add: return Value::Int(static_cast<int64_t>(ux + uy));
        case BinOp::Sub: return Value::Int(static_cast<int64_t>(ux - uy));
        case BinOp::Mul: return Value::Int(static_cast<int64_t>(ux * uy));
        case BinOp::IntDiv:
        case BinOp::Mod:
            if (y == 0) throw ERuntimeError(ErrorCode::ErDivideByZero, "");
            // Dividing by -1 is done as an unsigned negation, because INT64_MIN / -1 overflows
            // int64_t. Any value mod -1 is 0.
            if (y == -1) return Value::Int(op == BinOp::IntDiv ? static_cast<int64_t>(0 - ux) : 0);
            return Value::Int(op == BinOp::IntDiv ? x / y : x % y);
        case BinOp::And: return Value::Int(x & y);
        case BinOp::Or: return Value::Int(x | y);
        case BinOp::Xor: return Value::Int(x ^ y);
        // The shift count is masked to 0..63. Shr works on the unsigned bits, so it fills with
        // zeros. Example: -1 shr 60 gives 15.
        case BinOp::Shl: return Value::Int(static_cast<int64_t>(ux << (y & 63)));
        case BinOp::Shr: return Value::Int(static_cast<int64_t>(ux >> (y & 63)));
        // Operators that no path above handles end here as a type mismatch.
        default: Mismatch();
    }
}

}  // namespace brevan::pascal
