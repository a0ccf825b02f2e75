/*
 * Picks the writer for a script's OUTPUTYPE. TDataSetCounters hooks each named dataset's
 * AfterScroll to count rows and check for a stop between rows, and restores the earlier handlers
 * when it is destroyed.
 */
#include "etl/ExportWriters.h"

#include "etl/ScriptFile.h"
#include "export/UDBExporter.h"
#include "export/UExporter.h"
#include "export/UXMLDatabase.h"
#include "query/UReportDataSetsEx.h"
#include "rtl/Exception.h"
#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

namespace brevan {

std::unique_ptr<TBaseExporter> CreateExportWriter(const std::string& exportType, const TFormatSettings& runFormats) {
    // wkXML, and any value this switch does not list, falls through to the XML writer below.
    switch (WriterKindOf(exportType)) {
    case TWriterKind::wkFixed:
        return std::make_unique<TFixedExporter>(runFormats);
    case TWriterKind::wkCSV:
        return std::make_unique<TSepExporter>(runFormats);
    case TWriterKind::wkDatabase:
        return std::make_unique<TDBExporter>(runFormats);
    case TWriterKind::wkXML:
        break;
    }
    return std::make_unique<TXMLExporter>(runFormats);
}

TDataSetCounters::TDataSetCounters(TReportDataModuleEx& dataSets, TRunProgress& progress,
                                   const TRunCancel* cancel) {
    for (TODBCQuery* query : dataSets.DataSetList()) {
        if (StartsText("NONE_", query->Name)) continue;
        // The first character is dropped from names longer than one, so QVENDAS is counted as
        // VENDAS.
        std::string name = query->Name.size() > 1 ? query->Name.substr(1) : query->Name;
        // The hook keeps an index rather than a reference, because later emplace_back calls may
        // move FRows's elements.
        size_t index = FRows.size();
        FRows.emplace_back(name, 0);
        progress.DataSetOpened(name);
        FWatched.push_back({query, query->AfterScroll});
        query->AfterScroll = [this, index, cancel](TDataSet& dataSet) {
            if (cancel) cancel->ThrowIfCancelled();
            else ThrowIfStopRequested();
            // A scroll that lands past the last row is not counted.
            if (!dataSet.Eof()) ++FRows[index].second;
        };
    }
}

TDataSetCounters::~TDataSetCounters() {
    // Each replaced handler is restored here. The hooks capture this, which is why copying is
    // deleted.
    for (TWatched& watched : FWatched) watched.DataSet->AfterScroll = std::move(watched.PreviousAfterScroll);
}

}  // namespace brevan
