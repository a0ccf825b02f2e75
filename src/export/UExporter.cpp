/*
 * Holds what every writer shares: the keys of the script's CONFIG section, the output file names
 * from FILENAME, and the publishing of finished outputs. Write wraps Execute with a dataset
 * counter and returns the published, dropped and uploaded results. Publish saves or discards the
 * sequence counters together with each output: on a real run they are saved and the output is
 * committed, and on a dry run or an output that cannot be published they are discarded.
 */
#include "export/UExporter.h"

#include <filesystem>

#include "app/RunLog.h"
#include "export/DataSetCounters.h"
#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// An entry of FILENAME as a path inside folder; refused when it would name
// the folder itself or leave it.
std::string InsideFolder(const std::string& folder, const std::string& entry) {
    // Normalising first catches entries such as "a/../../x", which leave the folder only once the
    // ".." steps are applied; the checks on the last name catch "x/.." and a trailing slash.
    const std::filesystem::path normal = std::filesystem::path(entry).lexically_normal();
    const std::string last = std::filesystem::path(entry).filename().string();
    const bool escapes = normal.empty() || normal.is_absolute() || *normal.begin() == ".." || normal == "." ||
                         last.empty() || last == "." || last == "..";
    if (escapes)
        throw EFileError("\"" + entry + "\" is not the name of a file inside the output folder.");
    // folder is empty or already ends in a delimiter, so "out/" and "a.txt" give "out/a.txt".
    return folder + entry;
}

}  // namespace

TBaseExporter::TBaseExporter(const TWriterContext& context)
    : FSettings(context.Settings), FPlan(context.Plan), FProgress(context.Progress), FCancel(context.Cancel),
      FGroupDataSet(context.GroupRow), FRunFiles(context.RunFiles), FWarningLog(context.WarningLog),
      FOutputDir(context.Settings.OutputDir),
      FTemplates(context.Settings.Formats, context.Settings.SettingsFile, context.Plan.ScriptName),
      FUploadHooks(context.UploadHooks) {
    // A writer's warnings ask a person to act: the log has them, and so does stderr.
    if (!FWarningLog)
        FWarningLog = [script = context.Plan.ScriptName](std::string_view message) {
            WriteLog(message);
            constexpr std::string_view prefix = "Warning: ";
            // The "Warning: " prefix is dropped for stderr only; the log keeps the whole message.
            WriteWarningLine(script, message.starts_with(prefix) ? message.substr(prefix.size()) : message);
        };
    FFileNames.CaseSensitive = false;
}

TBaseExporter::~TBaseExporter() = default;

TWriterResult TBaseExporter::Write() {
    TDataSetCounters counters(FPlan, FProgress, FCancel);
    Execute();
    return {.Files = PublishedFiles(), .Rows = counters.Rows(), .DroppedFiles = FDropped, .Uploaded = FHttp};
}

void TBaseExporter::Execute() { ReadConfiguration(); }

void TBaseExporter::ReadConfiguration() {
    if (FPlan.Config.Section.empty())
        return;
    const std::string fileName = HasKey("FILENAME") ? ConfigValue("FILENAME") : "++++++++";
    if (HasKey("OUTPUTDIR"))
        FOutputDir = ConfigValue("OUTPUTDIR");
    FHttp = HasKey("HTTP") && ConfigValue("HTTP") == "TRUE";

    FFileNames.Clear();
    FFileNameIndex.clear();
    for (const std::string& name : ExpandFileNames(fileName))
        if (std::string entry = Trim(name); !entry.empty()) {
            // try_emplace keeps the first position of a name given twice, case ignored: for the
            // entries VENDAS, a.csv, vendas, b.csv, VENDAS maps to 0, so that dataset uses a.csv.
            FFileNameIndex.try_emplace(AnsiUpperCase(entry), FFileNames.Count());
            FFileNames.Add(std::move(entry));
        }

    // Only "true", in any case and with surrounding spaces ignored, turns on one file per dataset.
    FFileByDataset = HasKey("SEPARATE_BY_DATASET") && LowerCase(Trim(ConfigValue("SEPARATE_BY_DATASET"))) == "true";

    TFormatSettings& formats = FTemplates.Formats;
    // Keeps the whole first UTF-8 character, so a multi-byte separator is not cut in the middle of
    // its sequence.
    auto firstChar = [](const std::string& s) { return s.substr(0, Utf8SequenceAt(s, 0)); };
    formats.DecimalSeparator = firstChar(ConfigValueDef("DECIMALSEPARATOR", formats.DecimalSeparator));
    formats.ThousandSeparator = firstChar(ConfigValueDef("THOUSANDSEPARATOR", formats.ThousandSeparator));
    formats.ShortDateFormat = ConfigValueDef("SHORTDATEFORMAT", formats.ShortDateFormat);
}

std::vector<std::string> TBaseExporter::ExpandFileNames(const std::string& text) {
    TRowValues values;
    // The grouping row's values are read only while a grouping dataset is open; otherwise the
    // names expand with no row values.
    if (FGroupDataSet && FGroupDataSet->Active())
        FillRowValues(*FGroupDataSet, values, TRowPlace{"the grouping statement"});
    return FTemplates.ExpandFileNames(text, values, FGroupDataSet);
}

std::string TBaseExporter::FileNameFor(const std::string& dataSetName) const {
    const std::string folder = FOutputDir.empty() ? std::string() : IncludeTrailingPathDelimiter(FOutputDir);
    if (!FFileByDataset) {
        if (FFileNames.Count() == 0)
            throw Exception("FILENAME names no output file.");
        if (FFileNames.Count() > 1)
            throw Exception(FormatFixed("FILENAME names %d files, but the output is one file.", {FFileNames.Count()}));
        return InsideFolder(folder, Trim(FFileNames[0]));
    }
    const auto found = FFileNameIndex.find(AnsiUpperCase(Trim(dataSetName)));
    const int index = found == FFileNameIndex.end() ? -1 : found->second;
    // Per dataset, FILENAME lists pairs: a dataset name at an even position and its file right
    // after it. A name found at an odd position, a name in last place with no file after it, or an
    // unknown dataset gives "".
    if (index < 0 || index % 2 != 0 || index + 1 >= FFileNames.Count())
        return "";
    return InsideFolder(folder, Trim(FFileNames[index + 1]));
}

const std::string& TBaseExporter::LineTemplate(const TPlannedDataSet& planned) {
    if (!planned.Template || planned.Template->empty())
        throw Exception("line template not found for table " + planned.Name);
    return *planned.Template;
}

void TBaseExporter::Publish(TExportOutput& output) {
    if (!output.Publishable()) {
        FTemplates.DiscardCounters();
        return;
    }
    FPublished.CheckNew(output.Path());
    if (FRunFiles)
        FRunFiles->CheckNew(output.Path());
    if (DryRun()) {
        // The temporary file goes with the output; the checks above still
        // fail a dry run where a real run would fail.
        FTemplates.DiscardCounters();
        FDropped.push_back(output.Path());
        if (FRunFiles)
            FRunFiles->Add(output.Path());
        return;
    }
    FTemplates.SaveCounters();
    output.Commit();
    if (const std::string notice = output.OwnerNotice(); !notice.empty())
        LogWarning("Warning: " + notice);
    FPublished.Add(output.Path());
    if (FRunFiles)
        FRunFiles->Add(output.Path());
}

}  // namespace brevan
