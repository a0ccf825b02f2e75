#include "rtl/TextEncoder.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

struct TEncodingName {
    TTextEncoding Encoding;
    const char* Name;       // as messages show it
    const char* IconvName;  // as glibc's iconv_open knows it
};

constexpr TEncodingName kEncodings[] = {
    {TTextEncoding::Utf8, "UTF-8", "UTF-8"},
    {TTextEncoding::Windows1252, "windows-1252", "WINDOWS-1252"},
    {TTextEncoding::Iso8859_1, "ISO-8859-1", "ISO-8859-1"},
    {TTextEncoding::Iso8859_15, "ISO-8859-15", "ISO-8859-15"},
};

const TEncodingName& EntryOf(TTextEncoding encoding) {
    return *std::find_if(std::begin(kEncodings), std::end(kEncodings),
                         [&](const TEncodingName& entry) { return entry.Encoding == encoding; });
}

// Every encoding offered writes ASCII as it is.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<TTextEncoding> TextEncodingNamed(std::string_view name) {
    for (const TEncodingName& entry : kEncodings)
        if (SameText(name, entry.Name))
            return entry.Encoding;
    return std::nullopt;
}

const char* TextEncodingName(TTextEncoding encoding) { return EntryOf(encoding).Name; }

std::string KnownTextEncodings() {
    std::string names;
    for (const TEncodingName& entry : kEncodings)
        names += (names.empty() ? "" : ", ") + std::string(entry.Name);
    return names;
}

TTextEncoder::TTextEncoder(TTextEncoding encoding) : FEncoding(encoding) {
    if (encoding == TTextEncoding::Utf8)
        return;
    const iconv_t handle = iconv_open(EntryOf(encoding).IconvName, "UTF-8");
    if (handle == reinterpret_cast<iconv_t>(-1))
        throw Exception(std::string("The C library cannot convert UTF-8 to ") + TextEncodingName(encoding) + ".");
    FHandle.reset(handle);
}

std::int64_t TTextEncoder::TakeReplaced() { return std::exchange(FReplaced, 0); }

std::string_view TTextEncoder::Encode(std::string_view text) {
    if (!FHandle || IsAscii(text))
        return text;
    // The encodings offered write a character in one byte: never more bytes than text has.
    if (FBuffer.size() < text.size())
        FBuffer.resize(text.size());
    char* in = const_cast<char*>(text.data());  // iconv does not write through it
    size_t inLeft = text.size();
    size_t written = 0;
    for (;;) {
        char* out = FBuffer.data() + written;
        size_t outLeft = FBuffer.size() - written;
        const size_t result = iconv(FHandle.get(), &in, &inLeft, &out, &outLeft);
        written = static_cast<size_t>(out - FBuffer.data());
        if (result != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || outLeft == 0) {
            FBuffer.resize(FBuffer.size() * 2 + 16);
            continue;
        }
        // EILSEQ: a character with no form here, or bytes that are not UTF-8;
        // EINVAL: a sequence cut short by the end of the text.
        const size_t at = static_cast<size_t>(in - text.data());
        const size_t skip = Utf8SequenceAt(text, at);
        FBuffer[written++] = '?';
        ++FReplaced;
        in += skip;
        inLeft -= skip;
        iconv(FHandle.get(), nullptr, nullptr, nullptr, nullptr);
    }
    return {FBuffer.data(), written};
}

}  // namespace brevan
