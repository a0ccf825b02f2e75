/*
 * Turns run-time error codes into the names scripts see and into message texts, by indexing a
 * table with the code's numeric value, so the table rows must stay in ErrorCode order. It also
 * builds the compile error for an unknown identifier.
 */
#include "pascal/Errors.h"

#include <algorithm>

namespace brevan::pascal {

namespace {
struct CodeInfo {
    const char* Name;
    const char* Text;
};
// The empty text of erCustomError is never returned as a message, because ErrorText returns the
// parameter for that code.
const CodeInfo kCodes[] = {
    {"ErNoError", "No Error"},
    {"erCannotImport", "Cannot Import"},
    {"erInvalidType", "Invalid Type"},
    {"ErInternalError", "Internal error"},
    {"erInvalidHeader", "Invalid Header"},
    {"erInvalidOpcode", "Invalid Opcode"},
    {"erInvalidOpcodeParameter", "Invalid Opcode Parameter"},
    {"erNoMainProc", "no Main Proc"},
    {"erOutOfGlobalVarsRange", "Out of Global Vars range"},
    {"erOutOfProcRange", "Out of Proc Range"},
    {"ErOutOfRange", "Out Of Range"},
    {"erOutOfStackRange", "Out Of Stack Range"},
    {"ErTypeMismatch", "Type Mismatch"},
    {"erUnexpectedEof", "Unexpected End Of File"},
    {"erVersionError", "Version error"},
    {"ErDivideByZero", "divide by Zero"},
    {"ErMathError", "Math error"},
    {"erCouldNotCallProc", "Could not call proc"},
    {"erOutofRecordRange", "Out of Record Fields Range"},
    {"erOutOfMemory", "Out Of Memory"},
    {"erException", "Exception"},
    {"erNullPointerException", "Null Pointer Exception"},
    {"erNullVariantError", "Null variant error"},
    {"erInterfaceNotSupported", "Interface not supported"},
    {"erCustomError", ""},
};
}  // namespace

const char* ErrorCodeName(ErrorCode code) {
    auto i = static_cast<size_t>(code);
    // A code past the end of the table is reported as erCustomError.
    return i < std::size(kCodes) ? kCodes[i].Name : "erCustomError";
}

// Example: ErDivideByZero with "" gives "divide by Zero", with "x" gives "x"; erException with "x"
// gives "Exception: x".
std::string ErrorText(ErrorCode code, const std::string& param) {
    auto i = static_cast<size_t>(code);
    if (code == ErrorCode::erCustomError || i >= std::size(kCodes)) return param;
    if (code == ErrorCode::erException) return "Exception: " + param;
    if (!param.empty()) return param;
    return kCodes[i].Text;
}

ECompileError UnknownIdentifier(SourcePos pos, const std::string& name) {
    // The limit counts bytes of the std::string, not characters.
    size_t cut = std::min<size_t>(name.size(), 64);
    return ECompileError(pos, "Unknown identifier '" + name.substr(0, cut) + "'");
}

}  // namespace brevan::pascal
