// Runs every end-to-end case, a folder under tests/e2e/cases/, a record in
// tests/e2e/records/*.records or an example of a guide in docs/*.md
// (E2ECase.h describes all three), against the real
// program on a real database. Adding a case is adding a folder or a record.
//
// The log, stderr, stdout and settings checks are pattern lines (ECMAScript regular
// expressions, searched within a line; @DIR@ and the database names expanded):
//   pattern      a line after the line the previous such pattern matched
//   !pattern     no line at all
//   =N pattern   exactly N lines, anywhere (N a number, then one blank)
//   (empty)      alone in a stderr or stdout check: nothing was written there
// A pattern that itself starts with "!" or "=" writes it as [!] or [=].
// Lines are split at CR and at LF; empty lines are not lines.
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
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <regex>
#include <set>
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

// The SHA-256 of bytes, in lower-case hex.
std::string Sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

// Checks the pattern lines of a case (the head of this file describes them)
// against the lines of a text; what names the text in messages.
void CheckPatterns(const std::vector<std::string>& patterns, const std::string& text, const std::string& what) {
    if (patterns.size() == 1 && patterns[0] == "(empty)") {
        EXPECT_EQ(text, "") << what << " is not empty";
        return;
    }
    const std::vector<std::string> lines = LinesOf(text);
    auto matching = [&](const std::regex& wanted) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return std::regex_search(line, wanted); });
    };
    static const std::regex counted("^=([0-9]+) (.*)$");
    size_t at = 0;
    for (const std::string& pattern : patterns) {
        std::smatch count;
        if (pattern.starts_with("!")) {
            EXPECT_EQ(matching(std::regex(pattern.substr(1))), 0) << "a line of " << what << " matches: " << pattern
                                                                  << "\n" << what << ":\n" << text;
        } else if (std::regex_match(pattern, count, counted)) {
            EXPECT_EQ(matching(std::regex(count[2].str())), std::stol(count[1].str()))
                << "lines of " << what << " matching: " << pattern << "\n" << what << ":\n" << text;
        } else {
            std::regex wanted(pattern);
            while (at < lines.size() && !std::regex_search(lines[at], wanted)) ++at;
            EXPECT_LT(at, lines.size()) << "no line of " << what << " (in order) matches: " << pattern << "\n"
                                        << what << ":\n" << text;
            if (at < lines.size()) ++at;
        }
    }
}

class E2ETest : public ::testing::TestWithParam<TE2ECase> {
protected:
    std::string Expand(const std::string& text) const {
        std::string result = Replace(text, "@DIR@", dir.Path());
        result = Replace(result, "@TYPE@", db->Type);
        result = Replace(result, "@SERVER@", db->Server);
        return Replace(result, "@DATABASE@", db->Name);
    }
    std::vector<std::string> Expand(std::vector<std::string> lines) const {
        for (std::string& line : lines) line = Expand(line);
        return lines;
    }
    std::string ConfigDir() const { return dir.File("config/Brevan ETL"); }

    void WriteFiles(const std::string& folder, const std::map<std::string, std::string>& files) const {
        for (const auto& [name, bytes] : files) dir.Write(folder + "/" + name, bytes);
    }

    void Prepare() {
        const TE2ECase& item = GetParam();
        db = std::make_unique<TCaseDatabase>(item.Product, dir);
        db->Build(item.DatabaseSQL + "\n" + item.ExtraSQL);
        for (const char* folder : {"scripts", "output", "bin", "config/Brevan ETL"}) fs::create_directories(dir.File(folder));
        WriteFiles("output", item.Before);
        fs::copy_file(std::string(BREVAN_BINARY_DIR) + "/brevan-etl", dir.File("brevan-etl"));
        // The product's connection profile goes into the case's settings, so
        // a case may add keys of its own to that profile (a PWD).
        dir.Write("config/Brevan ETL/brevan-etl.ini", MergeSettings(Expand(item.Settings), NonBlankLines(db->ExtraSettings)));
        WriteFiles("scripts", item.Scripts);
        WriteFiles("bin", item.Bin);
        for (const auto& entry : item.Bin)
            fs::permissions(dir.File("bin/" + entry.first),
                            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    int Run() {
        const TE2ECase& item = GetParam();
        std::string command = "cd '" + dir.Path() + "' && XDG_CONFIG_HOME='" + dir.File("config") + "' ";
        if (!item.Today.empty()) command += "BREVAN_TEST_TODAY='" + item.Today + "' ";
        if (!item.RunScript.empty()) {
            dir.Write("run.sh", Expand(item.RunScript));
            command += "DIR='" + dir.Path() + "' TYPE='" + db->Type + "' SERVER='" + db->Server + "' DATABASE='" +
                       db->Name + "' " + db->ClientEnvironment + "sh ./run.sh >stdout.txt 2>stderr.txt";
        } else {
            command += "./brevan-etl " + Expand(item.Command) + " >stdout.txt 2>stderr.txt";
        }
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // output/ holds exactly the expected files (or nothing, for a case that
    // says it writes none).
    void CheckOutputs() {
        const TE2ECase& item = GetParam();
        const bool expects = !item.Expected.empty() || !item.Digests.empty();
        if (expects == item.NoOutputs) {
            ADD_FAILURE() << (expects ? "the case expects outputs and says it writes none"
                                      : "the case names no expected output: add them, or say it writes none (no-outputs)");
        }
        std::set<std::string> wanted, written;
        for (const auto& [name, bytes] : item.Expected) {
            wanted.insert(name);
            EXPECT_EQ(TempDir::Read(dir.File("output/" + name)), bytes) << "output/" << name;
        }
        for (const auto& [name, digest] : item.Digests) {
            wanted.insert(name);
            EXPECT_EQ(Sha256(TempDir::Read(dir.File("output/" + name))), digest) << "SHA-256 of output/" << name;
        }
        for (const auto& entry : fs::directory_iterator(dir.File("output"))) written.insert(entry.path().filename().string());
        EXPECT_EQ(written, wanted) << "the files in output/";
    }

    void CheckAfterFiles() {
        for (const auto& [name, bytes] : GetParam().After) {
            std::string target = dir.File(name);
            // Written by a detached program: wait for it (bounded), then compare.
            for (int i = 0; i < 600 && !fs::exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(TempDir::Read(target), Expand(bytes)) << name;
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
        const TE2ECase& item = GetParam();
        if (item.CheckSQL.empty()) return;
        EXPECT_EQ(db->Rows(item.CheckSQL), item.CheckRows) << item.CheckSQL;
    }

    void CheckWindow() {
        if (GetParam().Window.empty()) return;
        std::string settings = TempDir::Read(ConfigDir() + "/brevan-etl.ini");
        std::smatch ini, fim;
        std::regex_search(settings, ini, std::regex("DATAINI=([^\r\n]*)"));
        std::regex_search(settings, fim, std::regex("DATAFIM=([^\r\n]*)"));
        EXPECT_EQ(ini.size() > 1 ? ini[1].str() + " " + fim[1].str() : "", GetParam().Window) << settings;
    }

    TempDir dir;
    std::unique_ptr<TCaseDatabase> db;
};

// To write a new case's expected files: BREVAN_E2E_KEEP=<folder> keeps a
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
    const TE2ECase& item = GetParam();
    ASSERT_EQ(item.Error, "") << item.Source;
    Prepare();
    std::string settingsBefore = TempDir::Read(ConfigDir() + "/brevan-etl.ini");
    int status = Run();
    KeepCopy(dir, item);
    if (status == kSkipped) {
        GTEST_SKIP() << TempDir::Read(dir.File("stdout.txt"));
    }
    const std::string log = TempDir::Read(ConfigDir() + "/log.txt");
    const std::string stderrText = TempDir::Read(dir.File("stderr.txt"));
    EXPECT_EQ(status, item.Exit) << "stderr: " << stderrText << "\nlog:\n" << log;
    if (item.Exit != 0) CheckSettingsKept(settingsBefore);
    CheckOutputs();
    CheckPatterns(Expand(item.Log), log, "log.txt");
    CheckPatterns(Expand(item.Stderr), stderrText, "stderr");
    CheckPatterns(Expand(item.Stdout), TempDir::Read(dir.File("stdout.txt")), "stdout");
    CheckWindow();
    CheckPatterns(Expand(item.SettingsPatterns), TempDir::Read(ConfigDir() + "/brevan-etl.ini"), "the settings file");
    CheckDatabase();
    CheckAfterFiles();
}

std::string CaseName(const ::testing::TestParamInfo<TE2ECase>& info) {
    std::string name = info.param.Name + "_" + info.param.Product;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2ETest, ::testing::ValuesIn(FindE2ECases(BREVAN_E2E_DIR, BREVAN_SOURCE_DIR "/docs")), CaseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(E2ETest);

}  // namespace
}  // namespace brevan::test
