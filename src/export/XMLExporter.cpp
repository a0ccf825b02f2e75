// The XML writer: the script's datasets into XML data files.
#include "export/UXMLDatabase.h"

#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

TSectionPos TXMLExporter::ReadConfiguration() {
    conf = TBaseExporter::ReadConfiguration();
    // Read for compatibility; the file always has the root DATASET and version 1.
    if (!conf.Section.empty()) {
        RootNode = ConfigValueDef(conf, "ROOTNODE", RootNode);
        XMLVERSION = StrToIntDef(ConfigValueDef(conf, "XMLVERSION", "2"), 2);
        // The file is always in the encoding it declares.
        if (SectionExists(conf.Section, "ENCODING"))
            throw Exception("ENCODING \"" + Trim(ConfigValue(conf, "ENCODING")) +
                            "\" does not apply: the XML data file declares its own encoding (" + kXMLFileEncoding +
                            ")");
    }
    return conf;
}

void TXMLExporter::Execute() {
    ReadConfiguration();
    ExportData();
}

void TXMLExporter::ExportData() {
    const std::vector<TDataSet*> dataSets = SelectedDataSets();
    if (FFileByDataset)
        ExportEachDataSet(dataSets);
    else
        ExportAll(dataSets);
}

void TXMLExporter::ExportAll(const std::vector<TDataSet*>& dataSets) {
    TXMLDatabase database;
    for (TDataSet* dataSet : dataSets)
        database.AddTable(TableName(*dataSet), dataSet);
    TExportOutput output(FileNameFor(""));
    database.Write(output, ExtractFilePath(output.Path()));
    PublishAndUpload(output, ExtractFileName(output.Path()));
}

// The upload sends the file just written, as written; a file not written
// (no rows, no name) sends nothing.
void TXMLExporter::PublishAndUpload(TExportOutput& output, const std::string& key) {
    const bool written = output.Publishable();
    Publish(output);
    if (FHttp && written) {
        TFileLines lines(output.Path());
        UploadLines(lines, key);
    }
}

// Each master with its details at once: the master is read once, and every
// table of the group streams into a file of its own.
void TXMLExporter::ExportEachDataSet(const std::vector<TDataSet*>& dataSets) {
    TXMLDatabase database;
    for (TDataSet* dataSet : dataSets)
        database.AddTable(TableName(*dataSet), dataSet);
    const TXMLTables& tables = database.Tables();
    auto rootOf = [&](TXMLTable* table) {
        while (TXMLTable* master = database.MasterOf(*table))
            table = master;
        return table;
    };
    for (int i = 0; i < tables.Count(); ++i) {
        TXMLTable& root = tables[i];
        if (database.MasterOf(root))
            continue;
        std::vector<TXMLTable*> group;
        std::map<TXMLTable*, std::unique_ptr<TExportOutput>> outputs;
        for (int j = i; j < tables.Count(); ++j)
            if (rootOf(&tables[j]) == &root) {
                group.push_back(&tables[j]);
                auto& output = outputs[&tables[j]];
                output = std::make_unique<TExportOutput>(FileNameFor(tables[j].DataSet->Name));
                database.WriteHeader(*output);
                database.WriteTableStart(*output, tables[j]);
            }
        database.WriteRows(root, [&](TXMLTable& table) -> TByteSink& { return *outputs.at(&table); });
        for (TXMLTable* table : group) {
            database.WriteTableEnd(*outputs[table], *table);
            database.WriteFooter(*outputs[table]);
        }
        for (TXMLTable* table : group)
            PublishAndUpload(*outputs[table], table->TableName);
    }
}

}  // namespace brevan
