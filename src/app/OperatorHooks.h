// What lower layers tell or ask the operator goes through these hooks. The
// window installs its own at start-up; without one (unattended runs, tests)
// nothing waits and the run log says what happened.
#pragma once

#include <string>

namespace brevan {

class TOperatorHooks {
public:
    virtual ~TOperatorHooks() = default;
    // A script's ShowMessage: returns when the operator has seen it.
    virtual void ShowScriptMessage(const std::string& text);
};

// The installed hooks (the headless ones when none is installed).
TOperatorHooks& OperatorHooks();
// Installs hooks (not owned); null puts the headless ones back.
void SetOperatorHooks(TOperatorHooks* hooks);

}  // namespace brevan
