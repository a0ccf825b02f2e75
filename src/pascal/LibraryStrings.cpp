// String routines. Strings are byte sequences (UTF-8 text): indexes and
// lengths count bytes, as the classic single-byte strings of the language do.
#include "pascal/Library.h"

#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace brevan::pascal {

namespace {

std::string CopyOf(const std::string& s, int64_t from, int64_t count) {
    if (from < 1) from = 1;
    if (count <= 0 || static_cast<uint64_t>(from) > s.size()) return {};
    return s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
}

std::string Repeat(Ctx& c, char ch, int64_t n) {
    if (n <= 0) return {};
    c.CheckString(static_cast<size_t>(n));
    return std::string(static_cast<size_t>(n), ch);
}

std::string Pad(Ctx& c, const std::string& s, int64_t width, char fill, bool left) {
    if (width <= 0 || static_cast<uint64_t>(width) <= s.size()) return s;
    std::string pad = Repeat(c, fill, width - static_cast<int64_t>(s.size()));
    return left ? pad + s : s + pad;
}

}  // namespace

void RegisterStringLibrary(Environment& env) {
    env.AddType("TReplaceFlags", "set of (rfReplaceAll, rfIgnoreCase)");
    RegisterTable(env, {
        {"function Copy(S: string; Index, Count: Integer): string",
         [](NativeCall& c) { SetStr(c, CopyOf(c.Str(0), c.Int(1), c.Int(2))); }},
        {"function Pos(SubStr, S: string): Integer",
         [](NativeCall& c) {
             if (c.Str(0).empty()) return SetInt(c, 0);
             size_t p = c.Str(1).find(c.Str(0));
             SetInt(c, p == std::string::npos ? 0 : static_cast<int64_t>(p) + 1);
         }},
        {"procedure Delete(var S: string; Index, Count: Integer)",
         [](NativeCall& c) {
             std::string& s = c.Arg(0).S;
             int64_t from = c.Int(1), count = c.Int(2);
             if (from < 1 || count <= 0 || static_cast<uint64_t>(from) > s.size()) return;
             s.erase(static_cast<size_t>(from - 1), static_cast<size_t>(count));
         }},
        {"procedure Insert(Source: string; var S: string; Index: Integer)",
         [](NativeCall& c) {
             std::string& s = c.Arg(1).S;
             int64_t at = c.Int(2);
             if (at < 1) at = 1;
             if (static_cast<uint64_t>(at) > s.size() + 1) at = static_cast<int64_t>(s.size()) + 1;
             c.C.CheckString(s.size() + c.Str(0).size());
             s.insert(static_cast<size_t>(at - 1), c.Str(0));
         }},
        {"function UpperCase(S: string): string", [](NativeCall& c) { SetStr(c, UpperCase(c.Str(0))); }},
        {"function LowerCase(S: string): string", [](NativeCall& c) { SetStr(c, LowerCase(c.Str(0))); }},
        {"function AnsiUpperCase(S: string): string", [](NativeCall& c) { SetStr(c, AnsiUpperCase(c.Str(0))); }},
        {"function AnsiLowerCase(S: string): string", [](NativeCall& c) { SetStr(c, AnsiLowerCase(c.Str(0))); }},
        {"function Trim(S: string): string", [](NativeCall& c) { SetStr(c, Trim(c.Str(0))); }},
        {"function TrimLeft(S: string): string", [](NativeCall& c) { SetStr(c, TrimLeft(c.Str(0))); }},
        {"function TrimRight(S: string): string", [](NativeCall& c) { SetStr(c, TrimRight(c.Str(0))); }},
        {"function PadL(S: string; I: Longint): string",
         [](NativeCall& c) { SetStr(c, Pad(c.C, c.Str(0), c.Int(1), ' ', true)); }},
        {"function PadR(S: string; I: Longint): string",
         [](NativeCall& c) { SetStr(c, Pad(c.C, c.Str(0), c.Int(1), ' ', false)); }},
        {"function PadZ(S: string; I: Longint): string",
         [](NativeCall& c) { SetStr(c, Pad(c.C, c.Str(0), c.Int(1), '0', true)); }},
        {"function StringOfChar(C: Char; Count: Integer): string",
         [](NativeCall& c) { SetStr(c, Repeat(c.C, static_cast<char>(c.Int(0)), c.Int(1))); }},
        {"function Replicate(C: Char; I: Longint): string",
         [](NativeCall& c) { SetStr(c, Repeat(c.C, static_cast<char>(c.Int(0)), c.Int(1))); }},
        {"function StrGet(var S: string; I: Integer): Char",
         [](NativeCall& c) {
             const std::string& s = c.Arg(0).S;
             int64_t i = c.Int(1);
             if (i < 1 || static_cast<uint64_t>(i) > s.size())
                 throw ERuntimeError(ErrorCode::ErOutOfRange, "Out of string range");
             SetInt(c, static_cast<unsigned char>(s[static_cast<size_t>(i - 1)]));
         }},
        {"procedure StrSet(C: Char; I: Integer; var S: string)",
         [](NativeCall& c) {
             std::string& s = c.Arg(2).S;
             int64_t i = c.Int(1);
             if (i < 1 || static_cast<uint64_t>(i) > s.size())
                 throw ERuntimeError(ErrorCode::ErOutOfRange, "Out of string range");
             s[static_cast<size_t>(i - 1)] = static_cast<char>(c.Int(0));
         }},
        {"function StringReplace(S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string",
         [](NativeCall& c) {
             const std::string& flags = c.Str(3);
             if (c.Str(1).empty()) return SetStr(c, c.Str(0));
             SetStr(c, StringReplace(c.Str(0), c.Str(1), c.Str(2), SetHas(flags, 0), SetHas(flags, 1)));
         }},
        {"function QuotedStr(S: string): string", [](NativeCall& c) { SetStr(c, QuotedStr(c.Str(0))); }},
        {"function SameText(S1, S2: string): Boolean", [](NativeCall& c) { SetBool(c, SameText(c.Str(0), c.Str(1))); }},
        {"function AnsiSameText(S1, S2: string): Boolean",
         [](NativeCall& c) { SetBool(c, SameText(c.Str(0), c.Str(1))); }},
        {"function CompareText(S1, S2: string): Integer",
         [](NativeCall& c) { SetInt(c, CompareText(c.Str(0), c.Str(1))); }},
        {"function AnsiCompareText(S1, S2: string): Integer",
         [](NativeCall& c) { SetInt(c, CompareText(c.Str(0), c.Str(1))); }},
        {"function CompareStr(S1, S2: string): Integer",
         [](NativeCall& c) {
             int r = c.Str(0).compare(c.Str(1));
             SetInt(c, r < 0 ? -1 : r > 0 ? 1 : 0);
         }},
    });
}

}  // namespace brevan::pascal
