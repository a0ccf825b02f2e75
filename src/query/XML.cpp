#include "query/XML.h"

#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace brevan {

// ---------------------------------------------------------------- tree

TXMLNode::TXMLNode(TXMLNode* parent) : FParent(parent) {}

TXMLNode::~TXMLNode() { DeleteChilds(); }

int TXMLNode::ChildCount() const { return static_cast<int>(childs.size()); }

TXMLNode* TXMLNode::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return childs[static_cast<size_t>(index)].get();
}

TXMLNode* TXMLNode::Child(std::string_view path) const {
    // The tree hands out its nodes for changes; a const path lookup is still a lookup.
    TXMLNode* node = const_cast<TXMLNode*>(this);
    for (const std::string& name : SplitString(path, '\\')) {
        if (name.empty()) continue;
        TXMLNode* found = nullptr;
        for (const auto& child : node->childs) {
            if (SameText(child->text, name)) {
                found = child.get();
                break;
            }
        }
        if (found == nullptr) return nullptr;
        node = found;
    }
    return node;
}

int TXMLNode::ChildIndex(std::string_view name) const {
    for (size_t i = 0; i < childs.size(); ++i) {
        if (childs[i]->text == name) return static_cast<int>(i);
    }
    return -1;
}

int TXMLNode::Index() const {
    if (FParent == nullptr) return -1;
    for (size_t i = 0; i < FParent->childs.size(); ++i) {
        if (FParent->childs[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

TXMLNode* TXMLNode::AddChild(std::string_view value, TNodeType nodeType) {
    auto child = std::make_unique<TXMLNode>(this);
    child->token = std::string(value);
    child->text = XMLEscape(value);
    child->NodeType = nodeType;
    return AdoptChild(std::move(child));
}

TXMLNode* TXMLNode::AdoptChild(std::unique_ptr<TXMLNode> child) {
    child->FParent = this;
    childs.push_back(std::move(child));
    return childs.back().get();
}

void TXMLNode::DeleteChild(int index) {
    if (index < 0 || index >= ChildCount()) return;
    childs.erase(childs.begin() + index);
}

void TXMLNode::DeleteChilds() {
    // Children are freed last first.
    while (!childs.empty()) childs.pop_back();
}

std::string TXMLNode::AsString(bool lowerCaseNames) const {
    std::string out;
    WriteTo(out, lowerCaseNames);
    return out;
}

void TXMLNode::WriteTo(std::string& out, bool lowerCaseNames) const {
    if (childs.empty() && NodeType == TNodeType::ndValue) {
        out += XMLUnescape(text);
        return;
    }
    const std::string name = lowerCaseNames ? AnsiLowerCase(text) : text;
    out.append("<").append(name).append(">");
    if (childs.size() > 1) out += "\r\n";
    for (const auto& child : childs) child->WriteTo(out, lowerCaseNames);
    out.append("</").append(name).append(">\r\n");
}

// ---------------------------------------------------------------- escaping

std::string XMLEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string XMLUnescape(std::string_view s) {
    if (s.find('&') == std::string_view::npos) return std::string(s);
    static constexpr struct {
        std::string_view reference;
        char character;
    } references[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}};
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == '&') {
            bool replaced = false;
            for (const auto& r : references) {
                if (s.substr(i, r.reference.size()) == r.reference) {
                    out += r.character;
                    i += r.reference.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
        }
        out += s[i++];
    }
    return out;
}

// ---------------------------------------------------------------- readers

namespace {

[[noreturn]] void RaiseTooDeep() {
    throw Exception("XML nesting deeper than " + std::to_string(MaxXMLDepth) + " levels.");
}

std::unique_ptr<TXMLNode> NewRoot() {
    auto root = std::make_unique<TXMLNode>();
    root->text = root->token = "ROOT";
    root->NodeType = TNodeType::ndIdent;
    return root;
}

// Strict reader: a single pass with a tokenizer over the text.
class TStrictReader {
public:
    explicit TStrictReader(std::string_view text) : text_(text) {}

    std::unique_ptr<TXMLNode> Read() {
        Next();
        if (kind_ == Kind::None) return nullptr;
        if (value_.starts_with('?')) Next();
        auto root = NewRoot();
        ReadChildren(*root, 0);
        return root;
    }

private:
    enum class Kind { None, Tag, Text };

    // One token: blanks skipped; a tag runs to the next '>' (its value is the
    // text between the brackets); text runs up to the next "</" and keeps the
    // blanks that were skipped before it. Nothing is read once the position
    // is at the last character.
    void Next() {
        size_t start = p_;
        while (p_ < text_.size() && static_cast<unsigned char>(text_[p_]) <= ' ') ++p_;
        if (p_ + 1 >= text_.size()) {
            p_ = text_.size();
            kind_ = Kind::None;
            value_.clear();
            return;
        }
        size_t end;
        if (text_[p_] == '<') {
            kind_ = Kind::Tag;
            end = text_.find('>', p_ + 1);
            if (end == std::string_view::npos) end = text_.size();
            value_ = XMLUnescape(text_.substr(p_ + 1, end - p_ - 1));
            p_ = end == text_.size() ? end : end + 1;
            return;
        }
        kind_ = Kind::Text;
        end = text_.find("</", p_);
        if (end == std::string_view::npos) end = text_.size();
        value_ = XMLUnescape(text_.substr(start, end - start));
        p_ = end;
    }

    bool AtEnd() const { return p_ >= text_.size(); }

    void ReadChildren(TXMLNode& parent, int depth) {
        while ((kind_ == Kind::Text || (kind_ == Kind::Tag && !value_.starts_with('/'))) && !AtEnd()) {
            auto child = std::make_unique<TXMLNode>(&parent);
            child->text = child->token = value_;
            if (kind_ == Kind::Tag) {
                if (depth + 1 >= MaxXMLDepth) RaiseTooDeep();
                child->NodeType = TNodeType::ndIdent;
                Next();
                ReadChildren(*child, depth + 1);
                if (kind_ != Kind::Tag || value_ != "/" + child->text) {
                    throw Exception("Expected </" + child->text + "> found '" + value_ + "'");
                }
            } else {
                child->NodeType = TNodeType::ndValue;
            }
            parent.AdoptChild(std::move(child));
            Next();
        }
    }

    std::string_view text_;
    size_t p_ = 0;
    Kind kind_ = Kind::None;
    std::string value_;
};

// Tolerant reader. The whole text is held once, with an upper-cased copy for
// the case-free tag search; every element reads its children from a window of
// that text (its inner text), so nesting costs no copies.
class TTolerantDoc {
public:
    explicit TTolerantDoc(std::string_view text) : buf_(text), upper_(AnsiUpperCase(text)) {}

    const std::string& Text() const { return buf_; }

    // Every "<\" from pos on becomes "</" (same length, so positions stay
    // valid). Only the first element of the top-level text does any work:
    // everything later, inner texts included, lies after it.
    void ReplaceBackslashTags(size_t pos) {
        if (pos >= replacedFrom_) return;
        for (size_t i = pos; i < replacedFrom_ && i + 1 < buf_.size(); ++i) {
            if (buf_[i] == '<' && buf_[i + 1] == '\\') buf_[i + 1] = upper_[i + 1] = '/';
        }
        replacedFrom_ = pos;
        index_.clear();
        indexed_ = false;
    }

    // The occurrences of "<" + key + ">" (key upper-cased, without '>'),
    // walked forward: each Next answers the first one starting at or after
    // from and ending by end, or npos. Calls must not move from backwards.
    class TTagScan {
    public:
        TTagScan(TTolerantDoc& doc, std::string key) : doc_(doc), key_(std::move(key)) {
            starts_ = doc_.Occurrences(key_);
        }

        size_t Next(size_t from, size_t end) {
            if (starts_ == nullptr) return std::string::npos;
            i_ = static_cast<size_t>(
                std::lower_bound(starts_->begin() + static_cast<std::ptrdiff_t>(i_), starts_->end(), from) -
                starts_->begin());
            for (; i_ < starts_->size(); ++i_) {
                size_t s = (*starts_)[i_];
                if (s + key_.size() + 2 > end) break;
                if (doc_.Matches(s, key_)) return s;
            }
            return std::string::npos;
        }

        size_t TagSize() const { return key_.size() + 2; }

    private:
        TTolerantDoc& doc_;
        std::string key_;
        const std::vector<size_t>* starts_ = nullptr;
        size_t i_ = 0;
    };

private:
    static constexpr uint64_t Base = 1000003;

    // Keys are (length, polynomial hash) of the text between a '<' and the next '>'.
    static uint64_t Combine(size_t length, uint64_t hash) { return hash * 31 + length; }

    // Starts of the tags indexed under the key's hash (equal hashes included).
    const std::vector<size_t>* Occurrences(const std::string& key) {
        if (!indexed_) BuildIndex();
        auto it = index_.find(KeyOf(key));
        return it == index_.end() ? nullptr : &it->second;
    }

    // Not just an equal hash: the same bytes, closed by '>'.
    bool Matches(size_t start, const std::string& key) const {
        return upper_.compare(start + 1, key.size(), key) == 0 && upper_[start + 1 + key.size()] == '>';
    }

    uint64_t KeyOf(const std::string& key) const {
        uint64_t hash = 0;
        for (char c : key) hash = hash * Base + static_cast<unsigned char>(c);
        return Combine(key.size(), hash);
    }

    // One pass: every '<' is indexed under the text up to the next '>'. The
    // hashes come from prefix sums, so a run of '<' before one '>' stays linear.
    void BuildIndex() {
        std::vector<uint64_t> prefix(upper_.size() + 1, 0);
        std::vector<uint64_t> power(upper_.size() + 1, 1);
        for (size_t i = 0; i < upper_.size(); ++i) {
            prefix[i + 1] = prefix[i] * Base + static_cast<unsigned char>(upper_[i]);
            power[i + 1] = power[i] * Base;
        }
        size_t nextGt = std::string::npos;
        for (size_t i = upper_.size(); i-- > 0;) {
            if (upper_[i] == '>') {
                nextGt = i;
            } else if (upper_[i] == '<' && nextGt != std::string::npos) {
                size_t length = nextGt - i - 1;
                uint64_t hash = prefix[nextGt] - prefix[i + 1] * power[length];
                index_[Combine(length, hash)].push_back(i);
            }
        }
        for (auto& [key, starts] : index_) std::reverse(starts.begin(), starts.end());
        indexed_ = true;
    }

    std::string buf_;
    std::string upper_;
    size_t replacedFrom_ = std::string::npos;
    std::unordered_map<uint64_t, std::vector<size_t>> index_;
    bool indexed_ = false;

    friend class TTolerantCursor;
};

// Reads items from the front of a window [pos, end) of the text.
class TTolerantCursor {
public:
    TTolerantCursor(TTolerantDoc& doc, size_t begin, size_t end) : doc_(doc), pos_(begin), end_(end) {}

    enum class ItemKind { End, Text, Literal, Element, Declaration };
    struct Item {
        ItemKind kind = ItemKind::End;
        std::string text;  // text item as written, or the element name upper-cased
        std::string tag;   // the tag as written
        size_t innerBegin = 0;
        size_t innerEnd = 0;
    };

    size_t Position() const { return pos_; }

    // True when nothing but blanks and control characters is left.
    bool RestIsBlank() {
        while (pos_ < end_ && IsBlankByte(doc_.buf_[pos_])) ++pos_;
        return pos_ >= end_;
    }

    Item ReadItem() {
        const std::string& buf = doc_.buf_;
        Item item;
        if (pos_ >= end_) return item;
        if (buf[pos_] != '<') {
            size_t next = Bounded(buf.find('<', pos_));
            item.kind = ItemKind::Text;
            item.text = buf.substr(pos_, next - pos_);
            pos_ = next;
            return item;
        }
        size_t gt = NextGt(pos_ + 1);
        if (gt == end_ || gt == pos_ + 1 || NextBlank(pos_ + 1) < gt) {
            item.kind = ItemKind::Literal;
            item.text = "<";
            pos_ += 1;
            return item;
        }
        item.tag = buf.substr(pos_ + 1, gt - pos_ - 1);
        item.text = doc_.upper_.substr(pos_ + 1, gt - pos_ - 1);
        pos_ = gt + 1;
        if (item.text.starts_with('?')) {
            item.kind = ItemKind::Declaration;
            return item;
        }
        item.kind = ItemKind::Element;
        doc_.ReplaceBackslashTags(pos_);
        // The first closing tag that no nested opening tag of the same name claims.
        TTolerantDoc::TTagScan open(doc_, item.text);
        TTolerantDoc::TTagScan close(doc_, "/" + item.text);
        size_t o = open.Next(pos_, end_);
        size_t c = close.Next(pos_, end_);
        while (c != std::string::npos && o != std::string::npos && o < c) {
            o = open.Next(o + open.TagSize(), end_);
            c = close.Next(c + close.TagSize(), end_);
        }
        item.innerBegin = item.innerEnd = pos_;
        if (c != std::string::npos) {
            item.innerEnd = c;
            pos_ = c + close.TagSize();
        }
        return item;
    }

private:
    size_t Bounded(size_t hit) const { return hit == std::string::npos || hit > end_ ? end_ : hit; }

    // The next '>' and the next blank that cannot be in a tag, remembered so
    // that a long run of '<' is read in linear time.
    size_t NextGt(size_t from) {
        if (!(gtFrom_ <= from && gtHit_ >= from)) {
            gtFrom_ = from;
            gtHit_ = Bounded(doc_.buf_.find('>', from));
        }
        return gtHit_;
    }

    size_t NextBlank(size_t from) {
        if (!(blankFrom_ <= from && blankHit_ >= from)) {
            blankFrom_ = from;
            blankHit_ = Bounded(doc_.buf_.find_first_of(std::string_view("\0\t\n\r ", 5), from));
        }
        return blankHit_;
    }

    TTolerantDoc& doc_;
    size_t pos_;
    size_t end_;
    size_t gtFrom_ = std::string::npos;
    size_t gtHit_ = 0;
    size_t blankFrom_ = std::string::npos;
    size_t blankHit_ = 0;
};

constexpr int MaxTolerantItems = 20001;

void ReadTolerantItems(TXMLNode& parent, TTolerantCursor& cursor, TTolerantDoc& doc, int depth);

void AddTolerantItem(TXMLNode& parent, const TTolerantCursor::Item& item, TTolerantDoc& doc, int depth) {
    using ItemKind = TTolerantCursor::ItemKind;
    if (item.kind == ItemKind::Text || item.kind == ItemKind::Literal) {
        std::string value = Trim(item.text);
        if (value.empty()) return;
        auto child = std::make_unique<TXMLNode>(&parent);
        child->text = child->token = value;
        child->NodeType = TNodeType::ndValue;
        parent.AdoptChild(std::move(child));
        return;
    }
    if (item.kind != ItemKind::Element) return;  // a declaration inside the text is skipped
    if (depth + 1 >= MaxXMLDepth) RaiseTooDeep();
    auto child = std::make_unique<TXMLNode>(&parent);
    child->text = item.text;
    child->token = item.tag;
    child->xml = Trim(std::string_view(doc.Text()).substr(item.innerBegin, item.innerEnd - item.innerBegin));
    TTolerantCursor inner(doc, item.innerBegin, item.innerEnd);
    ReadTolerantItems(*child, inner, doc, depth + 1);
    child->NodeType = child->childs.empty() ? TNodeType::ndValue : TNodeType::ndIdent;
    parent.AdoptChild(std::move(child));
}

void ReadTolerantItems(TXMLNode& parent, TTolerantCursor& cursor, TTolerantDoc& doc, int depth) {
    for (int count = 0; count < MaxTolerantItems && !cursor.RestIsBlank(); ++count) {
        AddTolerantItem(parent, cursor.ReadItem(), doc, depth);
    }
}

std::unique_ptr<TXMLNode> ReadTolerant(std::string_view text) {
    using ItemKind = TTolerantCursor::ItemKind;
    TTolerantDoc doc(text);
    TTolerantCursor probe(doc, 0, text.size());
    TTolerantCursor::Item first = probe.ReadItem();
    if (first.kind != ItemKind::Element && first.kind != ItemKind::Declaration) return nullptr;
    auto root = NewRoot();
    // After a declaration the reading goes on behind it; otherwise from the start.
    TTolerantCursor cursor(doc, first.kind == ItemKind::Declaration ? probe.Position() : 0, text.size());
    ReadTolerantItems(*root, cursor, doc, 0);
    return root;
}

}  // namespace

std::unique_ptr<TXMLNode> ReadXML(std::string_view text, bool strict) {
    if (strict) return TStrictReader(text).Read();
    return ReadTolerant(text);
}

}  // namespace brevan
