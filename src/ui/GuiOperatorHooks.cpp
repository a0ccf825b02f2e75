#include "ui/GuiOperatorHooks.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "app/RunLog.h"
#include "export/RunProgress.h"
#include "ui/UWRMessage.h"
#include "ui/UXMLParams.h"

namespace brevan {

// What the hooks share with the requests they queued: a request may outlive
// the hooks (queued, never run) and the hooks a request.
struct TGuiOperatorHooks::TShared {
    std::atomic<bool> ShuttingDown{false};
    std::atomic<const TRunCancel*> Cancel{nullptr};

    bool ShouldClose() const {
        const TRunCancel* cancel = Cancel.load();
        return ShuttingDown.load() || (cancel && cancel->Cancelled());
    }
};

namespace {

// One request handed to the GUI thread.
struct TRequest {
    std::mutex Lock;
    std::condition_variable Done;
    bool Started = false;    // the GUI thread took it
    bool Abandoned = false;  // the asking thread stopped waiting before that
    bool Finished = false;
};

}  // namespace

TGuiOperatorHooks::TGuiOperatorHooks(QObject* context)
    : FContext(context), FShared(std::make_shared<TShared>()) {
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [shared = FShared] { shared->ShuttingDown = true; });
}

TGuiOperatorHooks::~TGuiOperatorHooks() { Shutdown(); }

void TGuiOperatorHooks::Shutdown() { FShared->ShuttingDown = true; }

void TGuiOperatorHooks::SetCancel(const TRunCancel* cancel) { FShared->Cancel = cancel; }

bool TGuiOperatorHooks::OnGuiThread(const std::function<void(const std::function<bool()>&)>& ask) {
    const std::shared_ptr<TShared> shared = FShared;
    const std::function<bool()> closeWhen = [shared] { return shared->ShouldClose(); };
    if (shared->ShouldClose() || !QCoreApplication::instance()) return false;
    if (QThread::currentThread() == FContext->thread()) {
        ask(closeWhen);
        return true;
    }
    auto request = std::make_shared<TRequest>();
    QMetaObject::invokeMethod(
        FContext,
        [request, ask, closeWhen] {
            {
                std::lock_guard lock(request->Lock);
                if (request->Abandoned) return;
                request->Started = true;
            }
            ask(closeWhen);
            std::lock_guard lock(request->Lock);
            request->Finished = true;
            request->Done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(request->Lock);
    while (!request->Finished) {
        // Not taken yet and no longer wanted: the GUI thread will skip it.
        // Once taken, the dialog itself closes on the same condition.
        if (!request->Started && shared->ShouldClose()) {
            request->Abandoned = true;
            return false;
        }
        request->Done.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

void TGuiOperatorHooks::ShowScriptMessage(const std::string& text) {
    const bool shown = OnGuiThread([text](const std::function<bool()>& closeWhen) {
        ShowMessageWindow(mtInfo, "Script Message", text, text, nullptr, closeWhen);
    });
    if (!shown) TOperatorHooks::ShowScriptMessage(text);
}

void TGuiOperatorHooks::ShowErrorMessage(const std::string& text) {
    const bool shown = OnGuiThread([text](const std::function<bool()>& closeWhen) {
        ShowMessageWindow(mtError, "", text, text, nullptr, closeWhen);
    });
    // An error the operator could not be shown stays in the run log.
    if (!shown) TOperatorHooks::ShowErrorMessage(text);
}

TParamValuesAnswer TGuiOperatorHooks::AskParamValues(TParamAsker asker, const std::string& caption,
                                                     const std::string& paramsXML, std::string& valuesXML) {
    const TParamDialogMode mode = asker == TParamAsker::paQuery ? TParamDialogMode::mdQuery : TParamDialogMode::mdReport;
    // The asking thread waits while the GUI thread runs this (or abandons it
    // before it starts), so the references stay valid.
    std::string result, document;
    std::exception_ptr failure;
    const bool shown = OnGuiThread([&](const std::function<bool()>& closeWhen) {
        try {
            result = ExecuteParamDialog(caption, paramsXML, mode, document, closeWhen);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
    if (!shown || result.empty()) return TParamValuesAnswer::pvCancelled;
    valuesXML = document;
    return TParamValuesAnswer::pvGiven;
}

}  // namespace brevan
