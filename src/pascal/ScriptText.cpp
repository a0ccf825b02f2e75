/*
 * Implements the code-point view of script strings: ASCII tests that let indexing take a byte
 * shortcut, a UTF-8 decoder that falls back to one Windows-1252 character per bad byte, and offset
 * helpers built on that decoder. CharCount, CharOffset and CharSpan walk the string one character
 * at a time and take ASCII bytes without decoding them. AsciiValue keeps the ASCII answer for long
 * strings in the Value's integer, keyed by the buffer address and size.
 */
#include "pascal/ScriptText.h"

#include "rtl/StrUtils.h"

#include <cstring>

namespace brevan::pascal {

// Tests eight bytes per step: a 64-bit word with any high bit set holds a byte of 0x80 or more,
// and memcpy reads it with no alignment requirement; the second loop checks the last n mod 8
// bytes.
bool AsciiPrefix(std::string_view s, size_t n) {
    const char* p = s.data();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) return false;
    }
    for (; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

namespace {
// Short strings are scanned every time: that costs less than a mark.
constexpr size_t kMarkedSize = 64;

// Mixes the buffer address with the size times an odd constant; setting the low bit keeps every
// mark non-zero, so a Value cleared by ForgetAscii (I = 0) never looks marked.
int64_t AsciiMark(const std::string& s) {
    uint64_t m = reinterpret_cast<uintptr_t>(s.data()) ^ (static_cast<uint64_t>(s.size()) * 0x9E3779B97F4A7C15ull);
    return static_cast<int64_t>(m | 1);
}
}  // namespace

bool AsciiValue(Value& v) {
    if (v.S.size() <= kMarkedSize) return IsAscii(v.S);
    int64_t mark = AsciiMark(v.S);
    if (v.I == mark) return true;
    if (!IsAscii(v.S)) return false;
    v.I = mark;
    return true;
}

char32_t DecodeChar(std::string_view s, size_t at, size_t& len) {
    auto b = static_cast<unsigned char>(s[at]);
    len = 1;
    if (b < 0x80) return b;
    // Lead bytes C2..DF, E0..EF and F0..F4 start 2, 3 and 4-byte sequences; 80..C1 and F5..FF give
    // n = 0 and fall through to Windows-1252.
    size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n != 0 && at + n <= s.size()) {
        // 0x7F >> n keeps the payload bits of the lead byte, e.g. mask 0x1F for n = 2.
        char32_t cp = b & (0x7F >> n);
        size_t k = 1;
        for (; k < n; ++k) {
            auto d = static_cast<unsigned char>(s[at + k]);
            if ((d & 0xC0) != 0x80) break;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), surrogates and values above
        // 0x10FFFF; then only the lead byte is used and len stays 1.
        static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (k == n && cp >= kMinimum[n] && IsCodePoint(cp)) {
            len = n;
            return cp;
        }
    }
    return Cp1252Char(b);
}

size_t CharCount(std::string_view s) {
    size_t count = 0, len = 0;
    for (size_t i = 0; i < s.size(); i += len, ++count) {
        if (static_cast<unsigned char>(s[i]) < 0x80) len = 1;
        else DecodeChar(s, i, len);
    }
    return count;
}

size_t CharOffset(std::string_view s, size_t index) {
    // Inside an all-ASCII prefix the index is its own byte offset; an index past the last
    // character ends the walk at s.size().
    if (index <= s.size() && AsciiPrefix(s, index)) return index;
    size_t i = 0, len = 0;
    for (; i < s.size() && index > 0; i += len, --index) {
        if (static_cast<unsigned char>(s[i]) < 0x80) len = 1;
        else DecodeChar(s, i, len);
    }
    return i;
}

void CharSpan(std::string_view s, size_t index, size_t count, size_t& from, size_t& to) {
    from = CharOffset(s, index);
    // The second offset is measured on the suffix, so count starts at from.
    to = from + CharOffset(s.substr(from), count);
}

void AppendChar(std::string& out, int64_t ch) {
    if (ch >= 0 && ch < 0x80) out += static_cast<char>(ch);
    else AppendUtf8(out, IsCodePoint(ch) ? static_cast<char32_t>(ch) : U'\uFFFD');  // a bad host value
}

void ReplaceChar(std::string& s, size_t at, size_t len, int64_t ch) {
    if (len == 1 && ch >= 0 && ch < 0x80) s[at] = static_cast<char>(ch);
    else s.replace(at, len, CharText(ch));
}

// Bytes below 0x80 and from 0xA0 are already their code point; only 80..9F go through the
// conversion and are decoded back from its UTF-8.
char32_t Cp1252Char(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    std::string text = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&b), 1));
    size_t len = 0;
    return DecodeChar(text, 0, len);
}

}  // namespace brevan::pascal
