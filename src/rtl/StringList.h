// An ordered list of strings with the classic comma-text and name=value rules
// that settings, parameters and scripts rely on.
//
// Comma text: items are separated by the delimiter (","); an item that is
// empty or holds a blank, a control character, the quote or the delimiter is
// written between quotes with inner quotes doubled. When reading, blanks also
// separate items unless StrictDelimiter is set, and a quoted part ends at its
// closing quote (what follows starts the next item).
#pragma once

#include "rtl/Exception.h"

#include <string>
#include <string_view>
#include <vector>

namespace brevan {

class EStringListError : public Exception {
public:
    using Exception::Exception;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    explicit TStringList(std::string_view text) { SetText(text); }

    int Count() const { return static_cast<int>(items_.size()); }
    bool Empty() const { return items_.empty(); }
    const std::string& operator[](int index) const { return items_[CheckIndex(index)].text; }
    const std::string& Strings(int index) const { return (*this)[index]; }
    void Put(int index, std::string value);
    // Objects are non-owning references kept beside each item.
    void* Objects(int index) const { return items_[CheckIndex(index)].object; }
    void PutObject(int index, void* object) { items_[CheckIndex(index)].object = object; }

    int Add(std::string value) { return AddObject(std::move(value), nullptr); }
    int AddObject(std::string value, void* object);
    void AddStrings(const TStringList& other);
    void Insert(int index, std::string value, void* object = nullptr);
    void Delete(int index);
    void Clear() { items_.clear(); }
    void Exchange(int a, int b);
    void Move(int from, int to);

    int IndexOf(std::string_view value) const;
    int IndexOfName(std::string_view name) const;
    int IndexOfObject(const void* object) const;
    // Binary search of a sorted list: true with the item's index, or false with
    // the index where it would be inserted.
    bool Find(std::string_view value, int& index) const;
    void Sort();
    bool Equals(const TStringList& other) const;

    // Items joined, each followed by CR LF.
    std::string Text() const { return JoinedText("\r\n"); }
    std::string JoinedText(std::string_view lineBreak) const;
    // Splits at CR LF, CR or LF; a final line break starts no further item.
    void SetText(std::string_view text);
    std::string CommaText() const;
    void SetCommaText(std::string_view text);
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);

    // "name=value" access.
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    std::string Values(std::string_view name) const;
    // An empty value removes the entry; a new name is added at the end.
    void SetValue(std::string_view name, std::string_view value);

    // Reads a file by the byte-order-mark rules; writes UTF-8 with CR LF.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

    char Delimiter = ',';
    char QuoteChar = '"';
    char NameValueSeparator = '=';
    bool StrictDelimiter = false;
    bool CaseSensitive = false;
    TDuplicates Duplicates = TDuplicates::dupIgnore;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

    std::vector<std::string> ToVector() const;

private:
    struct Item {
        std::string text;
        void* object = nullptr;
    };
    size_t CheckIndex(int index) const;
    int Compare(std::string_view a, std::string_view b) const;
    struct TDelimiting {
        char Delimiter;
        char Quote;
        bool Strict;
    };
    std::string JoinDelimited(const TDelimiting& d) const;
    void ParseDelimited(std::string_view text, const TDelimiting& d);

    std::vector<Item> items_;
    bool sorted_ = false;
};

// Quotes text with quote, doubling the quotes inside it.
std::string QuotedStr(std::string_view text, char quote = '\'');

}  // namespace brevan
