// The parameter dialog on a real window: declarations in, the operator's
// actions on the controls (found by the parameter names), the values
// document out; and the window's hook asked from the engine's thread.
#include "ui/UXMLParams.h"
#include "ui/GuiOperatorHooks.h"

#include "CommaLocale.h"
#include "TempDir.h"
#include "UiTestSupport.h"
#include "app/RunLog.h"
#include "export/RunProgress.h"
#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACDatabase.h"
#include "query/SQLParser.h"
#include "support/TestDatabases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace brevan {
namespace {

using test::LayoutFaults;
using test::ProcessEventsUntil;
using test::SaveScreenshot;
using test::TModalAnswer;

using TAction = std::function<void(QDialog&)>;

// The declarations document of a declaration block, completed by the parser
// as a script's run completes it.
std::string Declarations(const std::string& block) {
    // The block is wrapped in a minimal statement so the parser reads it as a script's PARAMS
    // section. GetParamsAsXML then writes the completed declarations into lines, and Text joins
    // them into the one document that ExecuteParamDialog and ReadParamDialogModel take.
    TSQLParser parser;
    parser.Parse("SELECT 1 <PARAMS>" + block + "</PARAMS>");
    TStringList lines;
    parser.GetParamsAsXML(lines);
    return lines.Text();
}

// Builds the values document exactly as the dialog writes it, spaces and CRLF line ends included,
// so tests can compare whole strings. Members appear one per line in the given order. With no
// members, only the header and footer lines remain.
std::string Document(const std::vector<std::string>& members) {
    std::string out = "<value>  <struct>\r\n";
    for (const std::string& member : members) out += member + "\r\n";
    return out + "</struct> </value>\r\n";
}

// Name, type and value are inserted verbatim with no escaping, so callers pass text already in its
// XML form, such as x &amp; y. An empty value gives an empty type element such as <int></int>,
// which is how an emptied field is expected to be written.
std::string Member(const std::string& name, const std::string& type, const std::string& value) {
    return "<member> <name>" + name + "</name> <value><" + type + ">" + value + "</" + type + "></value>  </member>";
}

// findChild searches all descendants by object name. A missing control throws with its name
// instead of yielding null, so a renamed control fails the test with a readable message rather
// than a null dereference.
template <typename T>
T& Child(QWidget& window, const QString& name) {
    T* child = window.findChild<T*>(name);
    if (!child) throw std::runtime_error("no control named " + name.toStdString());
    return *child;
}

// Replaces what an edit holds by typing, as an operator does.
void Type(QWidget& dialog, const char* name, const QString& text) {
    // Selecting all and pressing Delete clears the old text through key events before the new text
    // is typed. The edit's validator and change signals therefore see the same input an operator
    // would produce. With empty text the edit is simply left empty.
    auto& edit = Child<QLineEdit>(dialog, name);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Delete);
    QTest::keyClicks(&edit, text);
}

// Toggles the check box of a row of a list or tree view from the keyboard.
void ToggleRow(QAbstractItemView& view, const QModelIndex& index) {
    // Focus comes first so the key event reaches the view. The current index is set before Space
    // because Space acts on the current row.
    view.setFocus();
    view.setCurrentIndex(index);
    QTest::keyClick(&view, Qt::Key_Space);
}

// Addresses a top-level row only: the index has no parent and is in column 0.
void ToggleRow(QDialog& dialog, const char* name, int row) {
    auto& view = Child<QAbstractItemView>(dialog, name);
    ToggleRow(view, view.model()->index(row, 0));
}

// QTest clicks at the centre of the button found by name.
void Click(QDialog& dialog, const char* name) { QTest::mouseClick(&Child<QPushButton>(dialog, name), Qt::LeftButton); }

// Values starts as a marker that no document can equal, so a test can tell that a cancelled run
// left it unwritten. Answered records whether the operator action was played on the dialog.
struct TDialogRun {
    std::string Result;
    std::string Values = "untouched";
    bool Answered = false;
};

// Shows the dialog modally as a run does; act plays the operator.
TDialogRun RunDialog(const std::string& block, const TAction& act,
                     TParamDialogMode mode = TParamDialogMode::mdReport) {
    TDialogRun run;
    // The answer is set up before the blocking call, because ExecuteParamDialog returns only once
    // the dialog has closed, and act is what closes it.
    TModalAnswer answer(act);
    // The dialog receives the parser-completed declarations of the block, not the raw block.
    // Result names the chosen button and is empty on cancel; the tests expect Values to keep its
    // marker in that case.
    run.Result = ExecuteParamDialog("vendas.etl", Declarations(block), mode, run.Values);
    run.Answered = answer.Answered();
    return run;
}

// The strip above each page that holds the captions of controls at its top.
int CaptionStrip(const QWidget& dialog) { return dialog.fontMetrics().height() + 2; }

// What sits at a control's place: the control or the box around it.
QWidget& PlacedWidget(QDialog& dialog) {
    // A control with a box named after it plus the suffix Box is placed through that box;
    // otherwise the control named P is placed itself. Geometry checks compare against whichever of
    // the two sits on the panel.
    if (auto* box = dialog.findChild<QWidget*>("PBox")) return *box;
    return Child<QWidget>(dialog, "P");
}

struct ControlCase {
    const char* Param;      // the inside of one param element named P
    const char* Widget;     // the class of the widget named P
    QRect Place;            // where it sits on the panel, below the caption strip
    TAction Act;            // the operator (null: leaves the default)
    const char* Type;       // the member's type element
    const char* Value;      // and its text
};

// Each row is checked by the test below, and its expected values trace the dialog's rules. A
// position of three numbers such as 5,6,120 gives x, y and width with a height of 21, while four
// numbers give the whole rectangle. With no position, a control sits at 0,0 with a size set by its
// kind. An emptied integer is sent empty, not as its default. 9007199254740993 is one past 2^53,
// so it survives only if never held in a double. Typed text is escaped, so x & y is written x
// &amp; y.
const ControlCase ControlCases[] = {
    {"<type>multiple</type><values>A=1;B=2;C=3</values><defaultvalue>1,3</defaultvalue><position>10,20</position>",
     "QListView", {10, 20, 200, 200}, nullptr, "string", "1,3"},
    {"<type>multiple</type><values>A=1;B=2;C=3</values><defaultvalue>1,3</defaultvalue>", "QListView",
     {0, 0, 200, 200}, [](QDialog& d) { ToggleRow(d, "P", 0); ToggleRow(d, "P", 1); }, "string", "2,3"},
    {"<type>multiple</type><values>Alfa=1;Beta=2;Gama=3</values><defaultvalue>1</defaultvalue>", "QListView",
     {0, 0, 200, 200},
     [](QDialog& d) {
         QTest::keyClicks(&Child<QLineEdit>(d, "PSearch"), "am");  // Gama only
         EXPECT_EQ(Child<QListView>(d, "P").model()->rowCount(), 1);
         // All checks only the rows the filter shows. The default 1 stays and Gama's 3 is added,
         // so the member is 1,3 and not 1,2,3.
         Click(d, "PAll");
     },
     "string", "1,3"},
    {"<type>multiple</type><values>A=1;B=2</values><defaultvalue>ALL</defaultvalue>", "QListView", {0, 0, 200, 200},
     [](QDialog& d) { Click(d, "PNone"); }, "string", ""},
    {"<type>single</type><values>Yes=1;No=0</values><defaultvalue>1</defaultvalue><position>5,6,120</position>",
     "QComboBox", {5, 6, 120, 21}, [](QDialog& d) { QTest::keyClick(&Child<QComboBox>(d, "P"), Qt::Key_Down); },
     "string", "0"},
    {"<type>single</type><values>Yes=1;No=0</values><defaultvalue>0</defaultvalue>", "QComboBox", {0, 0, 200, 21},
     nullptr, "string", "0"},
    {"<type>integer</type><position>5,6,70</position><defaultvalue>42</defaultvalue>", "QLineEdit", {5, 6, 70, 21},
     nullptr, "int", "42"},
    {"<type>integer</type><defaultvalue>42</defaultvalue>", "QLineEdit", {0, 0, 100, 21},
     [](QDialog& d) { Type(d, "P", " -17 "); }, "int", "-17"},
    {"<type>integer</type><defaultvalue>42</defaultvalue>", "QLineEdit", {0, 0, 100, 21},
     [](QDialog& d) { Type(d, "P", ""); }, "int", ""},
    {"<type>largeint</type>", "QLineEdit", {0, 0, 100, 21}, [](QDialog& d) { Type(d, "P", "9007199254740993"); },
     "i8", "9007199254740993"},
    {"<type>float</type><defaultvalue>2.5</defaultvalue>", "QLineEdit", {0, 0, 100, 21}, nullptr, "double", "2.5"},
    {"<type>float</type>", "QLineEdit", {0, 0, 100, 21}, [](QDialog& d) { Type(d, "P", "1234567,89"); }, "double",
     "1234567.89"},
    {"<type>float</type>", "QLineEdit", {0, 0, 100, 21}, [](QDialog& d) { Type(d, "P", "-0.1"); }, "double", "-0.1"},
    {"<type>float</type>", "QLineEdit", {0, 0, 100, 21}, [](QDialog& d) { Type(d, "P", "1x5"); }, "double", "15"},
    {"<type>string</type><defaultvalue>a &lt; b</defaultvalue>", "QLineEdit", {0, 0, 100, 21}, nullptr, "string",
     "a &lt; b"},
    {"<type>string</type>", "QLineEdit", {0, 0, 100, 21}, [](QDialog& d) { Type(d, "P", "x & y"); }, "string",
     "x &amp; y"},
    {"<type>color</type><position>1,2,90,24</position>", "QLineEdit", {1, 2, 90, 24},
     [](QDialog& d) { Type(d, "P", "red"); }, "string", "red"},
    {"<type>date</type><defaultvalue>20130105T14:07:00</defaultvalue>", "QDateEdit", {0, 0, 100, 21}, nullptr,
     "dateTime.iso8601", "20130105T00:00:00"},
    {"<type>date</type><defaultvalue>20130105T14:07:00</defaultvalue>", "QDateEdit", {0, 0, 100, 21},
     [](QDialog& d) {
         auto& edit = Child<QDateEdit>(d, "P");
         edit.setFocus();
         // The day section is chosen before Up so the key steps the day, from 5 January to 6. The
         // time part of the default was already dropped on load, hence T00:00:00.
         edit.setCurrentSection(QDateTimeEdit::DaySection);
         QTest::keyClick(&edit, Qt::Key_Up);
     },
     "dateTime.iso8601", "20130106T00:00:00"},
    {"<type>time</type><defaultvalue>14:07:00</defaultvalue>", "QTimeEdit", {0, 0, 100, 21}, nullptr,
     "dateTime.iso8601", "18991230T14:07:00"},
    {"<type>time</type>", "QTimeEdit", {0, 0, 100, 21},
     [](QDialog& d) {
         auto& edit = Child<QTimeEdit>(d, "P");
         // A time param with no default shows an empty edit. Left untouched, it is sent as an
         // empty member rather than as midnight.
         EXPECT_EQ(edit.text().trimmed().toStdString(), "") << "no time shows blank";
         edit.setFocus();
         // Up on the hour section of a blank time starts from midnight and gives 01:00. Times are
         // written on the date 18991230, as the untouched row with default 14:07:00 also shows.
         edit.setCurrentSection(QDateTimeEdit::HourSection);
         QTest::keyClick(&edit, Qt::Key_Up);
     },
     "dateTime.iso8601", "18991230T01:00:00"},
    {"<type>time</type>", "QTimeEdit", {0, 0, 100, 21}, nullptr, "dateTime.iso8601", ""},
    {"<type>checkbox</type><defaultvalue>1</defaultvalue>", "QCheckBox", {0, 0, 130, 21}, nullptr, "int", "1"},
    {"<type>checkbox</type><defaultvalue>1</defaultvalue>", "QCheckBox", {0, 0, 130, 21},
     [](QDialog& d) {
         auto& box = Child<QCheckBox>(d, "P");
         // A point 6 pixels from the left at half height lands on the indicator, so the click
         // turns the default 1 into 0.
         QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));  // on the box itself
     }, "int", "0"},
    {"<type>tree</type><defaultvalue>5</defaultvalue><values>"
     "<item><id>1</id><parent_id>0</parent_id><text>All</text></item>"
     "<item><id>5</id><parent_id>1</parent_id><text>North</text></item></values>",
     "QTreeView", {0, 0, 100, 100},
     [](QDialog& d) {
         auto& view = Child<QTreeView>(d, "P");
         // Row 0 is the top-level All item. Checking it while the default North stays checked
         // yields ids 1 and 5, which the dialog writes with a trailing space.
         ToggleRow(view, view.model()->index(0, 0));
     },
     "string", "1,5 "},
    {"<type>tree</type><defaultvalue>5</defaultvalue><showbuttons>false</showbuttons><values>"
     "<item><id>1</id><parent_id>0</parent_id><text>All</text></item>"
     "<item><id>5</id><parent_id>1</parent_id><text>North</text></item></values>",
     "QTreeView", {0, 0, 100, 100},
     [](QDialog& d) {
         auto& view = Child<QTreeView>(d, "P");
         // The index is North, the first child of All, reached through its parent's index.
         // Toggling it unchecks the default 5, leaving nothing checked and an empty member.
         ToggleRow(view, view.model()->index(0, 0, view.model()->index(0, 0)));
     },
     "string", ""},
    {"<type>combotree</type><defaultvalue>1</defaultvalue><values>"
     "<item><id>1</id><parent_id>0</parent_id><text>All</text></item></values>",
     "QComboBox", {0, 0, 100, 50}, nullptr, "string", "1"},
};

// Each table row becomes a param named P with the label Valor, shown in report mode. The dialog is
// checked for widget class and placement, acted on, then confirmed with Preview. The document must
// then hold exactly one member, for P.
TEST(ParamDialog, EachControlAtItsPlaceSendsWhatTheOperatorChose) {
    for (const ControlCase& c : ControlCases) {
        // The trace labels each failure with its row's declaration, since all rows run inside one
        // test.
        SCOPED_TRACE(c.Param);
        const TDialogRun run = RunDialog(std::string("<param><name>P</name><label>Valor</label>") + c.Param + "</param>",
                                         [&](QDialog& dialog) {
                                             auto& input = Child<QWidget>(dialog, "P");
                                             EXPECT_STREQ(input.metaObject()->className(), c.Widget);
                                             // Declared positions are relative to the panel below
                                             // the caption strip, so the expected rectangle is
                                             // moved down by the strip's height. With a font 15
                                             // pixels high the strip is 17, and a control declared
                                             // at 5,6 is expected at 5,23.
                                             EXPECT_EQ(PlacedWidget(dialog).geometry(),
                                                       c.Place.translated(0, CaptionStrip(dialog)));
                                             // A null action leaves the defaults, which is how the
                                             // untouched rows check what defaults are sent.
                                             if (c.Act) c.Act(dialog);
                                             Click(dialog, "BtnPreview");
                                         });
        EXPECT_TRUE(run.Answered);
        EXPECT_EQ(run.Result, "report/preview");
        EXPECT_EQ(run.Values, Document({Member("P", c.Type, c.Value)}));
    }
}

// The same one-param block runs once per mode and button. The title's &amp; is expected to appear
// decoded as a single ampersand.
TEST(ParamDialog, ButtonsCancelAndQueryMode) {
    const std::string block = "<label>Vendas &amp; stock</label><param><name>P</name><type>integer</type>"
                              "<defaultvalue>7</defaultvalue></param>";
    const struct {
        TParamDialogMode Mode;
        const char* Button;
        bool PrintShown;
        const char* PreviewCaption;
        const char* Result;
    } cases[] = {
        {TParamDialogMode::mdReport, "BtnPrint", true, "P&review", "report/print"},
        {TParamDialogMode::mdReport, "BtnPreview", true, "P&review", "report/preview"},
        {TParamDialogMode::mdReport, "BtnCancel", true, "P&review", ""},
        {TParamDialogMode::mdQuery, "BtnPreview", false, "&OK", "report/preview"},
        {TParamDialogMode::mdQuery, "BtnCancel", false, "&OK", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Button);
        std::string title;
        const TDialogRun run = RunDialog(
            block,
            [&](QDialog& dialog) {
                title = dialog.windowTitle().toStdString();
                // Print exists in both modes but is visible only in report mode. In query mode the
                // Preview button reads &OK instead.
                EXPECT_EQ(Child<QPushButton>(dialog, "BtnPrint").isVisible(), c.PrintShown);
                EXPECT_EQ(Child<QPushButton>(dialog, "BtnPreview").text().toStdString(), c.PreviewCaption);
                EXPECT_EQ(Child<QPushButton>(dialog, "BtnCancel").text().toStdString(), "&Cancel");
                Click(dialog, c.Button);
            },
            c.Mode);
        EXPECT_EQ(title, "Vendas & stock");
        EXPECT_EQ(run.Result, c.Result);
        // A non-empty Result means the dialog was confirmed and the default 7 written. On cancel,
        // Values must keep its marker.
        EXPECT_EQ(run.Values, *c.Result ? Document({Member("P", "int", "7")}) : "untouched");
    }
}

// Escape ends the dialog with an empty result. Return inside an edit confirms it as Preview and
// sends what was typed.
TEST(ParamDialog, EscapeCancelsAndEnterConfirms) {
    const std::string block = "<param><name>P</name><type>string</type></param>";
    EXPECT_EQ(RunDialog(block, [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }).Result, "");
    const TDialogRun run = RunDialog(block, [](QDialog& d) {
        Type(d, "P", "loja 1");
        QTest::keyClick(&Child<QLineEdit>(d, "P"), Qt::Key_Return);
    });
    EXPECT_EQ(run.Result, "report/preview");
    EXPECT_EQ(run.Values, Document({Member("P", "string", "loja 1")}));
}

// Only the active page of a group sends its values; the others send nothing.
TEST(ParamDialog, AGroupSendsOnlyItsActivePage) {
    // As the expectations below require, page 0 of the group holds S and T, and page 1 holds R and
    // takes R's label as its tab text. D lies outside the group and is always sent.
    const std::string block =
        "<param><name>D</name><type>string</type><label>Dia</label><defaultvalue>seg</defaultvalue></param>"
        "<group><label>Onde</label><position>10,40,300,150</position>"
        "<param><name>S</name><type>single</type><groupname>Lojas</groupname><values>A=1;B=2</values></param>"
        "<param><name>R</name><type>string</type><label>Região</label><defaultvalue>norte</defaultvalue></param>"
        "<tab><label>LOJAS</label><param><name>T</name><type>integer</type><defaultvalue>3</defaultvalue>"
        "<position>0,40</position></param></tab>"
        "</group>";
    // Params on the page not chosen are still written, with empty values, so the document keeps
    // one member per param in declaration order. S has no default and sends its first value, 1,
    // when its page is active.
    const struct {
        int Page;
        std::vector<std::string> Members;
    } cases[] = {
        {0, {Member("D", "string", "seg"), Member("S", "string", "1"), Member("R", "string", ""),
             Member("T", "int", "3")}},
        {1, {Member("D", "string", "seg"), Member("S", "string", ""), Member("R", "string", "norte"),
             Member("T", "int", "")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Page);
        const TDialogRun run = RunDialog(block, [&](QDialog& dialog) {
            auto& pages = Child<QTabWidget>(dialog, "Group1Pages");
            EXPECT_EQ(pages.count(), 2);
            EXPECT_EQ(pages.tabText(1).toStdString(), "Região");
            EXPECT_EQ(Child<QGroupBox>(dialog, "Group1").title().toStdString(), "Onde");
            // LayoutFaults reports captions that are cut and controls outside their page. The
            // group's own layout must yield none.
            EXPECT_EQ(LayoutFaults(dialog), std::vector<std::string>{});
            // The page is switched by clicking the centre of its tab, as an operator would, before
            // Print confirms.
            QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(c.Page).center());
            EXPECT_EQ(pages.currentIndex(), c.Page);
            Click(dialog, "BtnPrint");
        });
        EXPECT_EQ(run.Result, "report/print");
        EXPECT_EQ(run.Values, Document(c.Members));
    }
}

// Sets the C library and Qt to a locale for one scope.
class TLocaleScope {
public:
    // The previous C locale is copied into a string before any change, because the pointer
    // std::setlocale returns may be overwritten by the next call. The Qt default is saved
    // alongside it.
    explicit TLocaleScope(const char* name) : FPrevious(std::setlocale(LC_ALL, nullptr)), FQtPrevious(QLocale()) {
        // A null name changes nothing and counts as entered, which gives the test a pass in the
        // current locale.
        if (name) {
            // Entered turns false when the C library has no such locale. The Qt default is set
            // regardless, and the destructor restores both either way.
            FEntered = std::setlocale(LC_ALL, name) != nullptr;
            // Qt is given the name without its codeset, so a name such as de_DE.UTF-8 becomes
            // de_DE.
            QLocale::setDefault(QLocale(QString(name).section('.', 0, 0)));
        }
    }
    ~TLocaleScope() {
        std::setlocale(LC_ALL, FPrevious.c_str());
        QLocale::setDefault(FQtPrevious);
    }
    // Copying is deleted so each saved state is restored exactly once.
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;
    bool Entered() const { return FEntered; }

private:
    std::string FPrevious;
    QLocale FQtPrevious;
    bool FEntered = true;
};

// Numbers read "." and "," alike whatever the locale, with no grouping; a
// number that does not read is refused, marked and focused, never sent as 0.
// A bad field on a dialog tab that is not showing is brought into view.
TEST(ParamDialog, NumbersInEveryLocaleAndABadNumberIsRefused) {
    const std::string block = "<tab><label>Um</label><param><name>S</name><type>string</type></param></tab>"
                              "<tab><label>Dois</label>"
                              "<param><name>I</name><type>integer</type></param>"
                              "<param><name>L</name><type>largeint</type><position>0,40</position></param>"
                              "<param><name>F</name><type>float</type><position>0,80</position></param></tab>";
    const struct {
        const char* Field;
        const char* Bad;   // typed first: refused (null: none)
        const char* Good;  // typed then
        const char* Written;
    } cases[] = {
        {"F", "1e", "1,5", "1.5"},          {"F", nullptr, "1.5", "1.5"},
        {"F", "1.234,5", "-2,25e1", "-22.5"}, {"F", "1,2,3", ",5", "0.5"},
        {"I", "2147483648", "-12", "-12"},  {"I", "1,0", "+7", "7"},
        {"L", "9223372036854775808", "9223372036854775807", "9223372036854775807"},
    };
    // The cases run once in the current locale and again in a locale whose decimal separator is a
    // comma, so both passes must give the same documents.
    for (const char* locale : {static_cast<const char*>(nullptr), test::CommaLocaleName}) {
        TLocaleScope scope(locale);
        // The skip ends the whole test, so when the comma locale is missing only the first pass
        // has run.
        if (!scope.Entered()) GTEST_SKIP() << "locale " << locale << " is not installed (run `make deps`)";
        SCOPED_TRACE(locale ? locale : "C");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Field) + " " + (c.Bad ? c.Bad : "") + " / " + c.Good);
            const TDialogRun run = RunDialog(block, [&](QDialog& dialog) {
                auto& tabs = Child<QTabWidget>(dialog, "PageControl");
                // Every case starts on tab 0 while the numeric fields sit on tab 1, so a refusal
                // must bring tab 1 forward.
                EXPECT_EQ(tabs.currentIndex(), 0);
                auto& edit = Child<QLineEdit>(dialog, c.Field);
                if (c.Bad) {
                    edit.setText(c.Bad);  // pasted: the validator does not stop it
                    Click(dialog, "BtnPreview");
                    EXPECT_TRUE(dialog.isVisible()) << "a bad number closed the dialog";
                    EXPECT_TRUE(edit.property("invalid").toBool());
                    EXPECT_EQ(tabs.currentIndex(), 1) << "the bad field is brought into view";
                    EXPECT_EQ(dialog.focusWidget(), &edit);  // the window's focus, whether or not it is active yet
                    SaveScreenshot(dialog, "params-bad-number");
                }
                Type(dialog, c.Field, c.Good);
                EXPECT_FALSE(edit.property("invalid").toBool()) << "typing clears the mark";
                Click(dialog, "BtnPreview");
            });
            const std::string good = c.Written;
            EXPECT_EQ(run.Result, "report/preview");
            // Only the field under test carries the written value. The other numeric members and S
            // are sent empty.
            EXPECT_EQ(run.Values, Document({Member("S", "string", ""), Member("I", "int", *c.Field == 'I' ? good : ""),
                                            Member("L", "i8", *c.Field == 'L' ? good : ""),
                                            Member("F", "double", *c.Field == 'F' ? good : "")}));
        }
    }
}

// The operator picks a grandchild in the drop-down tree's popup.
TEST(ParamDialog, ADropDownTreePicksAGrandchild) {
    // The items form a chain: Todas has the child Norte, which has the child Loja do Porto with id
    // 7. Outras is a second top-level item.
    const std::string block = "<param><name>P</name><type>combotree</type><position>10,0,200,24</position><values>"
                              "<item><id>1</id><parent_id>0</parent_id><text>Todas</text></item>"
                              "<item><id>5</id><parent_id>1</parent_id><text>Norte</text></item>"
                              "<item><id>7</id><parent_id>5</parent_id><text>Loja do Porto</text></item>"
                              "<item><id>9</id><parent_id>0</parent_id><text>Outras</text></item>"
                              "</values></param>";
    std::string shown;
    const TDialogRun run = RunDialog(block, [&](QDialog& dialog) {
        auto& combo = Child<QComboBox>(dialog, "P");
        EXPECT_EQ(combo.currentText().toStdString(), "") << "no default: nothing chosen";
        combo.showPopup();
        auto& tree = Child<QTreeView>(dialog, "PTree");
        // Events are processed until the popup view named PTree shows, so the indexes below refer
        // to a displayed tree.
        ProcessEventsUntil([&] { return tree.isVisible(); });
        const QModelIndex north = tree.model()->index(0, 0, tree.model()->index(0, 0));
        const QModelIndex porto = tree.model()->index(0, 0, north);
        ASSERT_EQ(porto.data().toString().toStdString(), "Loja do Porto");
        // Waiting for North to show expanded puts Porto's row in view before it is made current.
        ProcessEventsUntil([&] { return tree.isExpanded(north); });
        tree.setCurrentIndex(porto);
        // Return on the current row picks it and closes the popup. The combo then shows the item's
        // text, while the value sent is its id, 7.
        QTest::keyClick(&tree, Qt::Key_Return);
        ProcessEventsUntil([&] { return !tree.isVisible(); });
        shown = combo.currentText().toStdString();
        Click(dialog, "BtnPreview");
    });
    EXPECT_EQ(shown, "Loja do Porto");
    EXPECT_EQ(run.Values, Document({Member("P", "string", "7")}));
}

// A declared size larger than the screen: the dialog fits the screen and the panel scrolls.
TEST(ParamDialog, ALargerThanScreenDialogScrolls) {
    // The declared size and a param placed near its far corner exceed the screen, forcing the
    // scrolling path.
    const std::string block = "<size>3000,2500</size><param><name>P</name><type>string</type>"
                              "<position>2800,2400</position><defaultvalue>longe</defaultvalue></param>";
    const TDialogRun run = RunDialog(block, [](QDialog& dialog) {
        const QSize screen = dialog.screen()->availableGeometry().size();
        EXPECT_LE(dialog.width(), screen.width());
        EXPECT_LE(dialog.height(), screen.height());
        // Scrolls is a TXMLParams member, so the QDialog handed to the action is cast to reach it.
        // Both scroll bars must then have a range.
        EXPECT_TRUE(static_cast<TXMLParams&>(dialog).Scrolls());
        auto& scroll = Child<QScrollArea>(dialog, "PParamsScroll");
        EXPECT_GT(scroll.verticalScrollBar()->maximum(), 0);
        EXPECT_GT(scroll.horizontalScrollBar()->maximum(), 0);
        Click(dialog, "BtnPreview");
    });
    // The far param still reaches the document with its default.
    EXPECT_EQ(run.Values, Document({Member("P", "string", "longe")}));
}

// Every kind of control in one dialog, for a person to look at; our own
// layout of it has nothing cut or outside its page.
const char* const EveryKind =
    "<label>Vendas por loja</label>"
    "<param><name>LOJAS</name><type>multiple</type><label>Lojas</label><values>Porto=1;Lisboa=2;Braga=3;Faro=4"
    "</values><defaultvalue>1,3</defaultvalue><position>10,0,200,190</position></param>"
    "<param><name>CANAL</name><type>single</type><label>Canal</label><values>Loja=L;Internet=I</values>"
    "<position>230,0,160</position></param>"
    "<param><name>QTD</name><type>integer</type><label>Quantidade mínima</label><defaultvalue>10</defaultvalue>"
    "<position>230,45,160</position></param>"
    "<param><name>LIMITE</name><type>largeint</type><label>Limite</label><position>230,90,160</position></param>"
    "<param><name>MARGEM</name><type>float</type><label>Margem (%)</label><defaultvalue>12.5</defaultvalue>"
    "<position>230,135,160</position></param>"
    "<param><name>CLIENTE</name><type>string</type><label>Cliente</label><position>230,180,160</position></param>"
    "<param><name>DIA</name><type>date</type><label>Dia</label><defaultvalue>20240105T00:00:00</defaultvalue>"
    "<position>410,0,130</position></param>"
    "<param><name>HORA</name><type>time</type><label>Hora</label><defaultvalue>08:30:00</defaultvalue>"
    "<position>410,45,130</position></param>"
    "<param><name>ATIVOS</name><type>checkbox</type><label>Só clientes ativos</label><defaultvalue>1</defaultvalue>"
    "<position>410,90,160</position></param>"
    "<param><name>REGIOES</name><type>tree</type><label>Regiões</label><defaultvalue>5</defaultvalue>"
    "<position>10,230,200,160</position><values>"
    "<item><id>1</id><parent_id>0</parent_id><text>Portugal</text></item>"
    "<item><id>5</id><parent_id>1</parent_id><text>Norte</text></item>"
    "<item><id>6</id><parent_id>1</parent_id><text>Sul</text></item></values></param>"
    "<param><name>ZONA</name><type>combotree</type><label>Zona</label><position>230,230,160,24</position><values>"
    "<item><id>1</id><parent_id>0</parent_id><text>Portugal</text></item>"
    "<item><id>5</id><parent_id>1</parent_id><text>Norte</text></item></values></param>"
    "<group><label>Período</label><position>230,280,310,110</position>"
    "<param><name>MES</name><type>integer</type><groupname>Mês</groupname><label>Mês</label>"
    "<position>10,0,80</position></param>"
    "<param><name>ANO</name><type>integer</type><groupname>Ano</groupname><label>Ano</label>"
    "<position>10,0,80</position></param></group>";

TEST(ParamDialog, EveryKindOfControlLaidOutWithoutCuts) {
    // The dialog is built directly from the model, without ExecuteParamDialog, and shown
    // non-modally. The test inspects it with no operator action.
    TXMLParams dialog(ReadParamDialogModel(Declarations(EveryKind)));
    dialog.show();
    // Layout is checked only after the window is exposed and pending events are processed, so
    // geometry reflects what is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Vendas por loja");
    EXPECT_FALSE(dialog.Scrolls());
    EXPECT_EQ(LayoutFaults(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog, "params-every-kind");
    auto& zona = Child<QComboBox>(dialog, "ZONA");
    zona.showPopup();
    ProcessEventsUntil([&] { return Child<QTreeView>(dialog, "ZONATree").isVisible(); });
    // The popup tree lives in its own top-level window, so that window is grabbed rather than the
    // dialog.
    SaveScreenshot(*Child<QTreeView>(dialog, "ZONATree").window(), "params-drop-down-tree");
    zona.hidePopup();
}

// A script's geometry that cuts a caption is shown as declared and logged.
TEST(ParamDialog, ACutCaptionIsLoggedNotRefused) {
    // A's long label cannot fit in 60 pixels. B, placed at x 60 with width 200, overflows its
    // 120-wide group. The dialog must still confirm and must log both faults.
    const std::string block = "<param><name>A</name><type>checkbox</type><label>Uma legenda longa demais para 60 "
                              "pixels</label><position>0,0,60</position></param>"
                              "<group><position>0,40,120,80</position><param><name>B</name><type>string</type>"
                              "<position>60,0,200</position></param></group>";
    const std::string log = LogFileName();
    // The log's size before the run is recorded, 0 when the file does not exist, so only lines
    // appended by this dialog are searched.
    const auto before = std::filesystem::exists(log) ? std::filesystem::file_size(log) : 0;
    std::vector<std::string> faults;
    const TDialogRun run = RunDialog(block, [&](QDialog& dialog) {
        faults = LayoutFaults(dialog);
        Click(dialog, "BtnPreview");
    });
    EXPECT_EQ(run.Result, "report/preview");
    // LayoutFaults must name the cut caption too, independently of the log.
    EXPECT_NE(std::find(faults.begin(), faults.end(), "A: caption cut"), faults.end());
    std::ifstream in(log);
    in.seekg(static_cast<std::streamoff>(before));
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_NE(written.str().find("Parameter dialog: the caption of A is cut"), std::string::npos) << written.str();
    EXPECT_NE(written.str().find("Parameter dialog: B does not fit its page"), std::string::npos) << written.str();
}

// The hook asked from the engine's thread: the dialog shows on the GUI
// thread and its answer comes back to the asking thread.
TEST(OperatorHooks, TheParamDialogFromAnotherThread) {
    // Each case calls AskParamValues on a separate thread while this thread processes events. The
    // answer either acts on the dialog or cancels the run through the TRunCancel attached to the
    // hooks.
    const std::string declarations = Declarations("<param><name>LOJA</name><type>integer</type></param>");
    const struct {
        const char* Name;
        TAction Act;  // null: the run is cancelled while the dialog is open
        TParamValuesAnswer Answer;
        const char* Values;
    } cases[] = {
        {"confirmed", [](QDialog& d) { Type(d, "LOJA", "12"); Click(d, "BtnPreview"); }, TParamValuesAnswer::pvGiven,
         "<value>  <struct>\r\n<member> <name>LOJA</name> <value><int>12</int></value>  </member>\r\n"
         "</struct> </value>\r\n"},
        {"cancelled", [](QDialog& d) { Click(d, "BtnCancel"); }, TParamValuesAnswer::pvCancelled, "untouched"},
        {"run cancelled", nullptr, TParamValuesAnswer::pvCancelled, "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TGuiOperatorHooks hooks(qApp);
        TRunCancel cancel;
        hooks.SetCancel(&cancel);
        // With no action the run is cancelled while the dialog is open. The hook must then close
        // the dialog and report pvCancelled.
        TModalAnswer answer([&](QDialog& dialog) {
            if (c.Act) c.Act(dialog);
            else cancel.Cancel();
        });
        std::atomic<bool> returned{false};
        // Starts at pvNoOperator, a value none of the cases expects, so a call that never assigned
        // it fails the check.
        TParamValuesAnswer given = TParamValuesAnswer::pvNoOperator;
        std::string values = "untouched";
        std::thread engine([&] {
            given = hooks.AskParamValues(TParamAsker::paScriptRun, "vendas.etl", declarations, values);
            returned = true;
        });
        // The request is served on this thread, so events must be processed until the engine
        // returns; joining first would block both threads.
        ProcessEventsUntil([&] { return returned.load(); });
        engine.join();
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(given, c.Answer);
        EXPECT_EQ(values, c.Values);
        // No modal dialog may remain open after any of the three outcomes.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// A query object asks in query mode: Print hidden, Preview reads "&OK".
TEST(OperatorHooks, AQueryAsksWithOneOkButton) {
    // Here the hook is called on the GUI thread itself. Confirming with the default 7 untouched
    // must return pvGiven and a document holding <int>7</int>.
    TGuiOperatorHooks hooks(qApp);
    bool printShown = true;
    std::string ok;
    TModalAnswer answer([&](QDialog& dialog) {
        printShown = dialog.findChild<QPushButton*>("BtnPrint")->isVisible();
        ok = dialog.findChild<QPushButton*>("BtnPreview")->text().toStdString();
        Click(dialog, "BtnPreview");
    });
    std::string values;
    const std::string declarations =
        Declarations("<param><name>LOJA</name><type>integer</type><defaultvalue>7</defaultvalue></param>");
    // paQuery selects query mode, checked through the button state captured above.
    EXPECT_EQ(hooks.AskParamValues(TParamAsker::paQuery, "consulta", declarations, values),
              TParamValuesAnswer::pvGiven);
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(printShown);
    EXPECT_EQ(ok, "&OK");
    EXPECT_NE(values.find("<int>7</int>"), std::string::npos) << values;
}

TEST(OperatorHooks, TheParamDialogAfterShutdownAndOnMalformedDeclarations) {
    TGuiOperatorHooks hooks(qApp);
    std::string values = "untouched";
    // The declarations leave the param element unclosed, and AskParamValues is expected to throw
    // rather than answer.
    EXPECT_THROW(hooks.AskParamValues(TParamAsker::paScriptRun, "x", "<params><param><name>P</name></params>", values),
                 std::exception);
    // After Shutdown, a call from another thread must return pvCancelled at once and leave values
    // unwritten.
    hooks.Shutdown();
    TParamValuesAnswer given = TParamValuesAnswer::pvGiven;
    std::thread engine([&] {
        given = hooks.AskParamValues(TParamAsker::paScriptRun, "x",
                                     Declarations("<param><name>P</name><type>string</type></param>"), values);
    });
    engine.join();  // no event processing: a blocking request would hang here
    EXPECT_EQ(given, TParamValuesAnswer::pvCancelled);
    EXPECT_EQ(values, "untouched");
}

}  // namespace
}  // namespace brevan

namespace brevan {
namespace {

// A real script's declarations, completed against the SQLite test database
// as a run completes them (the store list filled by its SELECT): the dialog
// a person sees, saved for the eye and checked for cut captions.
TEST(ParamDialog, ARealScriptsDialog) {
    // Builds a SQLite test database holding three stores and parses a fixture script against it,
    // so the script's declarations are completed from the store table. The resulting dialog is
    // then shown non-modally.
    test::TSQLiteDatabase file;
    TDACDatabase database;
    database.LoginPrompt = false;
    database.SetParams(file.Params());
    database.Open();
    ExecuteText(database, "CREATE TABLE store (code varchar(10), description varchar(60))");
    // Three rows, so the LOJAS list below must show three.
    ExecuteText(database, "INSERT INTO store VALUES ('001', 'Loja São João'), ('002', 'Praça da Sé'), "
                          "('003', 'Avenida dos Aliados')");
    std::ifstream in(std::string(BREVAN_FIXTURES) + "/ui/vendas-por-loja.etl");
    std::stringstream script;
    script << in.rdbuf();
    TSQLParser parser;
    // The database is attached before Parse and GetParamsAsXML, so completing the declarations can
    // read the store rows.
    parser.SetDataBase(&database);
    parser.Parse(script.str());
    TStringList declarations;
    parser.GetParamsAsXML(declarations);

    TXMLParams dialog(ReadParamDialogModel(declarations.Text(), TParamDialogMode::mdReport), "vendas-por-loja.etl");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* stores = dialog.findChild<QListView*>("LOJAS");
    ASSERT_NE(stores, nullptr);
    EXPECT_EQ(stores->model()->rowCount(), 3);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Vendas por loja");  // the declared label
    EXPECT_EQ(LayoutFaults(dialog), std::vector<std::string>{});
    SaveScreenshot(dialog, "params-real-script");
    // reject closes the dialog before it goes out of scope.
    dialog.reject();
}

}  // namespace
}  // namespace brevan
