#include "query/Sections.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <array>

namespace brevan {

namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One tag of a search, upper-cased, and a Boyer-Moore-Horspool skip table.
// With Fold set the text is compared as if upper-cased (ASCII letters only):
// for a tag of ASCII bytes that finds what a search in the upper-cased copy
// of the text finds, since none of the tag's letters can follow a Latin-1
// lead byte there. Without it the text is the upper-cased copy itself.
class TTag {
public:
    TTag(std::string tag, bool fold) : tag_(std::move(tag)), fold_(fold) {
        skip_.fill(tag_.size());
        for (size_t i = 0; i + 1 < tag_.size(); ++i)
            skip_[static_cast<unsigned char>(tag_[i])] = tag_.size() - 1 - i;
    }

    size_t size() const { return tag_.size(); }

    // Byte offset of the first occurrence in text at or after from, or npos.
    size_t Find(std::string_view text, size_t from) const {
        const size_t m = tag_.size();
        if (from > text.size() || m > text.size() - from) return std::string::npos;
        for (size_t at = from; at + m <= text.size();) {
            size_t j = m;
            while (j > 0 && Byte(text[at + j - 1]) == tag_[j - 1]) --j;
            if (j == 0) return at;
            at += skip_[static_cast<unsigned char>(Byte(text[at + m - 1]))];
        }
        return std::string::npos;
    }

private:
    char Byte(char c) const { return fold_ ? AsciiUpper(c) : c; }

    std::string tag_;
    bool fold_;
    std::array<size_t, 256> skip_{};
};

// The text searched and the two tags of a name. A name of ASCII bytes is
// searched in the text itself; another (Latin-1 letters) in an upper-cased
// copy. Offsets are 0-based inside; the public interface speaks 1-based
// positions.
struct TSearch {
    std::string upperCopy;
    std::string_view text;
    TTag open;
    TTag close;

    TSearch(std::string_view t, std::string_view name)
        : upperCopy(IsAscii(name) ? std::string() : AnsiUpperCase(t)),
          text(IsAscii(name) ? t : std::string_view(upperCopy)),
          open("<" + AnsiUpperCase(name) + ">", IsAscii(name)),
          close("</" + AnsiUpperCase(name) + ">", IsAscii(name)) {}

    size_t Find(const TTag& tag, size_t from) const { return tag.Find(text, from); }
};

size_t ZeroBased(size_t start) { return start == 0 ? 0 : start - 1; }

[[noreturn]] void RaiseParseError(std::string_view text, std::string_view name, size_t start) {
    std::string message = "Error parsing SQL: \r\n";
    message.append(text).append("\r\nID: ").append(name).append("\r\nPosition: ").append(std::to_string(start));
    throw Exception(message);
}

[[noreturn]] void RaiseNoClosingTag(std::string_view name) {
    throw Exception("Tag \"</" + std::string(name) + ">\" not found.");
}

TSectionPos MakePos(std::string_view text, std::string_view name, size_t open, size_t closeEnd) {
    TSectionPos pos;
    pos.LeftPos = open + 1;
    pos.Count = closeEnd - open;
    pos.Section = std::string(text.substr(open, pos.Count));
    pos.SectionName = std::string(name);
    return pos;
}

}  // namespace

bool SectionExists(std::string_view text, std::string_view name, size_t start) {
    TSearch search(text, name);
    size_t b = search.Find(search.open, ZeroBased(start));
    size_t c = search.Find(search.close, b == std::string::npos ? 0 : b);
    if (b != std::string::npos && c == std::string::npos) RaiseNoClosingTag(name);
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
        if (depth == 0) return MakePos(text, name, b, c + search.close.size());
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

// ---------------------------------------------------------------- TSectionIndex

namespace {

bool IsIndexedNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

bool IsIndexedName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), IsIndexedNameChar);
}

std::string AsciiUpperCase(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = AsciiUpper(c);
    return upper;
}

// The first position in a sorted list at or after from, as an index into it.
size_t FirstAtOrAfter(const std::vector<size_t>& positions, size_t from) {
    return static_cast<size_t>(std::lower_bound(positions.begin(), positions.end(), from) - positions.begin());
}

}  // namespace

TSectionIndex::TSectionIndex(std::string_view text) : FText(text) {
    // "<" or "</", a run of name bytes, ">": the tags an indexed name can have.
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const bool closing = at + 1 < text.size() && text[at + 1] == '/';
        const size_t nameAt = at + (closing ? 2 : 1);
        size_t end = nameAt;
        while (end < text.size() && IsIndexedNameChar(text[end])) ++end;
        if (end == nameAt || end >= text.size() || text[end] != '>') continue;
        TPositions& positions = FTags[AsciiUpperCase(text.substr(nameAt, end - nameAt))];
        (closing ? positions.Close : positions.Open).push_back(at);
    }
}

const TSectionIndex::TPositions* TSectionIndex::PositionsOf(std::string_view name) const {
    const auto found = FTags.find(AsciiUpperCase(name));
    return found == FTags.end() ? nullptr : &found->second;
}

bool TSectionIndex::Exists(std::string_view name, size_t start) const {
    if (!IsIndexedName(name)) return SectionExists(FText, name, start);
    const TPositions* tags = PositionsOf(name);
    if (!tags) return false;
    const size_t open = FirstAtOrAfter(tags->Open, ZeroBased(start));
    if (open == tags->Open.size()) return false;
    if (FirstAtOrAfter(tags->Close, tags->Open[open]) == tags->Close.size()) RaiseNoClosingTag(name);
    return true;
}

TSectionPos TSectionIndex::Find(std::string_view name, size_t start) const {
    if (!IsIndexedName(name)) return FindSection(FText, name, start);
    const TPositions* tags = PositionsOf(name);
    if (!tags) RaiseParseError(FText, name, start);
    size_t open = FirstAtOrAfter(tags->Open, ZeroBased(start));
    if (open == tags->Open.size()) RaiseParseError(FText, name, start);
    const size_t b = tags->Open[open];
    // Tags of one name never overlap: merge the two lists from b on.
    long depth = 0;
    for (size_t close = FirstAtOrAfter(tags->Close, b); close < tags->Close.size();) {
        if (open < tags->Open.size() && tags->Open[open] < tags->Close[close]) {
            ++depth;
            ++open;
            continue;
        }
        if (--depth == 0) return MakePos(FText, name, b, tags->Close[close] + name.size() + 3);
        ++close;
    }
    RaiseParseError(FText, name, start);
}

}  // namespace brevan
