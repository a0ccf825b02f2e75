// What lower layers tell or ask the operator goes through these hooks. The
// window installs its own at start-up; without one (unattended runs, tests)
// nothing waits and the run log says what happened.
#pragma once

#include <string>

namespace brevan {

// What became of a request for parameter values.
enum class TParamValuesAnswer {
    pvGiven,       // valuesXML holds the operator's values
    pvCancelled,   // the operator declined: the action is dropped quietly
    pvNoOperator,  // nobody can answer (unattended): the caller decides what is missing
};

// Who asks for parameter values: a script run (Print / Preview) or a query
// object (one "&OK").
enum class TParamAsker { paScriptRun, paQuery };

class TOperatorHooks {
public:
    virtual ~TOperatorHooks() = default;
    // A script's ShowMessage: returns when the operator has seen it.
    virtual void ShowScriptMessage(const std::string& text);
    // The parameter dialog: paramsXML declares what is asked for; on
    // pvGiven, valuesXML receives the values document. Headless: pvNoOperator.
    virtual TParamValuesAnswer AskParamValues(TParamAsker asker, const std::string& caption,
                                              const std::string& paramsXML, std::string& valuesXML);
    // An error a query shows to the operator and then goes on; headless it
    // goes to the run log as an error.
    virtual void ShowErrorMessage(const std::string& text);
};

// The installed hooks (the headless ones when none is installed).
TOperatorHooks& OperatorHooks();
// Installs hooks (not owned); null puts the headless ones back.
void SetOperatorHooks(TOperatorHooks* hooks);

}  // namespace brevan
