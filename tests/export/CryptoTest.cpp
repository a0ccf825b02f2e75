// RC4 with a keystream drop and SHA-512 against published vectors, and the
// upload key derived from a salt and a password.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/HttpUpload.h"
#include "export/SHA512.h"
#include "export/URC4.h"

namespace brevan {
namespace {

// Copies the characters as bytes, without a terminator.
std::vector<std::uint8_t> Bytes(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Writes two lowercase hex digits per byte, high nibble first; for example, byte 0x1f gives "1f".
std::string Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

// data is taken by value and encrypted in place, so the caller's vector is unchanged. drop is the
// number of keystream bytes skipped before XORing.
std::vector<std::uint8_t> Encrypt(const std::vector<std::uint8_t>& key, std::vector<std::uint8_t> data, int drop) {
    TRC4().EncryptString(key, data, drop);
    return data;
}

struct TRC4Case {
    std::vector<std::uint8_t> Key;
    std::vector<std::uint8_t> Plain;
    int Drop;
    const char* Cipher;
};

// The first three cases use no drop. The RFC 6229 pair shows that a drop of 3072 gives the
// keystream at offset 3072.
TEST(RC4Test, PublishedVectors) {
    const std::vector<std::uint8_t> rfc6229Key = {1, 2, 3, 4, 5};
    const TRC4Case cases[] = {
        {Bytes("Key"), Bytes("Plaintext"), 0, "bbf316e8d940af0ad3"},
        {Bytes("Wiki"), Bytes("pedia"), 0, "1021bf0420"},
        {Bytes("Secret"), Bytes("Attack at dawn"), 0, "4543cb48deea40ac797757fb1333"},
        // RFC 6229, 40-bit key: keystream at offsets 0 and 3072.
        {rfc6229Key, std::vector<std::uint8_t>(16), 0, "b2396305f03dc027ccc3524a0a1118a8"},
        {rfc6229Key, std::vector<std::uint8_t>(16), 3072, "ec0e11c479dc329dc8da7968fe965681"},
    };
    for (const TRC4Case& c : cases)
        EXPECT_EQ(Hex(Encrypt(c.Key, c.Plain, c.Drop)), c.Cipher) << "drop " << c.Drop;
}

// Encrypting zeros with no drop yields the raw keystream, since zero XOR k is k. Data encrypted
// with drop d must then equal the data XOR keystream bytes d onward. The drops straddle the
// 256-byte state size.
TEST(RC4Test, DropSkipsTheFirstKeystreamBytes) {
    const auto key = Bytes("a 64-byte key is what the upload uses; any length 1..255 works");
    const auto data = Bytes("some data to hide");
    for (int drop : {1, 255, 256, 3072}) {
        // Asks for drop + n bytes so that the n bytes after the drop exist.
        const auto keystream = Encrypt(key, std::vector<std::uint8_t>(drop + data.size()), 0);
        std::vector<std::uint8_t> expected(data);
        // expected[k] is data[k] XOR keystream[drop + k].
        for (size_t k = 0; k < data.size(); ++k)
            expected[k] ^= keystream[drop + k];
        EXPECT_EQ(Encrypt(key, data, drop), expected) << drop;
    }
}

// Encrypting twice with the same key and drop returns the input, because RC4 is an XOR with a
// fixed keystream.
TEST(RC4Test, IsItsOwnInverseAndLeavesEmptyDataAlone) {
    const auto key = Bytes("k");
    const auto data = Bytes("round trip");
    EXPECT_EQ(Encrypt(key, Encrypt(key, data, 3072), 3072), data);
    // Empty data stays empty even with a drop.
    EXPECT_TRUE(Encrypt(key, {}, 3072).empty());
}

struct TDigestCase {
    std::string Message;
    const char* Digest;
};

// SHA-512 pads with one 0x80 byte and a 16-byte length. 111 + 1 + 16 = 128 bytes fits one final
// block, while 112 bytes needs a second one.
TEST(SHA512Test, PublishedDigests) {
    const TDigestCase cases[] = {
        {"", "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"abc", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        // One final block and two final blocks.
        {std::string(111, 'a'), "fa9121c7b32b9e01733d034cfc78cbf67f926c7ed83e82200ef86818196921760b4beff48404df811b953828274461673c68d04e297b0eb7b2b4d60fc6b566a2"},
        {std::string(112, 'a'), "c01d080efd492776a1c43bd23dd99d0a2e626d481e16782e75d54c2503b5dc32bd05f0f1ba33e568b88fd2d970929b719ecbb152f58f130a407c8830604b70ca"},
    };
    for (const TDigestCase& c : cases)
        EXPECT_EQ(Hex(SHA512Of(c.Message)), c.Digest) << c.Message.size() << " bytes";
}

// 1000 bytes are fed in 7-byte pieces, the last one 6 bytes. The pieces never line up with the
// 128-byte blocks, so Update must buffer across calls.
TEST(SHA512Test, UpdatesInPiecesGiveTheWholeMessagesDigest) {
    const std::string message(1000, 'x');
    TSHA512 sha;
    // substr clamps at the end, so the last piece is shorter.
    for (size_t at = 0; at < message.size(); at += 7)
        sha.Update(std::string_view(message).substr(at, 7));
    EXPECT_EQ(sha.Final(), SHA512Of(message));
}

// The salt holds bytes 1, 2, 3 and so on in order. UploadKey is checked on an empty password, an
// ASCII one and one with non-ASCII UTF-8 bytes.
TEST(UploadKeyTest, SaltFollowedByThePasswordsUtf8Bytes) {
    TSalt salt{};
    for (size_t k = 0; k < salt.size(); ++k)
        salt[k] = static_cast<std::uint8_t>(k + 1);
    const TDigestCase cases[] = {
        {"", "191aba2aab49306295fb13197d37565e19b92143fa829686a1263becbf9be9a7f8c5cb98d2006a441908260061019d6ac497f48c6297a07e037eefca9c5d15f8"},
        {"secret", "463b0e4c450475495f17a2e2923845cdc02dbe623d961a7ac0e65ca4cd37d85a21d59f2568ef943525629f5e25d709b60b41df805c49275306e54f3c3a273db7"},
        {"s\xC3\xAAnha", "4e81263566864f68fc1f91ff705dbf75cf1682fbec3ca8b194de55caf0e6cf70cfd18aa6e986958cf145b0aba78ef7a9bc57d80141bef4a80677dd36edba110d"},
    };
    for (const TDigestCase& c : cases)
        EXPECT_EQ(Hex(UploadKey(salt, c.Message)), c.Digest) << c.Message;
    // SaltText is the salt in hex, two digits per byte: bytes 1 to 4 give "01020304", and 256
    // characters means a 128-byte salt.
    EXPECT_EQ(SaltText(salt).substr(0, 8), "01020304");
    EXPECT_EQ(SaltText(salt).size(), 256u);
}

// Two draws must differ, and every byte must lie in 1..254.
TEST(UploadKeyTest, SaltsAreFreshAndAvoidZeroAnd255) {
    const TSalt first = DrawSalt();
    const TSalt second = DrawSalt();
    EXPECT_NE(first, second);
    for (const TSalt& salt : {first, second})
        for (std::uint8_t byte : salt) {
            EXPECT_GE(byte, 1);
            EXPECT_LE(byte, 254);
        }
}

}  // namespace
}  // namespace brevan
