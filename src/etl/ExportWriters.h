// The writers a script run can use, and the row counts it reports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "etl/RunProgress.h"
#include "rtl/FormatSettings.h"

namespace brevan {

class TBaseExporter;
class TDataSet;
class TReportDataModuleEx;

// The writer OUTPUTYPE names ("fixed", "csv", "database", anything else XML).
// Raises when that writer is not part of this build.
std::unique_ptr<TBaseExporter> CreateExportWriter(const std::string& exportType, const TFormatSettings& runFormats);

// While alive, counts the rows the writer reads from each named dataset of
// the module and stops the writer between rows when the run is cancelled
// (the writer then publishes nothing more).
class TDataSetCounters {
public:
    TDataSetCounters(TReportDataModuleEx& dataSets, TRunProgress& progress, const TRunCancel* cancel);
    ~TDataSetCounters();
    TDataSetCounters(const TDataSetCounters&) = delete;
    TDataSetCounters& operator=(const TDataSetCounters&) = delete;

    // (dataset name, rows read), in the module's order.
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
