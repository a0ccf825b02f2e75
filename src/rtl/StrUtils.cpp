/*
 * Gives byte-oriented helpers over UTF-8 strings. Case changes rewrite ASCII letters and the
 * second byte of 0xC3-led Latin-1 letters in place, so lengths never change. Case-insensitive
 * comparison and search work on upper-cased copies, and their byte offsets still apply to the
 * original. Utf8SequenceAt decodes and checks one code point; the validity test, the length,
 * offset, copy and cut helpers are built on it. DecodeTextBytes picks among the UTF-16,
 * Windows-1252 and plain UTF-8 paths, and AppendUtf8 writes every converted code point.
 */
#include "rtl/StrUtils.h"

#include "rtl/Exception.h"

#include <algorithm>

namespace brevan {

namespace {

// Second byte of a two-byte UTF-8 Latin-1 letter starting with 0xC3:
// 0x80..0x9E upper case (0x97 is the multiplication sign), 0xA0..0xBE lower
// case (0xB7 is the division sign). 0x9F is sharp s, 0xBF is y with diaeresis.
bool IsLatin1Upper(unsigned char second) { return second >= 0x80 && second <= 0x9E && second != 0x97; }
// Both tests take only the second byte; ChangeCase checks that the first is 0xC3.
bool IsLatin1Lower(unsigned char second) { return second >= 0xA0 && second <= 0xBE && second != 0xB7; }

template <bool Upper, bool Latin1>
std::string ChangeCase(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (Upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) {
            // ASCII cases differ by 32: 'a' (0x61) becomes 'A' (0x41).
            out[i] = static_cast<char>(Upper ? c - 32 : c + 32);
        } else if (Latin1 && c == 0xC3 && i + 1 < out.size()) {
            auto d = static_cast<unsigned char>(out[i + 1]);
            if (Upper ? IsLatin1Lower(d) : IsLatin1Upper(d)) {
                // é is C3 A9 and É is C3 89: the second byte moves by 0x20, and the lead byte
                // stays.
                out[i + 1] = static_cast<char>(Upper ? d - 0x20 : d + 0x20);
            }
            // The second byte is stepped over, so it is never tested as a lead; a 0xC3 at the very
            // end is left as it is.
            ++i;
        }
    }
    return out;
}

size_t SequenceLength(unsigned char lead) {
    // Lead bytes 0xC0..0xDF start 2-byte sequences, 0xE0..0xEF 3-byte ones and 0xF0..0xF7 4-byte
    // ones.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;  // stray continuation or invalid lead byte: counts alone
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

std::string_view TrimView(std::string_view s) {
    size_t first = 0;
    size_t end = s.size();
    while (first < end && IsBlankByte(s[first])) ++first;
    while (end > first && IsBlankByte(s[end - 1])) --end;
    return s.substr(first, end - first);
}

std::string TrimLeft(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlankByte(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && IsBlankByte(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

bool IsBlank(std::string_view s) { return std::all_of(s.begin(), s.end(), IsBlankByte); }

std::string UpperCase(std::string_view s) { return ChangeCase<true, false>(s); }
std::string LowerCase(std::string_view s) { return ChangeCase<false, false>(s); }
std::string AnsiUpperCase(std::string_view s) { return ChangeCase<true, true>(s); }
std::string AnsiLowerCase(std::string_view s) { return ChangeCase<false, true>(s); }

int CompareText(std::string_view a, std::string_view b) {
    // Ordering compares the bytes of the upper-cased copies, so "abc" and "ABC" compare equal.
    return AnsiUpperCase(a).compare(AnsiUpperCase(b));
}

bool SameText(std::string_view a, std::string_view b) {
    // Case changes keep lengths, so texts of different sizes can be rejected before any copy is
    // made.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

size_t PosText(std::string_view needle, std::string_view haystack, size_t from) {
    // A start past the end returns npos, where find on the copy would also do so.
    if (from > haystack.size()) return std::string::npos;
    return AnsiUpperCase(haystack).find(AnsiUpperCase(needle), from);
}

bool ContainsText(std::string_view haystack, std::string_view needle) {
    return PosText(needle, haystack) != std::string::npos;
}

bool StartsText(std::string_view prefix, std::string_view s) {
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view suffix, std::string_view s) {
    return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

std::string StringReplace(std::string_view s, std::string_view from, std::string_view to, bool replaceAll,
                          bool ignoreCase) {
    // An empty pattern would match at every position without advancing, so the text is returned
    // unchanged.
    if (from.empty()) return std::string(s);
    // Only a search without regard to case needs an upper-cased copy.
    const std::string upper = ignoreCase ? AnsiUpperCase(s) : std::string();
    const std::string_view searched = ignoreCase ? std::string_view(upper) : s;
    const std::string pattern = ignoreCase ? AnsiUpperCase(from) : std::string(from);
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t hit = searched.find(pattern, start);
        if (hit == std::string::npos) break;
        // The hit was found in the upper-cased copy, but the same offsets slice the original s
        // because both have one length. For "aXa", "x" -> "yy" with ignoreCase, the result is
        // "ayya".
        out.append(s.substr(start, hit - start)).append(to);
        // The search resumes after the match, so matches never overlap and replaced text is never
        // searched again.
        start = hit + from.size();
        if (!replaceAll) break;
    }
    out.append(s.substr(start));
    return out;
}

void ReplaceSameLength(std::string& text, std::string_view from, std::string_view to, bool ignoreCase) {
    if (from.empty() || from.size() != to.size()) throw Exception("ReplaceSameLength: the texts differ in length");
    const auto equal = [ignoreCase](char a, char b) {
        const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        return ignoreCase ? fold(a) == fold(b) : a == b;
    };
    // The search resumes after each replaced stretch: in "aaa", "aa" -> "bb" gives "bba".
    for (auto at = text.begin(); (at = std::search(at, text.end(), from.begin(), from.end(), equal)) != text.end();
         at += static_cast<std::ptrdiff_t>(from.size()))
        std::copy(to.begin(), to.end(), at);
}

std::vector<std::string> SplitString(std::string_view s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Running to i == size closes the last part: "a,,b" gives a, "", b, and "a," gives a and "".
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == separator) {
            parts.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string JoinStrings(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.append(separator);
        out.append(parts[i]);
    }
    return out;
}

size_t Utf8SequenceAt(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = SequenceLength(c);
    if (n == 1 || i + n > s.size()) return 1;
    // 0x7F >> n keeps the payload bits of the lead: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. The
    // caller must pass i < s.size().
    char32_t cp = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        auto d = static_cast<unsigned char>(s[i + k]);
        if (!IsContinuation(d)) return 1;
        cp = (cp << 6) | (d & 0x3F);
    }
    static const char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms are rejected: C0 80 decodes to 0, below the 2-byte minimum of 0x80, so it
    // counts as 1. Surrogates and values above 0x10FFFF count as 1 too.
    if (cp < kMinimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
    return n;
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = Utf8SequenceAt(s, i);
        // A single byte is valid only when it is ASCII; a lone lead or continuation byte fails.
        if (n == 1 && static_cast<unsigned char>(s[i]) >= 0x80) return false;
        i += n;
    }
    return true;
}

size_t Utf8Length(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += Utf8SequenceAt(s, i)) ++count;
    return count;
}

size_t Utf8Offset(std::string_view s, size_t charIndex) {
    size_t i = 0;
    // Once the index passes the last character the offset stops at s.size().
    for (; i < s.size() && charIndex > 0; --charIndex) i += Utf8SequenceAt(s, i);
    return i;
}

std::string Utf8Copy(std::string_view s, size_t start, size_t count) {
    size_t from = Utf8Offset(s, start);
    std::string_view rest = s.substr(from);
    // The count is measured inside the rest, so start and count are both in code points.
    size_t to = count == std::string::npos ? rest.size() : Utf8Offset(rest, count);
    return std::string(rest.substr(0, to));
}

size_t Utf8SafeCut(std::string_view s, size_t maxBytes) {
    if (maxBytes >= s.size()) return s.size();
    size_t cut = maxBytes;
    while (cut > 0 && IsContinuation(static_cast<unsigned char>(s[cut]))) --cut;
    return cut;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp1252ToUtf8(std::string_view s) {
    // 0x80..0x9F of Windows-1252; 0 marks the five unassigned bytes, which
    // are kept as the C1 control characters of the same number.
    static const char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        char32_t cp = b;
        // Every byte outside 0x80..0x9F keeps its own value as a code point: 0xE9 becomes U+00E9,
        // written as C3 A9.
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0) cp = kHigh[b - 0x80];
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](size_t i) -> char32_t {
        auto a = static_cast<unsigned char>(bytes[i]);
        auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // An odd trailing byte forms no unit and is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // A high and a low surrogate combine: D83D DE00 gives 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600, written as 4 bytes.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;  // lone surrogate
        AppendUtf8(out, unit);
    }
    return out;
}

std::string DecodeTextBytes(std::string_view bytes) {
    // Byte-order marks are checked before the validity test. Text after a UTF-8 mark is kept
    // without checking.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
    if (bytes.substr(0, 2) == "\xFF\xFE") return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.substr(0, 2) == "\xFE\xFF") return Utf16ToUtf8(bytes.substr(2), true);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF counts as one break, so "a\r\nb\n" gives a and b; "a\n\nb" gives a, "" and b,
            // and an empty text gives no lines.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string CrLfLines(std::string text) {
    // A lone CR or LF gains one byte, a last line without a break two; a
    // text that gains nothing is already in the form.
    size_t grown = text.size();
    // The first pass only counts bytes: "a\nb" grows from 3 by 1 for the LF and by 2 for the open
    // last line, to 6.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else if (text[i] == '\r' || text[i] == '\n')
            ++grown;
    }
    const bool lastLineOpen = !text.empty() && text.back() != '\r' && text.back() != '\n';
    if (lastLineOpen) grown += 2;
    // "a\r\n" grows by nothing and is returned as it came, moved rather than copied.
    if (grown == text.size()) return text;
    std::string out;
    out.reserve(grown);
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        // Each break of any kind is written as CR LF, with a CR LF pair consumed as one.
        out.append(text, start, i - start).append("\r\n");
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (lastLineOpen) out.append(text, start, std::string::npos).append("\r\n");
    return out;
}

}  // namespace brevan
