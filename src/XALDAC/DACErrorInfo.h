// Classifies database errors (key violations, lock conflicts, lost links)
// by product: native codes, and for PostgreSQL, MariaDB and SQLite also the
// SQLSTATE and message of the diagnostic record.
#pragma once

#include <cstdint>
#include <string>

#include "XALDAC/DACTypes.h"

namespace brevan {

class EODBCError;

// The fixed description of an error type.
std::string ErrorDescription(TErrorType type);

// The type of a native error code of the product.
TErrorType ErrorTypeOfCode(TDBType dbType, std::int32_t code);

// The type of a diagnostic record: the native code first, then what the
// SQLSTATE or message tells for the products that use them.
TErrorType ErrorTypeOfDiagnostic(TDBType dbType, std::int32_t code, const std::string& sqlState,
                                 const std::string& message);

// The first record of error that classifies; tpUknown when none does.
TErrorInfo ErrorInfoOf(TDBType dbType, const EODBCError& error);

}  // namespace brevan
