// The dialect rules a database registers when it connects: rows of the
// table SYS_SQLTRANSFORMATION first, then the built-in rules of the driver
// kind (a built-in rule replaces a table row with the same Source).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "XALDAC/ODBCDriverKind.h"
#include "XALDAC/SQLTransformation.h"

namespace brevan {

struct TDialectRule {
    std::string Source;
    std::string Dest;
    std::int32_t Count = 1;
};

// The built-in rules of a driver kind, in registration order.
const std::vector<TDialectRule>& BuiltInDialectRules(TODBCDrvType driver);

// Registers the table rows (Source, Dest; count 1) and then the built-in
// rules of the driver kind in rules.
void RegisterDialectRules(TSQLTransformations& rules, TODBCDrvType driver,
                          const std::vector<TDialectRule>& tableRows);

}  // namespace brevan
