// The dialect rules a database registers when it connects: rows of the
// table SYS_SQLTRANSFORMATION first, then the built-in rules of its product
// (a built-in rule replaces a table row with the same Source). They are kept
// under the driver kind of the connection, whose statements they rewrite.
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

// The built-in rules of the products that have some, in registration order
// (their records name them).
extern const std::vector<TDialectRule> MsSqlServerRules;
extern const std::vector<TDialectRule> FirebirdRules;
extern const std::vector<TDialectRule> PostgreSQLRules;
extern const std::vector<TDialectRule> SQLiteRules;
extern const std::vector<TDialectRule> MySqlRules;

// Registers the table rows (Source, Dest; count 1) and then the built-in
// rules (null: none) in rules, for the statements of the driver kind.
void RegisterDialectRules(TSQLTransformations& rules, TODBCDrvType driver, const std::vector<TDialectRule>* builtIn,
                          const std::vector<TDialectRule>& tableRows);

}  // namespace brevan
