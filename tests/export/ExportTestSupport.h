// Writers over a SQLite database: the script's datasets are queries filled
// into a data module by hand, the output goes to a folder of its own, and the
// sequence counters to a settings file of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "XALDAC/ODBCConnection.h"
#include "XALDAC/ODBCStatement.h"
#include "export/FixedExporter.h"
#include "export/SepExporter.h"
#include "export/XMLExporter.h"
#include "query/UReportDataSetsEx.h"
#include "rtl/FormatSettings.h"
#include "support/TestDatabases.h"

namespace brevan::test {

class TExportDatabase {
public:
    TExportDatabase() {
        FConnection.LoginPrompt = false;
        FConnection.SetParams(FDatabase.Params());
        FConnection.Open();
    }
    TODBCConnection& Connection() { return FConnection; }
    void Exec(const std::string& sql) {
        TODBCStatement statement(&FConnection);
        statement.SetSQLText(sql);
        statement.Execute();
    }

private:
    TSQLiteDatabase FDatabase;
    TODBCConnection FConnection;
};

// One script run's worth of datasets and a writer over them.
class TExportRun {
public:
    explicit TExportRun(TExportDatabase& database, const std::string& script) : FDatabase(database) {
        FModule.SetUnidirectional(true);
        FModule.SetDataSets(script);
    }
    // A query "Q" + name following the query of master.
    TODBCQuery& Add(const std::string& name, const std::string& sql, const std::string& master = "") {
        auto query = std::make_unique<TODBCQuery>();
        query->SetConnection(&FDatabase.Connection());
        query->SetSQLText(sql);
        return FModule.AddDataSet(std::move(query), name, master);
    }
    TReportDataModuleEx& Module() { return FModule; }
    // Where the writers' warnings go; the run log when empty.
    std::function<void(std::string_view)> WarningLog;

    // Runs a writer of the kind into folder; returns the published files.
    template <class TWriter>
    std::vector<std::string> Run(const std::string& folder, const std::string& settingsFile,
                                 TPublishedFiles* runFiles = nullptr, TDataSet* group = nullptr,
                                 const TFormatSettings& runFormats = CFormats()) {
        TRunSettings settings;
        settings.OutputDir = folder;
        settings.SettingsFile = settingsFile;
        settings.Formats = runFormats;
        const TExportPlan plan = FModule.BuildPlan("TEST.ETL");
        TWriter writer(TWriterContext{
            .Settings = settings, .Plan = plan, .GroupRow = group, .RunFiles = runFiles, .WarningLog = WarningLog});
        return writer.Write().Files;
    }

private:
    TExportDatabase& FDatabase;
    TReportDataModuleEx FModule;
};

// Names of the entries of a folder.
inline std::set<std::string> FolderEntries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A config block around the given keys.
inline std::string Config(const std::string& keys) { return "<CONFIG>\n" + keys + "\n</CONFIG>\n"; }

}  // namespace brevan::test
