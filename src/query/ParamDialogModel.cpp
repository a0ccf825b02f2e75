/*
 * Reads a params XML declaration into the model of a parameter dialog, then writes the dialog's
 * answers back as an XML-RPC struct. ReadParamDialogModel parses the text and hands the params
 * node to TModelBuilder. The builder fills one flat list of controls; tabs, the main panel and
 * group pages hold only indexes into that list. For each control it records the kind, place, items
 * or tree, and initial answer, and it widens the content size to cover each control.
 * InitialAnswers gives one answer per control, in control order. ParamValuesDocument needs exactly
 * that many answers and writes each one under the element for its declared type text.
 */
#include "query/ParamDialogModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "query/Translation.h"
#include "query/XML.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ISODateTime.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace brevan {

namespace {

// ---------------------------------------------------------------- kinds

struct TKindRecord {
    // The declared type, in lower case, as AddControl compares it.
    std::string_view TypeText;
    TParamControlKind Kind;
    // The width and height used when a declaration leaves w or h at zero.
    TParamSize DefaultSize;
};

// One row per declared type; anything else is a text edit.
constexpr TKindRecord KindRecords[] = {
    {"multiple", TParamControlKind::pkCheckList, {200, 200}},
    {"single", TParamControlKind::pkList, {200, 21}},
    {"integer", TParamControlKind::pkInteger, {100, 21}},
    {"largeint", TParamControlKind::pkLargeInt, {100, 21}},
    {"float", TParamControlKind::pkFloat, {100, 21}},
    {"string", TParamControlKind::pkText, {100, 21}},
    {"date", TParamControlKind::pkDate, {100, 21}},
    {"time", TParamControlKind::pkTime, {100, 21}},
    {"checkbox", TParamControlKind::pkCheckBox, {130, 21}},
    {"tree", TParamControlKind::pkCheckTree, {100, 100}},
    {"combotree", TParamControlKind::pkDropDownTree, {100, 50}},
};
// The fallback for any type not in the table, such as an empty or unknown one: a text edit of 100
// by 21.
constexpr TKindRecord TextKind{"", TParamControlKind::pkText, {100, 21}};

// Exact match only. AddControl lowercases the type first, so "Integer" finds the integer row.
const TKindRecord& KindOf(std::string_view typeText) {
    for (const TKindRecord& record : KindRecords)
        if (record.TypeText == typeText)
            return record;
    return TextKind;
}

bool IsItemList(TParamControlKind kind) {
    return kind == TParamControlKind::pkCheckList || kind == TParamControlKind::pkList;
}

bool IsTree(TParamControlKind kind) {
    return kind == TParamControlKind::pkCheckTree || kind == TParamControlKind::pkDropDownTree;
}

bool IsNumber(TParamControlKind kind) {
    return kind == TParamControlKind::pkInteger || kind == TParamControlKind::pkLargeInt ||
           kind == TParamControlKind::pkFloat;
}

// ---------------------------------------------------------------- reading helpers

// The text of a node's first child as the reader gave it; empty without one.
std::string NodeText(const TXMLNode* node) {
    // Only a value node as the first child counts. A first child that is an element gives "".
    if (!node || node->ChildCount() == 0 || node->Child(0)->NodeType != TNodeType::ndValue)
        return "";
    return node->Child(0)->text;
}

std::string ChildText(const TXMLNode& node, std::string_view name) { return NodeText(node.Child(name)); }

// The comparison ignores blanks and letter case. A missing child reads as "", which says no word.
bool ChildSays(const TXMLNode& node, std::string_view name, std::string_view word) {
    return SameText(Trim(ChildText(node, name)), word);
}

// Both a missing child and a non-number give otherwise. Example: no "x" child gives 0 for a
// control.
int ChildNumber(const TXMLNode& node, std::string_view name, int otherwise) {
    return StrToIntDef(Trim(ChildText(node, name)), otherwise);
}

// Element names match without regard to letter case.
bool IsNamed(const TXMLNode& node, std::string_view name) {
    return node.NodeType == TNodeType::ndIdent && SameText(node.text, name);
}

std::vector<TParamItem> ReadItems(const TXMLNode* values) {
    std::vector<TParamItem> items;
    if (!values)
        return items;
    for (int i = 0; i < values->ChildCount(); ++i) {
        const TXMLNode& item = *values->Child(i);
        // Items without text, or with only blank text, are dropped. A missing id gives an empty
        // code.
        if (!IsNamed(item, "item") || !item.Child("text") || IsBlank(ChildText(item, "text")))
            continue;
        items.push_back({ChildText(item, "text"), ChildText(item, "id")});
    }
    return items;
}

// Links the nodes by code; nodes no walk from a root reaches (cycles) become roots.
void LinkTree(TParamTree& tree, const std::vector<std::string>& parentCodes) {
    // emplace keeps the first node of a duplicated code, so only that first node can be a parent.
    std::unordered_map<std::string, int> byCode;
    for (int i = 0; i < static_cast<int>(tree.Nodes.size()); ++i)
        byCode.emplace(tree.Nodes[i].Code, i);
    for (int i = 0; i < static_cast<int>(tree.Nodes.size()); ++i) {
        auto parent = byCode.find(parentCodes[i]);
        // A parent code that is missing, empty or unknown, or that points to the node itself,
        // leaves the node as a root.
        if (parent == byCode.end() || parent->second == i)
            continue;
        tree.Nodes[i].Parent = parent->second;
    }
    // The walks from the roots mark every node below a root. Nodes left unmarked hang on a cycle.
    std::vector<bool> reached(tree.Nodes.size(), false);
    std::vector<int> pending;
    for (int i = 0; i < static_cast<int>(tree.Nodes.size()); ++i) {
        if (tree.Nodes[i].Parent >= 0)
            tree.Nodes[tree.Nodes[i].Parent].Children.push_back(i);
    }
    // The depth-first walk uses an explicit stack, so deep trees do not deepen the call stack.
    auto reach = [&](int root) {
        pending.push_back(root);
        while (!pending.empty()) {
            const int node = pending.back();
            pending.pop_back();
            reached[node] = true;
            for (int child : tree.Nodes[node].Children)
                if (!reached[child])
                    pending.push_back(child);
        }
    };
    for (int i = 0; i < static_cast<int>(tree.Nodes.size()); ++i)
        if (tree.Nodes[i].Parent < 0) {
            tree.Roots.push_back(i);
            reach(i);
        }
    // Example: A's parent is B and B's parent is A, so neither is a root. A comes first in node
    // order, so it is taken out of B's children and made a root, and the walk then reaches B under
    // it.
    for (int i = 0; i < static_cast<int>(tree.Nodes.size()); ++i) {
        if (reached[i])
            continue;
        TParamTreeNode& node = tree.Nodes[i];
        // Parent is set here, because every node without a parent became a root and was reached.
        auto& siblings = tree.Nodes[node.Parent].Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), i));
        node.Parent = -1;
        tree.Roots.push_back(i);
        reach(i);
    }
}

// Items need both an id and a text. parent_id is optional, and parentCodes stays parallel to
// Nodes, index for index.
TParamTree ReadTree(const TXMLNode* values) {
    TParamTree tree;
    std::vector<std::string> parentCodes;
    if (!values)
        return tree;
    for (int i = 0; i < values->ChildCount(); ++i) {
        const TXMLNode& item = *values->Child(i);
        if (!IsNamed(item, "item") || !item.Child("id") || !item.Child("text"))
            continue;
        tree.Nodes.push_back({ChildText(item, "id"), ChildText(item, "text"), -1, {}});
        parentCodes.push_back(ChildText(item, "parent_id"));
    }
    LinkTree(tree, parentCodes);
    return tree;
}

// ---------------------------------------------------------------- defaults

// Comma-separated codes; "ALL" checks every code, "INVERT" inverts what is
// checked so far. The result follows the order of the codes given.
std::vector<std::string> CheckedCodes(const std::string& defaultText, const std::vector<std::string>& codes) {
    // Example: the default "ALL,INVERT,B" with codes A, B and C checks all, clears all, then
    // checks B, giving [B]. Codes compare exactly, while ALL and INVERT ignore letter case.
    std::vector<bool> checked(codes.size(), false);
    for (const std::string& piece : SplitString(defaultText, ',')) {
        const std::string word = Trim(piece);
        if (SameText(word, "ALL"))
            std::fill(checked.begin(), checked.end(), true);
        else if (SameText(word, "INVERT"))
            checked.flip();
        else
            for (size_t i = 0; i < codes.size(); ++i)
                checked[i] = checked[i] || codes[i] == word;
    }
    std::vector<std::string> out;
    for (size_t i = 0; i < codes.size(); ++i)
        if (checked[i])
            out.push_back(codes[i]);
    return out;
}

// Only an exact code match selects. Otherwise a list selects its first code, and a drop-down tree
// gives an empty answer.
TParamAnswer SelectedCode(const std::string& defaultText, const std::vector<std::string>& codes, bool firstOtherwise) {
    if (std::find(codes.begin(), codes.end(), defaultText) != codes.end())
        return TParamAnswer::Text(defaultText);
    if (firstOtherwise && !codes.empty())
        return TParamAnswer::Text(codes.front());
    return {};
}

// "now" (the completed declaration may follow it with the time it was
// completed) is the current moment; an ISO date-time is read; anything else
// leaves the picker empty.
TParamAnswer DefaultDate(const std::string& defaultText) {
    // "now" is matched as a prefix, so any text that follows it is ignored.
    if (StartsText("now", defaultText))
        return TParamAnswer::Date(Now());
    if (IsISODateTime(defaultText))
        return TParamAnswer::Date(ISOToDateTime(defaultText));
    return {};
}

// A control fills either Items or Tree, by its kind, so the codes come from only one of them.
std::vector<std::string> Codes(const TParamControl& control) {
    std::vector<std::string> codes;
    for (const TParamItem& item : control.Items)
        codes.push_back(item.Code);
    for (const TParamTreeNode& node : control.Tree.Nodes)
        codes.push_back(node.Code);
    return codes;
}

TParamAnswer InitialAnswer(const TParamControl& control) {
    const std::string& text = control.DefaultText;
    switch (control.Kind) {
        case TParamControlKind::pkCheckList:
        case TParamControlKind::pkCheckTree: return TParamAnswer::Codes(CheckedCodes(text, Codes(control)));
        case TParamControlKind::pkList: return SelectedCode(text, Codes(control), true);
        case TParamControlKind::pkDropDownTree: return SelectedCode(text, Codes(control), false);
        case TParamControlKind::pkDate:
        case TParamControlKind::pkTime: return DefaultDate(text);
        // Only exactly "1" checks the box. "true" leaves it unchecked.
        case TParamControlKind::pkCheckBox: return TParamAnswer::Checked(text == "1");
        // Numbers and texts start from the default text as written. It is checked only when the
        // value is written.
        default: return TParamAnswer::Text(text);
    }
}

// ---------------------------------------------------------------- building

class TModelBuilder {
public:
    explicit TModelBuilder(TParamDialogModel& model) : FModel(model) {}

    void Build(const TXMLNode& params) {
        FModel.Caption = ChildText(params, "label");
        // If any tab child exists, only tab children are read. A param or group outside a tab is
        // then ignored.
        bool tabs = false;
        for (int i = 0; i < params.ChildCount(); ++i)
            tabs = tabs || IsNamed(*params.Child(i), "tab");
        if (tabs) {
            for (int i = 0; i < params.ChildCount(); ++i) {
                const TXMLNode& tab = *params.Child(i);
                if (!IsNamed(tab, "tab"))
                    continue;
                FModel.Tabs.push_back({ChildText(tab, "label"), {}, {}});
                const int index = static_cast<int>(FModel.Tabs.size()) - 1;
                AddChildren(tab, index);
            }
        } else {
            AddChildren(params, -1);
        }
        // This comes after every Enlarge call, so a declared size overrides the computed content
        // size.
        ApplyDeclaredSize(params);
    }

private:
    // Tab -1 stands for the main panel, used when the declaration has no tabs.
    TParamPage& PageOf(int tab) { return tab < 0 ? FModel.Panel : FModel.Tabs[tab]; }

    void AddChildren(const TXMLNode& holder, int tab) {
        for (int i = 0; i < holder.ChildCount(); ++i) {
            const TXMLNode& child = *holder.Child(i);
            // Children other than param and group are ignored.
            if (IsNamed(child, "param"))
                PageOf(tab).Controls.push_back(AddControl(child, tab));
            else if (IsNamed(child, "group"))
                PageOf(tab).Groups.push_back(AddGroup(child, tab));
        }
    }

    // A missing type node is an error. A present but empty type gives a text edit.
    int AddControl(const TXMLNode& param, int tab) {
        if (!param.Child("type"))
            throw Exception("\"type\" node not found.");
        TParamControl control;
        control.Name = Trim(ChildText(param, "name"));
        control.TypeText = AnsiLowerCase(Trim(ChildText(param, "type")));
        const TKindRecord& kind = KindOf(control.TypeText);
        control.Kind = kind.Kind;
        control.Caption = ChildText(param, "label");
        control.Place = {ChildNumber(param, "x", 0), ChildNumber(param, "y", 0), ChildNumber(param, "w", 0),
                         ChildNumber(param, "h", 0)};
        // An explicit 0 is replaced as well. Example: an integer control with neither w nor h gets
        // 100 by 21.
        if (control.Place.Width == 0)
            control.Place.Width = kind.DefaultSize.Width;
        if (control.Place.Height == 0)
            control.Place.Height = kind.DefaultSize.Height;
        // Visible unless it says "false". Kept in the configuration only when it says "true".
        // Search appears only for item lists, and buttons only for check lists and check trees.
        control.Visible = !ChildSays(param, "visible", "false");
        control.SaveConf = ChildSays(param, "saveconf", "true");
        control.ShowSearch = IsItemList(control.Kind) && !ChildSays(param, "showsearch", "false");
        control.ShowButtons = (control.Kind == TParamControlKind::pkCheckList ||
                               control.Kind == TParamControlKind::pkCheckTree) &&
                              !ChildSays(param, "showbuttons", "false");
        if (IsItemList(control.Kind))
            control.Items = ReadItems(param.Child("values"));
        if (IsTree(control.Kind))
            control.Tree = ReadTree(param.Child("values"));
        // The default is read after the items and the tree, because InitialAnswer looks codes up
        // in them.
        control.DefaultText = Trim(ChildText(param, "defaultvalue"));
        control.Initial = InitialAnswer(control);
        control.Tab = tab;
        // Enlarge runs after the default sizes are filled in, so the content size covers the whole
        // control.
        Enlarge(control.Place);
        FModel.Controls.push_back(std::move(control));
        // The index into FModel.Controls is what pages and groups store.
        return static_cast<int>(FModel.Controls.size()) - 1;
    }

    int AddGroup(const TXMLNode& node, int tab) {
        TParamGroup group;
        group.Caption = ChildText(node, "label");
        // Missing coordinates default to 100, not 0. Example: a bare group is placed at 100,100
        // with a size of 100 by 100, while an explicit "0" for w or h becomes 200.
        group.Place = {ChildNumber(node, "x", 100), ChildNumber(node, "y", 100), ChildNumber(node, "w", 100),
                       ChildNumber(node, "h", 100)};
        if (group.Place.Width == 0)
            group.Place.Width = 200;
        if (group.Place.Height == 0)
            group.Place.Height = 200;
        group.Tab = tab;
        // The group is stored before its params are read, so each control can record the group's
        // index.
        FModel.Groups.push_back(std::move(group));
        const int index = static_cast<int>(FModel.Groups.size()) - 1;
        for (int i = 0; i < node.ChildCount(); ++i) {
            const TXMLNode& child = *node.Child(i);
            // A tab inside a group becomes a page by its label. A param directly inside the group
            // goes to the page named by PageCaption.
            if (IsNamed(child, "tab")) {
                const int page = GroupPage(index, ChildText(child, "label"));
                for (int j = 0; j < child.ChildCount(); ++j)
                    if (IsNamed(*child.Child(j), "param"))
                        AddToGroupPage(*child.Child(j), tab, index, page);
            } else if (IsNamed(child, "param")) {
                AddToGroupPage(child, tab, index, GroupPage(index, PageCaption(child)));
            }
        }
        // The group is read again by index because FModel.Groups may have grown. Its place widens
        // the content size, just as a control's does.
        Enlarge(FModel.Groups[index].Place);
        return index;
    }

    // Example: a param with no groupname and the label "Region" gets the page "Region". Params
    // share a page only through equal groupname or label text.
    static std::string PageCaption(const TXMLNode& param) {
        if (!IsBlank(ChildText(param, "groupname")))
            return ChildText(param, "groupname");
        if (!IsBlank(ChildText(param, "label")))
            return ChildText(param, "label");
        return Translate("Unknown");
    }

    // The page of that caption (letter case ignored), added when missing.
    int GroupPage(int group, const std::string& caption) {
        std::vector<TParamPage>& pages = FModel.Groups[group].Pages;
        for (size_t i = 0; i < pages.size(); ++i)
            if (SameText(pages[i].Caption, caption))
                return static_cast<int>(i);
        pages.push_back({caption, {}, {}});
        return static_cast<int>(pages.size()) - 1;
    }

    // A grouped control is listed on its group page only, not on the tab's own control list. It
    // still records the tab.
    void AddToGroupPage(const TXMLNode& param, int tab, int group, int page) {
        const int index = AddControl(param, tab);
        FModel.Controls[index].Group = group;
        FModel.Controls[index].GroupPage = page;
        FModel.Groups[group].Pages[page].Controls.push_back(index);
    }

    // The content size only grows here.
    void Enlarge(const TParamRect& place) {
        FModel.ContentSize.Width = std::max(FModel.ContentSize.Width, place.Right());
        FModel.ContentSize.Height = std::max(FModel.ContentSize.Height, place.Bottom());
    }

    // size "w,h": a positive number replaces the computed dimension.
    void ApplyDeclaredSize(const TXMLNode& params) {
        if (!params.Child("size"))
            return;
        TStringList items;
        items.SetCommaText(ChildText(params, "size"));
        while (items.Count() < 2)
            items.Add("0");
        const int width = StrToIntDef(items[0], 0);
        const int height = StrToIntDef(items[1], 0);
        if (width > 0)
            FModel.ContentSize.Width = width;
        if (height > 0)
            FModel.ContentSize.Height = height;
    }

    // A reference to the model, so the builder must not outlive the model it fills.
    TParamDialogModel& FModel;
};

// ---------------------------------------------------------------- numbers

// [sign] digits [mark digits] [e [sign] digits], the mark "." or "," and only
// where a fraction is allowed; blanks around it. Returns it in from_chars form.
bool NumberShape(std::string_view typed, bool fraction, std::string& plain) {
    // Example: with a fraction allowed, " -1,5e3 " gives "-1.5e3". Without one, "1,5" stops at the
    // comma and fails. A leading "+" is dropped because from_chars does not accept it.
    const std::string_view text = TrimView(typed);
    size_t i = 0;
    plain.clear();
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    auto digits = [&] {
        const size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            plain += text[i++];
        return i - start;
    };
    size_t count = digits();
    if (fraction && i < text.size() && (text[i] == '.' || text[i] == ',')) {
        plain += '.';
        ++i;
        count += digits();
    }
    // At least one digit is needed before or after the mark, so ".5" passes and "." fails.
    if (count == 0)
        return false;
    if (fraction && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        // An exponent without digits, as in "1e", fails.
        if (digits() == 0)
            return false;
    }
    return i == text.size();
}

template <typename T>
bool ReadInteger(const std::string& plain, std::string& valueText) {
    T value{};
    // from_chars refuses values out of range. Example: "3000000000" fails as int32_t but reads as
    // int64_t.
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size())
        return false;
    // The value is printed again in plain form, so "007" gives "7" and "-0" gives "0".
    valueText = std::to_string(value);
    return true;
}

// ---------------------------------------------------------------- writing

std::string Need(const TParamControl& control, std::string_view what) {
    return "Parameter " + control.Name + " expects " + std::string(what);
}

std::string DateValue(const TParamControl& control, const TParamAnswer& answer) {
    const TDateTime* value = answer.AsDate();
    if (!value)
        throw Exception(Need(control, "a date"));
    // A time keeps only its time of day and a date only its day before the ISO text is made.
    return DateTimeToISO(control.Kind == TParamControlKind::pkTime ? TimeOf(*value) : DateOf(*value));
}

std::string NumberValue(const TParamControl& control, const TParamAnswer& answer) {
    const std::string* typed = answer.AsText();
    if (!typed)
        throw Exception(Need(control, "a number text"));
    // A blank number is written as empty, not as an error.
    if (IsBlank(*typed))
        return "";
    std::string value;
    // The typed text is read by the same rules the dialog uses to check it.
    if (!TryParamNumberText(control.Kind, *typed, value))
        throw EConvertError("Invalid number \"" + *typed + "\" for parameter " + control.Name);
    return value;
}

std::string CodesValue(const TParamControl& control, const TParamAnswer& answer) {
    const std::vector<std::string>* codes = answer.AsCodes();
    if (!codes)
        throw Exception(Need(control, "checked codes"));
    if (codes->empty())
        return "";
    // Example: the tree codes A and B give "A,B ", a list gives "A,B", and nothing checked gives
    // "".
    const std::string joined = JoinStrings(*codes, ",");
    // A tree's codes each end in ",", the last one in a blank.
    return control.Kind == TParamControlKind::pkCheckTree ? joined + " " : joined;
}

std::string TextValue(const TParamControl& control, const TParamAnswer& answer) {
    const std::string* text = answer.AsText();
    if (!text)
        throw Exception(Need(control, "a text"));
    return *text;
}

// The value text of an answer (empty for null), not yet escaped.
std::string ValueText(const TParamControl& control, const TParamAnswer& answer) {
    // A checkbox is always written as "0" or "1", even with no answer.
    if (control.Kind == TParamControlKind::pkCheckBox) {
        const bool* checked = answer.AsChecked();
        return checked && *checked ? "1" : "0";
    }
    // Any other control with no answer is written as empty.
    if (answer.IsNone())
        return "";
    if (control.Kind == TParamControlKind::pkDate || control.Kind == TParamControlKind::pkTime)
        return DateValue(control, answer);
    if (IsNumber(control.Kind))
        return NumberValue(control, answer);
    if (control.Kind == TParamControlKind::pkCheckList || control.Kind == TParamControlKind::pkCheckTree)
        return CodesValue(control, answer);
    return TextValue(control, answer);
}

// The member's type element, by the declared type text.
std::string_view ValueElement(const std::string& typeText) {
    // The element is chosen by the declared type text, so an unknown type such as "memo" is
    // written as string.
    if (typeText == "date" || typeText == "time")
        return "dateTime.iso8601";
    if (typeText == "integer" || typeText == "checkbox")
        return "int";
    if (typeText == "largeint")
        return "i8";
    if (typeText == "float")
        return "double";
    return "string";
}

// A control outside a group always counts as shown. A group missing from ActiveGroupPages counts
// as being on page 0.
bool OnInactivePage(const TParamControl& control, const TParamDialogAnswers& answers) {
    if (control.Group < 0)
        return false;
    const size_t group = static_cast<size_t>(control.Group);
    const int active = group < answers.ActiveGroupPages.size() ? answers.ActiveGroupPages[group] : 0;
    return control.GroupPage != active;
}

}  // namespace

TParamDialogButtons TParamDialogModel::Buttons() const {
    const bool query = Mode == TParamDialogMode::mdQuery;
    // Only the second caption depends on the mode. In query mode it is the translated OK, and
    // otherwise "P&review", which is not translated, like the other two captions.
    return {!query, "&Print", query ? Translate("&OK") : "P&review", "&Cancel"};
}

// Returns the first control whose name matches, ignoring letter case, or nullptr when none does.
const TParamControl* TParamDialogModel::Control(std::string_view name) const {
    for (const TParamControl& control : Controls)
        if (SameText(control.Name, name))
            return &control;
    return nullptr;
}

TParamDialogModel ReadParamDialogModel(std::string_view paramsXML, TParamDialogMode mode) {
    TParamDialogModel model;
    model.Mode = mode;
    const std::unique_ptr<TXMLNode> root = ReadXML(paramsXML, true);
    // Missing or unreadable XML, or XML without params, leaves a model with only Mode set.
    if (const TXMLNode* params = root ? root->Child("params") : nullptr)
        TModelBuilder(model).Build(*params);
    return model;
}

TParamDialogAnswers InitialAnswers(const TParamDialogModel& model) {
    TParamDialogAnswers answers;
    for (const TParamControl& control : model.Controls)
        answers.Values.push_back(control.Initial);
    // Every group starts on its first page.
    answers.ActiveGroupPages.assign(model.Groups.size(), 0);
    return answers;
}

std::string ParamValuesDocument(const TParamDialogModel& model, const TParamDialogAnswers& answers) {
    // A differing count is an error because answers match controls by index.
    if (answers.Values.size() != model.Controls.size())
        throw Exception("The parameter dialog answered " + std::to_string(answers.Values.size()) + " of " +
                        std::to_string(model.Controls.size()) + " parameters");
    TStringList lines;
    lines.Add("<value>  <struct>");
    for (size_t i = 0; i < model.Controls.size(); ++i) {
        const TParamControl& control = model.Controls[i];
        // A control on a hidden group page is written with an empty value, although its element is
        // still written.
        const std::string value =
            OnInactivePage(control, answers) ? std::string() : ValueText(control, answers.Values[i]);
        const std::string_view element = ValueElement(control.TypeText);
        // Both the name and the value are escaped for XML. Every control is written, visible or
        // not, in control order.
        lines.Add("<member> <name>" + XMLEscape(control.Name) + "</name> <value><" + std::string(element) + ">" +
                  XMLEscape(value) + "</" + std::string(element) + "></value>  </member>");
    }
    lines.Add("</struct> </value>");
    return lines.Text();
}

bool TryParamNumberText(TParamControlKind kind, std::string_view typed, std::string& valueText) {
    std::string plain;
    // Only pkFloat allows a decimal mark and an exponent.
    if (!NumberShape(typed, kind == TParamControlKind::pkFloat, plain))
        return false;
    if (kind == TParamControlKind::pkInteger)
        return ReadInteger<int32_t>(plain, valueText);
    if (kind == TParamControlKind::pkLargeInt)
        return ReadInteger<int64_t>(plain, valueText);
    double value = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // Infinite values are refused, so the written text is always a finite number.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return false;
    // to_chars prints the shortest text that reads back as the same double. Example: "0.10"
    // becomes "0.1".
    valueText = ExactFloatText(value);
    return true;
}

std::string ExactFloatText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

TParamDialogFit FitParamDialog(TParamSize declared, TParamSize screen) {
    TParamDialogFit fit;
    // The minimum size is applied first and the screen last, so the screen wins when the minimum
    // is larger than the screen.
    fit.Size.Width = std::min(std::max(declared.Width, MinParamDialogSize.Width), screen.Width);
    fit.Size.Height = std::min(std::max(declared.Height, MinParamDialogSize.Height), screen.Height);
    // Example: declared 1200 wide on a 1024 screen gives a width of 1024 with Scrolls set.
    fit.Scrolls = declared.Width > screen.Width || declared.Height > screen.Height;
    return fit;
}

}  // namespace brevan
