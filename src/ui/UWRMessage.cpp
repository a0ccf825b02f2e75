/*
 * Builds and runs the modal message window. The constructor stacks a top panel (icon and header),
 * a read-only detail memo and a button row, and starts as an error. SetMsgType and then Fill set
 * the caption, icon, header and detail text; SetMsgType must come first, because it overwrites
 * FCaption, which Fill replaces only with a non-blank caption. On the first show, showEvent sets
 * the title and collapses the detail through ToggleDetail, and FitHeight fixes or frees the
 * height. ShowMessageWindow runs this sequence on the calling thread through ExecDialog, which
 * polls closeWhen, and logs any failure.
 */
#include "ui/UWRMessage.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/RunLog.h"
#include "ui/QtText.h"

namespace brevan {

const char* const kApplicationTitle = "Brevan ETL";

namespace {

// The top panel's fixed height and the detail's starting height; the expanded window may shrink to
// half of each, so 202 wide and 75 px of detail.
constexpr int kTopHeight = 100;
constexpr int kDetailHeight = 150;
constexpr int kWidth = 404;
// Thirty '=' characters that frame the detail text above and below.
const QString kRule = QString(30, QLatin1Char('='));

// Empty text, or text of only spaces, tabs, CR and LF, counts as blank, so "  \n" takes the
// fallback text.
bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// The class of an error object as a person reads it ("brevan::EDatabaseError").
std::string ClassName(const std::exception& error) {
    // typeid on a reference to a polymorphic std::exception yields the dynamic type, so a derived
    // error shows its own class, not std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, freed here by std::free; when demangling fails
    // (status not 0 or a null result), the mangled name is returned as it is.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? demangled.get() : mangled;
}

}  // namespace

TWRMessageFRM::TWRMessageFRM(QWidget* parent)
    : QDialog(parent), FBack(new QFrame(this)), FIcon(new QLabel(FBack)), FHeader(new QLabel(FBack)),
      FDetail(new QPlainTextEdit(this)), FButtons(new QFrame(this)), FOk(new QPushButton(tr("&OK"), FButtons)),
      FMore(new QPushButton(FButtons)) {
    setObjectName("WRMessageFRM");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    FBack->setObjectName("PNBack");
    FIcon->setObjectName("ImageIcon");
    FHeader->setObjectName("LBMsg");
    FDetail->setObjectName("MemoMsg");
    FButtons->setObjectName("Panel1");
    FOk->setObjectName("BTNOk");
    FMore->setObjectName("BTNMore");

    FBack->setFixedHeight(kTopHeight);
    // Matches the 48x48 pixmap that SetMsgType puts in it.
    FIcon->setFixedSize(48, 48);
    FHeader->setWordWrap(true);
    FHeader->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* top = new QHBoxLayout(FBack);
    top->addWidget(FIcon, 0, Qt::AlignVCenter);
    top->addWidget(FHeader, 1);

    FDetail->setReadOnly(true);
    FDetail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Half the starting detail height, 75 px, is the least the memo may take.
    FDetail->setMinimumHeight(kDetailHeight / 2);

    auto* buttons = new QHBoxLayout(FButtons);
    buttons->addStretch(1);
    buttons->addWidget(FMore);
    buttons->addWidget(FOk);
    // Wide enough for both captions, so the button keeps its place when it toggles.
    FMore->setText("&" + tr("Simple") + " <<<");
    const int simpleWidth = FMore->sizeHint().width();
    // The button keeps the "Detail" caption, the caption of the collapsed state that showEvent
    // leads to.
    FMore->setText("&" + tr("Detail") + " >>>");
    FMore->setMinimumWidth(std::max(simpleWidth, FMore->sizeHint().width()));
    FOk->setDefault(true);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FMore, &QPushButton::clicked, this, [this] { ToggleDetail(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    layout->addWidget(FBack);
    layout->addWidget(FDetail, 1);
    layout->addWidget(FButtons);
    // Starts at the expanded height (100 + 150 + button row); showEvent collapses it before the
    // first paint.
    resize(kWidth, kTopHeight + kDetailHeight + FButtons->sizeHint().height());
    // Even a window never given a type has the "Error" caption and the critical icon.
    SetMsgType(mtError);
}

void TWRMessageFRM::SetMsgType(TMsgType type) {
    FMessageType = type;
    // The critical icon is the default, so only the info and warning cases change it.
    QStyle::StandardPixmap icon = QStyle::SP_MessageBoxCritical;
    switch (type) {
        case mtError:
            FCaption = tr("Error");
            break;
        case mtInfo:
            FCaption = tr("Information");
            icon = QStyle::SP_MessageBoxInformation;
            break;
        case mtWarning:
            FCaption = tr("Warning");
            icon = QStyle::SP_MessageBoxWarning;
            break;
    }
    FIcon->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(48, 48));
}

void TWRMessageFRM::Fill(const std::string& caption, const std::string& header, const std::string& detail,
                         const std::string& exceptionClass, const std::string& exceptionMessage) {
    FDetail->clear();
    // A blank caption keeps the one that SetMsgType chose.
    if (!Blank(caption)) FCaption = Q(caption);
    const bool hasError = !exceptionClass.empty();
    // The header falls back to the exception message when there is an error object, else to the
    // detail; header "" with class "EDatabaseError" and message "lost" shows "lost".
    FHeader->setText(Q(!Blank(header) ? header : hasError ? exceptionMessage : detail));
    QStringList lines{kRule};
    // "Error type" is written only for error messages that carry an error object.
    if (FMessageType == mtError && hasError) lines << "Error type: " + Q(exceptionClass);
    lines << "Message: ";
    lines << Q(!Blank(detail) ? detail : hasError ? exceptionMessage : std::string());
    lines << kRule;
    // Yields rule, optional "Error type", "Message: ", the text and rule, one per line.
    FDetail->setPlainText(lines.join('\n'));
}

// Tested with isHidden rather than isVisible, so it answers correctly before the window is first
// shown.
bool TWRMessageFRM::DetailShown() const { return !FDetail->isHidden(); }

void TWRMessageFRM::ToggleDetail() {
    if (DetailShown()) {
        FDetail->hide();
        FMore->setText("&" + tr("Detail") + " >>>");
    } else {
        FDetail->show();
        FMore->setText("&" + tr("Simple") + " <<<");
    }
    FitHeight();
}

// Collapsed, the window has the height of its two panels and cannot be
// resized; expanded, it starts with the detail's height and can be.
void TWRMessageFRM::FitHeight() {
    // Activates the layout first, so the button row's size hint is current.
    layout()->activate();
    const int panels = kTopHeight + FButtons->sizeHint().height();
    if (DetailShown()) {
        // The maximum is cleared because a previous collapse fixed the size.
        setMinimumSize(kWidth / 2, panels + kDetailHeight / 2);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(width(), panels + kDetailHeight);
    } else {
        // setFixedSize pins width and height alike, so the collapsed window cannot be resized.
        setFixedSize(width(), panels);
    }
}

void TWRMessageFRM::showEvent(QShowEvent* event) {
    // Only on the first show; showing again keeps the operator's expanded or collapsed state.
    if (!FShownOnce) {
        FShownOnce = true;
        setWindowTitle(FCaption.trimmed().isEmpty() ? QString(kApplicationTitle)
                                                    : QString(kApplicationTitle) + " - " + FCaption);
        // Shown first so that ToggleDetail finds it shown and collapses it, setting the "Detail"
        // caption and the fixed height; otherwise the toggle would expand it.
        FDetail->show();
        ToggleDetail();  // collapses it
        FOk->setFocus();
    }
    QDialog::showEvent(event);
}

int ExecDialog(QDialog& dialog, const std::function<bool()>& closeWhen) {
    // The timer lives on the stack for the length of exec, so the reference to closeWhen stays
    // valid while it can fire.
    QTimer watch;
    if (closeWhen) {
        QObject::connect(&watch, &QTimer::timeout, &dialog, [&dialog, &closeWhen] {
            // reject makes exec return QDialog::Rejected, as Esc would.
            if (closeWhen()) dialog.reject();
        });
        watch.start(100);
    }
    return dialog.exec();
}

void ShowMessageWindow(TMsgType type, const std::string& caption, const std::string& header,
                       const std::string& detail, const std::exception* error,
                       const std::function<bool()>& closeWhen) {
    try {
        // The parent is the active window, which may be null.
        TWRMessageFRM window(QApplication::activeWindow());
        window.SetMsgType(type);
        // The class name and what() are read only when there is an error object; otherwise both
        // are "".
        window.Fill(caption, header, detail, error ? ClassName(*error) : "", error ? error->what() : "");
        ExecDialog(window, closeWhen);
    } catch (const std::exception& failure) {
        WriteLog(std::string("The message window could not be shown (") + failure.what() + "): " +
                 (Blank(header) ? detail : header));
    }
}

}  // namespace brevan
