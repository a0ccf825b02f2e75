// A connected database object for tests of the layers above the data
// access: an empty SQLite file or an empty PostgreSQL database of the test
// cluster, with one transaction. Link brevan_XALDAC to use it.
#pragma once

#include <memory>
#include <string>

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "support/TestDatabases.h"

namespace brevan::test {

// The products these tests run on, for INSTANTIATE_TEST_SUITE_P.
inline const char* const TestProducts[] = {"SQLite", "PostgreSQL"};

class TDACTestDatabase {
public:
    explicit TDACTestDatabase(const std::string& product) {
        if (product == "SQLite") {
            FSQLite = std::make_unique<TSQLiteDatabase>();
            Database.SetParams(FSQLite->Params());
        } else {
            FPostgres = std::make_unique<TPostgresDatabase>();
            Database.SetParams(FPostgres->Params());
        }
        Database.LoginPrompt = false;
        Database.Open();
        Transaction = TDACTransaction::CreateNewTransaction(&Database, "read_committed");
    }
    ~TDACTestDatabase() { Transaction.reset(); }

    // Runs statements on the transaction and commits.
    void Execute(std::initializer_list<std::string> statements) {
        for (const std::string& sql : statements)
            TDACSQL(&Database, Transaction.get(), sql).ExecQuery();
        Transaction->Commit();
    }
    // Column 1 of row 1 as text, read on the transaction.
    std::string Value(const std::string& sql) {
        TDACSQL statement(&Database, Transaction.get(), sql);
        statement.ExecQuery();
        return statement.Eof() ? "" : statement.Fields(0).AsString();
    }
    bool IsPostgres() const { return FPostgres != nullptr; }

private:
    std::unique_ptr<TSQLiteDatabase> FSQLite;
    std::unique_ptr<TPostgresDatabase> FPostgres;

public:
    TDACDatabase Database;
    std::unique_ptr<TDACTransaction> Transaction;
};

}  // namespace brevan::test
