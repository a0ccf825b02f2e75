// The script engine as the host sees it: register constants, types and
// native routines, compile a program text, run it, and read the compiler
// messages or the run-time error.
//
//   ScriptEngine e;
//   e.AddFunction("procedure Write(Str : String);", [&](NativeCall& c) {
//       c.C.HoldOutside(c.Str(0).size());  // kept until the run ends: charged to its memory
//       out += c.Str(0);
//   });
//   e.Limits.SetTimeBounds(settingSteps, settingTimeout, unattended);
//   if (e.Compile(WrapScriptBlock(block)) && e.Execute()) ...
//   else e.MessageText(0) / e.LastError()
//
// Every run is bounded (RunLimits): memory, string length, call depth and
// native stack, steps and wall-clock time; a run past a bound ends with a
// run-time error that names it.
//
// A compiled program may be run any number of times; Reset forgets the
// program and every registration.
#pragma once

#include "pascal/Environment.h"
#include "pascal/Errors.h"
#include "pascal/Runtime.h"

#include <memory>
#include <string>
#include <vector>

namespace brevan::pascal {

struct CompilerMessage {
    std::string Kind = "Error";  // Error, Warning or Hint
    int Row = 0;
    int Col = 0;
    std::string Text;
    // "[Error] (3:12): Unknown identifier 'X'"
    std::string ToString() const;
};

struct RunError {
    ErrorCode Code = ErrorCode::ErNoError;
    std::string UnitName;
    int Row = 0;
    int Col = 0;
    std::string Text;   // the error's text (ExceptionToString)
    std::string Param;  // the raw parameter (the native exception's message)
};

class ScriptEngine {
public:
    ScriptEngine();

    // Registration, before Compile. Declarations are parsed: faulty texts
    // raise ECompileError.
    void AddConstant(const std::string& name, const std::string& value);
    void AddType(const std::string& name, const std::string& declaration);
    void AddFunction(const std::string& declaration, NativeFn fn);
    const Type* FindType(const std::string& name) const { return env_->FindType(name); }

    bool Compile(const std::string& text);
    int MessageCount() const { return static_cast<int>(messages_.size()); }
    const CompilerMessage& Message(int i) const { return messages_.at(static_cast<size_t>(i)); }
    std::string MessageText(int i) const { return Message(i).ToString(); }
    std::shared_ptr<const Program> CompiledProgram() const { return program_; }

    bool Execute();
    const RunError& LastError() const { return error_; }

    // Runs any compiled program; false with the error filled in on failure.
    static bool Run(const Program& program, const RunLimits& limits, RunError& error);

    void Reset();

    RunLimits Limits;

private:
    std::shared_ptr<Environment> env_;
    std::shared_ptr<const Program> program_;
    std::vector<CompilerMessage> messages_;
    RunError error_;
};

// Record values exchanged with native routines (TScriptParam, TFieldResult):
// fields by position, in declaration order.
Value& RecordField(Value& record, size_t index);
// A fresh record value of the type, every field empty.
Value NewRecord(const Type* recordType);

}  // namespace brevan::pascal
