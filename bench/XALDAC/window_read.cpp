// Reads a table the way an export reads a dataset: a uni-directional
// TODBCQuery over a TDACDatabase with the date window as parameters
// ("where D between :DATAINI and :DATAFIM"), every field as text, in
// auto-commit mode or inside a transaction. Prints
// "rows checksum seconds peak_rss_kB".
//   window_read "CONNECTION STRING" TABLE autocommit|transaction
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "XALDAC/DACDatabase.h"
#include "XALDAC/ODBCQuery.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

using namespace brevan;

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[3], "autocommit") != 0 && std::strcmp(argv[3], "transaction") != 0)) {
        std::fprintf(stderr, "usage: window_read CONNECTION TABLE autocommit|transaction\n");
        return 2;
    }
    try {
        TDACDatabase database;
        database.LoginPrompt = false;
        TStringList params;
        for (const std::string& part : SplitString(argv[1], ';'))
            params.Add(part);
        database.SetParams(params);
        database.Open();
        if (std::strcmp(argv[3], "transaction") == 0)
            database.StartTransaction();
        const auto start = std::chrono::steady_clock::now();
        TODBCQuery query;
        query.SetConnection(&database);
        query.SetUniDirectional(true);
        query.SetSQLText(std::string("select * from ") + argv[2] + " where D between :DATAINI and :DATAFIM");
        query.Params().ParamByName("DATAINI").SetAsDateTime(EncodeDate(2020, 1, 1));
        query.Params().ParamByName("DATAFIM").SetAsDateTime(EncodeDate(2025, 12, 31));
        query.Open();
        std::vector<const TField*> fields;
        for (int i = 0; i < query.FieldCount(); ++i)
            fields.push_back(&query.Fields(i));
        long long rows = 0, checksum = 0;
        for (; !query.Eof(); query.Next()) {
            for (const TField* field : fields)
                checksum += static_cast<long long>(field->Text().size());
            ++rows;
        }
        query.Close();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (database.InTransaction())
            database.Rollback();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%lld %lld %.3f %ld\n", rows, checksum, seconds, usage.ru_maxrss);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "window_read: %s\n", e.what());
        return 1;
    }
}
