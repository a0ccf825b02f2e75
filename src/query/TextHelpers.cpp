/*
 * Copies text minus NUL, tab, LF, CR and space bytes, keeping other bytes in order.
 */
#include "query/TextHelpers.h"

namespace brevan {

std::string StripBlanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c != '\0' && c != '\t' && c != '\n' && c != '\r' && c != ' ') out += c;
    }
    return out;
}

}  // namespace brevan
