#include "app/EncryptedFile.h"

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

    uLongf size = compressBound(plain.size());
    std::string stream(size, '\0');
    compress2(reinterpret_cast<Bytef*>(stream.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
              plain.size(), Z_DEFAULT_COMPRESSION);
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
    std::string plain("a\0b\xFF\r\nção", 10);
    std::string file = dir.Write("a.etl", plain);
    EncodeFile(file, file);
    EXPECT_NE(TempDir::Read(file), plain);
    DecodeFileInPlace(file);
    EXPECT_EQ(TempDir::Read(file), plain);
}

TEST(EncryptedFile, FilesInTheOtherFormAreLeftUntouched) {
    TempDir dir;
    std::string startsWithX = dir.Write("x.etl", "x marks the spot");
    EncodeFile(startsWithX, startsWithX);
    EXPECT_EQ(TempDir::Read(startsWithX), "x marks the spot");

    std::string plain = dir.Write("p.etl", "plain");
    std::string output = "kept";
    EXPECT_FALSE(DecodeToStream(plain, output));
    EXPECT_EQ(output, "kept");
    DecodeFileInPlace(plain);
    EXPECT_EQ(TempDir::Read(plain), "plain");

    std::string empty = dir.Write("e.etl", "");
    EncodeFile(empty, empty);
    DecodeFileInPlace(empty);
    EXPECT_EQ(TempDir::Read(empty), "");
}

TEST(EncryptedFile, DamagedStreamsRaiseTheDecompressionError) {
    TempDir dir;
    std::string file = dir.Write("a.etl", std::string(1000, 'a'));
    EncodeFile(file, file);
    std::string good = TempDir::Read(file);
    for (const std::string& damaged : {good.substr(0, good.size() / 2), std::string("x"), std::string("x\x78\x01\x02\x03")}) {
        dir.Write("bad.etl", damaged);
        try {
            DecodeFileInPlace(dir.File("bad.etl"));
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Decompression error: ", 0), 0u) << e.what();
        }
        EXPECT_EQ(TempDir::Read(dir.File("bad.etl")), damaged);
    }
}

TEST(EncryptedFile, LoadScriptTextReadsBothForms) {
    TempDir dir;
    std::string plain = dir.Write("p.etl", "linha 1\nação\r\nfim");
    EXPECT_EQ(LoadScriptText(plain), "linha 1\r\nação\r\nfim\r\n");
    std::string cp1252 = dir.Write("w.etl", "a\xE7\xE3o");
    EXPECT_EQ(LoadScriptText(cp1252), "ação\r\n");
    std::string encrypted = dir.Write("e.etl", "select 1\r\nfrom x\r\n");
    EncodeFile(encrypted, encrypted);
    EXPECT_EQ(LoadScriptText(encrypted), "select 1\r\nfrom x\r\n");
    EXPECT_THROW(LoadScriptText(dir.File("missing.etl")), EFileError);
}

}  // namespace brevan
