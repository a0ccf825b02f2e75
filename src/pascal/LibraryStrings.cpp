// String routines. Strings are UTF-8 text whose indexes and lengths count
// characters (code points), see ScriptText.h.
#include "pascal/Library.h"
#include "pascal/ScriptText.h"

#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace brevan::pascal {

namespace {

// Byte span of count characters from the 1-based index from; false when it is empty.
bool Span(const std::string& s, int64_t from, int64_t count, size_t& begin, size_t& end) {
    // A start below 1 counts as 1. A start past the byte length is also past the character length,
    // since every character takes at least one byte, so the span is empty.
    if (from < 1) from = 1;
    if (count <= 0 || static_cast<uint64_t>(from) > s.size()) return false;
    size_t at = static_cast<size_t>(from - 1), n = static_cast<size_t>(count);
    // Written so that at + n cannot overflow; with 10 bytes, at 7 and n 5, limit stops at 10.
    size_t limit = n <= s.size() - at ? at + n : s.size();
    // When AsciiPrefix accepts the first limit bytes, byte positions are used directly as
    // character positions; otherwise CharSpan maps characters to bytes.
    if (AsciiPrefix(s, limit)) {
        begin = at;
        end = limit;
        return true;
    }
    CharSpan(s, at, n, begin, end);
    // Empty when the span starts at the end of the string.
    return begin < s.size();
}

std::string CopyOf(Value& v, int64_t from, int64_t count) {
    const std::string& s = v.S;
    if (from < 1) from = 1;
    if (count <= 0 || static_cast<uint64_t>(from) > s.size()) return {};
    // substr stops at the end of the string, so Copy('hello', 2, 10) gives 'ello' and
    // Copy('hello', 2, 3) gives 'ell'.
    if (AsciiValue(v)) return s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count));
    size_t begin = 0, end = 0;
    if (!Span(s, from, count, begin, end)) return {};
    return s.substr(begin, end - begin);
}

// The count is checked before anything is built. An ASCII code makes n bytes; any other code is
// encoded once by CharText, and the full byte size is checked again. Repeat(65, 3) gives 'AAA'.
std::string Repeat(Ctx& c, int64_t ch, int64_t n) {
    if (n <= 0) return {};
    c.CheckString(static_cast<size_t>(n));
    if (ch >= 0 && ch < 0x80) return std::string(static_cast<size_t>(n), static_cast<char>(ch));
    std::string one = CharText(ch);
    c.CheckString(static_cast<size_t>(n) * one.size());
    std::string out;
    out.reserve(static_cast<size_t>(n) * one.size());
    for (int64_t i = 0; i < n; ++i) out += one;
    return out;
}

std::string Pad(Ctx& c, const std::string& s, int64_t width, char fill, bool left) {
    // A short cut: an ASCII string already as wide as width has no need of a character count.
    // PadL('ab', 5) gives '   ab', and PadZ('7', 3) gives '007'.
    if (width <= 0 || (static_cast<uint64_t>(width) <= s.size() && IsAscii(s))) return s;
    int64_t have = static_cast<int64_t>(CharCount(s));
    if (width <= have) return s;
    std::string pad = Repeat(c, fill, width - have);
    return left ? pad + s : s + pad;
}

// Byte offset and size of the 1-based character i, or "Out of string range".
void CharAtIndex(const std::string& s, int64_t i, size_t& at, size_t& len) {
    if (!LocateChar(s, i, at, len)) throw ERuntimeError(ErrorCode::ErOutOfRange, "Out of string range");
}

}  // namespace

// TReplaceFlags is declared first, because StringReplace's declaration in the table names it.
void RegisterStringLibrary(Environment& env) {
    env.AddType("TReplaceFlags", "set of (rfReplaceAll, rfIgnoreCase)");
    RegisterTable(env, {
        {"function Copy(S: string; Index, Count: Integer): string",
         [](NativeCall& c) { SetStr(c, CopyOf(c.Arg(0), c.Int(1), c.Int(2))); }},
        {"function Pos(SubStr, S: string): Integer",
         [](NativeCall& c) {
             // An empty SubStr yields 0 and is never searched for.
             if (c.Str(0).empty()) return SetInt(c, 0);
             const std::string& s = c.Str(1);
             size_t p = s.find(c.Str(0));
             if (p == std::string::npos) return SetInt(c, 0);
             // Turns the byte offset into a 1-based character index: in 'éx' the 'x' is at byte 2,
             // after one two-byte character, so Pos gives 2.
             SetInt(c, static_cast<int64_t>(AsciiPrefix(s, p) ? p : CharCount(std::string_view(s).substr(0, p))) + 1);
         }},
        {"procedure Delete(var S: string; Index, Count: Integer)",
         [](NativeCall& c) {
             std::string& s = c.Arg(0).S;
             int64_t from = c.Int(1), count = c.Int(2);
             size_t begin = 0, end = 0;
             // Unlike Copy, a start below 1 does nothing here, and so does an empty span.
             if (from < 1 || !Span(s, from, count, begin, end)) return;
             s.erase(begin, end - begin);
         }},
        {"procedure Insert(Source: string; var S: string; Index: Integer)",
         [](NativeCall& c) {
             std::string& s = c.Arg(1).S;
             int64_t at = c.Int(2);
             if (at < 1) at = 1;
             // A start below 1 inserts at the front, and a start past the byte length appends; any
             // other start is turned into its byte offset.
             size_t where = static_cast<uint64_t>(at) > s.size() ? s.size() : CharOffset(s, static_cast<size_t>(at - 1));
             // The growth is checked before the string changes.
             c.C.CheckGrowth(s.size() + c.Str(0).size(), c.Str(0).size());
             s.insert(where, c.Str(0));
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
         [](NativeCall& c) { SetStr(c, Repeat(c.C, c.Int(0), c.Int(1))); }},
        {"function Replicate(C: Char; I: Longint): string",
         [](NativeCall& c) { SetStr(c, Repeat(c.C, c.Int(0), c.Int(1))); }},
        {"function StrGet(var S: string; I: Integer): Char",
         [](NativeCall& c) {
             int64_t ch = 0;
             // Reading outside 1 to Length raises "Out of string range".
             if (!ReadChar(c.Arg(0), c.Int(1), ch)) throw ERuntimeError(ErrorCode::ErOutOfRange, "Out of string range");
             SetInt(c, ch);
         }},
        {"procedure StrSet(C: Char; I: Integer; var S: string)",
         [](NativeCall& c) {
             std::string& s = c.Arg(2).S;
             size_t at = 0, len = 0;
             CharAtIndex(s, c.Int(1), at, len);
             int64_t ch = c.Int(0);
             // Room for 4 more bytes, the longest UTF-8 character, is checked before the
             // replacement.
             c.C.CheckGrowth(s.size() + 4, 4);
             ReplaceChar(s, at, len, ch);
         }},
        {"function StringReplace(S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string",
         [](NativeCall& c) {
             const std::string& flags = c.Str(3);
             // An empty OldPattern returns S unchanged. Set bits 0 and 1 stand for rfReplaceAll
             // and rfIgnoreCase, in the order the type declares them.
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
             // Bytes are compared case-sensitively, and the result is reduced to -1, 0 or 1.
             int r = c.Str(0).compare(c.Str(1));
             SetInt(c, r < 0 ? -1 : r > 0 ? 1 : 0);
         }},
    });
}

}  // namespace brevan::pascal
