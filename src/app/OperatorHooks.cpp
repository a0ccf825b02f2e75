/*
 * The default hooks write to the run log and answer that no operator is present. SetOperatorHooks
 * installs another set atomically, with null restoring the default, and OperatorHooks returns
 * whichever set is installed.
 */
#include "app/OperatorHooks.h"

#include <atomic>

#include "app/RunLog.h"

namespace brevan {

namespace {
TOperatorHooks FHeadless;
// The pointer is not owned: an installed object must outlive its use through OperatorHooks.
std::atomic<TOperatorHooks*> FInstalled{nullptr};
}  // namespace

void TOperatorHooks::ShowScriptMessage(const std::string& text) { WriteLog("Script Message: " + text); }

// The default asks no one and leaves the output string untouched.
TParamValuesAnswer TOperatorHooks::AskParamValues(TParamAsker, const std::string&, const std::string&, std::string&) {
    return TParamValuesAnswer::pvNoOperator;
}

void TOperatorHooks::ShowErrorMessage(const std::string& text) { WriteLog("Error: " + text); }

TOperatorHooks& OperatorHooks() {
    TOperatorHooks* hooks = FInstalled.load();
    return hooks ? *hooks : FHeadless;
}

void SetOperatorHooks(TOperatorHooks* hooks) { FInstalled.store(hooks); }

}  // namespace brevan
