/*
 * Backs the test-database helpers. It finds the ODBC driver libraries through the dpkg file lists
 * or a few library folders, and writes a private driver registration once per process. It also
 * turns the state files left by the PostgreSQL and MariaDB fixtures into connection parameters.
 * Each TPostgresDatabase or TMariaDBDatabase gets a name unique across processes, created through
 * the server's command-line client and dropped in its destructor. The SQLite constructor and both
 * parameter builders call UseTestODBCConfig first, so the environment points at the private files
 * before ODBC is used.
 */
#include "support/TestDatabases.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include <dlfcn.h>
#include <unistd.h>

#include "rtl/StrUtils.h"

namespace brevan::test {

namespace {

namespace fs = std::filesystem;

// A name no other test database of this process or of another has.
std::string NewDatabaseName() {
    // The process id keeps names apart between test processes running in parallel, and the atomic
    // counter keeps them apart between objects of one process; process 4321's third database is
    // brevan_t4321_3.
    static std::atomic<int> counter = 0;
    return "brevan_t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// The first file listed by one of the packages whose name ends in suffix.
std::string FindPackageFile(const std::string& package, const std::string& suffix) {
    // With an error_code the iterator does not throw: a missing dpkg folder just yields no entries
    // and an empty result.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/var/lib/dpkg/info", error)) {
        std::string name = entry.path().filename().string();
        // Accepts both package.list and the multiarch form package:arch.list.
        if (name != package + ".list" && !(name.starts_with(package + ":") && name.ends_with(".list")))
            continue;
        std::ifstream list(entry.path());
        for (std::string line; std::getline(list, line);)
            if (line.ends_with(suffix) && fs::exists(line))
                return line;
    }
    return {};
}

std::string DriverPath(const std::string& package, const std::string& fileName) {
    // The leading slash makes the suffix match a whole file name, not the end of a longer one.
    std::string path = FindPackageFile(package, "/" + fileName);
    if (!path.empty())
        return path;
    // Fallback when no package lists the file: the first folder holding it wins, in this order.
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                               "/usr/lib64", "/usr/lib/odbc", "/usr/local/lib"}) {
        fs::path candidate = fs::path(folder) / fileName;
        if (fs::exists(candidate))
            return candidate.string();
    }
    throw std::runtime_error("ODBC driver " + fileName + " not found (install the " + package + " package)");
}

// The private configuration folder; removed when the process ends.
struct TODBCConfig {
    TempDir Folder;

    // All three driver paths are resolved here, so a missing driver of any kind throws from the
    // first helper called, even for a test that uses only SQLite.
    TODBCConfig() {
        std::ofstream(Folder.File("odbcinst.ini"))
            << "[ODBC]\nTrace=No\nPooling=No\n\n"
            << "[" << SQLiteDriverName << "]\nDescription=SQLite 3 ODBC driver\nDriver="
            << SQLiteDriverPath() << "\nDontDLClose=1\n\n"
            << "[" << PostgresDriverName << "]\nDescription=PostgreSQL ODBC driver (ANSI)\nDriver="
            << PostgresDriverPath() << "\nDontDLClose=1\n\n"
            << "[" << MariaDBDriverName << "]\nDescription=MariaDB Connector/ODBC\nDriver="
            << MariaDBDriverPath() << "\nDontDLClose=1\n";
        // A temporary stream creates the empty file and closes it at the end of the statement.
        std::ofstream(Folder.File("odbc.ini"));
        // The driver manager loads its installer library for data-source
        // lookups and unloads it again; kept loaded, the sanitizer can still
        // name it when it reports (and suppresses) what it leaves behind.
        // cppcheck-suppress leakReturnValNotUsed ; kept loaded for the life of the process on purpose
        dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        // The variables are set only after both files exist.
        setenv("ODBCSYSINI", Folder.Path().c_str(), 1);
        setenv("ODBCINI", Folder.File("odbc.ini").c_str(), 1);
    }
};

}  // namespace

std::string SQLiteDriverPath() {
    return DriverPath("libsqliteodbc", "libsqlite3odbc.so");
}

std::string PostgresDriverPath() {
    return DriverPath("odbc-postgresql", "psqlodbca.so");
}

std::string MariaDBDriverPath() {
    return DriverPath("odbc-mariadb", "libmaodbc.so");
}

void UseTestODBCConfig() {
    // A function-local static is built on the first call only, and the language makes that
    // construction thread-safe; if it throws, the next call tries again.
    static TODBCConfig config;
}

// The file exists from the start (an empty file is an empty database): a
// run refuses a source database that does not exist.
TSQLiteDatabase::TSQLiteDatabase(const std::string& fileName) : FFileName(FFolder.File(fileName)) {
    UseTestODBCConfig();
    // FFileName can use FFolder in the initializer list because FFolder is declared first; this
    // line then creates the file itself.
    FFolder.Write(fileName, "");
}

TStringList TSQLiteDatabase::Params() const {
    TStringList lines;
    lines.Add(std::string("DRIVER=") + SQLiteDriverName);
    lines.Add("Database=" + FFileName);
    return lines;
}

namespace {

// The key=value lines of a fixture's state file.
TStringList ReadStateFile(const std::string& stateFile, const std::string& what, const std::string& script) {
    std::ifstream in(stateFile);
    if (!in)
        throw std::runtime_error("The " + what + " is not running: " + stateFile +
                                 " is missing. Run the test through ctest or start it with tests/support/" +
                                 script + " start " + stateFile);
    TStringList values;
    // Lines without '=' are skipped.
    for (std::string line; std::getline(in, line);)
        if (line.find('=') != std::string::npos)
            values.Add(line);
    // atoi gives 0 for a missing or non-numeric port, so both count as not started, like an empty
    // host or database.
    if (values.Values("host").empty() || std::atoi(values.Values("port").c_str()) <= 0 ||
        values.Values("database").empty())
        throw std::runtime_error("The " + what + " did not finish starting: " + stateFile +
                                 " has no host, port or database");
    return values;
}

}  // namespace

TPostgresServer PostgresServer() {
    TStringList values = ReadStateFile(BREVAN_PG_STATE_FILE, "PostgreSQL test cluster", "pg-cluster");
    TPostgresServer server;
    server.Host = values.Values("host");
    server.Port = std::atoi(values.Values("port").c_str());
    server.Database = values.Values("database");
    server.User = values.Values("user");
    server.BinDir = values.Values("bindir");
    return server;
}

TStringList PostgresParams(const std::string& database) {
    UseTestODBCConfig();
    // Each call reads the state file again; nothing is cached.
    TPostgresServer server = PostgresServer();
    TStringList lines;
    lines.Add(std::string("DRIVER=") + PostgresDriverName);
    lines.Add("Server=" + server.Host);
    lines.Add("Port=" + std::to_string(server.Port));
    lines.Add("Database=" + (database.empty() ? server.Database : database));
    lines.Add("UID=" + server.User);
    return lines;
}

namespace {

// Runs one of the cluster's client programs against the test cluster.
void RunClient(const std::string& program, const std::string& arguments) {
    TPostgresServer server = PostgresServer();
    // Only the program path is quoted; createdb, for example, runs as '<bindir>/createdb' -h
    // <host> -p <port> -U <user> brevan_t4321_1.
    std::string command = "'" + server.BinDir + "/" + program + "' -h " + server.Host + " -p " +
                          std::to_string(server.Port) + " -U " + server.User + " " + arguments;
    // Any nonzero status from the shell, including one for a missing program, becomes an exception
    // with the whole command in it.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("PostgreSQL test cluster: " + command + " failed");
}

}  // namespace

TPostgresDatabase::TPostgresDatabase() : FName(NewDatabaseName()) {
    RunClient("createdb", FName);
}

TPostgresDatabase::~TPostgresDatabase() {
    try {
        // --force also ends sessions still connected to the database. Errors are swallowed because
        // an exception leaving a destructor would terminate the process.
        RunClient("dropdb", "--if-exists --force " + FName);
    } catch (...) {
        // The cluster goes away with the run anyway.
    }
}

TMariaDBServer MariaDBServer() {
    TStringList values = ReadStateFile(BREVAN_MARIADB_STATE_FILE, "MariaDB test server", "mariadb-server");
    TMariaDBServer server;
    server.Host = values.Values("host");
    server.Port = std::atoi(values.Values("port").c_str());
    server.Database = values.Values("database");
    server.User = values.Values("user");
    server.Socket = values.Values("socket");
    server.Client = values.Values("client");
    return server;
}

TStringList MariaDBParams(const std::string& database) {
    UseTestODBCConfig();
    TMariaDBServer server = MariaDBServer();
    TStringList lines;
    lines.Add(std::string("DRIVER=") + MariaDBDriverName);
    lines.Add("Server=" + server.Host);
    lines.Add("Port=" + std::to_string(server.Port));
    lines.Add("Database=" + (database.empty() ? server.Database : database));
    lines.Add("UID=" + server.User);
    // The test user has no password, so PWD is given empty.
    lines.Add("PWD=");
    return lines;
}

namespace {

void RunMariaDBClient(const std::string& sql) {
    TMariaDBServer server = MariaDBServer();
    std::string command = "'" + server.Client + "' --no-defaults -h " + server.Host + " -P " +
                          std::to_string(server.Port) + " -u " + server.User + " -e \"" + sql + "\"";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("MariaDB test server: " + command + " failed");
}

}  // namespace

TMariaDBDatabase::TMariaDBDatabase() : FName(NewDatabaseName()) {
    RunMariaDBClient("CREATE DATABASE " + FName);
}

TMariaDBDatabase::~TMariaDBDatabase() {
    try {
        RunMariaDBClient("DROP DATABASE IF EXISTS " + FName);
    } catch (...) {
        // The server goes away with the run anyway.
    }
}

}  // namespace brevan::test
