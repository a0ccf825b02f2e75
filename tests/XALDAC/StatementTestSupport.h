// The two databases the statement tests run against, one connection each.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "XALDAC/ODBCConnection.h"
#include "XALDAC/ODBCStatement.h"
#include "support/TestDatabases.h"

namespace brevan::test {

struct TStatementTarget {
    const char* Name;
    TODBCDrvType Driver;
    // Column types of this database for the portable names used in tests.
    std::function<std::string(const std::string&)> TypeName;
};

inline void PrintTo(const TStatementTarget& target, std::ostream* out) { *out << target.Name; }

// A database of its own per test, and a connection to it.
class TStatementDatabase {
public:
    explicit TStatementDatabase(TODBCDrvType driver) {
        TStringList params;
        if (driver == drvtSQLLite) {
            FSQLite = std::make_unique<TSQLiteDatabase>();
            params = FSQLite->Params();
        } else {
            FPostgres = std::make_unique<TPostgresDatabase>();
            params = FPostgres->Params();
        }
        FConnection = std::make_unique<TODBCConnection>();
        FConnection->LoginPrompt = false;
        FConnection->SetParams(params);
        FConnection->Open();
    }
    TODBCConnection& Connection() { return *FConnection; }

    // Runs a statement without parameters.
    void Exec(const std::string& sql) {
        TODBCStatement statement(FConnection.get());
        statement.SetSQLText(sql);
        statement.Execute();
    }

private:
    std::unique_ptr<TSQLiteDatabase> FSQLite;
    std::unique_ptr<TPostgresDatabase> FPostgres;
    std::unique_ptr<TODBCConnection> FConnection;
};

inline std::string SQLiteType(const std::string& name) {
    if (name == "blob")
        return "blob";
    if (name == "double")
        return "double";
    return name;
}

inline std::string PostgresType(const std::string& name) {
    if (name == "blob")
        return "bytea";
    if (name == "double")
        return "double precision";
    return name;
}

inline const TStatementTarget StatementTargets[] = {
    {"SQLite", drvtSQLLite, SQLiteType},
    {"PostgreSQL", drvtPostgreSQL, PostgresType},
};

}  // namespace brevan::test
