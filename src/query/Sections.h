// Tagged sections: <NAME> ... </NAME> blocks of script and SQL text, where
// sections of the same name may nest. Tag names match without regard to
// letter case; results are copied from the searched text in its own case.
//
// Positions are 1-based BYTE positions into the UTF-8 text (0 means "not
// found"). Names match as if both were upper-cased (Latin-1 letters too);
// upper-casing never changes a text's length, so positions are the same in
// either. A search costs what it scans, with no copy of the text for a name
// of ASCII bytes; a TSectionIndex answers many searches in one text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brevan {

struct TSectionPos {
    size_t LeftPos = 0;       // 1-based byte position of the opening tag
    size_t Count = 0;         // bytes from the opening tag through the matching closing tag
    std::string Section;      // the section with both tags, as written
    std::string SectionName;  // the name as it was asked for
};

// True when <Name> occurs at or after Start and </Name> occurs after it.
// Raises "Tag \"</Name>\" not found." when the opening tag has no closing tag after it.
bool SectionExists(std::string_view text, std::string_view name, size_t start = 1);

// The first section at or after Start, nesting of the same name honoured.
// Raises "Error parsing SQL: ..." when there is no opening tag, no closing tag
// after it, or the tags do not balance.
TSectionPos FindSection(std::string_view text, std::string_view name, size_t start = 1);

// Text of the first section without its tags, trimmed of blanks and control
// characters; empty when there is no such section.
std::string GetSectionText(std::string_view text, std::string_view name);

// Removes the first section, tags included. False (text unchanged) when there is none.
bool DeleteSection(std::string& text, std::string_view name);

// Cuts the first section out of text (raising as FindSection when there is
// none) and returns its inner text, trimmed as GetSectionText trims it.
std::string CutSection(std::string& text, std::string_view name);

// The tags of one text, read in one pass, for many searches in it: each then
// costs what its own section spans, however long the text and however many
// tags are never closed. Exists and Find answer as SectionExists and
// FindSection on the same text do (names of bytes other than letters,
// digits, "_" and "$" are passed to them). The text must outlive the index.
class TSectionIndex {
public:
    explicit TSectionIndex(std::string_view text);

    bool Exists(std::string_view name, size_t start = 1) const;
    TSectionPos Find(std::string_view name, size_t start = 1) const;

private:
    // 0-based offsets of a name's opening and closing tags, ascending.
    struct TPositions {
        std::vector<size_t> Open, Close;
    };
    const TPositions* PositionsOf(std::string_view name) const;

    std::string_view FText;
    std::unordered_map<std::string, TPositions> FTags;  // by upper-cased name
};

}  // namespace brevan
