// The message window and the window's operator hooks, on a real window.
#include "ui/GuiOperatorHooks.h"
#include "ui/UWRMessage.h"

#include "UiTestSupport.h"
#include "export/RunProgress.h"
#include "rtl/Exception.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>

namespace brevan {
namespace {

using test::LayoutFaults;
using test::ProcessEventsUntil;
using test::SaveScreenshot;
using test::TModalAnswer;

// Finds a control by object name and throws instead of returning null, so a renamed control fails
// the test with its name rather than crashing it.
template <typename T>
T& Child(QWidget& window, const char* name) {
    T* child = window.findChild<T*>(name);
    if (!child) throw std::runtime_error(std::string("no control named ") + name);
    return *child;
}

// A window whose minimum and maximum heights are equal has a fixed height and so cannot be resized
// vertically.
bool Resizable(const QWidget& window) { return window.minimumHeight() != window.maximumHeight(); }

TEST(MessageWindow, EachTypeHasItsTitleAndIconAndStartsCollapsed) {
    const struct {
        TMsgType Type;
        const char* Title;
        const char* Name;
    } types[] = {{mtInfo, "Brevan ETL - Information", "info"},
                 {mtWarning, "Brevan ETL - Warning", "warning"},
                 {mtError, "Brevan ETL - Error", "error"}};
    // A new window per type, so no state from one type carries into the next.
    for (const auto& type : types) {
        TWRMessageFRM window;
        window.SetMsgType(type.Type);
        window.Fill("", "A exportação terminou com avisos que merecem atenção antes da próxima execução.",
                    "Linha 1\nLinha 2");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.windowTitle().toStdString(), type.Title);
        EXPECT_FALSE(Child<QLabel>(window, "ImageIcon").pixmap().isNull()) << type.Name;
        // Flags are tested by bit: the window must stay above other windows.
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(window.DetailShown());
        EXPECT_EQ(Child<QPushButton>(window, "BTNMore").text().toStdString(), "&Detail >>>");
        EXPECT_FALSE(Resizable(window)) << "collapsed, the window cannot be resized";
        EXPECT_EQ(window.focusWidget(), &Child<QPushButton>(window, "BTNOk"));
        EXPECT_EQ(LayoutFaults(window), std::vector<std::string>{});
        SaveScreenshot(window, std::string("message-") + type.Name + "-collapsed");

        // Clicking BTNMore shows the detail, relabels the button and frees the height.
        QTest::mouseClick(&Child<QPushButton>(window, "BTNMore"), Qt::LeftButton);
        EXPECT_TRUE(window.DetailShown());
        EXPECT_EQ(Child<QPushButton>(window, "BTNMore").text().toStdString(), "&Simple <<<");
        EXPECT_TRUE(Resizable(window));
        EXPECT_EQ(LayoutFaults(window), std::vector<std::string>{});
        SaveScreenshot(window, std::string("message-") + type.Name + "-expanded");

        // A second click must undo all of it, fixing the height again.
        QTest::mouseClick(&Child<QPushButton>(window, "BTNMore"), Qt::LeftButton);
        EXPECT_FALSE(window.DetailShown());
        EXPECT_FALSE(Resizable(window));
    }
}

// A script's ShowMessage("Done"): the caption, the header and the detail lines.
TEST(MessageWindow, AScriptMessageShowsItsTextAndDetail) {
    std::string title, header, detail;
    // The callback runs on the dialog that the call below opens. It records the texts, then closes
    // the dialog with Escape so the call can return.
    TModalAnswer answer([&](QDialog& dialog) {
        title = dialog.windowTitle().toStdString();
        header = Child<QLabel>(dialog, "LBMsg").text().toStdString();
        detail = Child<QPlainTextEdit>(dialog, "MemoMsg").toPlainText().toStdString();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    ShowMessageWindow(mtInfo, "Script Message", "Done", "Done");
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(title, "Brevan ETL - Script Message");
    EXPECT_EQ(header, "Done");
    // The detail frames 'Message: ' and the text between two lines of thirty '=' signs.
    const std::string rule(30, '=');
    EXPECT_EQ(detail, rule + "\nMessage: \nDone\n" + rule);
}

TEST(MessageWindow, AnErrorObjectGivesTheHeaderAndItsClass) {
    std::string header, detail;
    TModalAnswer answer([&](QDialog& dialog) {
        header = Child<QLabel>(dialog, "LBMsg").text().toStdString();
        detail = Child<QPlainTextEdit>(dialog, "MemoMsg").toPlainText().toStdString();
        QTest::mouseClick(&Child<QPushButton>(dialog, "BTNOk"), Qt::LeftButton);
    });
    const EDatabaseError error("Table VENDAS not found.");
    // The header and detail arguments are empty, so the header must come from the error object,
    // and the detail adds its qualified class name.
    ShowMessageWindow(mtError, "", "", "", &error);
    EXPECT_EQ(header, "Table VENDAS not found.");
    EXPECT_NE(detail.find("Error type: brevan::EDatabaseError"), std::string::npos) << detail;
    EXPECT_NE(detail.find("Message: \nTable VENDAS not found."), std::string::npos) << detail;
}

// The engine's thread asks; the GUI thread shows the window and keeps
// processing events; the engine's thread waits for the answer.
TEST(OperatorHooks, AMessageFromAnotherThreadWaitsForTheOperator) {
    // The hooks are tied to the application object and take requests from the engine's thread
    // below.
    TGuiOperatorHooks hooks(qApp);
    std::atomic<bool> returned{false};
    std::string header;
    TModalAnswer answer([&](QDialog& dialog) {
        header = Child<QLabel>(dialog, "LBMsg").text().toStdString();
        // Checked while the dialog is still open: had the engine's call returned early, this would
        // see it.
        EXPECT_FALSE(returned.load()) << "the engine went on before the operator answered";
        QTest::mouseClick(&Child<QPushButton>(dialog, "BTNOk"), Qt::LeftButton);
    });
    std::thread engine([&] {
        hooks.ShowScriptMessage("Olá do motor");
        returned = true;
    });
    // This thread is the GUI thread, so it must keep processing events for the dialog to appear
    // and be answered. The join follows only once the engine has returned.
    ProcessEventsUntil([&] { return returned.load(); });
    engine.join();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(header, "Olá do motor");
}

TEST(OperatorHooks, ACancelledRunClosesTheOpenDialog) {
    TGuiOperatorHooks hooks(qApp);
    TRunCancel cancel;
    hooks.SetCancel(&cancel);
    std::atomic<bool> returned{false};
    // The callback cancels the run instead of closing the dialog, so the engine can return only if
    // the cancel closes the dialog itself.
    TModalAnswer answer([&](QDialog&) { cancel.Cancel(); });  // the operator never clicks
    std::thread engine([&] {
        hooks.ShowScriptMessage("à espera");
        returned = true;
    });
    ProcessEventsUntil([&] { return returned.load(); });
    engine.join();
    EXPECT_TRUE(answer.Answered());
    // No modal dialog may be left open after the cancelled request.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Once the window is closing, a request answers at once: nothing is shown
// and the engine's thread never blocks.
TEST(OperatorHooks, AfterShutdownRequestsAnswerAtOnce) {
    TGuiOperatorHooks hooks(qApp);
    // Shutdown comes before any request, so both calls below must answer without a dialog.
    hooks.Shutdown();
    std::atomic<bool> returned{false};
    std::thread engine([&] {
        hooks.ShowScriptMessage("ninguém vê");
        hooks.ShowErrorMessage("nem isto");
        returned = true;
    });
    engine.join();  // no event processing: a blocking request would hang here
    EXPECT_TRUE(returned.load());
    // Runs anything the requests may have posted, then checks that none of it opened a modal
    // window.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace brevan
