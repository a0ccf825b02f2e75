// The delimited and fixed-width writers' common part.
#include "export/TextExporter.h"

#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ENCODING: one of the names TextEncodingNamed knows, in any case.
TTextEncoding ReadEncodingKey(const std::string& value) {
    // An unknown name stops the writer with the list of known names instead of falling back to a
    // default encoding.
    if (const std::optional<TTextEncoding> encoding = TextEncodingNamed(value))
        return *encoding;
    throw Exception("ENCODING \"" + value + "\" is not a known encoding (known: " + KnownTextEncodings() + ")");
}

}  // namespace

void TTextExporter::ReadConfiguration() {
    TBaseExporter::ReadConfiguration();
    if (HasKey("FILEFORMAT"))
        UnixFormat = ConfigValue("FILEFORMAT") == "unix";
    if (HasKey("ENCODING"))
        FEncoder = TTextEncoder(ReadEncodingKey(ConfigValueDef("ENCODING", "UTF-8")));
}

void TTextExporter::Execute() {
    ReadConfiguration();
    ExportData();
}

void TTextExporter::ExportData() {
    std::vector<TTextTable> tables = TextTables();
    const bool http = Http(), byDataSet = FileByDataSet();
    if (http)
        FSpool = std::make_unique<TLineSpool>();
    TExportOutput all("");
    // With one shared file, its path is set by the first written line, so a run that writes no
    // line never calls FileNameFor("") or meets its FILENAME errors.
    FPathPending = !byDataSet && !http;
    for (size_t i = 0; i < tables.size(); ++i) {
        const TPlannedDataSet& planned = *tables[i].Planned;
        // Details are written only from inside their master's rows by ExportTable2, so only
        // masters start a walk here.
        if (planned.Role != TDataSetRole::Master)
            continue;
        if (!byDataSet) {
            ExportTable2(all, tables, i);
            continue;
        }
        // Per dataset, an upload spools the lines and sends them under the dataset's name, and a
        // file goes to the name FILENAME pairs with the dataset.
        TExportOutput own(http ? "" : FileNameFor(planned.Name));
        ExportTable2(own, tables, i);
        if (http)
            UploadSpool(planned.Name);
        else
            PublishText(own);
    }
    if (!byDataSet && http)
        UploadSpool(ExtractFileName(FileNameFor("")));
    else if (!byDataSet)
        PublishText(all);
}

void TTextExporter::PublishText(TExportOutput& output) {
    // Publishable is taken before Publish runs. When nothing is published, the replaced-character
    // count is still taken, so the next output's warning counts only its own characters.
    const bool published = output.Publishable();
    Publish(output);
    if (published)
        WarnReplaced(output.Path());
    else
        FEncoder.TakeReplaced();  // nothing was delivered to warn about
}

void TTextExporter::UploadSpool(const std::string& key) {
    if (DryRun()) {
        // Nothing is sent, and the numbers the lines took are given back.
        Templates().DiscardCounters();
        FSpool->Clear();
        return;
    }
    // Counters are saved only after Send returns, so an upload that throws never stores the
    // numbers its lines took.
    FUpload.Send(*FSpool, key);
    Templates().SaveCounters();
    FSpool->Clear();
    WarnReplaced("the upload \"" + key + "\"");
}

void TTextExporter::WarnReplaced(const std::string& where) {
    // TakeReplaced returns the count and starts it again, so each warning covers only the
    // characters replaced since the previous take.
    const std::int64_t count = FEncoder.TakeReplaced();
    if (count == 0)
        return;
    const bool one = count == 1;
    LogWarning("Warning: " + std::to_string(count) + (one ? " character has" : " characters have") + " no form in " +
               TextEncodingName(FEncoder.Encoding()) + (one ? " and was" : " and were") + " written as \"?\" in " +
               where);
}

std::vector<TTextExporter::TTextTable> TTextExporter::TextTables() const {
    std::vector<TTextTable> tables(DataSets().size());
    for (size_t i = 0; i < tables.size(); ++i)
        tables[i].Planned = &DataSets()[i];
    return tables;
}

// Opens the table's dataset (a detail opens again for every master row); its
// template is looked up and read the first time only.
const TLineTemplate& TTextExporter::OpenTable(TTextTable& table) {
    TDataSet& dataSet = *table.Planned->DataSet;
    if (table.Parts) {
        if (!dataSet.Active())
            dataSet.Open();
        return *table.Parts;
    }
    // The template is looked up before Open, so a missing template fails before the dataset is
    // queried.
    const std::string& lineTemplate = LineTemplate(*table.Planned);
    if (!dataSet.Active())
        dataSet.Open();
    return table.Parts.emplace(TLineTemplates::Parse(lineTemplate, &dataSet));
}

void TTextExporter::ExportTable2(TExportOutput& output, std::vector<TTextTable>& tables, size_t index,
                                 const TRowPlace* master) {
    TTextTable& table = tables[index];
    const TLineTemplate& parts = OpenTable(table);
    TDataSet& dataSet = *table.Planned->DataSet;
    // Row starts at 0 and is counted up before each row, so the first row is 1; for a detail,
    // place also names the master's row.
    TRowPlace place = TRowPlace::OfDataSet(table.Planned->Name, master);
    for (FirstRow(dataSet, place); !dataSet.Eof(); NextRow(dataSet, place)) {
        ++place.Row;
        FillRowValues(dataSet, table.Values, place);
        table.Line.clear();
        Templates().Append(table.Line, parts, table.Values, &dataSet, &place);
        WriteLine(output, table.Line);
        // Each detail's rows follow the master row they belong to, at any depth, with place naming
        // that master row.
        for (size_t detail : table.Planned->Details)
            ExportTable2(output, tables, detail, &place);
    }
}

void TTextExporter::WriteLine(TExportOutput& output, const std::string& line) {
    const std::string_view bytes = FEncoder.Encode(line);
    if (FSpool) {
        FSpool->Add(bytes);
        output.CountRow();
        return;
    }
    if (FPathPending) {
        output.SetPath(FileNameFor(""));
        FPathPending = false;
    }
    // The byte-order mark marks UTF-8 only.
    if (output.Rows() == 0 && !UnixFormat && FEncoder.Encoding() == TTextEncoding::Utf8)
        output.Write(kByteOrderMark);
    output.Write(bytes);
    output.Write(UnixFormat ? "\n" : "\r\n");
    output.CountRow();
}

}  // namespace brevan
