// The system's own small XML element tree: elements and text only (no
// attributes, comments, self-closing tags or namespaces). Two readers: a
// strict one for documents the system writes itself, a tolerant one for
// declarations written by script authors. Both guard their nesting depth.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brevan {

enum class TNodeType { ndValue, ndIdent };

// Readers refuse documents nested deeper than this (raising an Exception),
// so hostile input cannot exhaust the stack.
constexpr int MaxXMLDepth = 256;

class TXMLNode {
public:
    explicit TXMLNode(TXMLNode* parent = nullptr);
    ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    TXMLNode* Parent() const { return FParent; }

    int ChildCount() const;
    // The child at a 0-based index; nullptr when out of range.
    TXMLNode* Child(int index) const;
    // The descendant reached by names separated by '\', each matched without
    // regard to letter case against the children's text, first match wins;
    // nullptr when a name is missing; an empty path is the node itself.
    TXMLNode* Child(std::string_view path) const;
    // Index of the first child whose text equals name exactly, or -1.
    int ChildIndex(std::string_view name) const;
    // Index in the parent, or -1 without one.
    int Index() const;

    // Appends a child whose text is XMLEscape(value).
    TXMLNode* AddChild(std::string_view value, TNodeType nodeType);
    // Takes over a node built elsewhere (the readers use it).
    TXMLNode* AdoptChild(std::unique_ptr<TXMLNode> child);
    void DeleteChild(int index);
    void DeleteChilds();

    // Writes the node: "<name>" (+ CR LF with more than one child), the
    // children, "</name>" CR LF; a childless element as "<name></name>" CR LF;
    // a text node as XMLUnescape(text). No indentation.
    std::string AsString(bool lowerCaseNames = false) const;

    std::vector<std::unique_ptr<TXMLNode>> childs;  // owned children
    std::string token;  // the name or text as read
    std::string xml;    // tolerant reader: the element's inner text, trimmed
    std::string text;   // element name (ndIdent) or text (ndValue)
    TNodeType NodeType = TNodeType::ndIdent;

private:
    void WriteTo(std::string& out, bool lowerCaseNames) const;

    TXMLNode* FParent;
};

// Reads a text into a new tree whose root is named "ROOT"; nullptr when the
// text does not begin with a usable token. The strict reader raises
// "Expected </name> found 'token'" for unbalanced text.
std::unique_ptr<TXMLNode> ReadXML(std::string_view text, bool strict);

// & < > " ' to their entity references (the ampersand first).
std::string XMLEscape(std::string_view s);
// The five entity references back to characters, in one pass: "&amp;lt;" gives "&lt;".
std::string XMLUnescape(std::string_view s);

}  // namespace brevan
