/*
 * Expands DEFINE macros in a script text, in place. Each pass cuts the first DEFINE out of the
 * text, reads its NAME, and uses CountIdentifier to check the size the replacement would give
 * before ReplaceIdentifier builds it.
 */
#include "query/Macros.h"

#include "query/Identifiers.h"
#include "query/Sections.h"
#include "rtl/Exception.h"

namespace brevan {

namespace {

std::string LimitText(size_t limit) {
    constexpr size_t MiB = 1024 * 1024;
    const std::string bytes = std::to_string(limit) + " bytes";
    // Example: the default limit of 67108864 bytes reads "64 MiB (67108864 bytes)".
    return limit % MiB == 0 ? std::to_string(limit / MiB) + " MiB (" + bytes + ")" : bytes;
}

}  // namespace

void ExpandMacros(std::string& text, size_t limit) {
    while (SectionExists(text, "DEFINE")) {
        // The DEFINE is cut out before replacing, so the loop ends once no DEFINE is left.
        std::string body = CutSection(text, "DEFINE");
        if (!SectionExists(body, "NAME"))
            throw Exception("Erro on Define name");
        const std::string macro = "#" + GetSectionText(body, "NAME");
        DeleteSection(body, "NAME");
        // A body no longer than its "#name" cannot grow the text, so the size check is skipped.
        if (body.size() > macro.size()) {
            // Counted first: a text past the limit is never built. Sizes stay
            // far below 2^64 (count <= text size, growth <= body size).
            const size_t grown = text.size() + CountIdentifier(text, macro) * (body.size() - macro.size());
            // Example: 1000 bytes with three uses of "#X" and a 10-byte body give 1000 + 3 * 8 =
            // 1024. A macro that is never used leaves grown equal to the current size and passes
            // the check.
            if (grown > limit && grown > text.size())
                throw Exception("Expanding the macro " + macro + " makes the script text " + std::to_string(grown) +
                                " bytes long, more than the " + LimitText(limit) + " a script may have");
        }
        text = ReplaceIdentifier(text, macro, body);
    }
}

}  // namespace brevan
