// UTF-8 into the encodings a text output can name, through iconv.
#include <gtest/gtest.h>

#include "rtl/TextEncoder.h"

namespace brevan {
namespace {

using enum TTextEncoding;

struct TEncodeCase {
    TTextEncoding Encoding;
    std::string Text;      // UTF-8, or bytes that should be
    std::string Bytes;     // what the encoder gives
    std::int64_t Replaced; // characters written as "?"
};

const TEncodeCase EncodeCases[] = {
    // ASCII is the same everywhere.
    {Windows1252, "Loja 1;\"x\"", "Loja 1;\"x\"", 0},
    {Iso8859_1, "Loja 1;\"x\"", "Loja 1;\"x\"", 0},
    {Iso8859_15, "", "", 0},
    // Portuguese letters: one byte each.
    {Windows1252, "Pão de açúcar", "P\xE3o de a\xE7\xFA" "car", 0},
    {Iso8859_1, "Pão de açúcar", "P\xE3o de a\xE7\xFA" "car", 0},
    {Iso8859_15, "Pão de açúcar", "P\xE3o de a\xE7\xFA" "car", 0},
    // The euro sign is in windows-1252 and ISO-8859-15, not in ISO-8859-1.
    {Windows1252, "€ 10", "\x80 10", 0},
    {Iso8859_15, "€ 10", "\xA4 10", 0},
    {Iso8859_1, "€ 10", "? 10", 1},
    {Windows1252, "ΩŠŒ€", "?\x8A\x8C\x80", 1},
    {Iso8859_15, "ΩŠŒ€", "?\xA6\xBC\xA4", 1},
    {Iso8859_1, "ΩŠŒ€", "????", 4},
    // A 4-byte character is one "?".
    {Windows1252, "a😀b", "a?b", 1},
    {Iso8859_15, "😀😀", "??", 2},
    // Bytes that are not UTF-8: one "?" each, the text around them kept.
    {Windows1252, "a\xFF\xC3" "bé", "a??b\xE9", 2},
    {Iso8859_1, "é\xC3", "\xE9?", 1},
    {Iso8859_1, "\xED\xA0\x80.", "???.", 3},  // an encoded surrogate
    // UTF-8 passes every byte on as it is.
    {Utf8, "Pão € 😀", "Pão € 😀", 0},
    {Utf8, "a\xFF", "a\xFF", 0},
};

TEST(TextEncoder, EncodesEachCase) {
    for (const TEncodeCase& c : EncodeCases) {
        TTextEncoder encoder(c.Encoding);
        EXPECT_EQ(encoder.Encode(c.Text), c.Bytes) << TextEncodingName(c.Encoding) << ": " << c.Text;
        EXPECT_EQ(encoder.Replaced(), c.Replaced) << TextEncodingName(c.Encoding) << ": " << c.Text;
    }
}

TEST(TextEncoder, CountsAcrossTextsUntilTaken) {
    TTextEncoder encoder(Iso8859_1);
    EXPECT_EQ(encoder.Encode(std::string(10000, 'x') + "€"), std::string(10000, 'x') + "?");
    EXPECT_EQ(encoder.Encode("€€ ã"), "?? \xE3");
    EXPECT_EQ(encoder.Encode("ã"), "\xE3");
    EXPECT_EQ(encoder.TakeReplaced(), 3);
    EXPECT_EQ(encoder.Replaced(), 0);
    EXPECT_EQ(encoder.Encode(std::string(5000, '\xE2') + "😀"), std::string(5001, '?'));
    EXPECT_EQ(encoder.TakeReplaced(), 5001);
}

TEST(TextEncoder, NamesWithoutRegardToCase) {
    EXPECT_EQ(TextEncodingNamed("utf-8"), Utf8);
    EXPECT_EQ(TextEncodingNamed("WINDOWS-1252"), Windows1252);
    EXPECT_EQ(TextEncodingNamed("iso-8859-1"), Iso8859_1);
    EXPECT_EQ(TextEncodingNamed("Iso-8859-15"), Iso8859_15);
    for (const char* name : {"", "latin9", "cp1252", "UTF8", " UTF-8"})
        EXPECT_EQ(TextEncodingNamed(name), std::nullopt) << name;
    EXPECT_EQ(KnownTextEncodings(), "UTF-8, windows-1252, ISO-8859-1, ISO-8859-15");
}

}  // namespace
}  // namespace brevan
