// Runs one script text the way the ETL's script host does: wraps a text
// that is not a program, registers Write, WriteLn and GetResult, and reports
// compile messages and run-time errors in the host's formats.
#pragma once

#include "pascal/Runtime.h"

#include <string>

namespace brevan {

struct TScriptRunResult {
    bool Ok = false;
    std::string Output;  // what the program printed
    std::string Error;   // compile messages or the run-time error, host format
};

TScriptRunResult RunScriptText(const std::string& text, const pascal::RunLimits& limits = {});

}  // namespace brevan
