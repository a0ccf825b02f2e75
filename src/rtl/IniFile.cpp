/*
 * Holds an INI file as an ordered list of sections, each an ordered list of entries that keep
 * their original line text. SetText parses text into that list, the lookups search it by name
 * without regard to letter case, and the editing methods change entries in place or append new
 * ones. ToText writes each entry's stored line back, so comments and untouched lines survive a
 * round trip, and UpdateFile replaces the file with that text. Blank lines and lines before the
 * first section header are dropped when parsing and are not written back.
 */
#include "rtl/IniFile.h"

#include "rtl/Files.h"
#include "rtl/StrUtils.h"

#include <algorithm>

namespace brevan {

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    // A missing file leaves no sections; the name is kept, so a later UpdateFile creates the file.
    if (FileExists(fileName_)) SetText(DecodeTextBytes(ReadFileBytes(fileName_)));
}

void TIniFile::SetText(std::string_view text) {
    sections_.clear();
    Section* current = nullptr;
    for (const std::string& line : SplitLines(text)) {
        std::string trimmed = Trim(line);
        if (trimmed.empty()) continue;
        // Both checks together need at least two characters, so the substring below never starts
        // past the end; "[ Main ]" opens section "Main".
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            // A repeated header, in any letter case, continues the section found first rather than
            // adding a second one.
            current = &AddSection(Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2)));
            continue;
        }
        if (!current) continue;  // lines before the first section belong to none
        size_t eq = trimmed.find('=');
        Entry entry;
        entry.raw = trimmed;
        // A line starting with ';' stays a comment even when it holds '=', and a line with no '='
        // also keeps an empty key, so lookups skip both while ToText still writes their raw text;
        // "a = b" gives key "a" and value "b".
        if (eq != std::string::npos && trimmed.front() != ';') {
            entry.key = Trim(std::string_view(trimmed).substr(0, eq));
            entry.value = Trim(std::string_view(trimmed).substr(eq + 1));
        }
        current->entries.push_back(std::move(entry));
    }
}

const TIniFile::Section* TIniFile::FindSection(std::string_view name) const {
    for (const Section& section : sections_) {
        if (SameText(section.name, name)) return &section;
    }
    return nullptr;
}

TIniFile::Section& TIniFile::AddSection(std::string_view name) {
    // FindSection is const, so the cast gives back write access to the element of sections_ it
    // found.
    if (const Section* existing = FindSection(name)) return const_cast<Section&>(*existing);
    sections_.push_back(Section{std::string(name), {}});
    return sections_.back();
}

const TIniFile::Entry* TIniFile::FindEntry(const Section& section, std::string_view key) {
    for (const Entry& entry : section.entries) {
        // Comment entries have an empty key and never match; with a duplicated key the first one
        // wins.
        if (!entry.key.empty() && SameText(entry.key, key)) return &entry;
    }
    return nullptr;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const Section* s = FindSection(section);
    const Entry* e = s ? FindEntry(*s, key) : nullptr;
    return e ? e->value : std::string(def);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Section& s = AddSection(section);
    if (const Entry* e = FindEntry(s, key)) {  // an existing key keeps its spelling
        auto& entry = const_cast<Entry&>(*e);
        entry.value = std::string(value);
        // The raw line is rebuilt as key=value, so the spacing around '=' on that line is not
        // kept.
        entry.raw = entry.key + "=" + entry.value;
        return;
    }
    s.entries.push_back(Entry{std::string(key), std::string(value), std::string(key) + "=" + std::string(value)});
}

bool TIniFile::SectionExists(std::string_view section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    const Section* s = FindSection(section);
    return s && FindEntry(*s, key);
}

std::vector<std::string> TIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const Section& section : sections_) names.push_back(section.name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* s = FindSection(section)) {
        for (const Entry& entry : s->entries) {
            if (!entry.key.empty()) keys.push_back(entry.key);
        }
    }
    return keys;
}

std::vector<std::string> TIniFile::ReadSectionValues(std::string_view section) const {
    std::vector<std::string> lines;
    if (const Section* s = FindSection(section)) {
        for (const Entry& entry : s->entries) {
            if (!entry.key.empty()) lines.push_back(entry.key + "=" + entry.value);
        }
    }
    return lines;
}

void TIniFile::EraseSection(std::string_view section) {
    // AddSection is the only place that appends sections, so at most one section matches.
    std::erase_if(sections_, [&](const Section& s) { return SameText(s.name, section); });
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    for (Section& s : sections_) {
        if (SameText(s.name, section)) {
            // Removes every entry with that key, duplicates included, while comment lines stay.
            std::erase_if(s.entries, [&](const Entry& e) { return !e.key.empty() && SameText(e.key, key); });
        }
    }
}

std::string TIniFile::ToText() const {
    std::string text;
    for (const Section& section : sections_) {
        text.append("[").append(section.name).append("]\n");
        for (const Entry& entry : section.entries) text.append(entry.raw).append("\n");
        text.append("\n");
    }
    return text;
}

std::string TIniFile::UpdateFile(mode_t mode) const { return WriteFileAtomic(fileName_, ToText(), mode); }

}  // namespace brevan
