/*
 * Checks the encrypted script file format: its exact byte layout, round trips through the file
 * functions, how an encrypted file is recognized by its header, damaged and oversized streams, and
 * loading script text from plain or encrypted files. The layout test rebuilds the expected bytes
 * with zlib's compress2 and compares them byte by byte. The other tests compare against
 * EncodeBytes or the original text.
 */
#include "app/EncryptedFile.h"

#include "ErrorMessage.h"
#include "TempDir.h"
#include "rtl/Exception.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace brevan {

using test::TempDir;

TEST(EncryptedFile, LayoutIsMarkerKeyAndScrambledZlibStream) {
    TempDir dir;
    std::string plain = "<CONFIG>\r\nOUTPUTYPE=csv\r\n</CONFIG>\r\n";
    std::string file = dir.Write("a.etl", plain);
    EncodeFile(file, file);
    std::string encrypted = TempDir::Read(file);

    // Builds the expected form: compress with the default level, then write 0x78, the stream's
    // first byte k, and the remaining bytes each XORed with k. The file is therefore one byte
    // longer than the stream.
    uLongf size = compressBound(plain.size());
    std::string stream(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                        reinterpret_cast<const Bytef*>(plain.data()), plain.size(), Z_DEFAULT_COMPRESSION),
              Z_OK);
    stream.resize(size);
    ASSERT_EQ(encrypted.size(), stream.size() + 1);
    EXPECT_EQ(static_cast<unsigned char>(encrypted[0]), 0x78);
    auto k = static_cast<unsigned char>(stream[0]);
    EXPECT_EQ(static_cast<unsigned char>(encrypted[1]), k);
    for (size_t i = 1; i < stream.size(); ++i) {
        ASSERT_EQ(static_cast<unsigned char>(encrypted[i + 1]), static_cast<unsigned char>(stream[i]) ^ k) << i;
    }
}

TEST(EncryptedFile, EncryptThenDecryptGivesBackTheBytes) {
    TempDir dir;
    // Holds a NUL, 0xFF, CRLF and non-ASCII bytes. The explicit length 10 keeps the string from
    // being cut at the embedded NUL.
    std::string plain("a\0b\xFF\r\nção", 10);
    std::string file = dir.Write("a.etl", plain);
    EncodeFile(file, file);
    EXPECT_NE(TempDir::Read(file), plain);
    DecodeFileInPlace(file);
    EXPECT_EQ(TempDir::Read(file), plain);
}

TEST(EncryptedFile, AFileIsTakenAsEncryptedByItsWholeHeader) {
    TempDir dir;
    // Includes an empty text and plain texts that begin with 'x' (byte 0x78) or contain more 0x78
    // bytes, so a file is not taken as encrypted by its first byte alone. Each is encoded twice,
    // the second time untouched, and decoded twice.
    for (const std::string plain : {"x", "xx", "x marks the spot", "x\x78\x01\x02\x03", "x\x78\x9c", ""}) {
        SCOPED_TRACE(plain);
        std::string file = dir.Write("x.etl", plain);
        EncodeFile(file, file);
        std::string encrypted = TempDir::Read(file);
        EXPECT_EQ(encrypted, EncodeBytes(plain));
        EXPECT_TRUE(HasEncryptedHeader(encrypted));
        EncodeFile(file, file);  // already encrypted: untouched
        EXPECT_EQ(TempDir::Read(file), encrypted);
        DecodeFileInPlace(file);
        EXPECT_EQ(TempDir::Read(file), plain);
        DecodeFileInPlace(file);  // plain: untouched
        EXPECT_EQ(TempDir::Read(file), plain);
    }
    std::string output = "kept";
    // A plain file makes DecodeToStream return false and leaves the output string as it was.
    EXPECT_FALSE(DecodeToStream(dir.Write("p.etl", "plain"), output));
    EXPECT_EQ(output, "kept");
}

TEST(EncryptedFile, DamagedStreamsRaiseTheDecompressionError) {
    TempDir dir;
    // Truncated streams report an unexpected end, and data after a complete stream is reported as
    // such. For the flipped byte only the common prefix is checked. In every case the file keeps
    // its damaged bytes.
    std::string good = EncodeBytes(std::string(1000, 'a'));
    std::string flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
    const std::pair<std::string, std::string> cases[] = {
        {good.substr(0, good.size() / 2), "Decompression error: unexpected end of data"},
        {good.substr(0, 3), "Decompression error: unexpected end of data"},
        {flipped, "Decompression error: "},
        {good + "junk", "Decompression error: data after the end of the stream"},
        {good + good, "Decompression error: data after the end of the stream"},
    };
    for (const auto& [damaged, message] : cases) {
        dir.Write("bad.etl", damaged);
        std::string error = test::MessageOf([&] { DecodeFileInPlace(dir.File("bad.etl")); });
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_EQ(TempDir::Read(dir.File("bad.etl")), damaged);
    }
}

TEST(EncryptedFile, DecodedSizeIsCapped) {
    std::string encrypted = EncodeBytes(std::string(5000, 'a'));
    // The cap is inclusive: 5000 bytes decode under a cap of 5000, while a cap of 4999 throws a
    // message that names the cap.
    EXPECT_EQ(DecodeBytes(encrypted, 5000), std::string(5000, 'a'));
    EXPECT_EQ(test::MessageOf([&] { DecodeBytes(encrypted, 4999); }), "File too large: it decodes to more than 4999 bytes");
}

TEST(EncryptedFile, LoadScriptTextReadsBothForms) {
    TempDir dir;
    std::string plain = dir.Write("p.etl", "linha 1\nação\r\nfim");
    // Lone LF becomes CRLF and a final CRLF is added.
    EXPECT_EQ(LoadScriptText(plain), "linha 1\r\nação\r\nfim\r\n");
    std::string cp1252 = dir.Write("w.etl", "a\xE7\xE3o");
    // The single bytes 0xE7 and 0xE3, which are not valid UTF-8, come back as ç and ã.
    EXPECT_EQ(LoadScriptText(cp1252), "ação\r\n");
    std::string encrypted = dir.Write("e.etl", "select 1\r\nfrom x\r\n");
    EncodeFile(encrypted, encrypted);
    EXPECT_EQ(LoadScriptText(encrypted), "select 1\r\nfrom x\r\n");
    EXPECT_THROW(LoadScriptText(dir.File("missing.etl")), EFileError);
}

}  // namespace brevan
