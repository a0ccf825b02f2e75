// The writers' common base.
//
// A writer is made from its context (ExportWriter.h) and runs once per row of
// the script's grouping statement. The base reads the common CONFIG keys,
// names the output files and holds the writer's line templates (with their
// sequence numbers, LineTemplates.h); every output streams into a file that appears under its name only
// when complete (ExportOutput.h), and Execute leaves the list of published
// files in PublishedFiles().
//
// Each writer holds its own formats: the run's, with "." and "," as
// separators, then its CONFIG keys. One script's CONFIG never changes the
// output of another, and writers on two threads never share formats.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "XALDAC/DataSet.h"
#include "export/ExportOutput.h"
#include "export/ExportWriter.h"
#include "export/LineTemplates.h"
#include "query/ExportPlan.h"
#include "rtl/StringList.h"

namespace brevan {

class TBaseExporter : public TExportWriter {
public:
    explicit TBaseExporter(const TWriterContext& context);
    ~TBaseExporter() override;
    TBaseExporter(const TBaseExporter&) = delete;
    TBaseExporter& operator=(const TBaseExporter&) = delete;

    // Counts the rows read and runs Execute.
    TWriterResult Write() override;

    bool Http() const { return FHttp; }
    const TStringList& FileNames() const { return FFileNames; }
    bool FileByDataSet() const { return FFileByDataset; }
    const std::string& OutputDir() const { return FOutputDir; }
    // The files this writer published, in order.
    const std::vector<std::string>& PublishedFiles() const { return FPublished.Paths(); }

    virtual void ReadConfiguration();
    virtual void Execute();

    // FILENAME's entries with their placeholders filled from the grouping
    // row; a value stays whole, whatever blanks or ";" it holds.
    std::vector<std::string> ExpandFileNames(const std::string& text);
    // The output path of a dataset (or, with one output for all, of every
    // dataset); "" when that dataset gets no file.
    std::string FileNameFor(const std::string& dataSetName) const;

protected:
    const TRunSettings& Settings() const { return FSettings; }
    const TExportPlan& Plan() const { return FPlan; }
    // The datasets the writer exports: the plan's, in creation order.
    const std::vector<TPlannedDataSet>& DataSets() const { return FPlan.DataSets; }
    // A dataset's line template; raises when CONFIG has none for it.
    static const std::string& LineTemplate(const TPlannedDataSet& planned);
    bool HasKey(std::string_view key) const { return FPlan.HasConfigKey(key); }
    std::string ConfigValue(std::string_view key) const { return FPlan.ConfigValue(key); }
    std::string ConfigValueDef(std::string_view key, const std::string& def) const {
        return FPlan.ConfigValueDef(key, def);
    }
    // Publishes an output that got rows (counters first), or drops it. A dry
    // run drops every output, gives its numbers back and lists it in
    // DroppedFiles.
    void Publish(TExportOutput& output);
    // --dry-run: nothing leaves the run (files, uploads, counters).
    bool DryRun() const { return FSettings.DryRun; }
    // The line templates of this writer, with its formats and sequence numbers.
    TLineTemplates& Templates() { return FTemplates; }
    const THttpUploadHooks& UploadHooks() const { return FUploadHooks; }
    void LogWarning(std::string_view message) const { FWarningLog(message); }

private:

    const TRunSettings& FSettings;
    const TExportPlan& FPlan;
    TRunProgress& FProgress;
    const TRunCancel* FCancel;
    TDataSet* FGroupDataSet;
    TPublishedFiles* FRunFiles;
    std::function<void(std::string_view)> FWarningLog;
    std::string FOutputDir;
    TStringList FFileNames;
    // Where each name first stands in FFileNames (upper-cased, as IndexOf
    // compares), so that a file per dataset is found at the same cost for each.
    std::unordered_map<std::string, int> FFileNameIndex;
    bool FFileByDataset = false;
    bool FHttp = false;
    TLineTemplates FTemplates;
    THttpUploadHooks FUploadHooks;
    TPublishedFiles FPublished;
    std::vector<std::string> FDropped;
};

}  // namespace brevan
