// The parameter dialog without its widgets: what the declarations document
// (the params XML that TSQLParser writes) asks the operator for, and the
// values document written from the operator's answers, which
// AssignXMLParamValues binds. The window builds one widget per control of
// the model, starts each from its initial answer and, on confirmation, hands
// the answers back to ParamValuesDocument.
//
//   TParamDialogModel model = ReadParamDialogModel(paramsXML, TParamDialogMode::mdReport);
//   TParamDialogAnswers answers = InitialAnswers(model);
//   ... widgets show model.Controls[i], the operator changes answers.Values[i] ...
//   std::string values = ParamValuesDocument(model, answers);
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/WindowPlace.h"
#include "rtl/DateTime.h"

namespace brevan {

// Report mode offers Print and Preview; query mode (a query object asking)
// hides Print and captions Preview "&OK".
enum class TParamDialogMode { mdReport, mdQuery };

// One input per declared type: "multiple" check list, "single" drop-down
// list, "integer", "largeint", "float" and "string" edits, "date" and "time"
// pickers, "checkbox", "tree" check tree, "combotree" drop-down tree; any
// other type is a text edit.
enum class TParamControlKind {
    pkCheckList,
    pkList,
    pkInteger,
    pkLargeInt,
    pkFloat,
    pkText,
    pkDate,
    pkTime,
    pkCheckBox,
    pkCheckTree,
    pkDropDownTree,
};

struct TParamSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TParamSize&) const = default;
};

// Pixels, relative to what holds the control (panel, tab page, group page).
using TParamRect = TRect;

// A row of a list: the text shown and the code sent, both exactly as declared.
struct TParamItem {
    std::string Text;
    std::string Code;
    bool operator==(const TParamItem&) const = default;
};

// A node of a tree, linked by indices into TParamTree::Nodes.
struct TParamTreeNode {
    std::string Code;
    std::string Text;
    int Parent = -1;
    std::vector<int> Children;
};

// Nodes in declaration order; a node whose parent code names no other node
// is a root (so is one node of each cycle, to break it).
struct TParamTree {
    std::vector<TParamTreeNode> Nodes;
    std::vector<int> Roots;
};

// What the operator answered for one control (or its initial state):
// - nothing (null: an empty member);
// - Text: what an edit holds, numbers as typed ("1,5" and "1.5" both read);
//   the code chosen in a drop-down list or drop-down tree;
// - Date: the picker's value (a date picker sends the day, a time picker the time of day);
// - Checked: the check box;
// - Codes: the codes checked in a check list or check tree (none is null).
class TParamAnswer {
public:
    using TValue = std::variant<std::monostate, std::string, TDateTime, bool, std::vector<std::string>>;

    TParamAnswer() = default;
    static TParamAnswer Text(std::string text) { return TParamAnswer(TValue(std::move(text))); }
    static TParamAnswer Date(TDateTime value) { return TParamAnswer(TValue(std::in_place_type<TDateTime>, value)); }
    static TParamAnswer Checked(bool checked) { return TParamAnswer(TValue(std::in_place_type<bool>, checked)); }
    static TParamAnswer Codes(std::vector<std::string> codes) { return TParamAnswer(TValue(std::move(codes))); }

    bool IsNone() const { return std::holds_alternative<std::monostate>(FValue); }
    const std::string* AsText() const { return std::get_if<std::string>(&FValue); }
    const TDateTime* AsDate() const { return std::get_if<TDateTime>(&FValue); }
    const bool* AsChecked() const { return std::get_if<bool>(&FValue); }
    const std::vector<std::string>* AsCodes() const { return std::get_if<std::vector<std::string>>(&FValue); }
    bool operator==(const TParamAnswer&) const = default;

private:
    explicit TParamAnswer(TValue value) : FValue(std::move(value)) {}
    TValue FValue;
};

struct TParamControl {
    std::string Name;
    std::string TypeText;  // the declared type in lower case; it picks the values document's element
    TParamControlKind Kind = TParamControlKind::pkText;
    std::string Caption;
    // The declared place; where the width or height was 0, the kind's own size.
    TParamRect Place;
    bool Visible = true;
    bool SaveConf = false;
    bool ShowSearch = false;   // check lists and lists: a search field
    bool ShowButtons = false;  // check lists and check trees: select-all/none buttons
    std::vector<TParamItem> Items;  // check lists and lists
    TParamTree Tree;                // check trees and drop-down trees
    std::string DefaultText;        // the declared default, trimmed
    TParamAnswer Initial;           // the default applied to the items
    // Where it sits: a tab page of the dialog (-1: the dialog's panel), or a
    // page of a group (Group -1: on no group).
    int Tab = -1;
    int Group = -1;
    int GroupPage = -1;
};

// A page of tabs: the controls and groups on it, as indices into the model.
struct TParamPage {
    std::string Caption;
    std::vector<int> Controls;
    std::vector<int> Groups;
};

// A framed area whose pages hold controls; only the active page's controls
// send their values, the others send nothing (null).
struct TParamGroup {
    std::string Caption;
    TParamRect Place;
    int Tab = -1;
    std::vector<TParamPage> Pages;
};

struct TParamDialogButtons {
    bool PrintVisible = true;
    std::string PrintCaption;
    std::string PreviewCaption;
    std::string CancelCaption;
};

struct TParamDialogModel {
    TParamDialogMode Mode = TParamDialogMode::mdReport;
    std::string Caption;  // the declared dialog caption; empty: keep the window's own
    // Every control in declaration order, groups' controls included; the
    // values document lists them in this order.
    std::vector<TParamControl> Controls;
    std::vector<TParamGroup> Groups;
    // Tab pages of the dialog; none: the controls and groups sit on the panel.
    std::vector<TParamPage> Tabs;
    TParamPage Panel;
    // The area the controls need, or the declared size where one is given.
    TParamSize ContentSize;

    // The dialog's working area: the content with a margin for the buttons.
    TParamSize ClientSize() const { return {ContentSize.Width + 20, ContentSize.Height + 50}; }
    TParamDialogButtons Buttons() const;
    // The control named so (letter case ignored), or null.
    const TParamControl* Control(std::string_view name) const;
};

// The smallest working area the dialog is given.
inline constexpr TParamSize MinParamDialogSize{248, 180};

// Reads a declarations document (strict reader; its "Expected" message for
// malformed text). Raises "\"type\" node not found." for a parameter without type.
TParamDialogModel ReadParamDialogModel(std::string_view paramsXML, TParamDialogMode mode = TParamDialogMode::mdReport);

// What the window holds while it is shown: one answer per control, and per
// group the index of its active page.
struct TParamDialogAnswers {
    std::vector<TParamAnswer> Values;
    std::vector<int> ActiveGroupPages;
};

// The controls' initial answers, every group on its first page.
TParamDialogAnswers InitialAnswers(const TParamDialogModel& model);

// The values document: "<value>  <struct>", one member line per control,
// "</struct> </value>", lines ending in CR LF; names and values escaped.
// Raises "Invalid number \"<text>\" for parameter <name>" for a number edit
// whose text is not a number, and an error naming the parameter for an
// answer of the wrong kind.
std::string ParamValuesDocument(const TParamDialogModel& model, const TParamDialogAnswers& answers);

// Number text as an operator types it: optional sign, digits, at most one
// decimal mark ("." or ","; none for integers), an exponent for floats; no
// grouping; blanks around it allowed. valueText receives the number as the
// values document writes it (floats with "." in their shortest exact form);
// false when the text is not such a number or does not fit the kind.
bool TryParamNumberText(TParamControlKind kind, std::string_view typed, std::string& valueText);

// The shortest text that reads back as exactly this double, with ".".
std::string ExactFloatText(double value);

// The result texts of the dialog's buttons ("report/print", "report/preview";
// empty when cancelled).
inline constexpr std::string_view ParamDialogPrintResult = "report/print";
inline constexpr std::string_view ParamDialogPreviewResult = "report/preview";

// A declared size fitted to a screen: never larger than the screen (then the
// content scrolls), never smaller than MinParamDialogSize unless the screen is.
struct TParamDialogFit {
    TParamSize Size;
    bool Scrolls = false;
    bool operator==(const TParamDialogFit&) const = default;
};
TParamDialogFit FitParamDialog(TParamSize declared, TParamSize screen);

}  // namespace brevan
