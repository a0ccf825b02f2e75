// Helpers of the ui tests: answering modal dialogs without hanging, waiting
// for the event loop, saving screenshots, and checking a window's layout.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QAbstractButton>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace brevan::test {

// A test never waits on a window for longer than this: past it the test fails.
constexpr int kUiPatienceMs = 30000;

// Processes events until done() holds; fails the test past the patience.
inline bool ProcessEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kUiPatienceMs) {
            ADD_FAILURE() << "the window never got there";
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Answers the next modal dialog: polls QApplication::activeModalWidget()
// from a timer and hands it to act (which fills in and clicks). Past the
// patience the dialog is rejected and the test fails.
class TModalAnswer {
public:
    explicit TModalAnswer(std::function<void(QDialog&)> act) : FAct(std::move(act)) {
        FClock.start();
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(20);
    }
    bool Answered() const { return FAnswered; }

private:
    void Poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && !FAnswered) {
            FAnswered = true;
            FTimer.stop();
            FAct(*dialog);
        } else if (FClock.elapsed() > kUiPatienceMs) {
            FTimer.stop();
            ADD_FAILURE() << "no dialog came to answer";
            if (dialog) dialog->reject();
        }
    }

    std::function<void(QDialog&)> FAct;
    QTimer FTimer;
    QElapsedTimer FClock;
    bool FAnswered = false;
};

// Saves a picture of the widget under <build>/test-artifacts/ui/ for a person to look at.
inline void SaveScreenshot(QWidget& widget, const std::string& name) {
    const QString folder = QString(BREVAN_BINARY_DIR) + "/test-artifacts/ui";
    QDir().mkpath(folder);
    widget.grab().save(folder + "/" + QString::fromStdString(name) + ".png");
}

// Children that lie outside their parent, and buttons and labels whose text
// does not fit: a person would see them cut.
inline std::vector<std::string> LayoutFaults(const QWidget& window) {
    std::vector<std::string> faults;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        // A popup (a combo box's list) is a window of its own, checked when it shows.
        if (child->isHidden() || child->isWindow() || child->window() != &window) continue;
        const QWidget* parent = child->parentWidget();
        if (parent && !parent->rect().contains(child->geometry()))
            faults.push_back(child->objectName().toStdString() + " lies outside " + parent->objectName().toStdString());
        const auto* button = qobject_cast<const QAbstractButton*>(child);
        if (button && button->width() < button->sizeHint().width())
            faults.push_back(child->objectName().toStdString() + ": caption cut");
        const auto* label = qobject_cast<const QLabel*>(child);
        if (label && !label->wordWrap() && label->pixmap().isNull() && label->width() < label->sizeHint().width())
            faults.push_back(child->objectName().toStdString() + ": caption cut");
    }
    return faults;
}

}  // namespace brevan::test
