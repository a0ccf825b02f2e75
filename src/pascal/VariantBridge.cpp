/*
 * Converts values between the host Variant and the script's Value in both directions.
 * ToScriptValue chooses by VarType and sends every type it does not list through AsDouble, so
 * floating and other numeric types arrive as reals. FromScriptValue dereferences the script value
 * first, then keeps an integer at 32 bits when it fits and widens it otherwise.
 */
#include "pascal/VariantBridge.h"

#include "pascal/Errors.h"

namespace brevan::pascal {

Value ToScriptValue(const Variant& v) {
    switch (v.VarType()) {
        case TVarType::varEmpty: return Value();
        case TVarType::varNull: return Value::Null();
        case TVarType::varSmallint:
        case TVarType::varInteger:
        case TVarType::varByte:
        case TVarType::varWord:
        case TVarType::varLongWord:
        case TVarType::varInt64: return Value::Int(v.AsInt64());
        case TVarType::varBoolean: return Value::Bool(v.AsBoolean());
        // Text() is taken as the string, whatever kind of text the Variant holds.
        case TVarType::varString: return Value::Str(v.Text());
        case TVarType::varByteArray: {
            const TBytes& b = v.Bytes();
            // The byte array is copied byte for byte into a script string, so a zero byte stays
            // inside the string and does not end it.
            return Value::Str(std::string(b.begin(), b.end()));
        }
        default: return Value::Real(v.AsDouble());
    }
}

Variant FromScriptValue(const Value& value) {
    // A script value that refers to another value is converted as the value it refers to, so the
    // switch below never sees the reference itself.
    const Value& v = value.Deref();
    switch (v.T) {
        case VT::Empty: return Variant();
        case VT::Null: return Variant::Null();
        case VT::Int:
            // Example: 2147483647 becomes an int32_t Variant, while 2147483648 takes the long long
            // constructor.
            if (v.I >= INT32_MIN && v.I <= INT32_MAX) return Variant(static_cast<int32_t>(v.I));
            return Variant(static_cast<long long>(v.I));
        case VT::Real: return Variant(v.D);
        case VT::Bool: return Variant(v.I != 0);
        case VT::Str: return Variant(v.S);
        // Kinds with no Variant counterpart reach this throw and produce no Variant.
        default: throw ERuntimeError(ErrorCode::ErTypeMismatch, "");
    }
}

}  // namespace brevan::pascal
