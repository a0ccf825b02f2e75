// UTF-8 text to UTF-16 code units, for buffers that drivers read as wide
// characters.
#pragma once

#include <string>
#include <string_view>

namespace brevan {

// Little-endian UTF-16 bytes of a UTF-8 text; an invalid byte becomes U+FFFD.
std::string Utf8ToUtf16LE(std::string_view text);

}  // namespace brevan
