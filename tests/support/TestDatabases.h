// Databases for tests that talk to real ODBC drivers: a private driver
// registration, SQLite database files in a temporary folder, and the
// PostgreSQL cluster and the MariaDB server that the pg_cluster and
// mariadb_server test fixtures start for a run.
#pragma once

#include <string>

#include "TempDir.h"
#include "rtl/StringList.h"

namespace brevan::test {

// Driver names registered in the private odbcinst.ini.
inline constexpr const char* SQLiteDriverName = "SQLite3";
inline constexpr const char* PostgresDriverName = "PostgreSQL ANSI";
inline constexpr const char* MariaDBDriverName = "MariaDB Unicode";

// Writes a private odbcinst.ini (SQLite, the ANSI PostgreSQL driver, MariaDB) and an
// empty odbc.ini, and points ODBCSYSINI/ODBCINI at them. Once per process;
// every helper below calls it, so call it yourself only when you use ODBC
// without them. Nothing under /etc is read or touched.
void UseTestODBCConfig();

// The driver libraries as installed by their packages.
std::string SQLiteDriverPath();
std::string PostgresDriverPath();
std::string MariaDBDriverPath();

// A SQLite database file (empty at first) in its own temporary folder, removed with it.
class TSQLiteDatabase {
public:
    explicit TSQLiteDatabase(const std::string& fileName = "test.db");
    const std::string& FileName() const { return FFileName; }
    // DRIVER=SQLite3 and Database=<file>, one line each.
    TStringList Params() const;

private:
    TempDir FFolder;
    std::string FFileName;
};

// The cluster of this test run (from the fixture's state file).
struct TPostgresServer {
    std::string Host;
    int Port = 0;
    std::string Database;
    std::string User;
    std::string BinDir;  // the server's client programs (createdb, dropdb, psql)
};

// Reads the state file; throws with a clear message when the cluster was not
// started (tests must then fail, not skip).
TPostgresServer PostgresServer();

// DRIVER, Server, Port, Database and UID lines for the test cluster;
// database "" means the run's test database.
TStringList PostgresParams(const std::string& database = "");

// A database of its own on the test cluster, created empty and dropped with
// this object: tests running in parallel never see each other's tables.
class TPostgresDatabase {
public:
    TPostgresDatabase();
    ~TPostgresDatabase();
    TPostgresDatabase(const TPostgresDatabase&) = delete;
    TPostgresDatabase& operator=(const TPostgresDatabase&) = delete;

    const std::string& Name() const { return FName; }
    TStringList Params() const { return PostgresParams(FName); }

private:
    std::string FName;
};

// The MariaDB server of this test run (from the fixture's state file).
struct TMariaDBServer {
    std::string Host;
    int Port = 0;
    std::string Database;
    std::string User;  // no password
    std::string Socket;
    std::string Client;  // the command-line client
};

// Reads the state file; throws with a clear message when the server was not
// started (tests must then fail, not skip).
TMariaDBServer MariaDBServer();

// DRIVER, Server, Port, Database, UID and PWD lines for the test server;
// database "" means the run's test database.
TStringList MariaDBParams(const std::string& database = "");

// A database of its own on the test server, created empty and dropped with
// this object.
class TMariaDBDatabase {
public:
    TMariaDBDatabase();
    ~TMariaDBDatabase();
    TMariaDBDatabase(const TMariaDBDatabase&) = delete;
    TMariaDBDatabase& operator=(const TMariaDBDatabase&) = delete;

    const std::string& Name() const { return FName; }
    TStringList Params() const { return MariaDBParams(FName); }

private:
    std::string FName;
};

}  // namespace brevan::test
