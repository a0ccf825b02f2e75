// Runs one script text the way the ETL's script host does: wraps a text
// that is not a program, registers Write and WriteLn, and reports compile
// messages and run-time errors in the host's formats.
#pragma once

#include <string>

namespace brevan {

struct TScriptRunResult {
    bool Ok = false;
    std::string Output;  // what the program printed
    std::string Error;   // compile messages or the run-time error, host format
};

// "program Script; begin " + text + "; end." unless the text starts with "program".
std::string WrapProgram(const std::string& text);
TScriptRunResult RunScriptText(const std::string& text);

}  // namespace brevan
