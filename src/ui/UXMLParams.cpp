/*
 * Builds the parameter dialog from a TParamDialogModel and reads the operator's answers back. The
 * constructor sets the title and calls Build. Build lays out the panel (one page or tab pages),
 * the scroll area and the buttons, then sizes the dialog with FitParamDialog. BuildPage,
 * BuildGroup and BuildControl put each group and control at its declared place below a caption
 * strip. The widgets of each control are kept in FWidgets at the control's index, and each group's
 * tab widget in FGroupPages; Answers reads both back in the model's order. Print and Preview go
 * through Confirm, which checks the number fields, builds the values document and records the
 * result before accepting. ExecuteParamDialog reads the model, runs the dialog through ExecDialog
 * and returns the result.
 */
#include "ui/UXMLParams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "app/RunLog.h"
#include "ui/UWRMessage.h"
#include "ui/QtText.h"

namespace brevan {

namespace {

using Kind = TParamControlKind;

// The item role that holds a node's or row's code, apart from its display text; plain lists keep
// their codes in Qt::UserRole instead.
constexpr int kCodeRole = Qt::UserRole + 1;
constexpr int kMargin = 10;
// The date a date edit shows blank: day 0 of TDateTime, which sends nothing.
const QDate kNoDate(1899, 12, 30);

// The kinds that get a number validator and that CheckNumbers tests.
bool IsNumberKind(Kind kind) { return kind == Kind::pkInteger || kind == Kind::pkLargeInt || kind == Kind::pkFloat; }

bool Blank(const QString& text) { return text.trimmed().isEmpty(); }

// Number text as TryParamNumberText reads it, whatever QLocale says: a
// complete number is acceptable, a text on its way to one (a sign, "1e",
// "1,") is intermediate, any other character is refused as it is typed.
class TParamNumberValidator : public QValidator {
public:
    TParamNumberValidator(Kind kind, QObject* parent) : QValidator(parent), FKind(kind) {}

    // cppcheck-suppress unusedFunction ; QLineEdit calls it through QValidator as the operator types
    State validate(QString& input, int&) const override {
        // A blank field is acceptable, so a number may be left empty; CheckNumbers skips blanks
        // too.
        if (Blank(input)) return Acceptable;
        std::string value;
        if (TryParamNumberText(FKind, input.toStdString(), value)) return Acceptable;
        // Float fields also allow ".", ",", "e", "E" and space. Typing "1e" in a float field is
        // not yet a number but uses only allowed characters, so it is Intermediate; "1x" is
        // Invalid and the keystroke is refused.
        const QString allowed = FKind == Kind::pkFloat ? QStringLiteral("0123456789+-., eE") : QStringLiteral("0123456789+- ");
        for (const QChar c : input)
            if (!allowed.contains(c)) return Invalid;
        return Intermediate;
    }

private:
    Kind FKind;
};

// A drop-down tree: the popup is a tree view, opened expanded.
class TDropDownTree : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override {
        // Only a QTreeView popup is expanded; any other view is shown as it is.
        if (auto* tree = qobject_cast<QTreeView*>(view())) tree->expandAll();
        QComboBox::showPopup();
    }
};

void SetChecked(QStandardItem& item, bool checked) { item.setCheckState(checked ? Qt::Checked : Qt::Unchecked); }

// The code goes to kCodeRole; items are never editable, and checkable ones start unchecked.
QStandardItem* NewItem(const std::string& text, const std::string& code, bool checkable) {
    auto* item = new QStandardItem(Q(text));
    item->setData(Q(code), kCodeRole);
    item->setEditable(false);
    item->setCheckable(checkable);
    if (checkable) item->setCheckState(Qt::Unchecked);
    return item;
}

// A null list (an initial answer that is not a code list) contains nothing.
bool Contains(const std::vector<std::string>* codes, const std::string& code) {
    return codes && std::find(codes->begin(), codes->end(), code) != codes->end();
}

TDateTime ToDateTime(QDate date) { return EncodeDate(date.year(), date.month(), date.day()); }

QDate ToDate(TDateTime value) {
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    return QDate(year, month, day);
}

QTime ToTime(TDateTime value) {
    int hour = 0, min = 0, sec = 0, msec = 0;
    DecodeTime(value, hour, min, sec, msec);
    return QTime(hour, min, sec, msec);
}

// Checks every item of a model (or only those a filter shows).
void CheckRows(QAbstractItemModel& shown, QStandardItemModel& items, bool checked) {
    // Walks every row and its children depth-first in the shown model. Through a proxy, each index
    // is mapped to the source before looking up its item, so only the rows that the search filter
    // shows change.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < shown.rowCount(parent); ++row) {
            const QModelIndex index = shown.index(row, 0, parent);
            QModelIndex source = index;
            if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(&shown)) source = proxy->mapToSource(index);
            if (QStandardItem* item = items.itemFromIndex(source)) SetChecked(*item, checked);
            walk(index);
        }
    };
    walk(QModelIndex());
}

}  // namespace

struct TXMLParams::TControlWidgets {
    QWidget* Input = nullptr;  // named after the parameter
    QWidget* Frame = nullptr;  // what sits at the declared place (Input or a box around it)
    QLabel* Caption = nullptr;
    QStandardItemModel* Items = nullptr;
    std::vector<QStandardItem*> Nodes;  // check tree: one item per node of the model's tree
    QPersistentModelIndex Chosen;       // drop-down tree
};

// FWidgets gets one entry per control, and FGroupPages one null per group, before Build runs,
// because BuildControl and BuildGroup write them by index.
TXMLParams::TXMLParams(TParamDialogModel model, const std::string& title, QWidget* parent)
    : QDialog(parent), FModel(std::move(model)), FWidgets(FModel.Controls.size()),
      FGroupPages(FModel.Groups.size(), nullptr) {
    setObjectName("XMLParams");
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The model's caption wins over the title; when both are empty, the application title is used.
    const std::string caption = !FModel.Caption.empty() ? FModel.Caption : title;
    setWindowTitle(caption.empty() ? QString(kApplicationTitle) : Q(caption));
    Build();
}

TXMLParams::~TXMLParams() = default;

// The strip above a page's content that holds the captions of controls
// declared at its top.
static int CaptionStrip(const QWidget& widget) { return widget.fontMetrics().height() + 2; }

// Content plus the caption strip; content of 400x300 with a 13 px font gives 400x315.
QSize TXMLParams::PlaceSize(TParamSize content) const {
    return {content.Width, content.Height + CaptionStrip(*this)};
}

void TXMLParams::Build() {
    FPanel = new QWidget;
    FPanel->setObjectName("PParams");
    // With no tabs, the page is the panel itself, fixed at the content size.
    if (FModel.Tabs.empty()) {
        BuildPage(FModel.Panel, FPanel);
        FPanel->setFixedSize(PlaceSize(FModel.ContentSize));
    } else {
        auto* tabs = new QTabWidget(FPanel);
        tabs->setObjectName("PageControl");
        for (size_t i = 0; i < FModel.Tabs.size(); ++i) {
            auto* page = new QWidget;
            page->setObjectName(QString("Tab%1").arg(i + 1));
            // Every tab page is at least the content size.
            page->setMinimumSize(PlaceSize(FModel.ContentSize));
            BuildPage(FModel.Tabs[i], page);
            tabs->addTab(page, Q(FModel.Tabs[i].Caption));
        }
        auto* fill = new QVBoxLayout(FPanel);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(tabs);
        // The tab widget's minimum (tab bar and frame included), widened to the content size where
        // that is larger.
        FPanel->setFixedSize(fill->minimumSize().expandedTo(PlaceSize(FModel.ContentSize)));
    }

    FScroll = new QScrollArea(this);
    FScroll->setObjectName("PParamsScroll");
    FScroll->setFrameShape(QFrame::NoFrame);
    // The panel keeps its fixed size and scrolls instead of stretching with the dialog.
    FScroll->setWidgetResizable(false);
    FScroll->setWidget(FPanel);

    const TParamDialogButtons captions = FModel.Buttons();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FPrint = new QPushButton(Q(captions.PrintCaption), this);
    FPrint->setObjectName("BtnPrint");
    FPreview = new QPushButton(Q(captions.PreviewCaption), this);
    FPreview->setObjectName("BtnPreview");
    FCancel = new QPushButton(Q(captions.CancelCaption), this);
    FCancel->setObjectName("BtnCancel");
    for (QPushButton* button : {FPrint, FPreview, FCancel}) {
        // With auto-default off, Enter reaches only Preview, the default button.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    FPrint->setVisible(captions.PrintVisible);
    FPreview->setDefault(true);
    // Print and Preview differ only in the result they record; Cancel rejects and leaves the
    // result empty.
    connect(FPrint, &QPushButton::clicked, this, [this] { Confirm(ParamDialogPrintResult); });
    connect(FPreview, &QPushButton::clicked, this, [this] { Confirm(ParamDialogPreviewResult); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(8);
    layout->addWidget(FScroll, 1);
    layout->addLayout(buttons);

    // The working area: the panel, the margins and the buttons; never more
    // than the screen (the panel then scrolls), never less than the minimum.
    const int buttonsHeight = buttons->sizeHint().height();
    const int minWidth = buttons->sizeHint().width() + 2 * kMargin;
    // A panel of 400x315, margins of 10, spacing 8 and a button row of 300x30 give 420 by 383.
    const TParamSize needed{std::max(FPanel->width() + 2 * kMargin, minWidth),
                            FPanel->height() + 2 * kMargin + layout->spacing() + buttonsHeight};
    // Before the first show there may be no screen; with none at all, the area equals the need, so
    // nothing scrolls.
    QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize area = shown ? shown->availableGeometry().size() : QSize(needed.Width, needed.Height);
    const TParamDialogFit fit = FitParamDialog(needed, {area.width(), area.height()});
    FScrolls = fit.Scrolls;
    // The minimum size is clamped to the screen, so it never exceeds the area.
    setMinimumSize(std::min(MinParamDialogSize.Width, area.width()), std::min(MinParamDialogSize.Height, area.height()));
    resize(fit.Size.Width, fit.Size.Height);

    // Hidden tab pages get their size when they are first shown; give them
    // the current page's now, so that nothing on them looks cut meanwhile.
    QTimer::singleShot(0, this, [this] {
        for (QTabWidget* tabs : findChildren<QTabWidget*>())
            if (QWidget* current = tabs->currentWidget())
                for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->setGeometry(current->geometry());
        // Runs after the tab geometry settles, so the check sees the final places.
        LogCutLayout();
    });
}

QWidget* TXMLParams::BuildPage(const TParamPage& page, QWidget* parent) {
    // Groups are built before controls, so a control created later stacks above a group box on the
    // same page.
    for (int group : page.Groups) BuildGroup(group, parent);
    for (int control : page.Controls) BuildControl(control, parent);
    return parent;
}

void TXMLParams::BuildGroup(int index, QWidget* page) {
    const TParamGroup& group = FModel.Groups[index];
    auto* box = new QGroupBox(Q(group.Caption), page);
    box->setObjectName(QString("Group%1").arg(index + 1));
    // Shifted down by the caption strip, like the controls.
    box->setGeometry(group.Place.Left, group.Place.Top + CaptionStrip(*this), group.Place.Width, group.Place.Height);
    auto* tabs = new QTabWidget(box);
    tabs->setObjectName(QString("Group%1Pages").arg(index + 1));
    auto* fill = new QVBoxLayout(box);
    fill->setContentsMargins(4, 4, 4, 4);
    fill->addWidget(tabs);
    for (size_t i = 0; i < group.Pages.size(); ++i) {
        auto* sheet = new QWidget;
        sheet->setObjectName(QString("Group%1Page%2").arg(index + 1).arg(i + 1));
        BuildPage(group.Pages[i], sheet);
        tabs->addTab(sheet, Q(group.Pages[i].Caption));
    }
    // Kept so that Answers and CheckNumbers can read which page of the group is current.
    FGroupPages[index] = tabs;
}

// A box at the control's place: an optional search field, the view,
// optional All / None buttons that check or clear the rows shown.
QWidget* TXMLParams::Boxed(int index, QWidget* page, QWidget* view, QSortFilterProxyModel* filter,
                           bool showButtons) {
    const QString name = Q(FModel.Controls[index].Name);
    QStandardItemModel* items = FWidgets[index].Items;
    auto* box = new QWidget(page);
    box->setObjectName(name + "Box");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (filter) {
        auto* search = new QLineEdit(box);
        search->setObjectName(name + "Search");
        search->setPlaceholderText(tr("Search"));
        search->setClearButtonEnabled(true);
        // Filters as the operator types; case is ignored for check lists.
        connect(search, &QLineEdit::textChanged, filter, &QSortFilterProxyModel::setFilterFixedString);
        column->addWidget(search);
    }
    view->setParent(box);
    column->addWidget(view, 1);
    if (showButtons) {
        auto* row = new QHBoxLayout;
        for (const auto& [suffix, caption, checked] :
             {std::tuple{"All", tr("All"), true}, std::tuple{"None", tr("None"), false}}) {
            auto* button = new QPushButton(caption, box);
            button->setObjectName(name + suffix);
            button->setAutoDefault(false);
            // With a search field, All and None act on the rows the filter shows; without one, on
            // every item.
            QAbstractItemModel* shown = filter ? static_cast<QAbstractItemModel*>(filter) : items;
            // The lambda captures its own copy of the flag.
            const bool check = checked;
            connect(button, &QPushButton::clicked, box, [shown, items, check] { CheckRows(*shown, *items, check); });
            row->addWidget(button);
        }
        column->addLayout(row);
    }
    return box;
}

// A checkable list over the items, with its search field and buttons.
std::pair<QWidget*, QWidget*> TXMLParams::BuildCheckList(int index, QWidget* page) {
    const TParamControl& control = FModel.Controls[index];
    TControlWidgets& widgets = FWidgets[index];
    const TParamAnswer& initial = control.Initial;
    widgets.Items = new QStandardItemModel(this);
    for (const TParamItem& item : control.Items) {
        QStandardItem* row = NewItem(item.Text, item.Code, true);
        // A row starts checked when its code is among the initial codes.
        SetChecked(*row, Contains(initial.AsCodes(), item.Code));
        widgets.Items->appendRow(row);
    }
    auto* list = new QListView;
    QSortFilterProxyModel* filter = nullptr;
    if (control.ShowSearch) {
        filter = new QSortFilterProxyModel(this);
        filter->setSourceModel(widgets.Items);
        filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
        list->setModel(filter);
    } else {
        list->setModel(widgets.Items);
    }
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list is the input named after the parameter; the box is what sits at the declared place.
    return {list, Boxed(index, page, list, filter, control.ShowButtons)};
}

// A tree of checkable nodes.
std::pair<QWidget*, QWidget*> TXMLParams::BuildCheckTree(int index, QWidget* page) {
    const TParamControl& control = FModel.Controls[index];
    TControlWidgets& widgets = FWidgets[index];
    const TParamAnswer& initial = control.Initial;
    widgets.Items = new QStandardItemModel(this);
    const TParamTree& tree = control.Tree;
    // One slot per model node, filled as that node is added, so Answers can reach the nested
    // nodes.
    widgets.Nodes.assign(tree.Nodes.size(), nullptr);
    std::function<void(int, QStandardItem*)> add = [&](int node, QStandardItem* parent) {
        QStandardItem* item = NewItem(tree.Nodes[node].Text, tree.Nodes[node].Code, true);
        SetChecked(*item, Contains(initial.AsCodes(), tree.Nodes[node].Code));
        widgets.Nodes[node] = item;
        parent->appendRow(item);
        for (int child : tree.Nodes[node].Children) add(child, item);
    };
    for (int root : tree.Roots) add(root, widgets.Items->invisibleRootItem());
    auto* view = new QTreeView;
    view->setModel(widgets.Items);
    view->setHeaderHidden(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->expandAll();
    // A tree gets a box only for its All / None buttons, never a search field; without buttons,
    // the view itself sits at the place.
    if (control.ShowButtons) return {view, Boxed(index, page, view, nullptr, true)};
    view->setParent(page);
    return {view, view};
}

// A combo box whose popup is the tree; any node can be chosen.
std::pair<QWidget*, QWidget*> TXMLParams::BuildDropDownTree(int index, QWidget* page) {
    const TParamControl& control = FModel.Controls[index];
    TControlWidgets& widgets = FWidgets[index];
    const TParamAnswer& initial = control.Initial;
    widgets.Items = new QStandardItemModel(this);
    const TParamTree& tree = control.Tree;
    QModelIndex chosen;
    const std::string* code = initial.AsText();
    std::function<void(int, QStandardItem*)> add = [&](int node, QStandardItem* parent) {
        QStandardItem* item = NewItem(tree.Nodes[node].Text, tree.Nodes[node].Code, false);
        parent->appendRow(item);
        // The first node in depth-first order with the initial code is chosen; later nodes with
        // the same code are ignored.
        if (code && *code == tree.Nodes[node].Code && !chosen.isValid()) chosen = item->index();
        for (int child : tree.Nodes[node].Children) add(child, item);
    };
    for (int root : tree.Roots) add(root, widgets.Items->invisibleRootItem());
    auto* combo = new TDropDownTree(page);
    auto* view = new QTreeView;
    view->setObjectName(Q(control.Name) + "Tree");
    view->setHeaderHidden(true);
    combo->setModel(widgets.Items);
    combo->setView(view);
    // The combo box's current item is a row under its root index;
    // the index chosen in the tree (a grandchild, say) is kept here
    // and shown by making its parent the root for a moment.
    auto choose = [combo, &chosenOf = widgets.Chosen](const QModelIndex& node) {
        chosenOf = node;
        combo->setRootModelIndex(node.parent());
        // An invalid index sets -1, leaving the combo blank; the root is then reset so that the
        // popup shows the whole tree.
        combo->setCurrentIndex(node.isValid() ? node.row() : -1);
        combo->setRootModelIndex(QModelIndex());
    };
    choose(chosen);
    // On activation, the tree's current index becomes the choice, so a nested node is kept even
    // though the combo knows only the rows under its root.
    connect(combo, &QComboBox::activated, combo, [view, choose] { choose(view->currentIndex()); });
    return {combo, combo};
}

void TXMLParams::BuildControl(int index, QWidget* page) {
    const TParamControl& control = FModel.Controls[index];
    TControlWidgets& widgets = FWidgets[index];
    const QString name = Q(control.Name);
    const TParamAnswer& initial = control.Initial;
    QWidget* frame = nullptr;
    QWidget* input = nullptr;

    switch (control.Kind) {
        case Kind::pkCheckList:
            std::tie(input, frame) = BuildCheckList(index, page);
            break;
        case Kind::pkList: {
            auto* combo = new QComboBox(page);
            for (const TParamItem& item : control.Items) combo->addItem(Q(item.Text), Q(item.Code));
            const std::string* code = initial.AsText();
            // An absent initial code, or one not among the items, leaves nothing selected (-1).
            combo->setCurrentIndex(code ? combo->findData(Q(*code), Qt::UserRole, Qt::MatchExactly) : -1);
            input = frame = combo;
            break;
        }
        case Kind::pkDate: {
            auto* edit = new QDateEdit(page);
            edit->setCalendarPopup(true);
            // The minimum date, shown as the " " special value text, is how the field shows blank.
            edit->setMinimumDate(kNoDate);
            edit->setSpecialValueText(" ");
            // The locale's short format is used only when it has a four-digit year; otherwise the
            // format is dd/MM/yyyy.
            edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat).contains("yyyy")
                                       ? QLocale().dateFormat(QLocale::ShortFormat)
                                       : QString("dd/MM/yyyy"));
            const TDateTime* value = initial.AsDate();
            // No initial date, or day 0 of TDateTime, shows blank.
            edit->setDate(value && std::floor(*value) != 0 ? ToDate(*value) : kNoDate);
            input = frame = edit;
            break;
        }
        case Kind::pkTime: {
            auto* edit = new QTimeEdit(page);
            edit->setDisplayFormat("HH:mm:ss");
            // At the minimum time, 00:00:00 by default, the field shows blank, and Answers then
            // sends nothing, so midnight cannot be sent.
            edit->setSpecialValueText(" ");
            const TDateTime* value = initial.AsDate();
            edit->setTime(value ? ToTime(*value) : QTime(0, 0));
            input = frame = edit;
            break;
        }
        case Kind::pkCheckBox: {
            QString caption = Q(control.Caption);
            // Each "&" is doubled so it shows literally instead of marking a shortcut; the check
            // box carries its own caption, so it gets no label.
            auto* box = new QCheckBox(caption.replace('&', "&&"), page);
            const bool* checked = initial.AsChecked();
            box->setChecked(checked && *checked);
            input = frame = box;
            break;
        }
        case Kind::pkCheckTree:
            std::tie(input, frame) = BuildCheckTree(index, page);
            break;
        case Kind::pkDropDownTree:
            std::tie(input, frame) = BuildDropDownTree(index, page);
            break;
        case Kind::pkInteger:
        case Kind::pkLargeInt:
        case Kind::pkFloat:
        case Kind::pkText: {
            auto* edit = new QLineEdit(page);
            if (IsNumberKind(control.Kind)) {
                edit->setValidator(new TParamNumberValidator(control.Kind, edit));
                // Once CheckNumbers has marked the field, the next edit clears the mark and the
                // red border.
                connect(edit, &QLineEdit::textChanged, edit, [edit] {
                    if (!edit->property("invalid").toBool()) return;
                    edit->setProperty("invalid", false);
                    edit->setStyleSheet(QString());
                });
            }
            const std::string* text = initial.AsText();
            edit->setText(text ? Q(*text) : QString());
            input = frame = edit;
            break;
        }
    }

    // The input takes the parameter's name even when a box is the frame.
    input->setObjectName(name);
    widgets.Input = input;
    widgets.Frame = frame;
    const int strip = CaptionStrip(*this);
    frame->setGeometry(control.Place.Left, control.Place.Top + strip, control.Place.Width, control.Place.Height);
    if (control.Kind != Kind::pkCheckBox && !control.Caption.empty()) {
        widgets.Caption = new QLabel(Q(control.Caption), page);
        widgets.Caption->setObjectName(name + "Caption");
        // The label is at least as wide as the control, wider when its text needs it.
        const int width = std::max(control.Place.Width, widgets.Caption->sizeHint().width());
        // The label sits in the strip just above the control: Top 20 with a 13 px font gives a 15
        // px strip, the label at y 21 and the control at y 35.
        widgets.Caption->setGeometry(control.Place.Left, control.Place.Top + strip - fontMetrics().height() - 1, width,
                                     fontMetrics().height());
        widgets.Caption->setVisible(control.Visible);
    }
    // Hidden controls are still built and still answer.
    frame->setVisible(control.Visible);
}

TParamDialogAnswers TXMLParams::Answers() const {
    // Starts from the initial answers, so there is an entry for each control and group; a group
    // without a tab widget keeps its initial page.
    TParamDialogAnswers answers = InitialAnswers(FModel);
    for (size_t g = 0; g < FGroupPages.size(); ++g)
        if (FGroupPages[g]) answers.ActiveGroupPages[g] = FGroupPages[g]->currentIndex();
    for (size_t i = 0; i < FModel.Controls.size(); ++i) {
        const TParamControl& control = FModel.Controls[i];
        const TControlWidgets& widgets = FWidgets[i];
        TParamAnswer& answer = answers.Values[i];
        switch (control.Kind) {
            case Kind::pkCheckList: {
                std::vector<std::string> codes;
                // Only top-level rows are read, as the check list is flat.
                for (int row = 0; row < widgets.Items->rowCount(); ++row) {
                    const QStandardItem* item = widgets.Items->item(row);
                    if (item->checkState() == Qt::Checked) codes.push_back(item->data(kCodeRole).toString().toStdString());
                }
                answer = TParamAnswer::Codes(std::move(codes));
                break;
            }
            case Kind::pkCheckTree: {
                std::vector<std::string> codes;
                // Nodes reaches the nested nodes, which the model's top-level rows alone would
                // miss.
                for (const QStandardItem* item : widgets.Nodes)
                    if (item && item->checkState() == Qt::Checked)
                        codes.push_back(item->data(kCodeRole).toString().toStdString());
                answer = TParamAnswer::Codes(std::move(codes));
                break;
            }
            case Kind::pkList: {
                const auto* combo = static_cast<const QComboBox*>(widgets.Input);
                answer = combo->currentIndex() < 0 ? TParamAnswer()
                                                   : TParamAnswer::Text(combo->currentData().toString().toStdString());
                break;
            }
            case Kind::pkDropDownTree:
                answer = widgets.Chosen.isValid()
                             ? TParamAnswer::Text(widgets.Chosen.data(kCodeRole).toString().toStdString())
                             : TParamAnswer();
                break;
            case Kind::pkDate: {
                const QDate date = static_cast<const QDateEdit*>(widgets.Input)->date();
                // The blank date sends an empty answer.
                answer = date == kNoDate ? TParamAnswer() : TParamAnswer::Date(ToDateTime(date));
                break;
            }
            case Kind::pkTime: {
                const auto* edit = static_cast<const QTimeEdit*>(widgets.Input);
                const QTime time = edit->time();
                answer = time == edit->minimumTime()
                             ? TParamAnswer()
                             : TParamAnswer::Date(EncodeTime(time.hour(), time.minute(), time.second(), time.msec()));
                break;
            }
            case Kind::pkCheckBox:
                answer = TParamAnswer::Checked(static_cast<const QCheckBox*>(widgets.Input)->isChecked());
                break;
            case Kind::pkInteger:
            case Kind::pkLargeInt:
            case Kind::pkFloat:
            case Kind::pkText:
                // Number fields send their raw text; it is not converted here.
                answer = TParamAnswer::Text(static_cast<const QLineEdit*>(widgets.Input)->text().toStdString());
                break;
        }
    }
    return answers;
}

// Brings a widget into view: the tab pages that hold it become current and
// the panel scrolls to it.
void TXMLParams::Reveal(QWidget* widget) {
    // A QTabWidget's pages are children of its inner QStackedWidget, so each ancestor found under
    // such a stack is made current, nested group pages included.
    for (QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) tabs->setCurrentWidget(w);
    FScroll->ensureWidgetVisible(widget);
    widget->setFocus(Qt::OtherFocusReason);
}

// A number that does not read is never sent: the first one is marked and
// gets the focus. Fields on a group page that is not active send nothing
// and are not checked.
bool TXMLParams::CheckNumbers() {
    const TParamDialogAnswers answers = Answers();
    QWidget* first = nullptr;
    for (size_t i = 0; i < FModel.Controls.size(); ++i) {
        const TParamControl& control = FModel.Controls[i];
        if (!IsNumberKind(control.Kind)) continue;
        // A control on a group page that is not current is skipped.
        if (control.Group >= 0 && answers.ActiveGroupPages[control.Group] != control.GroupPage) continue;
        auto* edit = static_cast<QLineEdit*>(FWidgets[i].Input);
        std::string value;
        if (Blank(edit->text()) || TryParamNumberText(control.Kind, edit->text().toStdString(), value)) continue;
        edit->setProperty("invalid", true);
        // The red border stays until the operator edits the field.
        edit->setStyleSheet("QLineEdit { border: 2px solid #d00000; }");
        if (!first) first = edit;
    }
    if (first) Reveal(first);
    return first == nullptr;
}

void TXMLParams::Confirm(std::string_view result) {
    // An unreadable number keeps the dialog open with no result.
    if (!CheckNumbers()) return;
    try {
        // If building the document throws, the failure is logged and the dialog stays open.
        FDocument = ParamValuesDocument(FModel, Answers());
    } catch (const std::exception& error) {
        WriteLog(std::string("Parameter dialog: ") + error.what());
        return;
    }
    // The result is set only after the document is built, so a non-empty result always comes with
    // a document.
    FResult = result;
    accept();
}

// A script's declared geometry, laid out with the fonts of this desktop,
// may cut a caption or put a control past its page: it is logged and shown
// as it is.
void TXMLParams::LogCutLayout() {
    for (size_t i = 0; i < FWidgets.size(); ++i) {
        const TControlWidgets& widgets = FWidgets[i];
        const std::string name = FModel.Controls[i].Name;
        if (!widgets.Frame || widgets.Frame->isHidden()) continue;
        const QWidget* page = widgets.Frame->parentWidget();
        if (page && !page->rect().contains(widgets.Frame->geometry()))
            WriteLog("Parameter dialog: " + name + " does not fit its page");
        const auto* box = qobject_cast<const QCheckBox*>(widgets.Input);
        const QLabel* caption = widgets.Caption;
        if ((box && box->width() < box->sizeHint().width()) ||
            (caption && page && !page->rect().contains(caption->geometry())))
            WriteLog("Parameter dialog: the caption of " + name + " is cut");
    }
}

std::string ExecuteParamDialog(const std::string& title, const std::string& paramsXML, TParamDialogMode mode,
                               std::string& valuesXML, const std::function<bool()>& closeWhen) {
    TParamDialogModel model;
    {
        // The wait cursor covers reading the model; TRestore's destructor restores it even when
        // ReadParamDialogModel throws, and that exception reaches the caller.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct TRestore {
            ~TRestore() { QApplication::restoreOverrideCursor(); }
        } restore;
        model = ReadParamDialogModel(paramsXML, mode);
    }
    TXMLParams dialog(std::move(model), title, QApplication::activeWindow());
    ExecDialog(dialog, closeWhen);
    // Cancel, Esc or closeWhen leave the result empty and valuesXML untouched.
    if (!dialog.Result().empty()) valuesXML = dialog.ValuesDocument();
    return dialog.Result();
}

}  // namespace brevan
