// Runs one writer over every row of a table read through a uni-directional
// query, into a folder, and prints "bytes seconds peak_rss_kB".
//   writer_bench "CONNECTION STRING" TABLE xml|csv FOLDER
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "export/FixedExporter.h"
#include "export/SepExporter.h"
#include "export/XMLExporter.h"
#include "query/UReportDataSetsEx.h"
#include "rtl/StrUtils.h"
#include "../BenchConnection.h"

using namespace brevan;

namespace {

// Both writers use this one template, placed in CONFIG under the table's element. Item 3 has
// picture "0.3" and item 4 is a g item.
const char* CsvTemplate =
    "[d0:][d1:][d2:][f3:0.3][g4:][s5:][s6:][k7:yyyy-mm-dd][k8:yyyy-mm-dd hh:nn:ss][d9:]";

// Builds the plan for "BENCH.ETL" and runs TWriter on it, with output and settings file inside
// folder. Returns the path of the first file written, or empty text when none.
template <class TWriter>
std::string Run(const TReportDataModuleEx& module, const std::string& folder) {
    TRunSettings settings;
    settings.OutputDir = folder;
    settings.SettingsFile = folder + "/settings.ini";
    const TExportPlan plan = module.BuildPlan("BENCH.ETL");
    const std::vector<std::string> files = TWriter(TWriterContext{.Settings = settings, .Plan = plan}).Write().Files;
    return files.empty() ? "" : files[0];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 || (std::strcmp(argv[3], "xml") != 0 && std::strcmp(argv[3], "csv") != 0)) {
        std::fprintf(stderr, "usage: writer_bench CONNECTION TABLE xml|csv FOLDER\n");
        return 2;
    }
    try {
        TODBCConnection connection;
        OpenBenchConnection(connection, argv[1]);
        const bool xml = std::strcmp(argv[3], "xml") == 0;
        const std::string table = argv[2];
        TReportDataModuleEx module;
        module.SetUnidirectional(true);
        // FILENAME is the table name plus the extension of the chosen format.
        module.SetDataSets("<CONFIG><FILENAME>" + table + (xml ? ".xml" : ".csv") + "</FILENAME><" + table + ">" +
                           CsvTemplate + "</" + table + "></CONFIG>");
        // The module takes ownership of the query under the table's name, which is the element
        // that holds its template in CONFIG.
        auto query = std::make_unique<TODBCQuery>();
        query->SetConnection(&connection);
        query->SetSQLText("select * from " + table);
        module.AddDataSet(std::move(query), table);

        // Only the writer's run is timed; connecting and building the module come before it.
        const auto start = std::chrono::steady_clock::now();
        const std::string file = xml ? Run<TXMLExporter>(module, argv[4]) : Run<TSepExporter>(module, argv[4]);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // When Run returns no file, stat of the empty path fails and st stays zeroed, so the bytes
        // printed are 0.
        struct stat st {};
        stat(file.c_str(), &st);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld %.3f %ld\n", static_cast<long long>(st.st_size), seconds, usage.ru_maxrss);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "writer_bench: %s\n", e.what());
        return 1;
    }
}
