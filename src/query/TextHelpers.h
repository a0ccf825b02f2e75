// Text helpers of the XML tree: blank stripping.
#pragma once

#include <string>
#include <string_view>

namespace brevan {

// S without the characters 0, 9 (tab), 10 (LF), 13 (CR) and 32 (blank).
std::string StripBlanks(std::string_view s);

}  // namespace brevan
