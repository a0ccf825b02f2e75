// Texts of the XML data file: element content in ISO-8859-1, element names,
// Base64.
#include "export/UXMLDatabase.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// The numeric reference of U+FFFD, written in place of characters that XML cannot hold.
constexpr std::string_view kReplacement = "&#65533;";

// The code point at i and its byte count; an invalid byte gives U+FFFD.
char32_t DecodeAt(std::string_view text, size_t i, size_t& length) {
    const auto byte = static_cast<unsigned char>(text[i]);
    length = Utf8SequenceAt(text, i);
    if (byte < 0x80)
        return byte;
    if (length == 1)
        return 0xFFFD;
    // Keeps the payload bits of the lead byte: 0x1F for 2 bytes, 0x0F for 3 and 0x07 for 4. For
    // "é" (C3 A9), 0xC3 & 0x1F = 3, and (3 << 6) | 0x29 = 0xE9.
    char32_t cp = byte & (0xFF >> (length + 1));
    for (size_t k = 1; k < length; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return cp;
}

void AppendReference(std::string& out, char32_t cp) {
    out += "&#";
    out += std::to_string(static_cast<std::uint32_t>(cp));
    out += ';';
}

bool IsNameStart(char32_t c) {
    // Accepts ASCII letters, ':' and '_', and the Latin-1 letters only, leaving out 0xD7 and 0xF7.
    // No code point above 0xFF qualifies.
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF);
}

bool IsNameChar(char32_t c) {
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7;
}

}  // namespace

// Characters of ISO-8859-1 are written as its bytes, others as references;
// the C1 controls as references too, so that no reader takes them for
// Windows-1252 characters.
void AppendXMLText(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const char32_t cp = DecodeAt(text, i, length);
        i += length;
        switch (cp) {
            // Only &, < and > are escaped; quotes stay as they are.
            case '&': out += "&amp;"; continue;
            case '>': out += "&gt;"; continue;
            case '<': out += "&lt;"; continue;
            case '\t': case '\n': case '\r': out += static_cast<char>(cp); continue;
            default: break;
        }
        // Controls other than tab, LF and CR, surrogates, and U+FFFE and U+FFFF all become
        // &#65533;. 0x7F through 0x9F and anything above 0xFF become references, so U+20AC is
        // written as "&#8364;".
        if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            out += kReplacement;
        else if (cp < 0x7F || (cp >= 0xA0 && cp <= 0xFF))
            out += static_cast<char>(cp);
        else
            AppendReference(out, cp);
    }
}

// Every code point must be a name character, and all of these are at most 0xFF. The result is
// therefore Latin-1 bytes: "Ä" (C3 84) becomes the single byte 0xC4.
std::string XMLElementName(const std::string& name, const char* what) {
    std::string bytes;
    for (size_t i = 0; i < name.size();) {
        size_t length = 1;
        const char32_t cp = DecodeAt(name, i, length);
        // i == 0 tests the first code point, because i is a byte offset that is still at the
        // start.
        const bool valid = (i == 0 ? IsNameStart(cp) : IsNameChar(cp)) && !(length == 1 && cp == 0xFFFD);
        if (!valid)
            throw Exception(std::string(what) + " \"" + name + "\" cannot be written as an XML element name.");
        bytes += static_cast<char>(cp);
        i += length;
    }
    if (bytes.empty())
        throw Exception(std::string(what) + " \"\" cannot be written as an XML element name.");
    return bytes;
}

// Standard Base64 with '=' padding. A CR LF is inserted before every 77th output character, so
// output of exactly 76 characters ends without a break.
void AppendBase64(std::string& out, std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    constexpr size_t kLine = 76;
    size_t column = 0;
    auto put = [&](char c) {
        if (column == kLine) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k)
            put(k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=');
    }
}

}  // namespace brevan
