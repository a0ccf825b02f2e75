// The progress of an unattended run as one status line on a terminal:
// script i of n, the pass (day, group), the dataset being read with its rows
// and the run's rows per second, and the time since the run started.
// Redrawn at most ten times a second, so that a fast export is not slowed by
// its own progress; cleared when the run ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "export/RunProgress.h"

namespace brevan {

class TTerminalProgress : public TRunProgress {
public:
    using TClock = std::function<std::chrono::steady_clock::time_point()>;
    // show takes the line to draw, or "" to clear it.
    using TShow = std::function<void(const std::string& line)>;
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    explicit TTerminalProgress(TShow show, TClock clock = std::chrono::steady_clock::now);
    ~TTerminalProgress() override;
    TTerminalProgress(const TTerminalProgress&) = delete;
    TTerminalProgress& operator=(const TTerminalProgress&) = delete;

    void RunStarted(int scriptCount) override;
    void ScriptStarted(const std::string& scriptFile) override;
    void PassStarted(int day, int groupRow) override;
    void DataSetOpened(const std::string& dataSetName) override;
    void RowsRead(const std::string& dataSetName, std::int64_t rowsSoFar) override;
    void RowsWritten(const std::string& dataSetName, std::int64_t rows) override;

    // The line as it stands now.
    std::string Line() const;

private:
    void Redraw();
    std::int64_t& PassRowsOf(const std::string& dataSetName);
    std::int64_t RunRows() const;

    TShow FShow;
    TClock FClock;
    std::chrono::steady_clock::time_point FRunStart;
    std::chrono::steady_clock::time_point FLastDrawn;
    bool FDrawn = false;
    int FScriptCount = 0;
    int FScriptNumber = 0;
    std::string FScriptName;
    int FDay = 0;
    int FGroupRow = 0;
    std::string FDataSetName;
    std::int64_t FDataSetRows = 0;
    std::int64_t FRowsBeforePass = 0;  // rows of the run's earlier passes
    std::vector<std::pair<std::string, std::int64_t>> FPassRows;  // rows of each dataset in this pass
};

}  // namespace brevan
