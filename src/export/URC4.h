// RC4 with an initial keystream drop: the cipher of upload bodies.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace brevan {

class TRC4 {
public:
    // Encrypts (or decrypts: the operation is its own inverse) str in place
    // under key (1 to 255 bytes) after discarding dropNumber keystream bytes.
    // A TRC4 serves one call: its indices start at 0 when it is created.
    void EncryptString(std::span<const std::uint8_t> key, std::span<std::uint8_t> str, int dropNumber);

private:
    void KeySchedule(std::span<const std::uint8_t> key);
    std::uint8_t NextKeyByte();

    std::array<std::uint8_t, 256> s{};
    std::int32_t i = 0;
    std::int32_t j = 0;
};

}  // namespace brevan
