// Helpers for the standard library files: one table per library, each entry
// a declaration text and the native code behind it.
#pragma once

#include "pascal/Environment.h"

#include <initializer_list>

namespace brevan::pascal {

struct LibraryEntry {
    const char* Declaration;
    NativeFn Fn;
};

inline void RegisterTable(Environment& env, std::initializer_list<LibraryEntry> table) {
    for (const auto& e : table) env.AddRoutine(e.Declaration, e.Fn);
}

// The formats the running program's date and number routines use.
inline const TFormatSettings& Formats(const NativeCall& c) { return c.C.Limits.Formats; }

inline void SetStr(NativeCall& c, std::string s) {
    c.C.CheckString(s.size());
    c.Result.T = VT::Str;
    c.Result.I = 0;
    c.Result.S = std::move(s);
}
inline void SetInt(NativeCall& c, int64_t v) {
    c.Result.T = VT::Int;
    c.Result.I = v;
}
inline void SetReal(NativeCall& c, double v) {
    c.Result.T = VT::Real;
    c.Result.D = v;
}
inline void SetBool(NativeCall& c, bool v) {
    c.Result.T = VT::Bool;
    c.Result.I = v ? 1 : 0;
}

}  // namespace brevan::pascal
