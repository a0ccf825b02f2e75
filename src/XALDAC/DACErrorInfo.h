// Classifies database errors (key violations, lock conflicts, lost links,
// missing tables) by the rules of the product's record: its native codes,
// SQLSTATEs and message texts.
#pragma once

#include <cstdint>
#include <string>

#include "XALDAC/DACTypes.h"

namespace brevan {

class EODBCError;
struct TProductTraits;

// The fixed description of an error type.
std::string ErrorDescription(TErrorType type);

// The type of a native error code of the product.
TErrorType ErrorTypeOfCode(const TProductTraits& product, std::int32_t code);

// The type of a diagnostic record: its native code, SQLSTATE or message, as
// the product's record names them.
TErrorType ErrorTypeOfDiagnostic(const TProductTraits& product, std::int32_t code, const std::string& sqlState,
                                 const std::string& message);

// The first record of error that classifies; tpUknown when none does.
TErrorInfo ErrorInfoOf(const TProductTraits& product, const EODBCError& error);

// What an error means to the code that handles it.
enum class TErrorClass {
    ecOther,
    ecTableNotFound,    // the statement names a table the database does not have
    ecLock,             // a lock held by another transaction (deadlock, lock timeout)
    ecLostConnection,   // the link to the server failed or went
};
using enum TErrorClass;

// The class of one diagnostic record: the product's rules, then what ODBC
// itself says whatever the product (42S02, 08xxx, 40001).
TErrorClass ClassifyDiagnostic(const TProductTraits& product, std::int32_t code, const std::string& sqlState,
                               const std::string& message);
// The class of the first record of error that has one; ecOther when none.
TErrorClass ClassifyError(const TProductTraits& product, const EODBCError& error);

}  // namespace brevan
