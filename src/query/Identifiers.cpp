/*
 * Checks names that will go into SQL text, and finds or replaces whole identifiers in SQL text.
 * ForEachWholeIdentifier finds the matches for both CountIdentifier and ReplaceIdentifier. So the
 * count is always the number of replacements made, and a caller can work out the size of a
 * replacement before building it.
 */
#include "query/Identifiers.h"

#include "rtl/StrUtils.h"

namespace brevan {

namespace {
bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierChar(char c) {
    // Bytes of 0x80 and above count as identifier characters. This means a match that touches
    // non-ASCII text is not whole.
    return IsIdentifierStart(c) || (c >= '0' && c <= '9') || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}
}  // namespace

bool IsSQLIdentifier(std::string_view name) {
    if (name.empty() || !IsIdentifierStart(name[0]))
        return false;
    // The name itself must be pure ASCII, even though neighbouring bytes of 0x80 and above count
    // as identifier characters in the whole-identifier test.
    for (char c : name)
        if (!IsIdentifierChar(c) || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

namespace {

// Calls at(position) for each occurrence of the identifier name that
// ReplaceIdentifier replaces, in text order.
template <typename F>
void ForEachWholeIdentifier(std::string_view text, std::string_view name, F&& at) {
    // Matching is done on upper-cased copies, so letter case is ignored. The whole-identifier test
    // reads the characters of the original text.
    const std::string upperText = UpperCase(text);
    const std::string upperName = UpperCase(name);
    size_t from = 0;
    for (size_t found = upperText.find(upperName); found != std::string::npos;
         found = upperText.find(upperName, found + 1)) {
        size_t end = found + name.size();
        bool whole = (found == 0 || !IsIdentifierChar(text[found - 1])) &&
                     (end >= text.size() || !IsIdentifierChar(text[end]));
        // A match that starts before the end of the previous accepted match is skipped, so
        // accepted occurrences never overlap.
        if (!whole || found < from)
            continue;
        at(found);
        from = end;
    }
}

}  // namespace

size_t CountIdentifier(std::string_view text, std::string_view name) {
    size_t count = 0;
    if (!name.empty())
        ForEachWholeIdentifier(text, name, [&count](size_t) { ++count; });
    return count;
}

std::string ReplaceIdentifier(std::string_view text, std::string_view oldName, std::string_view newName) {
    if (oldName.empty())
        return std::string(text);
    std::string out;
    size_t from = 0;
    ForEachWholeIdentifier(text, oldName, [&](size_t at) {
        out.append(text.substr(from, at - from));
        out.append(newName);
        // The text between occurrences is copied unchanged, and the tail after the last one is
        // appended below.
        from = at + oldName.size();
    });
    out.append(text.substr(from));
    return out;
}

}  // namespace brevan
