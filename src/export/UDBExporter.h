// The database writer: copies the rows of the script's datasets into the
// destination database of the settings (DEST_DATABASE), through the UPDATE
// and INSERT statements that the script's CONFIG block gives per table.
// Everything one writer does is one transaction: committed at the end,
// rolled back on any error.
#pragma once

#include <memory>
#include <string>

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACTransaction.h"
#include "export/UExporter.h"

namespace brevan {

class TDBExporter : public TBaseExporter {
public:
    explicit TDBExporter(const TWriterContext& context);
    ~TDBExporter() override;

    // Base keys, then connects the destination.
    void ReadConfiguration() override;
    void Execute() override;

    TDACDatabase& Destination() { return *DestinationDB; }

protected:
    void ExportData();
    // A dry run reads every dataset (so its rows are counted) and never
    // connects the destination.
    void ReadDataSetsOnly();
    void ExportDataSet(const TPlannedDataSet& planned);

private:
    void ConnectDestination();
    void ExecuteScript(const std::string& key);

    std::unique_ptr<TDACDatabase> DestinationDB;
    std::unique_ptr<TDACTransaction> DestTransaction;
};

}  // namespace brevan
