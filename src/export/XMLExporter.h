// The XML writer (OUTPUTYPE xml, txt or empty): the script's datasets into
// XML data files, one for all or one per dataset, uploaded when CONFIG asks.
#pragma once

#include <cstdint>
#include <string>

#include "export/UExporter.h"
#include "export/UXMLDatabase.h"
#include "export/UploadChannel.h"

namespace brevan {

class TXMLExporter : public TBaseExporter {
public:
    using TBaseExporter::TBaseExporter;
    void ReadConfiguration() override;
    void Execute() override;

    std::string RootNode;
    std::int32_t XMLVERSION = 2;

protected:
    void ExportData();

private:
    // The plan's datasets as tables of database, masters linked to details.
    void AddTables(TXMLDatabase& database) const;
    void ExportAll();
    void ExportEachDataSet();
    void PublishAndUpload(TExportOutput& output, const std::string& key);

    TUploadChannel FUpload{Settings().Http, UploadHooks()};
};

}  // namespace brevan
