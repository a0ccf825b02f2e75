// SHA-512 (FIPS 180-4), computed by OpenSSL.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace brevan {

using TSHA512Digest = std::array<std::uint8_t, 64>;

class TSHA512 {
public:
    TSHA512();
    ~TSHA512();
    TSHA512(const TSHA512&) = delete;
    TSHA512& operator=(const TSHA512&) = delete;

    // Starts a new message (the constructor already did).
    void Init();
    void Update(std::span<const std::uint8_t> bytes);
    void Update(std::string_view bytes);
    TSHA512Digest Final();

private:
    struct TContext;
    std::unique_ptr<TContext> FContext;
};

// The digest of one message.
TSHA512Digest SHA512Of(std::string_view bytes);

}  // namespace brevan
