// Tagged-section helpers and the section index on arbitrary text and names.
// Input: one byte giving the name length (mod 16), one byte giving Start,
// the name, then the text.
#include "query/Sections.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace brevan;

namespace {

// The section search written the slow, obvious way: test every position for
// either tag. Returns (LeftPos, Count), or (0, 0) when the search fails.
std::pair<size_t, size_t> ReferenceFind(const std::string& text, const std::string& name, size_t start) {
    const std::string upper = AnsiUpperCase(text);
    const std::string open = "<" + AnsiUpperCase(name) + ">";
    const std::string close = "</" + AnsiUpperCase(name) + ">";
    size_t b = upper.find(open, start == 0 ? 0 : start - 1);
    if (b == std::string::npos || upper.find(close, b) == std::string::npos) return {0, 0};
    long depth = 0;
    for (size_t c = b; c < upper.size(); ++c) {
        if (upper.compare(c, open.size(), open) == 0) {
            ++depth;
        } else if (upper.compare(c, close.size(), close) == 0) {
            --depth;
        }
        if (depth == 0) return {b + 1, close.size() + c - b};
    }
    return {0, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t nameLength = data[0] % 16;
    size_t start = data[1];
    if (size < 2 + nameLength) return 0;
    std::string name(reinterpret_cast<const char*>(data + 2), nameLength);
    std::string text(reinterpret_cast<const char*>(data + 2 + nameLength), size - 2 - nameLength);

    std::pair<size_t, size_t> found{0, 0};
    try {
        TSectionPos pos = FindSection(text, name, start);
        found = {pos.LeftPos, pos.Count};
    } catch (const Exception&) {
    }
    if (found != ReferenceFind(text, name, start)) std::abort();

    // An index of the text answers as the searches do, errors included.
    const TSectionIndex index(text);
    std::pair<size_t, size_t> indexed{0, 0};
    try {
        TSectionPos pos = index.Find(name, start);
        indexed = {pos.LeftPos, pos.Count};
    } catch (const Exception&) {
    }
    if (indexed != found) std::abort();
    auto exists = [&](auto&& search) -> int {
        try {
            return search() ? 1 : 0;
        } catch (const Exception&) {
            return 2;
        }
    };
    if (exists([&] { return index.Exists(name, start); }) != exists([&] { return SectionExists(text, name, start); }))
        std::abort();

    try {
        if (SectionExists(text, name, start)) {
            TSectionPos pos = FindSection(text, name, start);
            if (pos.LeftPos < 1 || pos.LeftPos - 1 + pos.Count > text.size()) std::abort();
            if (text.compare(pos.LeftPos - 1, pos.Count, pos.Section) != 0) std::abort();
        }
    } catch (const Exception&) {
    }
    try {
        GetSectionText(text, name);
    } catch (const Exception&) {
    }
    std::string copy = text;
    try {
        bool deleted = DeleteSection(copy, name);
        if (!deleted && copy != text) std::abort();
        if (deleted && copy.size() >= text.size()) std::abort();
    } catch (const Exception&) {
        // cppcheck-suppress knownConditionTrueFalse ; the call may change copy before it throws: that is what this checks
        if (copy != text) std::abort();  // a failing call leaves the text alone
    }
    return 0;
}
