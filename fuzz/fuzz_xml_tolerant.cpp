// Tolerant XML reader (hand-written declaration blocks) and the writer.
#include "query/XML.h"
#include "rtl/Exception.h"

#include <cstdint>
#include <string>

using namespace brevan;

namespace {

// Recursively checks that each child names this node as its parent and reports its own position
// among the children. Any mismatch traps at once.
void Walk(const TXMLNode& node) {
    for (int i = 0; i < node.ChildCount(); ++i) {
        const TXMLNode* child = node.Child(i);
        if (child->Parent() != &node || child->Index() != i) __builtin_trap();
        Walk(*child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        // False selects the tolerant reader. The tree's links are checked before the writer and
        // the backslash path lookup run on it.
        if (auto root = ReadXML(text, false)) {
            Walk(*root);
            root->AsString(true);
            root->Child("param\\name");
        }
    } catch (const Exception&) {
    }
    return 0;
}
