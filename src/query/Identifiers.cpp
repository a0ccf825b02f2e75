#include "query/Identifiers.h"

#include "rtl/StrUtils.h"

namespace brevan {

namespace {
bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierChar(char c) {
    return IsIdentifierStart(c) || (c >= '0' && c <= '9') || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}
}  // namespace

bool IsSQLIdentifier(std::string_view name) {
    if (name.empty() || !IsIdentifierStart(name[0]))
        return false;
    for (char c : name)
        if (!IsIdentifierChar(c) || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string ReplaceIdentifier(std::string_view text, std::string_view oldName, std::string_view newName) {
    if (oldName.empty())
        return std::string(text);
    const std::string upperText = UpperCase(text);
    const std::string upperName = UpperCase(oldName);
    std::string out;
    size_t from = 0;
    for (size_t at = upperText.find(upperName); at != std::string::npos; at = upperText.find(upperName, at + 1)) {
        size_t end = at + oldName.size();
        bool whole = (at == 0 || !IsIdentifierChar(text[at - 1])) && (end >= text.size() || !IsIdentifierChar(text[end]));
        if (!whole || at < from)
            continue;
        out.append(text.substr(from, at - from));
        out.append(newName);
        from = end;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace brevan
