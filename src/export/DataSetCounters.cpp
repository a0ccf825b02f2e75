/*
 * Counts rows for each planned dataset by putting its own AfterScroll handler on each one, and
 * puts the previous handlers back on destruction.
 */
#include "export/DataSetCounters.h"

#include "XALDAC/DataSet.h"
#include "rtl/StopSignals.h"

namespace brevan {

TDataSetCounters::TDataSetCounters(const TExportPlan& plan, TRunProgress& progress, const TRunCancel* cancel) {
    FRows.reserve(plan.DataSets.size());
    for (const TPlannedDataSet& planned : plan.DataSets) {
        const size_t index = FRows.size();
        FRows.emplace_back(planned.Name, 0);
        progress.DataSetOpened(planned.Name);
        TDataSet* dataSet = planned.DataSet;
        FWatched.push_back({dataSet, dataSet->AfterScroll});
        // This handler replaces the previous one, which is not called meanwhile. It checks for a
        // stop first, even when the scroll reaches Eof.
        dataSet->AfterScroll = [this, index, cancel, &progress](TDataSet& scrolled) {
            if (cancel) cancel->ThrowIfCancelled();
            else ThrowIfStopRequested();
            if (scrolled.Eof()) return;
            std::int64_t& rows = FRows[index].second;
            // Reaching Eof adds nothing, and the watcher is told only when the count reaches a
            // multiple of kRowsReadStep.
            if (++rows % TRunProgress::kRowsReadStep == 0) progress.RowsRead(FRows[index].first, rows);
        };
    }
}

TDataSetCounters::~TDataSetCounters() {
    for (TWatched& watched : FWatched) watched.DataSet->AfterScroll = std::move(watched.PreviousAfterScroll);
}

}  // namespace brevan
