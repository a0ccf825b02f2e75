// Errors of the script language: compile errors with their position in the
// source, and run-time errors with the engine's error codes.
#pragma once

#include "rtl/Exception.h"

#include <cstdint>
#include <string>

namespace brevan::pascal {

// A position in the program text, 1-based.
struct SourcePos {
    int Row = 0;
    int Col = 0;
};

// The first error found while compiling stops the compilation.
class ECompileError : public Exception {
public:
    ECompileError(SourcePos pos, const std::string& text) : Exception(text), Pos(pos) {}
    SourcePos Pos;
};

// "Unknown identifier 'X'": the name as written, cut to 64 characters.
ECompileError UnknownIdentifier(SourcePos pos, const std::string& name);

// Run-time error codes, numbered as the engine numbers them (TIFException).
enum class ErrorCode : uint8_t {
    ErNoError = 0,
    erCannotImport,
    erInvalidType,
    ErInternalError,
    erInvalidHeader,
    erInvalidOpcode,
    erInvalidOpcodeParameter,
    erNoMainProc,
    erOutOfGlobalVarsRange,
    erOutOfProcRange,
    ErOutOfRange,
    erOutOfStackRange,
    ErTypeMismatch,
    erUnexpectedEof,
    erVersionError,
    ErDivideByZero,
    ErMathError,
    erCouldNotCallProc,
    erOutofRecordRange,
    erOutOfMemory,
    erException,
    erNullPointerException,
    erNullVariantError,
    erInterfaceNotSupported,
    erCustomError,
};

// The names of the codes as scripts see them (members of TIFException).
const char* ErrorCodeName(ErrorCode code);
// The text of an error of that code: the code's fixed text, or the
// parameter for erCustomError, or "Exception: " + parameter for erException.
std::string ErrorText(ErrorCode code, const std::string& param);

// A run-time error raised by the interpreter or the library. Native
// exceptions of host routines become erException errors where caught.
class ERuntimeError : public Exception {
public:
    ERuntimeError(ErrorCode code, const std::string& param)
        : Exception(ErrorText(code, param)), Code(code), Param(param) {}
    ErrorCode Code;
    std::string Param;
};

}  // namespace brevan::pascal
