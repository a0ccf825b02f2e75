/*
 * Formats a dry run's report: each value as a literal, a header per pass, a block per dataset and
 * a line per dropped file. The whole text is masked before it is printed.
 */
#include "etl/DryRunReport.h"

#include <cmath>
#include <cstdio>

#include "app/RunLog.h"
#include "rtl/FormatDateTime.h"
#include "rtl/FormatSettings.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Script text ends lines with CR LF; stdout gets LF, and no blank lines at the ends.
std::string PlainLines(const std::string& text) {
    // CR LF is replaced first; replacing lone CR first would turn each CR LF into two line ends
    // and add blank lines.
    std::string lines = StringReplace(text, "\r\n", "\n", true, false);
    lines = StringReplace(lines, "\r", "\n", true, false);
    return Trim(lines);
}

}  // namespace

std::string DryRunValueText(const Variant& value) {
    if (value.IsNullOrEmpty())
        return "NULL";
    switch (value.VarType()) {
    case TVarType::varDate: {
        const TDateTime moment = value.AsDateTime();
        // 46023.0 prints as 2026-01-01, and 46023.5 as 2026-01-01 12:00:00.
        const bool wholeDay = moment == std::trunc(moment);
        return FormatDateTime(wholeDay ? "yyyy-mm-dd" : "yyyy-mm-dd hh:nn:ss", moment, CFormats());
    }
    case TVarType::varString:
        // O'Neil becomes 'O''Neil', as an SQL literal is written.
        return "'" + StringReplace(value.AsString(), "'", "''", true, false) + "'";
    default:
        return value.AsString();
    }
}

std::string DryRunPassHeader(const std::string& scriptFile, int pass, const TDryRunValues& values) {
    std::string line = "== " + scriptFile + ", pass " + std::to_string(pass);
    // The first pair follows a colon and each later pair a comma; with no values the line ends
    // after the pass number.
    for (size_t i = 0; i < values.size(); ++i)
        line += (i == 0 ? ": " : ", ") + values[i].first + "=" + values[i].second;
    return line + "\n";
}

std::string DryRunStatementText(const TDryRunStatement& statement) {
    std::string text = "-- ";
    if (statement.Name.empty())
        text += "unnamed dataset " + std::to_string(statement.UnnamedNumber) + "\n";
    else
        text += statement.Name + ": " + std::to_string(statement.Rows) + (statement.Rows == 1 ? " row" : " rows") +
                "\n";
    // SQL that is empty after line cleanup prints no line, so the parameter lines follow the
    // heading directly.
    if (const std::string sql = PlainLines(statement.SQL); !sql.empty())
        text += sql + "\n";
    for (const auto& [name, value] : statement.Params)
        text += ":" + name + " = " + value + "\n";
    return text + "\n";
}

std::string DryRunDroppedFileText(const std::string& path) { return "-- file " + path + ": written and dropped\n\n"; }

void PrintDryRun(const std::string& text) {
    // The whole text is masked before any byte is written. The flush puts the report out before
    // anything later goes to standard error.
    const std::string masked = MaskSecrets(text);
    std::fwrite(masked.data(), 1, masked.size(), stdout);
    std::fflush(stdout);
}

}  // namespace brevan
