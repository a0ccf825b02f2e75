/*
 * Converts UTF-8 text to little-endian UTF-16 bytes one code point at a time: NextCodePoint
 * decodes and validates a sequence, Utf8ToUtf16LE splits code points above U+FFFF into surrogate
 * pairs, and PutUnit writes each 16-bit unit low byte first.
 */
#include "rtl/Utf16.h"

namespace brevan {

namespace {

void PutUnit(std::string& out, char16_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

// Decodes one code point at i (advancing i); U+FFFD for an invalid sequence.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    int extra = -1;
    // 0xC0, 0xC1, 0xF5 to 0xFF and stray continuation bytes are not leads; each becomes U+FFFD,
    // consuming just that byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        extra = 1;
    else if (lead >= 0xE0 && lead <= 0xEF)
        extra = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
        extra = 3;
    if (extra < 0)
        return 0xFFFD;
    // 0x3F >> extra keeps the lead's payload bits: five for a two-byte sequence, four for three
    // bytes, three for four bytes.
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    static constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF and
    // surrogates.
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0xFFFD;
    return cp;
}

}  // namespace

std::string Utf8ToUtf16LE(std::string_view text) {
    std::string out;
    // Each UTF-8 byte yields at most two output bytes, so this bound is never exceeded.
    out.reserve(text.size() * 2);
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = NextCodePoint(text, i);
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600, giving D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
            cp -= 0x10000;
            PutUnit(out, static_cast<char16_t>(0xD800 + (cp >> 10)));
            PutUnit(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            PutUnit(out, static_cast<char16_t>(cp));
        }
    }
    return out;
}

}  // namespace brevan
