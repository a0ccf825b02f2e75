// Reads every row of a table with every field as text, either through the
// statement layer alone (TODBCStatement and its cursor) or through a
// uni-directional TODBCQuery, and prints
// "rows checksum seconds peak_rss_kB cpu_seconds" (user + system time of
// this process, which the shared machine disturbs less than wall time).
//   dataset_fetch "CONNECTION STRING" TABLE statement|dataset
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "XALDAC/ODBCQuery.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"
#include "../BenchConnection.h"

using namespace brevan;

namespace {

struct TResult {
    long long Rows = 0;
    long long Checksum = 0;  // total length of the texts read
};

TResult ReadStatement(TODBCConnection& connection, const std::string& sql) {
    TResult result;
    TODBCStatement statement(&connection);
    statement.SetSQLText(sql);
    statement.Execute();
    TODBCCursor& cursor = statement.Cursor();
    std::vector<const TODBCColumn*> columns;
    for (int c = 1; c < cursor.Columns().Count(); ++c)
        columns.push_back(&cursor.Columns()[c]);
    for (; !cursor.Eof(); cursor.Next()) {
        for (const TODBCColumn* column : columns)
            result.Checksum += static_cast<long long>(column->AsString().size());
        ++result.Rows;
    }
    statement.Close();
    return result;
}

TResult ReadDataSet(TODBCConnection& connection, const std::string& sql) {
    TResult result;
    TODBCQuery query;
    query.SetConnection(&connection);
    query.SetUniDirectional(true);
    query.SetSQLText(sql);
    query.Open();
    std::vector<const TField*> fields;
    for (int i = 0; i < query.FieldCount(); ++i)
        fields.push_back(&query.Fields(i));
    for (; !query.Eof(); query.Next()) {
        for (const TField* field : fields)
            result.Checksum += static_cast<long long>(field->Text().size());
        ++result.Rows;
    }
    query.Close();
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[3], "statement") != 0 && std::strcmp(argv[3], "dataset") != 0)) {
        std::fprintf(stderr, "usage: dataset_fetch CONNECTION TABLE statement|dataset\n");
        return 2;
    }
    try {
        TODBCConnection connection;
        OpenBenchConnection(connection, argv[1]);
        const std::string sql = std::string("select * from ") + argv[2];
        const auto start = std::chrono::steady_clock::now();
        const TResult result = std::strcmp(argv[3], "statement") == 0 ? ReadStatement(connection, sql)
                                                                        : ReadDataSet(connection, sql);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        std::printf("%lld %lld %.3f %ld %.3f\n", result.Rows, result.Checksum, seconds, usage.ru_maxrss, cpu);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dataset_fetch: %s\n", e.what());
        return 1;
    }
}
