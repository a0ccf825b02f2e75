#include "query/Sections.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <functional>

namespace brevan {

namespace {

// One tag of a search: its upper-cased text and a Boyer-Moore-Horspool skip table.
class TTag {
public:
    explicit TTag(std::string tag) : tag_(std::move(tag)), searcher_(tag_.cbegin(), tag_.cend()) {}
    TTag(const TTag&) = delete;
    TTag& operator=(const TTag&) = delete;

    size_t size() const { return tag_.size(); }

    // Byte offset of the first occurrence in text at or after from, or npos.
    size_t Find(const std::string& text, size_t from) const {
        if (from > text.size()) return std::string::npos;
        auto hit = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), searcher_);
        return hit == text.end() ? std::string::npos : static_cast<size_t>(hit - text.begin());
    }

private:
    std::string tag_;
    std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
};

// Upper-cased copy of a text and the two tags of a name. Offsets are 0-based
// inside; the public interface speaks 1-based positions.
struct TSearch {
    std::string text;
    TTag open;
    TTag close;

    TSearch(std::string_view t, std::string_view name)
        : text(AnsiUpperCase(t)), open("<" + AnsiUpperCase(name) + ">"), close("</" + AnsiUpperCase(name) + ">") {}

    size_t Find(const TTag& tag, size_t from) const { return tag.Find(text, from); }
};

size_t ZeroBased(size_t start) { return start == 0 ? 0 : start - 1; }

[[noreturn]] void RaiseParseError(std::string_view text, std::string_view name, size_t start) {
    std::string message = "Error parsing SQL: \r\n";
    message.append(text).append("\r\nID: ").append(name).append("\r\nPosition: ").append(std::to_string(start));
    throw Exception(message);
}

}  // namespace

bool SectionExists(std::string_view text, std::string_view name, size_t start) {
    TSearch search(text, name);
    size_t b = search.Find(search.open, ZeroBased(start));
    size_t c = search.Find(search.close, b == std::string::npos ? 0 : b);
    if (b != std::string::npos && c == std::string::npos) {
        throw Exception("Tag \"</" + std::string(name) + ">\" not found.");
    }
    return b != std::string::npos && c != std::string::npos && b < c;
}

TSectionPos FindSection(std::string_view text, std::string_view name, size_t start) {
    TSearch search(text, name);
    size_t b = search.Find(search.open, ZeroBased(start));
    if (b == std::string::npos || search.Find(search.close, b) == std::string::npos) {
        RaiseParseError(text, name, start);
    }
    // Walk the tag occurrences in text order (overlapping ones included, as a
    // walk over every position would see them): an opening tag deepens, a
    // closing tag ends one level; the section ends when the depth is back at 0.
    size_t nextOpen = b;
    size_t nextClose = search.Find(search.close, b);
    long depth = 0;
    while (nextOpen != std::string::npos || nextClose != std::string::npos) {
        if (nextOpen != std::string::npos && (nextClose == std::string::npos || nextOpen <= nextClose)) {
            // Both tags never start at the same byte; the opening one wins anyway.
            if (nextClose == nextOpen) nextClose = search.Find(search.close, nextClose + 1);
            ++depth;
            nextOpen = search.Find(search.open, nextOpen + 1);
            continue;
        }
        size_t c = nextClose;
        --depth;
        if (depth == 0) {
            TSectionPos pos;
            pos.LeftPos = b + 1;
            pos.Count = search.close.size() + c - b;
            pos.Section = std::string(text.substr(b, pos.Count));
            pos.SectionName = std::string(name);
            return pos;
        }
        nextClose = search.Find(search.close, c + 1);
    }
    RaiseParseError(text, name, start);
}

std::string GetSectionText(std::string_view text, std::string_view name) {
    if (!SectionExists(text, name, 1)) return {};
    TSectionPos pos = FindSection(text, name, 1);
    size_t openLength = name.size() + 2;
    size_t closeLength = name.size() + 3;
    // Tags of odd names may overlap; such a section has no inner text.
    if (pos.Section.size() < openLength + closeLength) return {};
    return Trim(std::string_view(pos.Section).substr(openLength, pos.Section.size() - openLength - closeLength));
}

bool DeleteSection(std::string& text, std::string_view name) {
    if (!SectionExists(text, name, 1)) return false;
    TSectionPos pos = FindSection(text, name, 1);
    text.erase(pos.LeftPos - 1, pos.Count);
    return true;
}

std::string CutSection(std::string& text, std::string_view name) {
    const TSectionPos found = FindSection(text, name, 1);
    text.erase(found.LeftPos - 1, found.Count);
    return GetSectionText(found.Section, name);
}

}  // namespace brevan
