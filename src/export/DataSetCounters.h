// While alive, counts the rows a writer reads from each dataset of the plan,
// tells the watcher each dataset is open, and stops the writer between rows
// when the run is cancelled (the writer then publishes nothing more).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "export/RunProgress.h"
#include "query/ExportPlan.h"

namespace brevan {

class TDataSet;

class TDataSetCounters {
public:
    TDataSetCounters(const TExportPlan& plan, TRunProgress& progress, const TRunCancel* cancel);
    ~TDataSetCounters();
    TDataSetCounters(const TDataSetCounters&) = delete;
    TDataSetCounters& operator=(const TDataSetCounters&) = delete;

    // (dataset name, rows read), in the plan's order.
    const std::vector<std::pair<std::string, std::int64_t>>& Rows() const { return FRows; }

private:
    struct TWatched {
        TDataSet* DataSet;
        std::function<void(TDataSet&)> PreviousAfterScroll;
    };
    std::vector<TWatched> FWatched;
    std::vector<std::pair<std::string, std::int64_t>> FRows;
};

}  // namespace brevan
