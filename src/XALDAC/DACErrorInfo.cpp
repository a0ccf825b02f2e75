/*
 * Maps ODBC diagnostic records to an error type and an error class by the tables in the product's
 * traits record. The type is looked up by native code first, then by SQLSTATE pattern, then by
 * message text. Each lookup takes the first matching entry of its table. The class adds the
 * product's missing-table rules and generic ODBC SQLSTATEs on top of the type. Both EODBCError
 * entry points walk the diagnostic records in order and stop at the first record that yields
 * something other than the unknown type or ecOther.
 */
#include "XALDAC/DACErrorInfo.h"

#include <algorithm>
#include <string_view>

#include "XALDAC/ODBCError.h"
#include "XALDAC/ProductTraits.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// A SQLSTATE pattern: five characters, or a class followed by '*'.
bool StateMatches(std::string_view pattern, const std::string& state) {
    // "23*" matches any state starting with "23". Without a trailing '*' the state must equal the
    // pattern exactly.
    if (pattern.ends_with('*'))
        return state.starts_with(pattern.substr(0, pattern.size() - 1));
    return state == pattern;
}

TErrorType TypeOfCode(const TProductTraits& product, std::int32_t code) {
    for (const TCodeClass& entry : product.ErrorCodes)
        if (entry.Code == code)
            return entry.Type;
    return tpUknown;
}

TErrorType TypeOfState(const TProductTraits& product, const std::string& state) {
    for (const TTextClass& entry : product.ErrorStates)
        if (StateMatches(entry.Text, state))
            return entry.Type;
    return tpUknown;
}

TErrorType TypeOfMessage(const TProductTraits& product, const std::string& message) {
    for (const TTextClass& entry : product.ErrorMessages)
        if (ContainsText(message, entry.Text))
            return entry.Type;
    return tpUknown;
}

bool TableNotFound(const TProductTraits& product, std::int32_t code, const std::string& state,
                   const std::string& message) {
    const TTableNotFound& rules = product.TableNotFound;
    // 42S02 counts as a missing table for every product, and it is checked before the product's
    // own states, codes and message texts.
    return state == "42S02" ||
           std::any_of(rules.States.begin(), rules.States.end(),
                       [&](const char* pattern) { return StateMatches(pattern, state); }) ||
           std::find(rules.Codes.begin(), rules.Codes.end(), code) != rules.Codes.end() ||
           std::any_of(rules.Messages.begin(), rules.Messages.end(),
                       [&](const char* text) { return ContainsText(message, text); });
}

}  // namespace

std::string ErrorDescription(TErrorType type) {
    switch (type) {
    case tpPrimaryKeyViolation: return "Violation of primary key!";
    case tpForeignKeyViolation: return "Violation of foreign key!";
    case tpInvalidFieldValue: return "Invalid field value!";
    case tpDeadLock: return "Update conflicts with concurrent update!";
    case tpUniqueIndexViolation: return "Attempt to store duplicate value in unique index.";
    case tpCircularReference:
        return "A circular reference occured, or too many executions of the same execution.";
    case tpServerLinkFailure: return "Communication with database server has failed!";
    case tpUknown: break;
    }
    return "Unknown database error!";
}

TErrorType ErrorTypeOfCode(const TProductTraits& product, std::int32_t code) {
    // Passes an empty SQLSTATE and message, so the code table decides unless a state pattern such
    // as "*" matches an empty state.
    return ErrorTypeOfDiagnostic(product, code, "", "");
}

TErrorType ErrorTypeOfDiagnostic(const TProductTraits& product, std::int32_t code, const std::string& sqlState,
                                 const std::string& message) {
    TErrorType type = TypeOfCode(product, code);
    if (type == tpUknown)
        type = TypeOfState(product, sqlState);
    if (type == tpUknown)
        type = TypeOfMessage(product, message);
    // A unique-index violation whose message contains the product's primary-key mark is reported
    // as a primary-key violation instead. A product with a null mark keeps the unique-index type.
    if (type == tpUniqueIndexViolation && product.PrimaryKeyMark && ContainsText(message, product.PrimaryKeyMark))
        type = tpPrimaryKeyViolation;
    return type;
}

TErrorInfo ErrorInfoOf(const TProductTraits& product, const EODBCError& error) {
    for (const TDiagRec& record : error.DiagRecs()) {
        TErrorType type = ErrorTypeOfDiagnostic(product, record.NativeError(), record.SQLState(), record.ErrorMsg());
        if (type != tpUknown)
            return {type, ErrorDescription(type)};
    }
    return {tpUknown, ErrorDescription(tpUknown)};
}

TErrorClass ClassifyDiagnostic(const TProductTraits& product, std::int32_t code, const std::string& sqlState,
                               const std::string& message) {
    // The missing-table test runs before the type lookup, so a record that matches both is classed
    // as a missing table.
    if (TableNotFound(product, code, sqlState, message))
        return ecTableNotFound;
    switch (ErrorTypeOfDiagnostic(product, code, sqlState, message)) {
    case tpDeadLock: return ecLock;
    case tpServerLinkFailure: return ecLostConnection;
    default: break;
    }
    // These generic checks apply only when the product's types gave neither a deadlock nor a link
    // failure. Class 08 is a connection error and 40001 a serialization failure.
    if (StateMatches("08*", sqlState))
        return ecLostConnection;
    if (sqlState == "40001")
        return ecLock;
    return ecOther;
}

TErrorClass ClassifyError(const TProductTraits& product, const EODBCError& error) {
    for (const TDiagRec& record : error.DiagRecs()) {
        // ecOther from one record does not stop the scan, so a later record can still classify the
        // error.
        TErrorClass found = ClassifyDiagnostic(product, record.NativeError(), record.SQLState(), record.ErrorMsg());
        if (found != ecOther)
            return found;
    }
    return ecOther;
}

}  // namespace brevan
