/*
 * Wraps an OpenSSL EVP digest context for SHA-512: the constructor allocates and initialises it,
 * each Update feeds bytes to it, and Final writes the 64-byte digest. Any OpenSSL call that does
 * not return 1 becomes an Exception naming its step.
 */
#include "export/SHA512.h"

#include <openssl/evp.h>

#include "rtl/Exception.h"

namespace brevan {

struct TSHA512::TContext {
    struct TFree {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    std::unique_ptr<EVP_MD_CTX, TFree> Handle{EVP_MD_CTX_new()};
};

namespace {

void Check(int result, const char* operation) {
    if (result != 1)
        throw Exception(std::string("SHA-512: ") + operation + " failed");
}

}  // namespace

TSHA512::TSHA512() : FContext(std::make_unique<TContext>()) {
    if (!FContext->Handle)
        throw Exception("SHA-512: out of memory");
    Init();
}

TSHA512::~TSHA512() = default;

void TSHA512::Init() {
    Check(EVP_DigestInit_ex(FContext->Handle.get(), EVP_sha512(), nullptr), "init");
}

void TSHA512::Update(std::span<const std::uint8_t> bytes) {
    Check(EVP_DigestUpdate(FContext->Handle.get(), bytes.data(), bytes.size()), "update");
}

void TSHA512::Update(std::string_view bytes) {
    Check(EVP_DigestUpdate(FContext->Handle.get(), bytes.data(), bytes.size()), "update");
}

// Once Final has run, call Init before hashing another message with the same object.
TSHA512Digest TSHA512::Final() {
    TSHA512Digest digest{};
    unsigned int length = 0;
    Check(EVP_DigestFinal_ex(FContext->Handle.get(), digest.data(), &length), "final");
    // Guards the fixed 64-byte array against a digest of any other size.
    if (length != digest.size())
        throw Exception("SHA-512: unexpected digest length");
    return digest;
}

TSHA512Digest SHA512Of(std::string_view bytes) {
    TSHA512 sha;
    sha.Update(bytes);
    return sha.Final();
}

}  // namespace brevan
