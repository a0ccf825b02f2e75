// Text leaving the program in an encoding other than UTF-8: the encodings an
// output can name, and a converter from UTF-8 into one of them through the C
// library's iconv, without transliteration.
#pragma once

#include <cstdint>
#include <iconv.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace brevan {

enum class TTextEncoding { Utf8, Windows1252, Iso8859_1, Iso8859_15 };

// The encoding a name means, without regard to case; nothing for any other name.
std::optional<TTextEncoding> TextEncodingNamed(std::string_view name);
// The name messages show: "UTF-8", "windows-1252", "ISO-8859-1", "ISO-8859-15".
const char* TextEncodingName(TTextEncoding encoding);
// Every name, as a message lists them: "UTF-8, windows-1252, ISO-8859-1, ISO-8859-15".
std::string KnownTextEncodings();

// Converts UTF-8 text into one encoding, a text at a time. A character that
// has no form in the encoding becomes one "?", and so does each byte that
// does not start a valid UTF-8 sequence; both are counted. For UTF-8 the text
// is passed on as it is, unchecked.
class TTextEncoder {
public:
    explicit TTextEncoder(TTextEncoding encoding = TTextEncoding::Utf8);

    TTextEncoding Encoding() const { return FEncoding; }
    // The bytes of text in the encoding. The view is valid until the next call
    // and while text lives (for UTF-8 and ASCII it is text itself).
    std::string_view Encode(std::string_view text);
    // The characters written as "?" since the encoder was made or last asked
    // with TakeReplaced, which starts the count again.
    std::int64_t Replaced() const { return FReplaced; }
    std::int64_t TakeReplaced();

private:
    struct TIconvClose {
        void operator()(iconv_t handle) const { iconv_close(handle); }
    };
    using TIconvHandle = std::unique_ptr<std::remove_pointer_t<iconv_t>, TIconvClose>;

    TTextEncoding FEncoding;
    TIconvHandle FHandle;  // none for UTF-8
    std::string FBuffer;   // reused from text to text
    std::int64_t FReplaced = 0;
};

}  // namespace brevan
