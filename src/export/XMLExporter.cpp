// The XML writer: the script's datasets into XML data files.
#include "export/XMLExporter.h"

#include "rtl/Exception.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

void TXMLExporter::ReadConfiguration() {
    TBaseExporter::ReadConfiguration();
    // Read for compatibility; the file always has the root DATASET and version 1.
    RootNode = ConfigValueDef("ROOTNODE", RootNode);
    XMLVERSION = StrToIntDef(ConfigValueDef("XMLVERSION", "2"), 2);
    // The file is always in the encoding it declares.
    if (HasKey("ENCODING"))
        throw Exception("ENCODING \"" + Trim(ConfigValue("ENCODING")) +
                        "\" does not apply: the XML data file declares its own encoding (" + kXMLFileEncoding + ")");
}

void TXMLExporter::Execute() {
    ReadConfiguration();
    ExportData();
}

void TXMLExporter::ExportData() {
    if (FileByDataSet())
        ExportEachDataSet();
    else
        ExportAll();
}

void TXMLExporter::AddTables(TXMLDatabase& database) const {
    std::vector<TXMLTable*> tables;
    for (const TPlannedDataSet& planned : DataSets())
        tables.push_back(&database.AddTable(planned.Name, planned.DataSet,
                                            planned.Master ? tables[*planned.Master] : nullptr));
}

void TXMLExporter::ExportAll() {
    TXMLDatabase database;
    AddTables(database);
    TExportOutput output(FileNameFor(""));
    database.Write(output, ExtractFilePath(output.Path()));
    PublishAndUpload(output, ExtractFileName(output.Path()));
}

// The upload sends the file just written, as written; a file not written
// (no rows, no name) sends nothing.
void TXMLExporter::PublishAndUpload(TExportOutput& output, const std::string& key) {
    const bool written = output.Publishable();
    Publish(output);
    if (Http() && written && !DryRun()) {
        TFileLines lines(output.Path());
        FUpload.Send(lines, key);
        Templates().SaveCounters();
    }
}

// Each master with its details at once: the master is read once, and every
// table of the group streams into a file of its own.
void TXMLExporter::ExportEachDataSet() {
    TXMLDatabase database;
    AddTables(database);
    const TXMLTables& tables = database.Tables();
    auto rootOf = [](TXMLTable* table) {
        while (table->Master)
            table = table->Master;
        return table;
    };
    for (int i = 0; i < tables.Count(); ++i) {
        TXMLTable& root = tables[i];
        if (root.Master)
            continue;
        std::vector<TXMLTable*> group;
        std::map<TXMLTable*, std::unique_ptr<TExportOutput>> outputs;
        for (int j = i; j < tables.Count(); ++j)
            if (rootOf(&tables[j]) == &root) {
                group.push_back(&tables[j]);
                auto& output = outputs[&tables[j]];
                output = std::make_unique<TExportOutput>(FileNameFor(tables[j].TableName));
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
