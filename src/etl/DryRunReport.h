// What a dry run (--dry-run) prints on standard output: for each pass a
// header with its window and grouping row, then for each dataset its row
// count, the SQL the driver received and the value of each parameter.
//
//   == vendas.etl, pass 1: DATAINI=2026-01-01, DATAFIM=2026-01-07, CODE='001'
//   -- VENDAS: 3 rows
//   select id, total from sale where sale_date between ? and ?
//   :DATAINI = 2026-01-01
//   :DATAFIM = 2026-01-07
//
// The SQL is the text after macros, script blocks and dialect rules, with a
// "?" for each parameter; the ":NAME = value" lines follow the order of the
// "?" markers. Values: NULL, numbers as digits, dates as yyyy-mm-dd (and
// hh:nn:ss when they have a time), texts in single quotes with quotes
// doubled. Every line is masked as the run log masks secrets.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rtl/Variant.h"

namespace brevan {

// (name, value as DryRunValueText writes it)
using TDryRunValues = std::vector<std::pair<std::string, std::string>>;

struct TDryRunStatement {
    // The dataset's name; "" for an unnamed one (numbered in the pass).
    std::string Name;
    int UnnamedNumber = 0;
    // Rows the writer read (named datasets only).
    std::int64_t Rows = 0;
    std::string SQL;
    TDryRunValues Params;
};

std::string DryRunValueText(const Variant& value);
// "== <script>, pass <n>: NAME=value, ..." and a line end.
std::string DryRunPassHeader(const std::string& scriptFile, int pass, const TDryRunValues& values);
// The dataset's lines, each ended by a line end, and a blank line after
// them: "-- NAME: N rows", or "-- unnamed dataset N" for one run for its
// effect, then the SQL and the parameters.
std::string DryRunStatementText(const TDryRunStatement& statement);
// "-- file <path>: written and dropped" and a blank line: an output a dry run did not publish.
std::string DryRunDroppedFileText(const std::string& path);
// Writes text to standard output with secrets masked, and flushes it.
void PrintDryRun(const std::string& text);

}  // namespace brevan
