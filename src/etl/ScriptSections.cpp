#include "etl/ScriptSections.h"

#include "query/Sections.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cctype>

namespace brevan {

namespace {

constexpr std::string_view kTopLevel[] = {"CONFIG",   "PARAMS", "DATASET",         "DEFINE",      "TEMPTABLE",
                                          "SCRIPT",   "CODE",   "ONDESTROYREPORT", "DESCRIPTION", "TRANSLATE"};
constexpr std::string_view kInDataSet[] = {"NAME", "SQL", "DATASOURCE", "SCRIPT", "CODE"};
constexpr std::string_view kConfigKeys[] = {
    "OUTPUTYPE",   "SEPARATE_BY_DAY",  "SEPARATE_BY_SQL",     "SEPARATE_BY_STORE", "EXECUTE",
    "LOG_DB_TABLE", "FILENAME",        "OUTPUTDIR",           "HTTP",              "SEPARATE_BY_DATASET",
    "DECIMALSEPARATOR", "THOUSANDSEPARATOR", "SHORTDATEFORMAT", "ENCODING",         "FILEFORMAT",
    "SEPARATOR",   "STRING_DELIMITER", "FIELDS_NAME",         "ROOTNODE",          "XMLVERSION",
    "START_SCRIPT", "END_SCRIPT"};

struct TTag {
    std::string Name;  // upper case
    size_t At = 0;     // byte position of "<", from 0
    size_t End = 0;    // just past the section's closing tag, or past the opening tag when it has none
};

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Just past the closing tag of the section a tag opens; past the tag itself
// when it is never closed.
size_t SectionEnd(const TSectionIndex& index, const TTag& tag) {
    try {
        if (index.Exists(tag.Name, tag.At + 1)) {
            const TSectionPos section = index.Find(tag.Name, tag.At + 1);
            if (section.LeftPos == tag.At + 1) return tag.At + section.Count;
        }
    } catch (const std::exception&) {
        // no closing tag after it
    }
    return tag.End;
}

// The opening tags directly inside text: a section's content is skipped
// whole, so tags nested in it are not listed. The text is indexed once, so
// the walk costs what the text is long, however many tags it has.
std::vector<TTag> TagsAtThisLevel(std::string_view text) {
    const TSectionIndex index(text);
    std::vector<TTag> tags;
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        size_t end = at + 1;
        if (end >= text.size() || !IsNameStart(text[end])) {
            ++at;
            continue;
        }
        while (end < text.size() && IsNameChar(text[end])) ++end;
        if (end >= text.size() || text[end] != '>') {
            at = end;
            continue;
        }
        TTag tag{UpperCase(std::string(text.substr(at + 1, end - at - 1))), at, end + 1};
        tag.End = SectionEnd(index, tag);
        at = tag.End;
        tags.push_back(std::move(tag));
    }
    return tags;
}

// Line numbers of positions asked in ascending order, each counted on from
// the one before (a position before it is counted from the start again).
class TLineCounter {
public:
    explicit TLineCounter(std::string_view text) : FText(text) {}
    size_t LineOf(size_t at) {
        if (at < FAt) {
            FAt = 0;
            FLine = 1;
        }
        FLine += static_cast<size_t>(std::count(FText.begin() + static_cast<std::ptrdiff_t>(FAt),
                                                FText.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
        FAt = at;
        return FLine;
    }

private:
    std::string_view FText;
    size_t FAt = 0;
    size_t FLine = 1;
};

template <typename Names>
bool Known(const Names& names, const std::string& name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

std::vector<std::string> DataSetNames(std::string_view definition) {
    std::vector<std::string> names;
    for (const TTag& tag : TagsAtThisLevel(definition)) {
        if (tag.Name != "DATASET") continue;
        const std::string inner = GetSectionText(definition.substr(tag.At, tag.End - tag.At), "DATASET");
        if (SectionExists(inner, "NAME")) names.push_back(UpperCase(Trim(GetSectionText(inner, "NAME"))));
    }
    return names;
}

std::vector<std::string> UnknownSectionNames(std::string_view definition) {
    std::vector<std::string> unknown;
    TLineCounter lines(definition);
    auto report = [&](const TTag& tag, size_t offset, const std::string& where) {
        unknown.push_back("unknown section <" + tag.Name + "> " + where + " at line " +
                          std::to_string(lines.LineOf(offset + tag.At)) + "; it is skipped");
    };
    const std::vector<TTag> top = TagsAtThisLevel(definition);
    const bool blocksMayPrintDataSets = std::any_of(top.begin(), top.end(), [](const TTag& t) {
        return t.Name == "SCRIPT" || t.Name == "CODE" || t.Name == "DEFINE";
    });
    std::vector<std::string> dataSets = DataSetNames(definition);
    std::sort(dataSets.begin(), dataSets.end());
    for (const TTag& tag : top) {
        if (!Known(kTopLevel, tag.Name)) {
            report(tag, 0, "in the script");
            continue;
        }
        const bool inDataSet = tag.Name == "DATASET";
        if (!inDataSet && (tag.Name != "CONFIG" || blocksMayPrintDataSets)) continue;
        const size_t innerAt = tag.At + tag.Name.size() + 2;
        const size_t closeSize = tag.Name.size() + 3;
        if (tag.End < innerAt + closeSize) continue;
        const std::string_view inner = definition.substr(innerAt, tag.End - innerAt - closeSize);
        for (const TTag& child : TagsAtThisLevel(inner)) {
            if (inDataSet ? Known(kInDataSet, child.Name)
                          : Known(kConfigKeys, child.Name) ||
                                std::binary_search(dataSets.begin(), dataSets.end(), child.Name))
                continue;
            report(child, innerAt, inDataSet ? "in a DATASET" : "in CONFIG (neither a key nor a dataset's name)");
        }
    }
    return unknown;
}

}  // namespace brevan
