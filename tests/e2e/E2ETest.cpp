// Runs every case folder under tests/e2e/cases/ against the real program on
// a real database (E2ECase.h describes a case folder). Adding a case is
// adding a folder.
#include "E2ECase.h"
#include "TempDir.h"
#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "support/TestDatabases.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace brevan::test {
namespace {

namespace fs = std::filesystem;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Log entries end in CR, lines inside an entry in CR LF: both split lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The store database of one case run: a SQLite file in the private folder
// or a database of its own on the test cluster.
class TCaseDatabase {
public:
    TCaseDatabase(const std::string& product, const TempDir& dir) {
        if (product == "postgresql") {
            FPostgres = std::make_unique<TPostgresDatabase>();
            FParams = FPostgres->Params();
            TPostgresServer server = PostgresServer();
            Type = "4";
            Server = server.Host + ":" + std::to_string(server.Port);
            Name = FPostgres->Name();
            ExtraSettings = "[ODBCPostgreSQL]\nDriver=" + std::string(PostgresDriverName) +
                            "\nUseDeclareFetch=1\nFetch=10000\nUID=" + server.User + "\n";
            ClientEnvironment = "PGHOST='" + server.Host + "' PGPORT=" + std::to_string(server.Port) + " PGUSER='" +
                                server.User + "' PGDATABASE='" + Name + "' PATH='" + server.BinDir + ":" +
                                std::getenv("PATH") + "' ";
        } else if (product == "mariadb") {
            FMariaDB = std::make_unique<TMariaDBDatabase>();
            FParams = FMariaDB->Params();
            TMariaDBServer server = MariaDBServer();
            Type = "5";
            Server = server.Host + ":" + std::to_string(server.Port);
            Name = FMariaDB->Name();
            ExtraSettings = "[ODBCMariaDB]\nDriver=" + std::string(MariaDBDriverName) + "\nCHARSET=utf8mb4\nUID=" +
                            server.User + "\nPWD=\n";
            ClientEnvironment = "MARIADB='" + server.Client + " --no-defaults -h " + server.Host + " -P " +
                                std::to_string(server.Port) + " -u " + server.User + " " + Name + "' ";
        } else {
            UseTestODBCConfig();
            Type = "3";
            Name = dir.File("store.db");
            FParams.Add(std::string("DRIVER=") + SQLiteDriverName);
            FParams.Add("Database=" + Name);
        }
    }

    void Build(const std::string& sql) {
        TDACDatabase database;
        Connect(database);
        auto transaction = TDACTransaction::CreateNewTransaction(&database, "read_committed");
        for (const std::string& statement : SplitStatements(sql))
            TDACSQL(&database, transaction.get(), statement).ExecQuery();
        transaction->Commit();
        transaction.reset();
        database.Close();
    }

    // The rows of a query, one line each, columns separated by "|".
    std::string Rows(const std::string& sql) {
        TDACDatabase database;
        Connect(database);
        auto transaction = TDACTransaction::CreateNewTransaction(&database, "read_committed");
        TDACSQL query(&database, transaction.get(), sql);
        std::string rows;
        for (query.ExecQuery(); !query.Eof(); query.Next()) {
            for (int i = 0; i < query.FieldCount(); ++i) rows += (i ? "|" : "") + query.Fields(i).AsString();
            rows += "\n";
        }
        query.Close();
        transaction.reset();
        database.Close();
        return rows;
    }

    std::string Type, Server, Name, ExtraSettings;
    std::string ClientEnvironment;  // for the command-line client in a run script

private:
    void Connect(TDACDatabase& database) {
        database.LoginPrompt = false;
        database.SetParams(FParams);
        database.Open();
    }

    std::unique_ptr<TPostgresDatabase> FPostgres;
    std::unique_ptr<TMariaDBDatabase> FMariaDB;
    TStringList FParams;
};

class E2ETest : public ::testing::TestWithParam<TE2ECase> {
protected:
    std::string Expand(const std::string& text) const {
        std::string result = Replace(text, "@DIR@", dir.Path());
        result = Replace(result, "@TYPE@", db->Type);
        result = Replace(result, "@SERVER@", db->Server);
        return Replace(result, "@DATABASE@", db->Name);
    }
    // A case without its own database.sql or settings.ini uses the shared one
    // beside the cases folder.
    static std::string CaseFileOrShared(const TE2ECase& item, const std::string& name) {
        if (fs::exists(item.Folder + "/" + name)) return ReadCaseFile(item, name);
        return TempDir::Read(std::string(BREVAN_E2E_CASES) + "/../" + name);
    }
    std::string ConfigDir() const { return dir.File("config/Brevan ETL"); }

    void Prepare() {
        const TE2ECase& item = GetParam();
        db = std::make_unique<TCaseDatabase>(item.Product, dir);
        db->Build(CaseFileOrShared(item, "database.sql") + "\n" + ReadCaseFile(item, "extra.sql"));
        for (const char* folder : {"scripts", "output", "bin", "config/Brevan ETL"}) fs::create_directories(dir.File(folder));
        if (fs::is_directory(item.Folder + "/before"))
            for (const auto& entry : fs::directory_iterator(item.Folder + "/before"))
                fs::copy_file(entry.path(), dir.File("output/" + entry.path().filename().string()));
        fs::copy_file(std::string(BREVAN_BINARY_DIR) + "/brevan-etl", dir.File("brevan-etl"));
        dir.Write("config/Brevan ETL/brevan-etl.ini", Expand(CaseFileOrShared(item, "settings.ini")) + "\n" + db->ExtraSettings);
        for (const auto& entry : fs::directory_iterator(item.Folder))
            if (entry.path().extension() == ".etl") fs::copy_file(entry.path(), dir.File("scripts/" + entry.path().filename().string()));
        if (fs::is_directory(item.Folder + "/bin"))
            for (const auto& entry : fs::directory_iterator(item.Folder + "/bin")) {
                std::string target = dir.File("bin/" + entry.path().filename().string());
                fs::copy_file(entry.path(), target);
                fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
            }
    }

    int Run() {
        std::string command = "cd '" + dir.Path() + "' && XDG_CONFIG_HOME='" + dir.File("config") + "' ";
        if (fs::exists(GetParam().Folder + "/run")) {
            dir.Write("run.sh", Expand(ReadCaseFile(GetParam(), "run")));
            command += "DIR='" + dir.Path() + "' TYPE='" + db->Type + "' SERVER='" + db->Server + "' DATABASE='" +
                       db->Name + "' " + db->ClientEnvironment + "sh ./run.sh >stdout.txt 2>stderr.txt";
        } else {
            command += "./brevan-etl " + Expand(NonBlankLines(ReadCaseFile(GetParam(), "command")).at(0)) +
                       " >stdout.txt 2>stderr.txt";
        }
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void CheckOutputs() {
        std::string expected = GetParam().Folder + "/expected";
        if (!fs::is_directory(expected)) return;
        std::set<std::string> wanted, written;
        for (const auto& entry : fs::directory_iterator(expected)) {
            std::string name = entry.path().filename().string();
            if (name.front() == '.') continue;  // .keep: a folder of no file
            wanted.insert(name);
            EXPECT_EQ(TempDir::Read(dir.File("output/" + name)), TempDir::Read(entry.path().string()))
                << "output/" << name;
        }
        for (const auto& entry : fs::directory_iterator(dir.File("output"))) written.insert(entry.path().filename().string());
        EXPECT_EQ(written, wanted) << "the files in output/";
    }

    void CheckAfterFiles() {
        std::string after = GetParam().Folder + "/after";
        if (!fs::is_directory(after)) return;
        for (const auto& entry : fs::directory_iterator(after)) {
            std::string name = entry.path().filename().string();
            std::string target = dir.File(name);
            // Written by a detached program: wait for it (bounded), then compare.
            for (int i = 0; i < 600 && !fs::exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(TempDir::Read(target), Expand(TempDir::Read(entry.path().string()))) << name;
        }
    }

    void CheckLog() {
        std::vector<std::string> patterns = NonBlankLines(ReadCaseFile(GetParam(), "log"));
        std::vector<std::string> lines = LinesOf(TempDir::Read(ConfigDir() + "/log.txt"));
        size_t at = 0;
        for (const std::string& pattern : patterns) {
            std::regex wanted(Expand(pattern));
            while (at < lines.size() && !std::regex_search(lines[at], wanted)) ++at;
            EXPECT_LT(at, lines.size()) << "no log line (in order) matches: " << pattern << "\nlog:\n"
                                        << TempDir::Read(ConfigDir() + "/log.txt");
            if (at < lines.size()) ++at;
        }
    }

    // Patterns that lines of the settings file must match afterwards: the
    // run writes back the date window and leaves the rest as it was.
    void CheckSettings() {
        std::vector<std::string> lines = LinesOf(TempDir::Read(ConfigDir() + "/brevan-etl.ini"));
        for (const std::string& pattern : NonBlankLines(ReadCaseFile(GetParam(), "settings"))) {
            std::regex wanted(Expand(pattern));
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return std::regex_search(line, wanted); }))
                << "no settings line matches: " << pattern;
        }
    }

    // A failed run loses nothing of the settings and leaves its date window:
    // every line the file held is still there, in order (the program may add
    // the connection profiles it lacks).
    void CheckSettingsKept(const std::string& before) {
        std::vector<std::string> lines = LinesOf(TempDir::Read(ConfigDir() + "/brevan-etl.ini"));
        auto at = lines.begin();
        for (const std::string& line : LinesOf(before)) {
            at = std::find(at, lines.end(), line);
            if (at == lines.end()) {
                ADD_FAILURE() << "the settings file lost or moved: " << line;
                return;
            }
            ++at;
        }
    }

    // check.sql: a query whose rows (check.rows) the database holds afterwards.
    void CheckDatabase() {
        std::string sql = ReadCaseFile(GetParam(), "check.sql");
        if (sql.empty()) return;
        EXPECT_EQ(db->Rows(sql), ReadCaseFile(GetParam(), "check.rows")) << sql;
    }

    void CheckWindow() {
        std::vector<std::string> window = NonBlankLines(ReadCaseFile(GetParam(), "window"));
        if (window.empty()) return;
        std::string settings = TempDir::Read(ConfigDir() + "/brevan-etl.ini");
        std::smatch ini, fim;
        std::regex_search(settings, ini, std::regex("DATAINI=([^\r\n]*)"));
        std::regex_search(settings, fim, std::regex("DATAFIM=([^\r\n]*)"));
        EXPECT_EQ(ini.size() > 1 ? ini[1].str() + " " + fim[1].str() : "", window[0]) << settings;
    }

    TempDir dir;
    std::unique_ptr<TCaseDatabase> db;
};

// To write a new case's expected/ files: BREVAN_E2E_KEEP=<folder> keeps a
// copy of every case's private folder there after its run.
void KeepCopy(const TempDir& dir, const TE2ECase& item) {
    const char* keep = std::getenv("BREVAN_E2E_KEEP");
    if (!keep || !*keep) return;
    fs::path target = fs::path(keep) / (item.Name + "-" + item.Product);
    fs::remove_all(target);
    fs::create_directories(target);
    fs::copy(dir.Path(), target, fs::copy_options::recursive);
}

// The exit status of a run script that cannot run its case here.
constexpr int kSkipped = 77;

TEST_P(E2ETest, Case) {
    Prepare();
    std::string settingsBefore = TempDir::Read(ConfigDir() + "/brevan-etl.ini");
    int status = Run();
    KeepCopy(dir, GetParam());
    std::vector<std::string> exitLines = NonBlankLines(ReadCaseFile(GetParam(), "exit"));
    int wanted = exitLines.empty() ? 0 : std::stoi(exitLines[0]);
    if (status == kSkipped) {
        GTEST_SKIP() << TempDir::Read(dir.File("stdout.txt"));
    }
    EXPECT_EQ(status, wanted) << "stderr: " << TempDir::Read(dir.File("stderr.txt")) << "\nlog:\n"
                              << TempDir::Read(ConfigDir() + "/log.txt");
    if (wanted != 0) CheckSettingsKept(settingsBefore);
    CheckOutputs();
    CheckLog();
    CheckWindow();
    CheckSettings();
    CheckDatabase();
    CheckAfterFiles();
}

std::string CaseName(const ::testing::TestParamInfo<TE2ECase>& info) {
    std::string name = info.param.Name + "_" + info.param.Product;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2ETest, ::testing::ValuesIn(FindE2ECases(BREVAN_E2E_CASES)), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(E2ETest);

}  // namespace
}  // namespace brevan::test
