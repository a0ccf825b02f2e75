// Tagged-section helpers on arbitrary text and names. Input: one byte giving
// the name length (mod 16), one byte giving Start, the name, then the text.
#include "query/Sections.h"
#include "rtl/Exception.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace brevan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t nameLength = data[0] % 16;
    size_t start = data[1];
    if (size < 2 + nameLength) return 0;
    std::string name(reinterpret_cast<const char*>(data + 2), nameLength);
    std::string text(reinterpret_cast<const char*>(data + 2 + nameLength), size - 2 - nameLength);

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
        if (copy != text) std::abort();  // a failing call leaves the text alone
    }
    return 0;
}
