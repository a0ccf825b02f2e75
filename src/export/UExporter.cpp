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

constexpr size_t kMaxTextChars = 255;

void CutText(std::string& text) {
    if (text.size() <= kMaxTextChars)
        return;  // no more characters than bytes
    const size_t end = Utf8Offset(text, kMaxTextChars);
    if (end < text.size())
        text.resize(end);
}

// Sets value to the field's value in the current row; a text reuses the
// string the value already holds.
void AssignValue(const TField& field, TExportValue& value) {
    const bool null = field.IsNull();
    switch (field.DataType()) {
        case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar:
        case ftMemo: case ftWideMemo: case ftFmtMemo: {
            if (!std::holds_alternative<std::string>(value))
                value = std::string();
            std::string& text = std::get<std::string>(value);
            text.clear();
            if (!null)
                field.AppendString(text);
            CutText(text);
            return;
        }
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
            value = null ? 0 : field.AsInteger();
            return;
        case ftBoolean:
            value = static_cast<std::int32_t>(!null && field.AsBoolean());
            return;
        case ftLargeint:
            value = null ? std::int64_t{0} : field.AsLargeInt();
            return;
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
            value = null ? 0.0 : field.AsFloat();
            return;
        case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
            value = null ? 0.0 : field.AsDateTime();
            return;
        default:
            value = std::int32_t{0};
    }
}

// An entry of FILENAME as a path inside folder; refused when it would name
// the folder itself or leave it.
std::string InsideFolder(const std::string& folder, const std::string& entry) {
    const std::filesystem::path normal = std::filesystem::path(entry).lexically_normal();
    const std::string last = std::filesystem::path(entry).filename().string();
    const bool escapes = normal.empty() || normal.is_absolute() || *normal.begin() == ".." || normal == "." ||
                         last.empty() || last == "." || last == "..";
    if (escapes)
        throw EFileError("\"" + entry + "\" is not the name of a file inside the output folder.");
    return folder + entry;
}

}  // namespace

void FillRowValues(const TDataSet& dataSet, TRowValues& values, const TRowPlace& place) {
    const int count = dataSet.FieldCount();
    values.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TField& field = dataSet.Fields(i);
        try {
            AssignValue(field, values[static_cast<size_t>(i)]);
        } catch (const std::exception& error) {
            ThrowWithPlace(error, place, field);
        }
    }
}

TBaseExporter::TBaseExporter(const TWriterContext& context)
    : FSettings(context.Settings), FPlan(context.Plan), FProgress(context.Progress), FCancel(context.Cancel),
      FGroupDataSet(context.GroupRow), FRunFiles(context.RunFiles), FWarningLog(context.WarningLog),
      FFormats(context.Settings.Formats), FOutputDir(context.Settings.OutputDir),
      FCounters(context.Settings.SettingsFile, context.Plan.ScriptName), FUploadHooks(context.UploadHooks) {
    if (!FWarningLog)
        FWarningLog = [](std::string_view message) { WriteLog(message); };
    // Every writer starts from "." and ",", so numbers are the same bytes in
    // every locale until its CONFIG says otherwise.
    FFormats.DecimalSeparator = ".";
    FFormats.ThousandSeparator = ",";
    FFormats.CurrencyString.clear();
    FFileNames.CaseSensitive = false;
}

TBaseExporter::~TBaseExporter() = default;

TWriterResult TBaseExporter::Write() {
    TDataSetCounters counters(FPlan, FProgress, FCancel);
    Execute();
    return {PublishedFiles(), counters.Rows(), FHttp};
}

void TBaseExporter::Execute() { ReadConfiguration(); }

void TBaseExporter::ReadConfiguration() {
    if (FPlan.Config.Section.empty())
        return;
    const std::string fileName = HasKey("FILENAME") ? ConfigValue("FILENAME") : "++++++++";
    if (HasKey("OUTPUTDIR"))
        FOutputDir = ConfigValue("OUTPUTDIR");
    FHttp = HasKey("HTTP") && ConfigValue("HTTP") == "TRUE";

    TStringList entries;
    entries.Delimiter = ';';
    entries.QuoteChar = '"';
    entries.SetDelimitedText(ExpandFileNames(fileName));
    FFileNames.Clear();
    for (int i = 0; i < entries.Count(); ++i)
        if (std::string entry = Trim(entries[i]); !entry.empty())
            FFileNames.Add(std::move(entry));

    FFileByDataset = HasKey("SEPARATE_BY_DATASET") && LowerCase(Trim(ConfigValue("SEPARATE_BY_DATASET"))) == "true";

    TFormatSettings& formats = FFormats;
    auto firstChar = [](const std::string& s) { return s.substr(0, Utf8SequenceAt(s, 0)); };
    formats.DecimalSeparator = firstChar(ConfigValueDef("DECIMALSEPARATOR", formats.DecimalSeparator));
    formats.ThousandSeparator = firstChar(ConfigValueDef("THOUSANDSEPARATOR", formats.ThousandSeparator));
    formats.ShortDateFormat = ConfigValueDef("SHORTDATEFORMAT", formats.ShortDateFormat);
}

std::string TBaseExporter::ExpandFileNames(const std::string& text) {
    struct TFileNameMode {
        TBaseExporter& Writer;
        std::string SavedSeparator;
        explicit TFileNameMode(TBaseExporter& writer) : Writer(writer), SavedSeparator(writer.Separator) {
            Writer.Separator.clear();
            Writer.FFileNamePlaceholders = true;
        }
        ~TFileNameMode() {
            Writer.Separator = SavedSeparator;
            Writer.FFileNamePlaceholders = false;
        }
    } mode(*this);
    TRowValues values;
    if (FGroupDataSet && FGroupDataSet->Active())
        FillRowValues(*FGroupDataSet, values, TRowPlace{"the grouping statement"});
    return ExpandTemplate(text, values, FGroupDataSet);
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
    const int index = FFileNames.IndexOf(Trim(dataSetName));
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
        FCounters.Discard();
        return;
    }
    FPublished.CheckNew(output.Path());
    if (FRunFiles)
        FRunFiles->CheckNew(output.Path());
    FCounters.Save();
    output.Commit();
    FPublished.Add(output.Path());
    if (FRunFiles)
        FRunFiles->Add(output.Path());
}

}  // namespace brevan
