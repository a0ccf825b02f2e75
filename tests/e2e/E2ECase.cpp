/*
 * Collects the end-to-end cases and gives the runner helpers for them. Cases come from folders
 * under cases/, from .records files under records/, and from markdown guides that GuideRecords
 * turns into record text with one line per markdown line. TRecordReader parses record text line by
 * line: directives set fields of the current case, and blocks gather a body up to "----". Errors
 * are stored on the cases instead of thrown, so a broken record still shows up as a failing case.
 * Each case is repeated once per product, sqlite when none is listed. FindE2ECases sorts
 * everything by name and then product.
 */
#include "E2ECase.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace brevan::test {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as "", which the callers treat as an absent optional file.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// name -> bytes of every file in a folder (none when it is missing).
std::map<std::string, std::string> ReadFolder(const fs::path& folder) {
    // Keys are file names alone, so a listing of the folder's files can be compared to what a run
    // wrote.
    std::map<std::string, std::string> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

std::string FirstLine(const std::string& text) {
    std::vector<std::string> lines = NonBlankLines(text);
    return lines.empty() ? "" : lines[0];
}

// A missing or blank exit file means 0; otherwise the first non-blank line is parsed with
// std::stoi.
int ExitStatus(const std::string& text) {
    const std::string line = FirstLine(text);
    return line.empty() ? 0 : std::stoi(line);
}

// "<digest>  <name>" lines, as sha256sum writes them ("*" marks binary mode).
std::map<std::string, std::string> ReadDigests(const std::string& text) {
    std::map<std::string, std::string> digests;
    // The digest is 64 hex digits, then a space, then a space or "*", then the name.
    static const std::regex line("^([0-9a-fA-F]{64}) [ *](.+)$");
    std::smatch match;
    for (const std::string& entry : NonBlankLines(text))
        if (std::regex_match(entry, match, line)) digests[match[2].str()] = match[1].str();
    return digests;
}

// Only settings.ini and database.sql fall back to the shared copies in the e2e folder; any other
// file a case lacks reads as empty.
TE2ECase ReadFolderCase(const fs::path& folder, const std::string& e2eFolder) {
    TE2ECase item;
    item.Name = folder.filename().string();
    item.Source = folder.string();
    auto file = [&](const char* name) { return ReadFile(folder / name); };
    auto caseOrShared = [&](const char* name) {
        return fs::exists(folder / name) ? file(name) : ReadFile(fs::path(e2eFolder) / name);
    };
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".etl") item.Scripts[entry.path().filename().string()] = ReadFile(entry.path());
    item.Settings = caseOrShared("settings.ini");
    item.DatabaseSQL = caseOrShared("database.sql");
    item.ExtraSQL = file("extra.sql");
    item.Command = FirstLine(file("command"));
    item.RunScript = file("run");
    item.Bin = ReadFolder(folder / "bin");
    item.Before = ReadFolder(folder / "before");
    item.After = ReadFolder(folder / "after");
    for (auto& [name, bytes] : ReadFolder(folder / "expected"))
        if (name.front() != '.') item.Expected[name] = std::move(bytes);
    item.Digests = ReadDigests(file("expected.sha256"));
    item.NoOutputs = fs::exists(folder / "no-outputs");
    item.Log = NonBlankLines(file("log"));
    item.Stderr = NonBlankLines(file("stderr"));
    item.Stdout = NonBlankLines(file("stdout"));
    item.SettingsPatterns = NonBlankLines(file("settings"));
    item.Exit = ExitStatus(file("exit"));
    item.Window = FirstLine(file("window"));
    item.Today = FirstLine(file("today"));
    item.CheckSQL = file("check.sql");
    item.CheckRows = file("check.rows");
    return item;
}

// An empty list runs the case on sqlite only.
std::vector<std::string> Products(const std::vector<std::string>& listed) {
    return listed.empty() ? std::vector<std::string>{"sqlite"} : listed;
}

// Splits on any whitespace, so repeated spaces give no empty words.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Reads the records of one file line by line: directives outside blocks,
// block bodies up to their "----" line.
class TRecordReader {
public:
    // The shared settings and database are read once per file and copied into each case it starts.
    TRecordReader(const std::string& file, std::string topic, std::string e2eFolder)
        : FFile(file), FTopic(std::move(topic)), FE2EFolder(std::move(e2eFolder)) {
        FSharedSettings = ReadFile(fs::path(FE2EFolder) / "settings.ini");
        FSharedDatabase = ReadFile(fs::path(FE2EFolder) / "database.sql");
    }

    // Errors found before the records are read (a guide's fences): every
    // record of the file fails with them.
    void AddFileError(int line, const std::string& message) {
        // Each error is "file:line: message", and several are joined with "; ".
        FFileError += (FFileError.empty() ? "" : "; ") + FFile + ":" + std::to_string(line) + ": " + message;
    }

    std::vector<TE2ECase> Read(const std::string& text) {
        // A CR anywhere sets the file error, so every case of the file fails with it.
        if (text.find('\r') != std::string::npos) FFileError = "the file holds a CR: records are LF lines";
        std::istringstream in(text);
        std::string line;
        // FLine counts from 1 and stays in a member so that Fail can cite the line being read.
        for (FLine = 1; std::getline(in, line); ++FLine) {
            if (FBlock) ReadBodyLine(line);
            else ReadDirective(line);
        }
        // A block left open at the end is charged to the case that opened it.
        if (FBlock) Fail("the block \"" + FBlockHeader + "\" has no \"----\" line");
        // The last case has no following "case" line to finish it, so it is flushed here.
        Finish();
        // File errors go in front of each case's own errors.
        if (!FFileError.empty())
            for (TE2ECase& item : FCases) item.Error = FFileError + (item.Error.empty() ? "" : "; " + item.Error);
        return std::move(FCases);
    }

private:
    enum class TBlock { Script, Ini, Sql, Expect, Log, Stderr, Stdout, Settings, Check, Rows };

    // Before the first case there is no case to blame, so the message becomes a file error.
    void Fail(const std::string& message) {
        const std::string where = FFile + ":" + std::to_string(FLine) + ": " + message;
        if (!FCurrent) {
            FFileError += (FFileError.empty() ? "" : "; ") + where;
            return;
        }
        FCurrent->Error += (FCurrent->Error.empty() ? "" : "; ") + where;
    }

    // Blank lines and lines starting with "#" are skipped; the word is the text before the first
    // space, and rest is everything after that space.
    void ReadDirective(const std::string& line) {
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') return;
        const size_t space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        // "case" is the only directive allowed before the first case.
        if (word == "case") return StartCase(rest);
        if (!FCurrent) return Fail("\"" + word + "\" before the first case");
        static const std::map<std::string, TBlock> blocks = {
            {"script", TBlock::Script}, {"ini", TBlock::Ini},       {"sql", TBlock::Sql},
            {"expect", TBlock::Expect}, {"log", TBlock::Log},       {"stderr", TBlock::Stderr},
            {"stdout", TBlock::Stdout}, {"settings", TBlock::Settings}, {"check", TBlock::Check},   {"rows", TBlock::Rows}};
        // The block opens even when its argument is wrong, so its body is still consumed up to
        // "----".
        if (auto block = blocks.find(word); block != blocks.end()) {
            FBlock = block->second;
            FBlockHeader = line;
            FBlockName = rest;
            FBody.clear();
            const bool named = FBlock == TBlock::Script || FBlock == TBlock::Expect;
            // script and expect need a file name, and the other blocks take none. For example,
            // "script" alone or "log x" both fail here.
            if (named == rest.empty()) Fail("\"" + word + (named ? "\" needs a file name" : "\" takes no argument"));
            return;
        }
        if (word == "products") ReadProducts(rest);
        else if (word == "command") FCurrent->Command = rest;
        else if (word == "exit") ReadExit(rest);
        else if (word == "window") FCurrent->Window = rest;
        else if (word == "today") FCurrent->Today = rest;
        else if (word == "no-outputs") FCurrent->NoOutputs = true;
        else if (word == "expect-file") ExpectFile(rest);
        else Fail("unknown directive \"" + word + "\"");
    }

    // A later products line replaces the earlier one instead of adding to it.
    void ReadProducts(const std::string& text) {
        FProducts = Words(text);
        for (const std::string& product : FProducts)
            if (product != "sqlite" && product != "postgresql" && product != "mariadb")
                Fail("unknown product \"" + product + "\"");
    }

    // Only digits are accepted, so "-1" or " 2" fail instead of reaching std::stoi.
    void ReadExit(const std::string& text) {
        static const std::regex number("[0-9]+");
        if (!std::regex_match(text, number)) return Fail("exit takes a number");
        FCurrent->Exit = std::stoi(text);
    }

    // The body keeps blank lines and adds "\n" to each line; only a line that is exactly "----"
    // closes the block.
    void ReadBodyLine(const std::string& line) {
        if (line != "----") {
            FBody += line + "\n";
            return;
        }
        TE2ECase& item = *FCurrent;
        switch (*FBlock) {
            // A repeated script or check block overwrites the earlier one. sql bodies append. log,
            // stderr, stdout and settings add their non-blank lines.
            case TBlock::Script: item.Scripts[FBlockName] = FBody; break;
            case TBlock::Ini: AddIniLines(); break;
            case TBlock::Sql: item.ExtraSQL += FBody; break;
            case TBlock::Expect: AddExpected(FBlockName, FBody); break;
            case TBlock::Log: Append(item.Log); break;
            case TBlock::Stderr: Append(item.Stderr); break;
            case TBlock::Stdout: Append(item.Stdout); break;
            case TBlock::Settings: Append(item.SettingsPatterns); break;
            case TBlock::Check: item.CheckSQL = FBody; break;
            case TBlock::Rows: item.CheckRows = FBody; break;
        }
        FBlock.reset();
    }

    // The ini lines wait until Finish merges them into the shared settings; a leading [SECTION]
    // line makes sure each key line has a section.
    void AddIniLines() {
        std::vector<std::string> lines = NonBlankLines(FBody);
        if (!lines.empty() && !lines[0].starts_with("[")) return Fail("an ini block starts with a [SECTION] line");
        FIniLines.insert(FIniLines.end(), lines.begin(), lines.end());
    }

    void Append(std::vector<std::string>& patterns) {
        std::vector<std::string> lines = NonBlankLines(FBody);
        patterns.insert(patterns.end(), lines.begin(), lines.end());
    }

    void AddExpected(const std::string& name, std::string bytes) {
        // The first body for a name stays; a second one only records an error.
        if (!FCurrent->Expected.emplace(name, std::move(bytes)).second) Fail("output " + name + " expected twice");
    }

    void ExpectFile(const std::string& name) {
        // The path is the records file's folder, then topic, case name and file name; for example
        // records/io.records, case x, with out.csv gives records/io/x/out.csv.
        const fs::path file = fs::path(FFile).parent_path() / FTopic / FCaseName / name;
        if (name.empty() || !fs::is_regular_file(file)) return Fail("no file " + file.string());
        AddExpected(name, ReadFile(file));
    }

    void StartCase(const std::string& name) {
        // The previous case is finished first, so its settings and product copies use its own
        // directives.
        Finish();
        static const std::regex valid("[A-Za-z0-9_-]+");
        FCaseName = name;
        // Settings stay empty until Finish, and the shared database SQL is copied now so that sql
        // blocks can add to it.
        FCurrent = TE2ECase{};
        FCurrent->Name = FTopic + "." + name;
        FCurrent->Source = FFile + ":" + std::to_string(FLine);
        FCurrent->DatabaseSQL = FSharedDatabase;
        FProducts.clear();
        FIniLines.clear();
        if (!std::regex_match(name, valid)) Fail("a case name is letters, digits, \"-\" and \"_\"");
        // Only finished cases are compared, and the names already carry the topic.
        for (const TE2ECase& done : FCases)
            if (done.Name == FCurrent->Name) Fail("a second case " + name);
    }

    void Finish() {
        if (!FCurrent) return;
        // The settings are merged once, and then each product gets its own copy of the case.
        FCurrent->Settings = MergeSettings(FSharedSettings, FIniLines);
        for (const std::string& product : Products(FProducts)) {
            FCases.push_back(*FCurrent);
            FCases.back().Product = product;
        }
        FCurrent.reset();
    }

    // Per-file data fixed at construction: the paths, the topic and the shared settings and
    // database.
    std::string FFile, FTopic, FE2EFolder, FSharedSettings, FSharedDatabase;
    std::string FFileError;  // errors outside any record: every record of the file fails with them
    int FLine = 0;
    // The case being read; it is empty before the first case line and after Finish.
    std::optional<TE2ECase> FCurrent;
    std::string FCaseName;
    std::vector<std::string> FProducts, FIniLines;
    // The open block, if any; it chooses between ReadBodyLine and ReadDirective.
    std::optional<TBlock> FBlock;
    std::string FBlockHeader, FBlockName, FBody;
    std::vector<TE2ECase> FCases;
};

}  // namespace

// A trailing CR is stripped, and lines of only spaces or tabs are dropped.
std::vector<std::string> NonBlankLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
    }
    return lines;
}

// Overlays ini lines on settings text. A section header that is missing is appended at the end. A
// key line replaces the first line of its section that starts with the same "KEY=", or is inserted
// just before the next section. For example, over "[PARAMS]\nDATAINI=1\n[LOG]", the lines
// [PARAMS], DATAINI=5 and ROUND=2 give DATAINI=5 and then ROUND=2 ahead of [LOG].
std::string MergeSettings(const std::string& settings, const std::vector<std::string>& lines) {
    std::vector<std::string> result;
    std::istringstream in(settings);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    // Returns the index of the line after the section: the next "[" line, or the end of the text.
    auto sectionEnd = [&](const std::string& section) -> std::optional<size_t> {
        auto start = std::find(result.begin(), result.end(), section);
        if (start == result.end()) return std::nullopt;
        auto end = std::find_if(start + 1, result.end(), [](const std::string& l) { return l.starts_with("["); });
        return static_cast<size_t>(end - result.begin());
    };
    std::string section;
    for (const std::string& line : lines) {
        if (line.starts_with("[")) {
            section = line;
            if (!sectionEnd(section)) result.push_back(section);
            continue;
        }
        // The key keeps its "=", so DATAINI=5 gives "DATAINI=" and DATAINIX= is not matched. A
        // line with no "=" gets an empty key and never replaces anything.
        const std::string key = line.substr(0, line.find('=') + 1);
        const size_t end = *sectionEnd(section);
        size_t at = end;
        // Walking back from the section end to its header leaves at on the earliest match.
        for (size_t i = end; i-- > 0 && result[i] != section;)
            if (!key.empty() && result[i].starts_with(key)) at = i;
        if (at < end) result[at] = line;
        else result.insert(result.begin() + static_cast<std::ptrdiff_t>(end), line);
    }
    std::string text;
    for (const std::string& line : result) text += line + "\n";
    return text;
}

std::vector<TE2ECase> ReadRecords(const std::string& file, const std::string& topic, const std::string& e2eFolder) {
    return TRecordReader(file, topic, e2eFolder).Read(ReadFile(file));
}

// Turns a guide's markdown into record text with exactly one output line per input line, so record
// errors cite markdown line numbers. A fence whose info string is "<language> <part> [name]" opens
// the record block <part>. A "<!-- ... -->" line passes its inside through as a directive. Every
// other line becomes blank.
TGuideRecords GuideRecords(const std::string& markdown) {
    static const std::regex comment("^<!-- (.*) -->$"), fence("^(```+|~~~+)(.*)$");
    static const std::set<std::string> blocks = {"script", "ini",      "sql",   "expect", "log",   "stderr",
                                                 "stdout", "settings", "check", "rows"};
    TGuideRecords result;
    std::istringstream in(markdown);
    std::string closing;       // the fence that ends the open block ("" outside one)
    std::string kind;          // its record word, "command", or "" for a fence of no example
    int line = 0;
    auto fail = [&](const std::string& message) { result.Errors.emplace_back(line, message); };
    for (std::string text; std::getline(in, text); ) {
        ++line;
        std::smatch match;
        if (closing.empty()) {
            if (std::regex_match(text, match, fence)) {
                closing = match[1].str();
                std::vector<std::string> words = Words(match[2].str());
                // The first word is the language and the second is the part; the words after those
                // form the block's file name.
                kind = words.size() > 1 ? words[1] : "";
                words.erase(words.begin(), words.begin() + std::min<size_t>(words.size(), 2));
                std::string name;
                for (const std::string& word : words) name += (name.empty() ? "" : " ") + word;
                if (blocks.count(kind)) {
                    result.Text += kind + (name.empty() ? "" : " " + name) + "\n";
                    continue;
                }
                // A fence that names neither a record block nor a command is an error, and its
                // body lines are blanked.
                if (kind != "command")
                    fail("a fenced block whose info string names no part of an example (\"```<language> <part>\")");
                kind = kind == "command" ? kind : "";
            } else if (std::regex_match(text, match, comment)) {
                result.Text += match[1].str() + "\n";
                continue;
            }
            result.Text += "\n";
        } else if (text.starts_with(closing) && text.find_first_not_of(closing[0]) == std::string::npos) {
            result.Text += blocks.count(kind) ? "----\n" : "\n";
            closing.clear();
        } else if (kind == "command") {
            if (!text.starts_with("brevan-etl ")) fail("a command block holds one line \"brevan-etl <arguments>\"");
            // sizeof "brevan-etl" is 11, counting the NUL, which equals the length of "brevan-etl
            // " with its space, so only the arguments are kept; std::min guards shorter lines.
            result.Text += "command " + text.substr(std::min(text.size(), sizeof "brevan-etl")) + "\n";
        } else if (kind == "log" || kind == "stderr" || kind == "stdout" || kind == "settings") {
            static const std::regex special(R"([\\^$.|?*+()\[\]{}])");
            // These record blocks hold patterns, so the guide's literal text has its regex
            // metacharacters escaped; "(empty)" is passed through unescaped.
            result.Text += (text == "(empty)" ? text : std::regex_replace(text, special, "\\$&")) + "\n";
        } else {
            // Bodies of record blocks pass through, and lines of command-less or unnamed fences
            // become blank.
            result.Text += (blocks.count(kind) ? text : "") + "\n";
        }
    }
    // An unclosed fence at the end of the guide is charged to the last line.
    if (!closing.empty()) fail("a fenced block without its closing fence");
    return result;
}

std::vector<TE2ECase> ReadGuide(const std::string& file, const std::string& topic, const std::string& e2eFolder) {
    TRecordReader reader(file, topic, e2eFolder);
    const TGuideRecords records = GuideRecords(ReadFile(file));
    // Guide errors become file errors, so every case from that guide fails with them.
    for (const auto& [line, message] : records.Errors) reader.AddFileError(line, message);
    return reader.Read(records.Text);
}

// Topics are the records file's stem, or "guide-" plus the guide's stem; folder cases are named
// after their folder.
std::vector<TE2ECase> FindE2ECases(const std::string& e2eFolder, const std::string& guideFolder) {
    std::vector<TE2ECase> cases;
    const fs::path folders = fs::path(e2eFolder) / "cases", records = fs::path(e2eFolder) / "records";
    if (fs::is_directory(folders))
        for (const auto& entry : fs::directory_iterator(folders)) {
            if (!entry.is_directory()) continue;
            TE2ECase item = ReadFolderCase(entry.path(), e2eFolder);
            // A folder case lists its products one per line in a products file.
            for (const std::string& product : Products(NonBlankLines(ReadFile(entry.path() / "products")))) {
                cases.push_back(item);
                cases.back().Product = product;
            }
        }
    if (fs::is_directory(records))
        for (const auto& entry : fs::directory_iterator(records))
            if (entry.path().extension() == ".records")
                for (TE2ECase& item : ReadRecords(entry.path().string(), entry.path().stem().string(), e2eFolder))
                    cases.push_back(std::move(item));
    if (!guideFolder.empty() && fs::is_directory(guideFolder))
        for (const auto& entry : fs::directory_iterator(guideFolder))
            if (entry.path().extension() == ".md")
                for (TE2ECase& item : ReadGuide(entry.path().string(), "guide-" + entry.path().stem().string(), e2eFolder))
                    cases.push_back(std::move(item));
    // The directory order is unspecified, so sorting by name and then product gives a stable run
    // order.
    std::sort(cases.begin(), cases.end(), [](const TE2ECase& a, const TE2ECase& b) {
        return a.Name != b.Name ? a.Name < b.Name : a.Product < b.Product;
    });
    return cases;
}

// Splits SQL into statements. Whole-line "--" comments and blank lines are dropped. A statement
// ends at a line whose last non-blank character is ";", and that ";" and anything after it are cut
// off. Earlier lines of the statement are joined with "\n". For example, "CREATE TABLE t(", " a);"
// gives "CREATE TABLE t(\n a)". A ";" in the middle of a line does not split it.
std::vector<std::string> SplitStatements(const std::string& sql) {
    std::vector<std::string> statements;
    std::string current;
    std::istringstream in(sql);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line.compare(first, 2, "--") == 0) continue;
        size_t last = line.find_last_not_of(" \t");
        if (line[last] == ';') {
            current += line.substr(0, last);
            statements.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    // Trailing text with no closing ";" is still kept as a last statement.
    if (current.find_first_not_of(" \t\n") != std::string::npos) statements.push_back(current);
    return statements;
}

}  // namespace brevan::test
