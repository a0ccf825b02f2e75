// The real databases the DAC tests run on, as test parameters: each case
// gets a database of its own (a SQLite file, a database on the private
// PostgreSQL cluster or on the private MariaDB server).
#pragma once

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "TempDir.h"
#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACDatabase.h"
#include "support/TestDatabases.h"

namespace brevan::test {

class TTestDatabase {
public:
    virtual ~TTestDatabase() = default;
    virtual TStringList Params() const = 0;
};

template <typename T>
class TTestDatabaseOf : public TTestDatabase {
public:
    TStringList Params() const override { return FDatabase.Params(); }

private:
    T FDatabase;
};

struct TProduct {
    const char* Name;
    TDBType Type;
    std::function<std::unique_ptr<TTestDatabase>()> Create;
};

inline void PrintTo(const TProduct& product, std::ostream* out) {
    *out << product.Name;
}

inline const TProduct SQLiteProduct{"SQLite", DBSQLLite,
                                    [] { return std::make_unique<TTestDatabaseOf<TSQLiteDatabase>>(); }};
inline const TProduct PostgresProduct{"PostgreSQL", DBPostgreSQL,
                                      [] { return std::make_unique<TTestDatabaseOf<TPostgresDatabase>>(); }};
inline const TProduct MariaDBProduct{"MariaDB", DBMySql,
                                     [] { return std::make_unique<TTestDatabaseOf<TMariaDBDatabase>>(); }};

inline std::string ProductName(const testing::TestParamInfo<TProduct>& info) {
    return info.param.Name;
}

// A case on a fresh database of the product, with a connected TDACDatabase.
class DACProductTest : public testing::TestWithParam<TProduct> {
protected:
    void SetUp() override {
        FTestDatabase = GetParam().Create();
        FDatabase = NewDatabase();
        FDatabase->Open();
    }

    std::unique_ptr<TDACDatabase> NewDatabase() const {
        auto database = std::make_unique<TDACDatabase>();
        database->LoginPrompt = false;
        database->SetParams(FTestDatabase->Params());
        return database;
    }

    // Runs sql on a connection of its own (auto-commit).
    void Exec(const std::string& sql) const {
        auto database = NewDatabase();
        database->Open();
        ExecuteText(*database, sql);
    }

    // The first column of the first row, read on a connection of its own.
    std::string Value(const std::string& sql) const {
        auto database = NewDatabase();
        database->Open();
        std::vector<TTextRow> rows = QueryTextRows(*database, sql);
        return rows.empty() || !rows[0][0] ? std::string() : *rows[0][0];
    }

    std::unique_ptr<TTestDatabase> FTestDatabase;
    std::unique_ptr<TDACDatabase> FDatabase;
};

// A data source in a private user odbc.ini, removed (and the previous file
// restored) with this object.
class TTestDataSource {
public:
    TTestDataSource(const std::string& name, const TStringList& params) {
        UseTestODBCConfig();
        const char* previous = std::getenv("ODBCINI");
        FPrevious = previous ? previous : "";
        std::ofstream out(FFolder.File("odbc.ini"));
        out << "[" << name << "]\n";
        for (int i = 0; i < params.Count(); ++i) {
            std::string line = params[i];
            if (line.starts_with("DRIVER="))
                line = "Driver=" + line.substr(7);
            out << line << "\n";
            // The PostgreSQL driver's names for them in a data source.
            if (line.starts_with("Server="))
                out << "Servername=" << line.substr(7) << "\n";
            if (line.starts_with("UID="))
                out << "Username=" << line.substr(4) << "\n";
        }
        out.close();
        setenv("ODBCINI", FFolder.File("odbc.ini").c_str(), 1);
    }
    ~TTestDataSource() { setenv("ODBCINI", FPrevious.c_str(), 1); }
    TTestDataSource(const TTestDataSource&) = delete;
    TTestDataSource& operator=(const TTestDataSource&) = delete;

private:
    TempDir FFolder;
    std::string FPrevious;
};

}  // namespace brevan::test
