// Small helpers shared by the ODBC layer: connection-string parameters,
// identifier quoting and the text form handed to ODBC.
#pragma once

#include <string>
#include <string_view>

#include "rtl/StringList.h"

namespace brevan {

// Trims each line and joins them with ";" (empty lines before the first
// non-empty one vanish; no trailing ";").
std::string JoinParams(const TStringList& lines);
// The connection string of the lines: JoinParams, with a value that holds
// ";" put in braces ("}" inside doubled) when the driver reads braced
// values; otherwise such a value raises, naming its key, since the driver
// would split it. A value already in braces stays as it is.
std::string ConnectionString(const TStringList& lines, bool bracedValues);
// Splits a connection string at every ";" into the lines of the list.
void SplitParams(std::string_view text, TStringList& lines);

// Encloses name in quoteChar, doubling embedded ones; NUL or blank: unchanged.
std::string QuoteName(const std::string& name, char quoteChar);

// Text for the narrow ODBC entry points: the system code page is UTF-8 here.
inline const std::string& ToAnsi(const std::string& text) { return text; }

inline int MinInt(int a, int b) { return a < b ? a : b; }

}  // namespace brevan
