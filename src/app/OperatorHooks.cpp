#include "app/OperatorHooks.h"

#include <atomic>

#include "app/RunLog.h"

namespace brevan {

namespace {
TOperatorHooks FHeadless;
std::atomic<TOperatorHooks*> FInstalled{nullptr};
}  // namespace

void TOperatorHooks::ShowScriptMessage(const std::string& text) { WriteLog("Script Message: " + text); }

TOperatorHooks& OperatorHooks() {
    TOperatorHooks* hooks = FInstalled.load();
    return hooks ? *hooks : FHeadless;
}

void SetOperatorHooks(TOperatorHooks* hooks) { FInstalled.store(hooks); }

}  // namespace brevan
