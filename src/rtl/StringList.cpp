/*
 * Keeps an ordered list of strings, each paired with an untyped object pointer, in one vector.
 * When sorted_ is set, AddObject inserts at the position the binary search Find gives, and
 * Duplicates decides what happens to equal items. Put and Insert are refused then, since they
 * would break the order. Compare applies CaseSensitive to every search and sort. Delimited and
 * comma text share one joiner and one parser that differ only in delimiter, quote and strictness.
 * Name=value access splits each item at its first NameValueSeparator.
 */
#include "rtl/StringList.h"

#include "rtl/Files.h"
#include "rtl/StrUtils.h"

#include <algorithm>

namespace brevan {

namespace {

// A NUL is an ordinary character of an item, never a separator.
bool IsSeparatorBlank(char c) { return c != '\0' && IsBlankByte(c); }

// Reads a quoted part starting at text[pos] (the opening quote); a doubled
// quote stands for one. Leaves pos after the closing quote (or at the end).
std::string ExtractQuoted(std::string_view text, size_t& pos, char quote) {
    std::string out;
    // An unterminated quote reads to the end of the text: 'a''b' gives a'b.
    ++pos;
    while (pos < text.size()) {
        if (text[pos] == quote) {
            if (pos + 1 < text.size() && text[pos + 1] == quote) {
                out += quote;
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        out += text[pos++];
    }
    return out;
}

}  // namespace

std::string QuotedStr(std::string_view text, char quote) {
    std::string out(1, quote);
    for (char c : text) {
        out += c;
        // Each quote inside is doubled, the form ExtractQuoted reads back.
        if (c == quote) out += c;
    }
    out += quote;
    return out;
}

size_t TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) {
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return static_cast<size_t>(index);
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
    return CaseSensitive ? a.compare(b) : CompareText(a, b);
}

void TStringList::Put(int index, std::string value) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    items_[CheckIndex(index)].text = std::move(value);
}

int TStringList::AddObject(std::string value, void* object) {
    int index = Count();
    // An unsorted list appends at Count(); a sorted one inserts where Find leaves index. dupAccept
    // also inserts an equal item there.
    if (sorted_ && Find(value, index)) {
        if (Duplicates == TDuplicates::dupIgnore) return index;
        if (Duplicates == TDuplicates::dupError) {
            throw EStringListError("String list does not allow duplicates");
        }
    }
    items_.insert(items_.begin() + index, Item{std::move(value), object});
    return index;
}

void TStringList::AddStrings(const TStringList& other) {
    for (const Item& item : other.items_) AddObject(item.text, item.object);
}

void TStringList::Insert(int index, std::string value, void* object) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) {
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    items_.insert(items_.begin() + index, Item{std::move(value), object});
}

void TStringList::Delete(int index) { items_.erase(items_.begin() + static_cast<long>(CheckIndex(index))); }

void TStringList::Exchange(int a, int b) { std::swap(items_[CheckIndex(a)], items_[CheckIndex(b)]); }

void TStringList::Move(int from, int to) {
    if (from == to) return;
    // The item is copied and to is checked before anything is erased, so a bad index throws with
    // the list unchanged. Inserting at to after the erase leaves the item at position to.
    Item item = items_[CheckIndex(from)];
    CheckIndex(to);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

int TStringList::IndexOf(std::string_view value) const {
    if (sorted_) {
        int index = 0;
        // A sorted list is searched by bisection, an unsorted one from the start.
        return Find(value, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (Compare(items_[i].text, value) == 0) return i;
    }
    return -1;
}

int TStringList::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string& text = items_[i].text;
        size_t sep = text.find(NameValueSeparator);
        // Items without a separator never match a name.
        if (sep != std::string::npos && Compare(std::string_view(text).substr(0, sep), name) == 0) return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const void* object) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].object == object) return i;
    }
    return -1;
}

bool TStringList::Find(std::string_view value, int& index) const {
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    // index ends as the first position whose item is not less than value, which is also the
    // insertion point when there is no match. For [a,b,b,c] and b, index is 1. Unless dupAccept is
    // set, a match ends the loop at once.
    while (low <= high) {
        int mid = (low + high) / 2;
        int c = Compare(items_[mid].text, value);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                if (Duplicates != TDuplicates::dupAccept) low = mid;
            }
        }
    }
    index = low;
    return found;
}

void TStringList::Sort() {
    // A stable sort keeps equal items in their present order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
}

void TStringList::SetSorted(bool sorted) {
    // Only turning sorting on reorders; turning it off leaves the order as it is.
    if (sorted && !sorted_) Sort();
    sorted_ = sorted;
}

bool TStringList::Equals(const TStringList& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i) {
        // The texts are compared byte for byte, whatever CaseSensitive is; objects are ignored.
        if (items_[i].text != other.items_[i].text) return false;
    }
    return true;
}

std::string TStringList::JoinedText(std::string_view lineBreak) const {
    std::string out;
    // The break follows every item, the last one included.
    for (const Item& item : items_) out.append(item.text).append(lineBreak);
    return out;
}

void TStringList::SetText(std::string_view text) {
    Clear();
    for (std::string& line : SplitLines(text)) Add(std::move(line));
}

std::string TStringList::JoinDelimited(const TDelimiting& d) const {
    auto needsQuotes = [&d](std::string_view item) {
        return std::any_of(item.begin(), item.end(), [&d](char c) {
            return c == d.Quote || c == d.Delimiter || c == '\0' || (!d.Strict && IsBlankByte(c));
        });
    };
    // A lone empty item would join to "" and parse back as no item, so it is written as two
    // quotes. An empty list still gives "".
    if (Count() == 1 && items_[0].text.empty()) return std::string(2, d.Quote);
    std::string out;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) out += d.Delimiter;
        const std::string& text = items_[i].text;
        out += needsQuotes(text) ? QuotedStr(text, d.Quote) : text;
    }
    return out;
}

void TStringList::ParseDelimited(std::string_view text, const TDelimiting& d) {
    Clear();
    size_t pos = 0;
    auto skipBlanks = [&] {
        if (!d.Strict) {
            while (pos < text.size() && IsSeparatorBlank(text[pos])) ++pos;
        }
    };
    skipBlanks();
    while (pos < text.size()) {
        if (text[pos] == d.Quote) {
            Add(ExtractQuoted(text, pos, d.Quote));
        } else {
            size_t start = pos;
            while (pos < text.size() && text[pos] != d.Delimiter && (d.Strict || !IsSeparatorBlank(text[pos]))) ++pos;
            Add(std::string(text.substr(start, pos - start)));
        }
        skipBlanks();
        if (pos < text.size() && text[pos] == d.Delimiter) {
            // A delimiter at the very end stands for one more, empty item: "a," gives a and "".
            if (pos + 1 == text.size()) Add("");
            ++pos;
            skipBlanks();
        }
    }
}

std::string TStringList::DelimitedText() const { return JoinDelimited({Delimiter, QuoteChar, StrictDelimiter}); }

void TStringList::SetDelimitedText(std::string_view text) { ParseDelimited(text, {Delimiter, QuoteChar, StrictDelimiter}); }

// Comma text always uses "," and '"' with blanks as separators, whatever the
// list's own delimiter settings are.
std::string TStringList::CommaText() const { return JoinDelimited({',', '"', false}); }

void TStringList::SetCommaText(std::string_view text) { ParseDelimited(text, {',', '"', false}); }

std::string TStringList::Names(int index) const {
    const std::string& text = (*this)[index];
    size_t sep = text.find(NameValueSeparator);
    return sep == std::string::npos ? std::string() : text.substr(0, sep);
}

std::string TStringList::ValueFromIndex(int index) const {
    const std::string& text = (*this)[index];
    size_t sep = text.find(NameValueSeparator);
    return sep == std::string::npos ? std::string() : text.substr(sep + 1);
}

std::string TStringList::Values(std::string_view name) const {
    int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    int index = IndexOfName(name);
    // An empty value removes the name instead of storing name=.
    if (value.empty()) {
        if (index >= 0) Delete(index);
        return;
    }
    std::string line = std::string(name) + NameValueSeparator + std::string(value);
    if (index < 0) {
        Add(std::move(line));
    } else {
        items_[index].text = std::move(line);
    }
}

// The file's encoding is decided by DecodeTextBytes before the text is split into lines.
void TStringList::LoadFromFile(const std::string& path) { SetText(DecodeTextBytes(ReadFileBytes(path))); }

void TStringList::SaveToFile(const std::string& path) const { WriteFileAtomic(path, Text()); }

std::vector<std::string> TStringList::ToVector() const {
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const Item& item : items_) out.push_back(item.text);
    return out;
}

}  // namespace brevan
