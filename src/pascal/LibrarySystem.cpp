// Conversions, maths and the error routines.
#include "pascal/Errors.h"
#include "pascal/ExprNodes.h"
#include "pascal/Library.h"

#include "rtl/Format.h"

#include <cmath>

namespace brevan::pascal {

namespace {

int64_t RoundTo32(double d, bool truncate) {
    if (!std::isfinite(d)) throw ERuntimeError(ErrorCode::ErMathError, "");
    double r = truncate ? std::trunc(d) : std::nearbyint(d);
    if (std::fabs(r) > 9.2e18) throw ERuntimeError(ErrorCode::ErOutOfRange, "");
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(r)));
}

// Only NaN is rejected. An infinite result passes through, but an infinite input to Sin or Cos
// produces NaN and so raises ErMathError.
double MathResult(double r) {
    if (std::isnan(r)) throw ERuntimeError(ErrorCode::ErMathError, "");
    return r;
}

// Format's arguments from an array of const.
std::string FormatValues(const NativeCall& c) {
    // Argument 1 is the array of const. If it is not a list, args stays empty and Format gets no
    // arguments. Booleans are passed as bool taken from the integer slot, and items of any other
    // kind become empty strings.
    std::vector<FormatArg> args;
    const Value& list = c.Arg(1);
    if (auto* l = AsList(list)) {
        args.reserve(l->Items.size());
        for (const Value& v : l->Items) {
            switch (v.T) {
                case VT::Int: args.emplace_back(v.I); break;
                case VT::Real: args.emplace_back(v.D); break;
                case VT::Bool: args.emplace_back(v.I != 0); break;
                // The view points into the item's own string in the argument list, which lives for
                // the whole call to Format.
                case VT::Str: args.emplace_back(std::string_view(v.S)); break;
                default: args.emplace_back(std::string_view()); break;
            }
        }
    }
    // Argument 0 is the format text; Formats(c) supplies the separators and settings also used by
    // the float conversions.
    return Format(c.Str(0), std::span<const FormatArg>(args.data(), args.size()), Formats(c));
}

// "(ErNoError, erCannotImport, ..., erCustomError)": every error code under
// the name scripts know it by, in the engine's order.
std::string ErrorCodeEnumeration() {
    // Walks every integer from 0 up to erCustomError, so each enumeration ordinal equals the
    // numeric ErrorCode. RaiseException, ExceptionType and ExceptionToString rely on this when
    // they cast between the script's TIFException value and ErrorCode.
    std::string text = "(";
    for (int i = 0; i <= static_cast<int>(ErrorCode::erCustomError); ++i) {
        if (i > 0) text += ", ";
        text += ErrorCodeName(static_cast<ErrorCode>(i));
    }
    return text + ")";
}

}  // namespace

void RegisterSystemLibrary(Environment& env) {
    // Declares the script enumeration whose ordinals are the engine's error codes.
    env.AddType("TIFException", ErrorCodeEnumeration());
    env.AddConstant("Pi", env.T.Extended, Value::Real(M_PI));
    RegisterTable(env, {
        {"function IntToStr(I: Int64): string", [](NativeCall& c) { SetStr(c, IntToStr(c.Int(0))); }},
        {"function Int64ToStr(I: Int64): string", [](NativeCall& c) { SetStr(c, IntToStr(c.Int(0))); }},
        {"function StrToInt(S: string): Integer", [](NativeCall& c) { SetInt(c, StrToInt(c.Str(0))); }},
        {"function StrToIntDef(S: string; Def: Integer): Integer",
         [](NativeCall& c) { SetInt(c, StrToIntDef(c.Str(0), static_cast<int>(c.Int(1)))); }},
        {"function StrToInt64(S: string): Int64", [](NativeCall& c) { SetInt(c, StrToInt64(c.Str(0))); }},
        {"function StrToInt64Def(S: string; Def: Int64): Int64",
         [](NativeCall& c) { SetInt(c, StrToInt64Def(c.Str(0), c.Int(1))); }},
        {"function StrToFloat(S: string): Extended", [](NativeCall& c) { SetReal(c, StrToFloat(c.Str(0), Formats(c))); }},
        {"function StrToFloatDef(S: string; Def: Extended): Extended",
         [](NativeCall& c) { SetReal(c, StrToFloatDef(c.Str(0), c.Real(1), Formats(c))); }},
        {"function FloatToStr(E: Extended): string", [](NativeCall& c) { SetStr(c, FloatToStr(c.Real(0), Formats(c))); }},
        {"function CurrToStr(E: Extended): string", [](NativeCall& c) { SetStr(c, CurrToStr(c.Real(0), Formats(c))); }},
        {"function FormatFloat(Fmt: string; Value: Extended): string",
         [](NativeCall& c) { SetStr(c, FormatFloat(c.Str(0), c.Real(1), Formats(c))); }},
        {"function Format(Fmt: string; Args: array of const): string",
         [](NativeCall& c) { SetStr(c, FormatValues(c)); }},
        {"function IntToHex(Value: Int64; Digits: Integer): string",
         [](NativeCall& c) {
             int64_t v = c.Int(0);
             // Digit counts below 0 or above 64 are clamped before they reach IntToHex.
             int digits = static_cast<int>(std::clamp<int64_t>(c.Int(1), 0, 64));
             // Values that fit in 32 bits, negatives included, use the 32-bit overload; all others
             // use the 64-bit one.
             if (v >= INT32_MIN && v <= INT32_MAX) SetStr(c, IntToHex(static_cast<int32_t>(v), digits));
             else SetStr(c, IntToHex(v, digits));
         }},
        {"function Sin(E: Extended): Extended", [](NativeCall& c) { SetReal(c, MathResult(std::sin(c.Real(0)))); }},
        {"function Cos(E: Extended): Extended", [](NativeCall& c) { SetReal(c, MathResult(std::cos(c.Real(0)))); }},
        {"function Sqrt(E: Extended): Extended",
         [](NativeCall& c) {
             // A negative argument raises ErMathError here instead of letting std::sqrt return
             // NaN.
             if (c.Real(0) < 0) throw ERuntimeError(ErrorCode::ErMathError, "");
             SetReal(c, std::sqrt(c.Real(0)));
         }},
        {"function Int(E: Extended): Extended", [](NativeCall& c) { SetReal(c, std::trunc(c.Real(0))); }},
        {"function Frac(E: Extended): Extended", [](NativeCall& c) { SetReal(c, c.Real(0) - std::trunc(c.Real(0))); }},
        {"function Round(E: Extended): Integer", [](NativeCall& c) { SetInt(c, RoundTo32(c.Real(0), false)); }},
        {"function Trunc(E: Extended): Integer", [](NativeCall& c) { SetInt(c, RoundTo32(c.Real(0), true)); }},
        {"procedure RaiseException(Ex: TIFException; Param: string)",
         [](NativeCall& c) { throw ERuntimeError(static_cast<ErrorCode>(c.Int(0)), c.Str(1)); }},
        {"procedure RaiseLastException",
         // cppcheck-suppress constParameter ; a script routine the script host registers: every routine of the table takes the call the same way
         [](NativeCall& c) {
             // Re-raises the code and parameter stored on the context; when the stored code is
             // ErNoError the call does nothing.
             if (c.C.ExCode != ErrorCode::ErNoError) throw ERuntimeError(c.C.ExCode, c.C.ExParam);
         }},
        {"function ExceptionType: TIFException", [](NativeCall& c) { SetInt(c, static_cast<int64_t>(c.C.ExCode)); }},
        {"function ExceptionParam: string", [](NativeCall& c) { SetStr(c, c.C.ExParam); }},
        {"function ExceptionToString(Ex: TIFException; Param: string): string",
         [](NativeCall& c) { SetStr(c, ErrorText(static_cast<ErrorCode>(c.Int(0)), c.Str(1))); }},
        {"function ExceptionProc: Cardinal", [](NativeCall& c) { SetInt(c, 0); }},
        {"function ExceptionPos: Cardinal", [](NativeCall& c) { SetInt(c, c.C.ExPos.Row); }},
    });
}

}  // namespace brevan::pascal
