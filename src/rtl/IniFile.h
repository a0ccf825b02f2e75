// An INI file held in memory: read whole when opened, written whole (and
// atomically) by UpdateFile. Section and key names compare without regard to
// letter case; sections and keys keep their file order.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace brevan {

class TIniFile {
public:
    // Loads the file when it exists; a missing file gives an empty one.
    // The text follows the byte-order-mark rules of DecodeTextBytes.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return fileName_; }
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> ReadSections() const;
    // The keys of a section, in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // The "key=value" lines of a section, in file order.
    std::vector<std::string> ReadSectionValues(std::string_view section) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    std::string ToText() const;
    void SetText(std::string_view text);
    // Writes the whole file (temporary file, then rename); a new file gets mode.
    // Returns "" or why the file changed owner (WriteFileAtomic).
    std::string UpdateFile(mode_t mode = 0644) const;

private:
    struct Entry {
        std::string key;  // empty for a line that is not key=value (comment)
        std::string value;
        std::string raw;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* FindSection(std::string_view name) const;
    Section& AddSection(std::string_view name);
    static const Entry* FindEntry(const Section& section, std::string_view key);

    std::string fileName_;
    std::vector<Section> sections_;
};

}  // namespace brevan
