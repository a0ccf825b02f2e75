// Values crossing between the system's Variant (parameters, fields) and the
// script's Variant, for host routines such as GetParam and SetParamValue.
#pragma once

#include "pascal/Value.h"

#include "rtl/Variant.h"

namespace brevan::pascal {

// Integers become integers, floating, currency, date and decimal values
// become reals, texts and byte arrays become strings; empty and null stay.
Value ToScriptValue(const Variant& v);
// Integers that fit 32 bits become varInteger, wider ones varInt64.
// Records, arrays, sets and objects raise ERuntimeError ErTypeMismatch.
Variant FromScriptValue(const Value& v);

}  // namespace brevan::pascal
