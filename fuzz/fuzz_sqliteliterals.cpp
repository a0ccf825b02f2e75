// A parameter written into SQLite statement text (so that the driver reads
// the query row by row) must give the database exactly what the bound
// parameter gives it. For a random typed value, stored through a bound
// parameter: the stored value and the literal side by side in one
// statement, compared by SQLite itself (typeof, IS, quote) through the real
// ODBC driver; then the value found again by a query that reads row by row
// with the value written in. A value without a literal must be one that has
// none.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACDatabase.h"
#include "XALDAC/ODBCParamLiterals.h"
#include "XALDAC/ODBCStatement.h"
#include "XALDAC/SQLTransformation.h"
#include "rtl/DateTime.h"

using namespace brevan;

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_sqliteliterals: %s\n", what.c_str());
    std::abort();
}

std::string SQLiteDriverPath() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                             "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so",
                             "/usr/lib64/libsqlite3odbc.so"})
        if (std::filesystem::exists(path))
            return path;
    Fail("the SQLite ODBC driver is not installed (libsqliteodbc)");
}

// A private driver registration and database file; one connection that
// always binds (no StepAPI line) and one that reads row by row.
struct TDatabases {
    std::string Folder;
    std::unique_ptr<TODBCConnection> Binding;
    std::unique_ptr<TDACDatabase> RowByRow;

    TDatabases() {
        std::string pattern = (std::filesystem::temp_directory_path() / "brevan-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            Fail("mkdtemp");
        Folder = pattern;
        std::ofstream(Folder + "/odbcinst.ini") << "[SQLite3]\nDriver=" << SQLiteDriverPath() << "\n";
        std::ofstream(Folder + "/odbc.ini");
        setenv("ODBCSYSINI", Folder.c_str(), 1);
        setenv("ODBCINI", (Folder + "/odbc.ini").c_str(), 1);
        TStringList lines;
        lines.Add("DRIVER=SQLite3");
        lines.Add("Database=" + Folder + "/fuzz.db");
        Binding = std::make_unique<TODBCConnection>();
        Binding->LoginPrompt = false;
        Binding->SetParams(lines);
        Binding->Open();
        ExecuteText(*Binding, "create table V (K integer, X)");  // no affinity: values stay as given
        RowByRow = std::make_unique<TDACDatabase>();
        RowByRow->LoginPrompt = false;
        RowByRow->SetParams(lines);
        RowByRow->Open();
        if (Binding->RowByRowReads() || !RowByRow->RowByRowReads())
            Fail("the connections do not read as expected");
        // Dialect rules rewrite statement text; here the text holds literals.
        SQLTransformations().SetEnabled(false);
    }
    ~TDatabases() {
        RowByRow.reset();
        Binding.reset();
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
};

TDatabases& Databases() {
    static TDatabases databases;
    return databases;
}

// A typed value, and whether a literal of it may be missing.
struct TValue {
    std::function<void(TODBCParam&)> Set;
    bool MayHaveNoLiteral = false;
};

TValue RandomValue(FuzzedDataProvider& input) {
    switch (input.ConsumeIntegralInRange(0, 12)) {
        case 0:
            return {[](TODBCParam& p) { p.SetAsVariant(Variant::Null()); }};
        case 1: {
            const auto v = input.ConsumeIntegral<std::int32_t>();
            return {[v](TODBCParam& p) { p.SetAsInteger(v); }};
        }
        case 2: {
            const auto v = input.ConsumeIntegral<std::int64_t>();
            return {[v](TODBCParam& p) { p.SetAsLargeInt(v); }};
        }
        case 3: {
            const auto v = input.ConsumeIntegral<std::int16_t>();
            return {[v](TODBCParam& p) { p.SetAsSmallInt(v); }};
        }
        case 4: {
            const bool v = input.ConsumeBool();
            return {[v](TODBCParam& p) { p.SetAsBoolean(v); }};
        }
        case 5: {
            const double v = std::bit_cast<double>(input.ConsumeIntegral<std::uint64_t>());
            return {[v](TODBCParam& p) { p.SetAsFloat(v); }, !std::isfinite(v)};
        }
        case 6: {
            const float v = std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
            return {[v](TODBCParam& p) { p.SetAsSingle(v); }, !std::isfinite(v)};
        }
        case 7: {
            const std::string v = input.ConsumeRandomLengthString(200);
            return {[v](TODBCParam& p) { p.SetAsString(v); }, v.find('\0') != std::string::npos};
        }
        case 8: {
            const std::string v = input.ConsumeRandomLengthString(200);
            return {[v](TODBCParam& p) {
                        p.SetDataType(ftMemo);
                        p.SetAsMemo(v);
                    },
                    v.find('\0') != std::string::npos};
        }
        case 9: {
            const std::string bytes = input.ConsumeRandomLengthString(200);
            const TBytes v(bytes.begin(), bytes.end());
            return {[v](TODBCParam& p) { p.SetAsBlob(v); }, v.empty()};
        }
        case 10: {
            const auto day = input.ConsumeIntegralInRange<int>(-693593, 2958465);
            return {[day](TODBCParam& p) { p.SetAsDateTime(day); }};
        }
        case 11: {
            const auto day = input.ConsumeIntegralInRange<int>(-693593, 2958465);
            const auto ms = input.ConsumeIntegralInRange<int>(0, 86399999);
            const TDateTime v = day + (day < 0 ? -1 : 1) * (ms / 86400000.0);
            return {[v](TODBCParam& p) { p.SetAsDateTime(v); }};
        }
        default: {
            const auto ms = input.ConsumeIntegralInRange<int>(0, 86399999);
            const TDateTime v = ms / 86400000.0;
            return {[v](TODBCParam& p) { p.SetAsTime(v); }};
        }
    }
}

// Every row of the statement's result, its columns' text.
std::vector<std::vector<std::string>> Rows(TODBCStatement& statement) {
    std::vector<std::vector<std::string>> rows;
    TODBCCursor& cursor = statement.Cursor();
    for (; !cursor.Eof(); cursor.Next()) {
        std::vector<std::string> row;
        for (int c = 1; c < cursor.Columns().Count(); ++c)
            row.push_back(cursor.Columns()[c].AsString());
        rows.push_back(std::move(row));
    }
    statement.Close();
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Databases();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const TValue value = RandomValue(input);
    TDatabases& databases = Databases();

    TODBCParams alone;
    TODBCParam& param = alone.Add();
    param.SetParamType(ptInput);
    param.Driver = &DriverTraits(drvtSQLLite);
    value.Set(param);
    std::string literal;
    if (!WriteSQLiteLiteral(param, ParamBinding(param, *param.Driver), literal)) {
        if (!value.MayHaveNoLiteral)
            Fail("no literal for a value that has one");
        return 0;
    }

    // Stored through a bound parameter into a column without affinity, which
    // keeps type and value as bound.
    ExecuteText(*databases.Binding, "delete from V");
    TODBCStatement insert(databases.Binding.get());
    insert.SetSQLText("insert into V (K, X) values (1, :X)");
    value.Set(insert.Params()[0]);
    insert.Execute();
    // Side by side; the text goes to the driver as it is (statement text
    // given as lines would have its line breaks made CR LF).
    const std::vector<TTextRow> side = QueryTextRows(
        *databases.Binding, "select typeof(X), typeof(" + literal + "), X IS " + literal + ", quote(X), quote(" +
                                literal + ") from V");
    if (side.size() != 1 || side[0].size() != 5 || side[0][0] != side[0][1] || side[0][2] != "1" ||
        side[0][3] != side[0][4]) {
        std::string cells;
        for (const std::optional<std::string>& cell : side.empty() ? TTextRow() : side[0])
            cells += " [" + cell.value_or("(null)") + "]";
        Fail("the literal " + literal + " is not the bound value:" + cells);
    }
    TODBCStatement found(databases.RowByRow.get());
    found.SetSQLText("select K from V where X IS :X1 and typeof(X) = typeof(:X2)");
    value.Set(found.Params()[0]);
    value.Set(found.Params()[1]);
    found.Execute();
    if (found.LiteralSQL().empty())
        Fail("the query did not get its parameters written in");
    if (Rows(found) != std::vector<std::vector<std::string>>{{"1"}})
        Fail("the value stored was not found by " + found.LiteralSQL());
    return 0;
}
