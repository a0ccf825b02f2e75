/*
 * Classifies SQL text by its first word. Example: "  select * from t" gives the word SELECT, which
 * is SQLSelect.
 */
#include "XALDAC/DACSQLTypes.h"

#include <string>

#include "rtl/StrUtils.h"

namespace brevan {

TDACSQLTypes StatementTypeOf(std::string_view sql) {
    size_t start = 0;
    while (start < sql.size() && IsBlankByte(sql[start]))
        ++start;
    size_t end = start;
    while (end < sql.size() && !IsBlankByte(sql[end]))
        ++end;
    // An empty or all-blank text gives an empty word, which is SQLUnknown. A word ends only at a
    // blank, so "delete;" does not match and is also SQLUnknown.
    std::string word = UpperCase(sql.substr(start, end - start));
    if (word == "SELECT")
        return SQLSelect;
    if (word == "INSERT")
        return SQLInsert;
    if (word == "UPDATE")
        return SQLUpdate;
    if (word == "DELETE")
        return SQLDelete;
    return SQLUnknown;
}

}  // namespace brevan
