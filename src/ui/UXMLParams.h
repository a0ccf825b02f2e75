// The parameter dialog: one widget per control of a TParamDialogModel at its
// declared place (on the dialog's tab pages and on the pages of framed
// groups), the buttons Print / Preview / Cancel (query mode: Preview is
// "&OK", Print hidden). Each widget's objectName is the declared parameter
// name; helpers of a widget are named after it ("<name>Search", "<name>All",
// "<name>None", "<name>Caption"); the buttons are BtnPrint, BtnPreview and
// BtnCancel.
//
// Layout: every page (the panel, a dialog tab, a group page) keeps a strip
// of one caption line above its content, and a control's caption sits just
// above the control, so a control declared at the top still shows it. A
// check box shows its caption itself. Declared geometry is kept as
// declared: a caption or control that does not fit where the script put it
// is written to the run log, never refused (a script laid out for other
// fonts still runs). A declared size larger than the screen is fitted to
// it and the panel scrolls.
//
// Numbers are typed with "." or "," as the decimal mark and no grouping,
// whatever the locale; a number that does not read refuses Print / Preview,
// marks the field (property "invalid", a red frame) and gives it the focus.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "query/ParamDialogModel.h"

class QAbstractButton;
class QPushButton;
class QScrollArea;
class QSortFilterProxyModel;
class QTabWidget;
class QWidget;

namespace brevan {

class TXMLParams : public QDialog {
    Q_OBJECT

public:
    // title: the window title when the declarations give no caption.
    explicit TXMLParams(TParamDialogModel model, const std::string& title = "", QWidget* parent = nullptr);
    ~TXMLParams() override;

    const TParamDialogModel& Model() const { return FModel; }
    // What the widgets hold now (numbers as typed).
    TParamDialogAnswers Answers() const;
    // "report/print", "report/preview", or empty (cancelled / not closed).
    const std::string& Result() const { return FResult; }
    // The values document, set when Print or Preview closed the dialog.
    const std::string& ValuesDocument() const { return FDocument; }
    // True when the panel is larger than the dialog can show.
    bool Scrolls() const { return FScrolls; }

private:
    struct TControlWidgets;
    void Build();
    QWidget* BuildPage(const TParamPage& page, QWidget* parent);
    void BuildControl(int index, QWidget* page);
    // Each gives the input widget and what sits at the declared place.
    std::pair<QWidget*, QWidget*> BuildCheckList(int index, QWidget* page);
    std::pair<QWidget*, QWidget*> BuildCheckTree(int index, QWidget* page);
    std::pair<QWidget*, QWidget*> BuildDropDownTree(int index, QWidget* page);
    QWidget* Boxed(int index, QWidget* page, QWidget* view, QSortFilterProxyModel* filter, bool showButtons);
    void BuildGroup(int index, QWidget* page);
    QSize PlaceSize(TParamSize content) const;
    void Confirm(std::string_view result);
    bool CheckNumbers();
    void Reveal(QWidget* widget);
    void LogCutLayout();

    TParamDialogModel FModel;
    std::vector<TControlWidgets> FWidgets;
    std::vector<QTabWidget*> FGroupPages;
    QScrollArea* FScroll = nullptr;
    QWidget* FPanel = nullptr;
    QPushButton* FPrint = nullptr;
    QPushButton* FPreview = nullptr;
    QPushButton* FCancel = nullptr;
    std::string FResult;
    std::string FDocument;
    bool FScrolls = false;
};

// Reads the declarations and shows the dialog modally on the calling (GUI)
// thread; closeWhen, asked while it is open, cancels it. Returns the result
// text; when it is not empty, valuesXML receives the values document.
// A malformed declarations document raises before anything shows.
std::string ExecuteParamDialog(const std::string& title, const std::string& paramsXML, TParamDialogMode mode,
                               std::string& valuesXML, const std::function<bool()>& closeWhen = {});

}  // namespace brevan
