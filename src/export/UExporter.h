// The writers' common base and the two text writers.
//
// A writer runs once per row of the script's grouping statement: the script
// run sets its properties, calls Execute and frees it. The base reads the
// common CONFIG keys, names the output files, expands line templates and
// hands out sequence numbers; every output streams into a file that appears
// under its name only when complete (ExportOutput.h), and Execute leaves the
// list of published files in PublishedFiles().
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
#include "export/HttpUpload.h"
#include "export/RowPlace.h"
#include "export/SequenceCounters.h"
#include "query/Sections.h"
#include "query/UReportDataSetsEx.h"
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

class TBaseExporter {
public:
    explicit TBaseExporter(const TFormatSettings& runFormats = CFormats());
    virtual ~TBaseExporter();
    TBaseExporter(const TBaseExporter&) = delete;
    TBaseExporter& operator=(const TBaseExporter&) = delete;

    // Properties the script run sets before Execute.
    void SetRepDataSets(TReportDataModuleEx* value) { FRepDataSets = value; }
    void SetScriptName(const std::string& value) { FScriptName = value; }
    void SetOutputDir(const std::string& value) { FOutputDir = value; }
    void SetGroupDataSet(TDataSet* value) { FGroupDataSet = value; }
    void SetHttpServer(const std::string& value) { FHttpServer = value; }
    void SetHttpUsername(const std::string& value) { FHttpUsername = value; }
    void SetHttpPassword(const std::string& value) { FHttpPassword = value; }
    void SetHttpQuery(const std::string& value) { FHttpQuery = value; }
    void SetHttpTimeout(long seconds) { FHttpTimeout = seconds; }
    void SetHttpMethod(std::int32_t value) { FHttpMethod = value; }
    void SetHasEncryption(bool value) { FHasEncryption = value; }
    void SetEncryptionPassword(const std::string& value) { FEncryptionPassword = value; }
    // The settings file that keeps the sequence counters ("" the program's).
    void SetSettingsFile(const std::string& value) { FSettingsFile = value; }
    // The files published by the writers of the same script run; a path
    // published twice in one run is an error. Without it the writer only
    // checks its own outputs.
    void SetRunFiles(TPublishedFiles* value) { FRunFiles = value; }
    // Where uploads wait before a retry and log it (the run log by default).
    void SetUploadHooks(THttpUploadHooks value) { FUploadHooks = std::move(value); }
    // Where the writer's warnings go (the run log by default).
    void SetWarningLog(std::function<void(std::string_view)> value) { FWarningLog = std::move(value); }

    bool Http() const { return FHttp; }
    const TStringList& FileNames() const { return FFileNames; }
    bool FileByDataSet() const { return FFileByDataset; }
    const std::string& OutputDir() const { return FOutputDir; }
    // The files this writer published, in order.
    const std::vector<std::string>& PublishedFiles() const { return FPublished.Paths(); }

    virtual TSectionPos ReadConfiguration();
    virtual void Execute();

    std::string ConfigValue(const TSectionPos& section, std::string_view key) const;
    std::string ConfigValueDef(const TSectionPos& section, std::string_view key, const std::string& def) const;
    std::string ExpandFileNames(const std::string& text);
    // The output path of a dataset (or, with one output for all, of every
    // dataset); "" when that dataset gets no file.
    std::string FileNameFor(const std::string& dataSetName) const;
    std::string LineTemplate(const TDataSet& dataSet) const;
    std::string ExpandTemplate(std::string_view lineTemplate, const TRowValues& values, const TDataSet* dataSet);
    // A template split into its parts; field names are looked up in dataSet,
    // which must be open.
    static TLineTemplate ParseTemplate(std::string_view lineTemplate, const TDataSet* dataSet);
    // Appends the template's text for one row to line; row says where the
    // row is when a placeholder fails.
    void AppendExpanded(std::string& line, const TLineTemplate& parts, const TRowValues& values,
                        const TDataSet* dataSet, const TRowPlace* row = nullptr);

protected:
    // The datasets the writers export, in creation order: named, not "NONE_".
    std::vector<TDataSet*> SelectedDataSets() const;
    static std::string TableName(const TDataSet& dataSet);
    const std::string& SettingsFile() const { return FSettingsFile; }
    std::string MasterLinkName(const TDataSet& dataSet) const;
    // Publishes an output that got rows (counters first), or drops it.
    void Publish(TExportOutput& output);
    // Sends one output's lines under key (HTTP); the line numbers run on
    // across the outputs of this writer.
    void UploadLines(TLineSource& lines, const std::string& key);
    void LogWarning(std::string_view message) const { FWarningLog(message); }

    TSectionPos conf;
    // Empty stands for #0: no separator is fixed-width mode, no delimiter no quoting.
    std::string Separator;
    std::string StringDelimiter;
    TReportDataModuleEx* FRepDataSets = nullptr;
    std::string FScriptName;
    std::string FOutputDir;
    bool UnixFormat = false;
    TStringList FFileNames;
    TDataSet* FGroupDataSet = nullptr;
    bool FFileByDataset = false;
    std::string FHttpServer, FHttpPassword, FHttpUsername;
    std::int32_t FHttpMethod = 0;
    bool FHttp = false;
    bool FHasEncryption = false;
    std::string FEncryptionPassword, FHttpQuery;
    long FHttpTimeout = 300;

private:
    void AppendPlaceholder(std::string& line, const TTemplatePart& part, const TRowValues& values,
                           const TDataSet* dataSet, bool delimited);
    void AppendDateTime(std::string& line, const TTemplatePart& part, const TRowValues& values,
                        const TDataSet* dataSet, bool delimited);
    void AppendSequence(std::string& line, const TTemplatePart& part, bool delimited);
    void AppendValue(std::string& line, const TTemplatePart& part);
    bool DelimitedFor(const TDataSet* dataSet) const;
    TSequenceCounters& Counters();

    TFormatSettings FFormats;
    std::string FSettingsFile;
    std::unique_ptr<TSequenceCounters> FCounters;
    TPublishedFiles FPublished;
    TPublishedFiles* FRunFiles = nullptr;
    bool FFileNamePlaceholders = false;
    // Reused from row to row: the Format arguments of the row's values and
    // the text of one value before it is trimmed and quoted.
    std::vector<FormatArg> FArgs;
    std::string FValueText;
    THttpUploadHooks FUploadHooks = DefaultUploadHooks();
    std::function<void(std::string_view)> FWarningLog;
    std::unique_ptr<THttpUpload> FUpload;
};

// Delimited and fixed-width text: one line per row through the dataset's line
// template, master rows followed by their details' lines, in the encoding
// CONFIG names (ENCODING, UTF-8 by default).
class TTextExporter : public TBaseExporter {
public:
    using TBaseExporter::TBaseExporter;
    TSectionPos ReadConfiguration() override;
    void Execute() override;

protected:
    void ExportData();

private:
    // A dataset of the export, with what its rows need worked out once: its
    // details, its line template (read when the dataset is first open) and
    // buffers a detail reuses from one master row to the next.
    struct TTextTable {
        TDataSet* DataSet = nullptr;
        std::vector<size_t> Details;
        std::optional<TLineTemplate> Parts;
        TRowValues Values;
        std::string Line;
    };

    std::vector<TTextTable> TextTables(const std::vector<TDataSet*>& dataSets) const;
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
};

class TSepExporter : public TTextExporter {
public:
    explicit TSepExporter(const TFormatSettings& runFormats = CFormats());
    TSectionPos ReadConfiguration() override;
};

class TFixedExporter : public TTextExporter {
public:
    explicit TFixedExporter(const TFormatSettings& runFormats = CFormats()) : TTextExporter(runFormats) {}
};

}  // namespace brevan
