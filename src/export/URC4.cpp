/*
 * Implements RC4 with a keystream drop, turning bytes in place. Each call sets up the state from
 * the key, then discards dropNumber keystream bytes, then XORs each byte of str with the next
 * keystream byte.
 */
#include "export/URC4.h"

#include <utility>

#include "rtl/Exception.h"

namespace brevan {

void TRC4::KeySchedule(std::span<const std::uint8_t> key) {
    for (int k = 0; k < 256; ++k)
        s[k] = static_cast<std::uint8_t>(k);
    int jj = 0;
    for (int k = 0; k < 256; ++k) {
        // Each key byte is used in turn and the key repeats as needed, e.g. a 5-byte key gives
        // key[k % 5].
        jj = (jj + s[k] + key[k % key.size()]) % 256;
        std::swap(s[k], s[jj]);
    }
}

std::uint8_t TRC4::NextKeyByte() {
    i = (i + 1) % 256;
    j = (j + s[i]) % 256;
    std::swap(s[i], s[j]);
    return s[(s[i] + s[j]) % 256];
}

void TRC4::EncryptString(std::span<const std::uint8_t> key, std::span<std::uint8_t> str, int dropNumber) {
    if (key.empty() || key.size() > 255)
        throw Exception("RC4 key must hold 1 to 255 bytes");
    KeySchedule(key);
    // Discarding keystream bytes first means the same key and drop count must be used to reverse
    // the output.
    for (int n = 0; n < dropNumber; ++n)
        NextKeyByte();
    for (std::uint8_t& byte : str)
        byte ^= NextKeyByte();
}

}  // namespace brevan
