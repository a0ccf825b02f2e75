// The translation of interface texts. Until dictionaries are loaded, a text
// translates to itself.
#pragma once

#include <string>
#include <string_view>

namespace brevan {

inline std::string Translate(std::string_view text) { return std::string(text); }

}  // namespace brevan
