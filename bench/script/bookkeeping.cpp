// The program's own work for a script of N datasets, without a database:
// the script read and checked (section names, dataset names, run keys), its
// datasets built as queries with their data sources and the writers' plan
// (a line template per dataset in CONFIG); and N statements registered with
// a connection and unregistered in the order they were made. Prints
// "N seconds_datasets seconds_statements" (best of three): each must grow
// in proportion to N.
//   bookkeeping N
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "XALDAC/ODBCConnection.h"
#include "etl/ScriptFile.h"
#include "etl/ScriptSections.h"
#include "query/UReportDataSetsEx.h"

using namespace brevan;

namespace {

std::string ScriptOf(int count) {
    std::string text = "<CONFIG>\n<OUTPUTYPE>csv</OUTPUTYPE>\n<FILENAME>d.csv</FILENAME>\n";
    for (int i = 1; i <= count; ++i) text += "<D" + std::to_string(i) + ">[d0:]</D" + std::to_string(i) + ">\n";
    text += "</CONFIG>\n";
    for (int i = 1; i <= count; ++i)
        text += "<DATASET>\n<NAME>D" + std::to_string(i) + "</NAME>\n<SQL>select " + std::to_string(i) +
                " as n</SQL>\n</DATASET>\n";
    return PrepareDefinitionText(text);
}

template <typename F>
double BestOfThree(F&& work) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct TClient : TODBCConnectionClient {
    bool ClientActive() const override { return false; }
    void CloseClient() override {}
    void ConnectionDestroyed() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bookkeeping N\n");
        return 2;
    }
    const int count = std::atoi(argv[1]);
    const std::string script = ScriptOf(count);
    const double datasets = BestOfThree([&] {
        if (!UnknownSectionNames(script).empty() || DataSetNames(script).size() != static_cast<size_t>(count) ||
            ReadScriptRunConfig(script, {}, nullptr).ExportType != "csv")
            std::abort();
        TReportDataModuleEx module;
        module.SetDataSets(script);
        module.CreateDataSets();
        if (module.BuildPlan("bench.etl").DataSets.size() != static_cast<size_t>(count))
            std::abort();
    });
    std::vector<TClient> clients(static_cast<size_t>(count));
    const double statements = BestOfThree([&] {
        TODBCConnection connection;
        for (TClient& client : clients) connection.RegisterStatement(&client);
        for (TClient& client : clients) connection.UnRegisterStatement(&client);
        if (connection.StatementCount() != 0)
            std::abort();
    });
    std::printf("%d %.4f %.4f\n", count, datasets, statements);
    return 0;
}
