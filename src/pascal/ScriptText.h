// Script strings are UTF-8 and their characters are code points: lengths,
// indexes and Char values count code points. A byte that does not start a
// valid UTF-8 sequence (text from a host that is not UTF-8) is one character
// of its own, read as the Windows-1252 character of that byte, so no string
// makes these routines fail or loop.
#pragma once

#include "pascal/Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace brevan::pascal {

// True when the first n bytes of s are all ASCII (n <= s.size()).
bool AsciiPrefix(std::string_view s, size_t n);
inline bool IsAscii(std::string_view s) { return AsciiPrefix(s, s.size()); }

// Whether the string of v (a string Value) is pure ASCII. A long string
// remembers the answer in the integer of its Value, which strings do not
// otherwise use, so that s[i], Length and Copy on it stay O(1): the mark
// names the text's buffer and size, and whoever changes a Value's string in
// place sets I to 0 (ForgetAscii). A whole-Value copy carries the mark of its
// source's buffer, which never matches the copy's own.
bool AsciiValue(Value& v);
inline void ForgetAscii(Value& v) { v.I = 0; }

// The character that starts at byte offset at (< s.size()); len gets its size in bytes.
char32_t DecodeChar(std::string_view s, size_t at, size_t& len);
// Number of characters.
size_t CharCount(std::string_view s);
// Byte offset of the character with the 0-based index (s.size() past the end).
size_t CharOffset(std::string_view s, size_t index);
// Byte offsets [from, to) of count characters starting at the 0-based index.
void CharSpan(std::string_view s, size_t index, size_t count, size_t& from, size_t& to);

// Finds the 1-based character i: its byte offset and size; false when out of range.
inline bool LocateChar(std::string_view s, int64_t i, size_t& at, size_t& len) {
    if (i < 1 || static_cast<uint64_t>(i) > s.size()) return false;
    if (AsciiPrefix(s, static_cast<size_t>(i))) {
        at = static_cast<size_t>(i - 1);
        len = 1;
        return true;
    }
    at = CharOffset(s, static_cast<size_t>(i - 1));
    if (at >= s.size()) return false;
    DecodeChar(s, at, len);
    return true;
}
// The 1-based character i of the string Value v; false when out of range.
inline bool ReadChar(Value& v, int64_t i, int64_t& ch) {
    if (i >= 1 && static_cast<uint64_t>(i) <= v.S.size() && AsciiValue(v)) {
        ch = static_cast<unsigned char>(v.S[static_cast<size_t>(i - 1)]);
        return true;
    }
    size_t at = 0, len = 0;
    if (!LocateChar(v.S, i, at, len)) return false;
    ch = DecodeChar(v.S, at, len);
    return true;
}
// Puts the Char ch in place of the len bytes at byte offset at.
void ReplaceChar(std::string& s, size_t at, size_t len, int64_t ch);

// A code point a Char can hold: 0..$10FFFF without the UTF-16 surrogates.
inline bool IsCodePoint(int64_t v) { return v >= 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF); }
// Appends one Char as UTF-8 (U+FFFD for a value that is no code point).
void AppendChar(std::string& out, int64_t ch);
inline std::string CharText(int64_t ch) {
    std::string s;
    AppendChar(s, ch);
    return s;
}
// The code point of the Windows-1252 character b (what #128..#255 mean in scripts).
char32_t Cp1252Char(unsigned char b);

}  // namespace brevan::pascal
