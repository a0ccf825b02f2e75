// The text writers' common part: delimited and fixed-width lines.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/UExporter.h"
#include "export/UploadChannel.h"
#include "export/UploadLines.h"
#include "rtl/TextEncoder.h"

namespace brevan {

// Delimited and fixed-width text: one line per row through the dataset's line
// template, master rows followed by their details' lines, in the encoding
// CONFIG names (ENCODING, UTF-8 by default).
class TTextExporter : public TBaseExporter {
public:
    using TBaseExporter::TBaseExporter;
    void ReadConfiguration() override;
    void Execute() override;

protected:
    void ExportData();
    bool UnixFormat = false;

private:
    // A dataset of the export, with what its rows need worked out once: its
    // details, its line template (read when the dataset is first open) and
    // buffers a detail reuses from one master row to the next.
    struct TTextTable {
        const TPlannedDataSet* Planned = nullptr;
        std::optional<TLineTemplate> Parts;
        TRowValues Values;
        std::string Line;
    };

    std::vector<TTextTable> TextTables() const;
    const TLineTemplate& OpenTable(TTextTable& table);
    // master: the row of the master dataset a detail's rows belong to (null for a master).
    void ExportTable2(TExportOutput& output, std::vector<TTextTable>& tables, size_t index,
                      const TRowPlace* master = nullptr);
    void WriteLine(TExportOutput& output, const std::string& line);
    void PublishText(TExportOutput& output);
    void UploadSpool(const std::string& key);
    // Warns when characters of the output just finished had no form in the encoding.
    void WarnReplaced(const std::string& where);

    // With one output for all, its name is needed only once a line is written.
    bool FPathPending = false;
    // The lines of the output being made, when it is uploaded instead of written.
    std::unique_ptr<TLineSpool> FSpool;
    // Lines are formatted in UTF-8 and converted once each, just before they are written.
    TTextEncoder FEncoder;
    TUploadChannel FUpload{Settings().Http, UploadHooks()};
};

}  // namespace brevan
