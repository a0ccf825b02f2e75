// The kind of statement a SQL text starts with.
#pragma once

#include <string_view>

namespace brevan {

enum class TDACSQLTypes {
    SQLUnknown,
    SQLSelect,
    SQLInsert,
    SQLUpdate,
    SQLDelete,
    SQLDDL,
    SQLGetSegment,
    SQLPutSegment,
    SQLExecProcedure,
    SQLStartTransaction,
    SQLCommit,
    SQLRollback,
    SQLSelectForUpdate,
    SQLSetGenerator,
};
using enum TDACSQLTypes;

// The first word of sql (after leading blanks and control characters), read
// without regard to case: SELECT, INSERT, UPDATE or DELETE; anything else
// (WITH ... included) is SQLUnknown.
TDACSQLTypes StatementTypeOf(std::string_view sql);

}  // namespace brevan
