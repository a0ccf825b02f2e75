/*
 * Keeps a one-line terminal status for a run and redraws it as run events arrive. Each event
 * updates the script, pass and dataset fields, then calls Redraw, which skips drawing within
 * kRedrawInterval of the last draw. Run rows are FRowsBeforePass plus the latest count of each
 * dataset in FPassRows. The clock is injected, so time and throttling follow whatever FClock
 * returns.
 */
#include "etl/TerminalProgress.h"

#include "rtl/Files.h"

#include <cstdio>
#include <utility>

namespace brevan {

namespace {

// 0:07, 12:34, 1:02:03.
std::string ElapsedText(std::chrono::steady_clock::duration elapsed) {
    // The duration is cut to whole seconds: 754 s gives "12:34" and 3723 s gives "1:02:03".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace

TTerminalProgress::TTerminalProgress(TShow show, TClock clock)
    : FShow(std::move(show)), FClock(std::move(clock)), FRunStart(FClock()) {}

TTerminalProgress::~TTerminalProgress() {
    // The line is cleared only if something was drawn.
    if (FDrawn) FShow("");
}

void TTerminalProgress::RunStarted(int scriptCount) {
    FScriptCount = scriptCount;
    FScriptNumber = 0;
    FRunStart = FClock();
}

void TTerminalProgress::ScriptStarted(const std::string& scriptFile) {
    ++FScriptNumber;
    FScriptName = ExtractFileName(scriptFile);
    FDay = FGroupRow = 0;
    FDataSetName.clear();
    // The rows so far are folded into FRowsBeforePass before the pass list is cleared, so the run
    // total carries across scripts and passes.
    FRowsBeforePass = RunRows();
    FPassRows.clear();
    Redraw();
}

void TTerminalProgress::PassStarted(int day, int groupRow) {
    FDay = day;
    FGroupRow = groupRow;
    FDataSetName.clear();
    FRowsBeforePass = RunRows();
    FPassRows.clear();
    Redraw();
}

void TTerminalProgress::DataSetOpened(const std::string& dataSetName) {
    // Only the first dataset opened in a pass takes the line; later opens leave it until rows are
    // reported.
    if (FDataSetName.empty()) {
        FDataSetName = dataSetName;
        FDataSetRows = 0;
    }
}

// The datasets of a pass are read together (a master row, then its
// details), so the line follows whichever dataset reported last.
void TTerminalProgress::RowsRead(const std::string& dataSetName, std::int64_t rowsSoFar) {
    FDataSetName = dataSetName;
    FDataSetRows = rowsSoFar;
    PassRowsOf(dataSetName) = rowsSoFar;
    Redraw();
}

void TTerminalProgress::RowsWritten(const std::string& dataSetName, std::int64_t rows) {
    // The writer's count replaces the last read count without a redraw, so it shows at the next
    // drawn event.
    PassRowsOf(dataSetName) = rows;
}

std::int64_t& TTerminalProgress::PassRowsOf(const std::string& dataSetName) {
    for (auto& [name, rows] : FPassRows)
        if (name == dataSetName) return rows;
    // A dataset not yet seen in this pass starts at 0.
    return FPassRows.emplace_back(dataSetName, 0).second;
}

std::int64_t TTerminalProgress::RunRows() const {
    std::int64_t rows = FRowsBeforePass;
    for (const auto& pass : FPassRows) rows += pass.second;
    return rows;
}

std::string TTerminalProgress::Line() const {
    std::string line = "script " + std::to_string(FScriptNumber) + " of " + std::to_string(FScriptCount);
    if (!FScriptName.empty()) line += ": " + FScriptName;
    if (FDay > 0) line += ", day " + std::to_string(FDay) + ", group " + std::to_string(FGroupRow);
    const auto elapsed = FClock() - FRunStart;
    if (!FDataSetName.empty()) {
        line += ", " + FDataSetName + " " + std::to_string(FDataSetRows) + " rows";
        const double seconds = std::chrono::duration<double>(elapsed).count();
        const std::int64_t rows = RunRows();
        // The rate appears only after one second, counting all rows since RunStarted: 5000 rows in
        // 2.5 s gives 2000 rows/s.
        if (seconds >= 1) line += ", " + std::to_string(static_cast<std::int64_t>(rows / seconds)) + " rows/s";
    }
    return line + ", " + ElapsedText(elapsed);
}

void TTerminalProgress::Redraw() {
    const auto now = FClock();
    // The first call always draws. A call within 100 ms of the last draw is dropped and is not
    // shown until a later event draws.
    if (FDrawn && now - FLastDrawn < kRedrawInterval) return;
    FShow(Line());
    FDrawn = true;
    FLastDrawn = now;
}

}  // namespace brevan
