// Strict XML reader, the writer and the text helpers on arbitrary text.
#include "query/TextHelpers.h"
#include "query/XML.h"
#include "rtl/Exception.h"
#include "rtl/ISODateTime.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace brevan;

// Each input gets the same passes. Reader failures may only surface as library exceptions, and the
// escape round trip must hold for every byte string.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        // True selects the strict reader. A null root skips the writer calls, and an Exception
        // from any of these calls counts as rejected input, not a failure.
        if (auto root = ReadXML(text, true)) {
            root->AsString(false);
            root->AsString(true);
            root->Child("a\\b");
        }
    } catch (const Exception&) {
    }
    // Escaping and then unescaping must give back the input byte for byte, or the run aborts.
    if (XMLUnescape(XMLEscape(text)) != text) std::abort();
    IsISODateTime(text);
    StripBlanks(text);
    return 0;
}
