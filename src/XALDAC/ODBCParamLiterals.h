// Parameters written into the statement text. SQLite's driver reads a
// forward-only SELECT row by row only when the statement has no parameters
// (otherwise it reads the whole result into memory first), so such a
// statement gets each parameter as the SQL text that gives the database the
// very value the bound parameter would give: the same type and the same
// value. A parameter with no such text keeps the statement bound.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "XALDAC/ODBCParams.h"
#include "rtl/StringList.h"

namespace brevan {

// SQLite (see TRowByRowReads): whether a connection with these completed
// lines reads results row by row (StepAPI on) and binds parameters the way
// the literals below say (JDConv off: dates as text, not Julian days).
bool SQLiteReadsRowByRow(const TStringList& lines);
// Whether the first word of text, after blanks and comments, is SELECT.
bool SQLiteSelect(std::string_view text);

// The SQLite text of a parameter bound as binding says, exactly as the
// driver binds it; false when there is none:
// - null: NULL;
// - whole numbers: (N+0), an integer that ORDER BY and GROUP BY do not take
//   for a column number;
// - floating values: the exact value built from an integer and powers of
//   two, ((M+0.0)*2^k), so that no decimal text is parsed; -0.0 as (-0.0);
//   infinities and NaN have none;
// - text: in single quotes with quotes doubled; text holding a NUL has none
//   (the driver would cut it there);
// - dates, times and timestamps: the text the driver binds for them
//   ('yyyy-mm-dd', 'hh:nn:ss', 'yyyy-mm-dd hh:nn:ss.000', seconds left out
//   for a column size of 16 or less);
// - bytes: X'..' (none for zero bytes);
// - anything else (GUIDs, text bound as bytes): none.
bool WriteSQLiteLiteral(const TODBCSQLVAR& param, const TParamBinding& binding, std::string& literal);

// text with the "?" at each offset of markers replaced by the literal the
// driver's RowByRow record writes for the parameter of the same position,
// with a blank on either side; false (out unchanged) when the driver has no
// such record, a parameter has no literal or markers does not match.
bool WriteParamLiterals(std::string_view text, const std::vector<size_t>& markers, const TODBCParams& params,
                        const TDriverTraits& driver, std::string& out);

}  // namespace brevan
