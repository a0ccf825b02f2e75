// The writers' common base and the two text writers.
//
// A writer is made from its context (ExportWriter.h) and runs once per row of
// the script's grouping statement. The base reads the common CONFIG keys,
// names the output files, expands line templates and hands out sequence
// numbers; every output streams into a file that appears under its name only
// when complete (ExportOutput.h), and Execute leaves the list of published
// files in PublishedFiles().
//
// Each writer holds its own formats: the run's, with "." and "," as
// separators, then its CONFIG keys. One script's CONFIG never changes the
// output of another, and writers on two threads never share formats.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "XALDAC/DataSet.h"
#include "export/ExportOutput.h"
#include "export/ExportWriter.h"
#include "export/RowPlace.h"
#include "export/SequenceCounters.h"
#include "export/UploadChannel.h"
#include "query/ExportPlan.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringList.h"
#include "rtl/TextEncoder.h"

namespace brevan {

// One value of a row as the placeholders see it.
using TExportValue = std::variant<std::int32_t, std::int64_t, double, std::string>;
using TRowValues = std::vector<TExportValue>;

// Fills values (sized to the dataset's fields) from the current row; a value
// that cannot be read raises an error naming place, column and value.
void FillRowValues(const TDataSet& dataSet, TRowValues& values, const TRowPlace& place);

// One piece of a line template: literal text or a placeholder, read once so
// that each row only formats its values.
struct TTemplatePart {
    enum class TKind { Text, Value, DateTime, Sequence };
    TKind Kind = TKind::Text;
    // The literal text, or the placeholder with a field name turned into its index.
    std::string Text;
    // The field a placeholder names ("" when it gives an index), and whether
    // the dataset has no such field.
    std::string FieldName;
    bool UnknownField = false;
    // Value: the Format item ("" without an index); Sequence: the item of its width.
    std::string Format;
    // DateTime: the picture, and the row value's index when it has one.
    std::string Picture;
    bool HasIndex = false;
    size_t Index = 0;
    // Sequence: the counter's name.
    std::string Counter;
};
using TLineTemplate = std::vector<TTemplatePart>;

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

    std::string ExpandFileNames(const std::string& text);
    // The output path of a dataset (or, with one output for all, of every
    // dataset); "" when that dataset gets no file.
    std::string FileNameFor(const std::string& dataSetName) const;
    std::string ExpandTemplate(std::string_view lineTemplate, const TRowValues& values, const TDataSet* dataSet);
    // A template split into its parts; field names are looked up in dataSet,
    // which must be open.
    static TLineTemplate ParseTemplate(std::string_view lineTemplate, const TDataSet* dataSet);
    // Appends the template's text for one row to line; row says where the
    // row is when a placeholder fails.
    void AppendExpanded(std::string& line, const TLineTemplate& parts, const TRowValues& values,
                        const TDataSet* dataSet, const TRowPlace* row = nullptr);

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
    // Publishes an output that got rows (counters first), or drops it.
    void Publish(TExportOutput& output);
    // Keeps the sequence numbers taken so far (an output was delivered).
    void SaveCounters() { FCounters.Save(); }
    const THttpUploadHooks& UploadHooks() const { return FUploadHooks; }
    void LogWarning(std::string_view message) const { FWarningLog(message); }

    // Empty stands for #0: no separator is fixed-width mode, no delimiter no quoting.
    std::string Separator;
    std::string StringDelimiter;
    bool UnixFormat = false;

private:
    void AppendPlaceholder(std::string& line, const TTemplatePart& part, const TRowValues& values,
                           const TDataSet* dataSet, bool delimited);
    void AppendDateTime(std::string& line, const TTemplatePart& part, const TRowValues& values,
                        const TDataSet* dataSet, bool delimited);
    void AppendSequence(std::string& line, const TTemplatePart& part, bool delimited);
    void AppendValue(std::string& line, const TTemplatePart& part);
    bool DelimitedFor(const TDataSet* dataSet) const;

    const TRunSettings& FSettings;
    const TExportPlan& FPlan;
    TRunProgress& FProgress;
    const TRunCancel* FCancel;
    TDataSet* FGroupDataSet;
    TPublishedFiles* FRunFiles;
    std::function<void(std::string_view)> FWarningLog;
    TFormatSettings FFormats;
    std::string FOutputDir;
    TStringList FFileNames;
    bool FFileByDataset = false;
    bool FHttp = false;
    // The sequence numbers the templates hand out.
    TSequenceCounters FCounters;
    THttpUploadHooks FUploadHooks;
    TPublishedFiles FPublished;
    bool FFileNamePlaceholders = false;
    // Reused from row to row: the Format arguments of the row's values and
    // the text of one value before it is trimmed and quoted.
    std::vector<FormatArg> FArgs;
    std::string FValueText;
};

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

class TSepExporter : public TTextExporter {
public:
    explicit TSepExporter(const TWriterContext& context);
    void ReadConfiguration() override;
};

class TFixedExporter : public TTextExporter {
public:
    using TTextExporter::TTextExporter;
};

}  // namespace brevan
