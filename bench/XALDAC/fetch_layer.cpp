// Fetches every row of a table through the data-access layer (TODBCStatement
// and its cursor) and prints "rows checksum seconds".
//   fetch_layer "CONNECTION STRING" TABLE
#include <chrono>
#include <cstdio>
#include <string>

#include "XALDAC/ODBCStatement.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"
#include "../BenchConnection.h"

using namespace brevan;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fetch_layer CONNECTION TABLE\n");
        return 2;
    }
    try {
        TODBCConnection connection;
        OpenBenchConnection(connection, argv[1]);
        const auto start = std::chrono::steady_clock::now();
        TODBCStatement statement(&connection);
        statement.SetSQLText(std::string("select * from ") + argv[2]);
        statement.Execute();
        TODBCCursor& cursor = statement.Cursor();
        const TODBCColumns& columns = cursor.Columns();
        const TODBCColumn& id = columns[1];
        const TODBCColumn& price = columns[5];
        const TODBCColumn& name = columns[6];
        long long rows = 0;
        double checksum = 0;
        while (!cursor.Eof()) {
            // The same values the plain program reads from its buffers.
            checksum += id.AsInteger() + price.AsFloat() + static_cast<double>(name.AsString().size());
            ++rows;
            cursor.Next();
        }
        statement.Close();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%lld %.3f %.3f\n", rows, checksum, seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fetch_layer: %s\n", e.what());
        return 1;
    }
}
