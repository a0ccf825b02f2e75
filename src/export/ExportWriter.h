// A writer: what every OUTPUTYPE is, and everything it is made from.
//
// A writer runs once per row of the script's grouping statement: the script
// run makes it through the registry (WriterRegistry.h) from a context, calls
// Write and frees it. Write returns the files it published and the rows it
// read from each dataset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/RunSettings.h"
#include "export/ExportOutput.h"
#include "export/HttpUpload.h"
#include "export/RunProgress.h"
#include "query/ExportPlan.h"

namespace brevan {

class TDataSet;

struct TWriterContext {
    // The run's settings, its formats among them.
    const TRunSettings& Settings;
    // The datasets of this pass and the script's CONFIG.
    const TExportPlan& Plan;
    // Who watches the run and who may stop it between rows.
    TRunProgress& Progress = NoRunProgress();
    const TRunCancel* Cancel = nullptr;
    // The grouping statement, on the row this pass exports (may be null).
    TDataSet* GroupRow = nullptr;
    // The files published by the writers of the same script run: a path
    // published twice in one run is an error. Without it the writer only
    // checks its own outputs.
    TPublishedFiles* RunFiles = nullptr;
    // Where uploads wait before a retry and log it (the run log by default).
    THttpUploadHooks UploadHooks = DefaultUploadHooks();
    // Where the writer's warnings go (the run log when empty).
    std::function<void(std::string_view)> WarningLog = {};
};

struct TWriterResult {
    // The files published, in order.
    std::vector<std::string> Files;
    // (dataset name, rows read), in the plan's order.
    std::vector<std::pair<std::string, std::int64_t>> Rows;
    // The outputs a dry run wrote to temporary files and dropped, in order.
    std::vector<std::string> DroppedFiles = {};
    // The outputs went by HTTP instead of into files.
    bool Uploaded = false;
};

class TExportWriter {
public:
    virtual ~TExportWriter() = default;
    virtual TWriterResult Write() = 0;
};

}  // namespace brevan
