// The message window: an icon by message type, a word-wrapped header and a
// detail area the operator expands ("&Detail >>>") and collapses
// ("&Simple <<<"). Modal, always on top, closed by OK or Esc; it can be
// resized only while the detail shows.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QFrame;

namespace brevan {

enum TMsgType { mtInfo = 0, mtWarning = 1, mtError = 2 };

// The program's name as window titles show it.
extern const char* const kApplicationTitle;

class TWRMessageFRM : public QDialog {
    Q_OBJECT

public:
    explicit TWRMessageFRM(QWidget* parent = nullptr);

    // Sets the title ("Error", "Information", "Warning") and the icon.
    void SetMsgType(TMsgType type);
    TMsgType MsgType() const { return FMessageType; }
    // Fills the window; exceptionClass and exceptionMessage describe an
    // error object when there is one ("" otherwise).
    void Fill(const std::string& caption, const std::string& header, const std::string& detail,
              const std::string& exceptionClass = "", const std::string& exceptionMessage = "");
    bool DetailShown() const;
    // What the expand button does.
    void ToggleDetail();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitHeight();

    QFrame* FBack;
    QLabel* FIcon;
    QLabel* FHeader;
    QPlainTextEdit* FDetail;
    QFrame* FButtons;
    QPushButton* FOk;
    QPushButton* FMore;
    TMsgType FMessageType = mtError;
    QString FCaption;
    bool FShownOnce = false;
};

// Shows the message window modally on the calling (GUI) thread; closeWhen,
// asked while it is open, closes it (a cancelled run). Any failure while
// building or showing it goes to the run log instead of vanishing.
void ShowMessageWindow(TMsgType type, const std::string& caption, const std::string& header,
                       const std::string& detail, const std::exception* error = nullptr,
                       const std::function<bool()>& closeWhen = {});

// Runs a dialog modally; closeWhen, asked ten times a second, rejects it.
int ExecDialog(QDialog& dialog, const std::function<bool()>& closeWhen);

}  // namespace brevan
