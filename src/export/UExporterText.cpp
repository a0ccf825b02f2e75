// The delimited and fixed-width writers.
#include "export/UExporter.h"

#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// The UTF-8 byte order mark, written before the first row of each output in CR LF format.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// SEPARATOR and STRING_DELIMITER: "TAB", one character, or "#" and a
// character code (#0 for none); anything else keeps the current value.
void ReadCharacterKey(const std::string& raw, std::string& value) {
    if (SameText(raw, "TAB")) {
        value = "\t";
    } else if (!raw.empty() && Utf8SequenceAt(raw, 0) == raw.size()) {
        value = raw;
    } else if (raw.size() >= 2 && raw[0] == '#') {
        int code = 0;
        if (!TryStrToInt(std::string_view(raw).substr(1), code) || code < 0)
            code = 0;
        value.clear();
        if (code >= 256)
            value = ";";
        else if (code > 0)
            AppendUtf8(value, static_cast<char32_t>(code));
    }
}

}  // namespace

TSectionPos TTextExporter::ReadConfiguration() {
    conf = TBaseExporter::ReadConfiguration();
    // The line ending changes only when FILEFORMAT is present, and only the exact text "unix"
    // selects LF.
    if (!conf.Section.empty() && SectionExists(conf.Section, "FILEFORMAT"))
        UnixFormat = ConfigValue(conf, "FILEFORMAT") == "unix";
    return conf;
}

void TTextExporter::Execute() {
    ReadConfiguration();
    ExportData();
}

void TTextExporter::ExportData() {
    const std::vector<TDataSet*> dataSets = SelectedDataSets();
    if (FHttp)
        FSpool = std::make_unique<TLineSpool>();
    TExportOutput all("");
    // With one shared file, the path is set by WriteLine when the first line is written, so a run
    // with no rows never names a file.
    FPathPending = !FFileByDataset && !FHttp;
    for (size_t i = 0; i < dataSets.size(); ++i) {
        // Detail datasets are skipped here; ExportTable2 writes them under each row of their
        // master.
        if (dataSets[i]->DataSource())
            continue;
        if (!FFileByDataset) {
            ExportTable2(all, dataSets, i);
            continue;
        }
        TExportOutput own(FHttp ? "" : FileNameFor(dataSets[i]->Name));
        ExportTable2(own, dataSets, i);
        if (FHttp)
            UploadSpool(TableName(*dataSets[i]));
        else
            Publish(own);
    }
    // One output for all: uploaded under the bare file name of the shared path, or published.
    if (!FFileByDataset && FHttp)
        UploadSpool(ExtractFileName(FileNameFor("")));
    else if (!FFileByDataset)
        Publish(all);
}

void TTextExporter::UploadSpool(const std::string& key) {
    UploadLines(*FSpool, key);
    // Emptied so the next upload starts from no lines.
    FSpool->Clear();
}

void TTextExporter::ExportTable2(TExportOutput& output, const std::vector<TDataSet*>& dataSets, size_t index) {
    TDataSet& dataSet = *dataSets[index];
    const std::string link = "D" + TableName(dataSet);
    const std::string lineTemplate = LineTemplate(dataSet);
    if (!dataSet.Active())
        dataSet.Open();
    const TLineTemplate parts = ParseTemplate(lineTemplate, &dataSet);
    TRowValues values;
    std::string line;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        FillRowValues(dataSet, values);
        line.clear();
        AppendExpanded(line, parts, values, &dataSet);
        WriteLine(output, line);
        // After each master row, every later dataset whose master link is "D" plus this table's
        // name writes its rows, recursively, so details nest under their master row in the same
        // output.
        for (size_t j = index + 1; j < dataSets.size(); ++j)
            if (dataSets[j]->DataSource() && SameText(MasterLinkName(*dataSets[j]), link))
                ExportTable2(output, dataSets, j);
    }
}

void TTextExporter::WriteLine(TExportOutput& output, const std::string& line) {
    // Spooled lines are still counted on the output, so its row count holds for uploads too.
    if (FSpool) {
        FSpool->Add(line);
        output.CountRow();
        return;
    }
    if (FPathPending) {
        output.SetPath(FileNameFor(""));
        FPathPending = false;
    }
    if (output.Rows() == 0 && !UnixFormat)
        output.Write(kByteOrderMark);
    output.Write(line);
    output.Write(UnixFormat ? "\n" : "\r\n");
    output.CountRow();
}

// The delimited defaults: ";" between values, double quotes around strings and CR LF line ends.
TSepExporter::TSepExporter() {
    Separator = ";";
    StringDelimiter = "\"";
    UnixFormat = false;
}

TSectionPos TSepExporter::ReadConfiguration() {
    TTextExporter::ReadConfiguration();
    if (!conf.Section.empty()) {
        if (SectionExists(conf.Section, "SEPARATOR"))
            ReadCharacterKey(ConfigValue(conf, "SEPARATOR"), Separator);
        if (SectionExists(conf.Section, "STRING_DELIMITER"))
            ReadCharacterKey(ConfigValue(conf, "STRING_DELIMITER"), StringDelimiter);
    }
    return conf;
}

}  // namespace brevan
