// The operator hooks of the window. Called on the GUI thread they show the
// dialog at once; called from another thread (the engine's) they hand the
// request to the GUI thread and wait for the answer, so the GUI thread never
// waits on the engine. A request answers Cancel at once once the GUI is
// shutting down (the window closing, the event loop ended), and an open
// dialog closes when the run it serves is cancelled.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "app/OperatorHooks.h"

namespace brevan {

class TRunCancel;

class TGuiOperatorHooks : public TOperatorHooks {
public:
    // context: an object of the GUI thread (the application).
    explicit TGuiOperatorHooks(QObject* context);
    ~TGuiOperatorHooks() override;
    TGuiOperatorHooks(const TGuiOperatorHooks&) = delete;
    TGuiOperatorHooks& operator=(const TGuiOperatorHooks&) = delete;

    void ShowScriptMessage(const std::string& text) override;
    void ShowErrorMessage(const std::string& text) override;
    // The parameter dialog (report mode): pvGiven with the values document,
    // or pvCancelled when the operator cancels, the run is cancelled or the
    // GUI is shutting down. A malformed declarations document raises here,
    // on the asking thread.
    TParamValuesAnswer AskParamValues(TParamAsker asker, const std::string& caption, const std::string& paramsXML,
                                      std::string& valuesXML) override;

    // Every request pending and every later one answers Cancel at once.
    void Shutdown();
    // The run the requests serve (null: none); its cancel closes open dialogs.
    void SetCancel(const TRunCancel* cancel);

private:
    struct TShared;
    // Runs ask on the GUI thread and returns true when it ran; false when
    // the request was answered Cancel (shutting down, or the run cancelled).
    bool OnGuiThread(const std::function<void(const std::function<bool()>& closeWhen)>& ask);

    QObject* FContext;
    std::shared_ptr<TShared> FShared;
};

}  // namespace brevan
