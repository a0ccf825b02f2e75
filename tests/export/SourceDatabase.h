// The source and destination databases of upload and database writer
// tests: SQLite or PostgreSQL, with a connection of their own.
#pragma once

#include <memory>
#include <string>

#include "XALDAC/ODBCConnection.h"
#include "XALDAC/ODBCQuery.h"
#include "XALDAC/ODBCStatement.h"
#include "query/UReportDataSetsEx.h"
#include "support/TestDatabases.h"

namespace brevan::test {

class TSourceDatabase {
public:
    explicit TSourceDatabase(const std::string& product = "SQLite") {
        if (product == "SQLite") {
            FSQLite = std::make_unique<TSQLiteDatabase>("source.db");
            FParams = FSQLite->Params();
        } else {
            FPostgres = std::make_unique<TPostgresDatabase>();
            FParams = FPostgres->Params();
        }
        FConnection.LoginPrompt = false;
        FConnection.SetParams(FParams);
        FConnection.Open();
    }

    const TStringList& Params() const { return FParams; }
    // The SQLite file or the PostgreSQL database name.
    std::string DatabaseName() const { return FSQLite ? FSQLite->FileName() : FPostgres->Name(); }
    bool IsPostgres() const { return FPostgres != nullptr; }

    void Exec(const std::string& sql) {
        TODBCStatement statement(&FConnection);
        statement.SetSQLText(sql);
        statement.Execute();
    }
    // A table N(ID integer, NAME varchar) holding 1..count and "name <i>".
    void CreateNumbers(const std::string& table, int count) {
        Exec("create table " + table + " (ID integer, NAME varchar(40))");
        Exec("insert into " + table + " (ID, NAME) with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
             std::to_string(count) + ") select i, 'name ' || i from n");
    }

    // The rows of a select: columns joined by "|", rows by ";", null as "null".
    std::string Rows(const std::string& sql) {
        auto query = Query(sql);
        query->Open();
        std::string text;
        for (query->First(); !query->Eof(); query->Next()) {
            if (!text.empty())
                text += ";";
            for (int i = 0; i < query->FieldCount(); ++i) {
                const TField& field = query->Fields(i);
                text += (i ? "|" : "") + (field.IsNull() ? std::string("null") : field.AsString());
            }
        }
        return text;
    }

    std::unique_ptr<TODBCQuery> Query(const std::string& sql) {
        auto query = std::make_unique<TODBCQuery>();
        query->SetConnection(&FConnection);
        query->SetSQLText(sql);
        return query;
    }

private:
    std::unique_ptr<TSQLiteDatabase> FSQLite;
    std::unique_ptr<TPostgresDatabase> FPostgres;
    TStringList FParams;

public:
    TODBCConnection FConnection;
};

}  // namespace brevan::test
