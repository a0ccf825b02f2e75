// End-to-end cases: what a case holds, read from a case folder or from a
// record in a file of records. Both forms give the same TE2ECase, and the
// runner (E2ETest.cpp) runs every case the same way.
//
// A case folder, tests/e2e/cases/<name>/, holds
//   *.etl           scripts, copied into scripts/ of the private folder
//   settings.ini    the settings template; without it ../settings.ini
//   database.sql    statements building the store database (";" ends one);
//                   without it ../database.sql
//   extra.sql       statements run after those (tables a case adds to the shared ones)
//   command         the program's arguments, as a shell would read them
//   products        "sqlite", "postgresql", "mariadb", one a line (default sqlite)
//   bin/            helper programs, copied into bin/ and made executable
//   before/         files put into output/ before the run (a previous run's
//                   output: list them in expected/ too to see them unchanged)
//   run             a shell script run in the private folder instead of the
//                   command (for runs that need more than one start, a kill or
//                   a helper server); $DIR, $SERVER, $DATABASE, $TYPE and
//                   XDG_CONFIG_HOME are set for it (and PGHOST, PGPORT, PGUSER,
//                   PGDATABASE for psql on postgresql; on mariadb $MARIADB,
//                   the client command with the connection's options, to
//                   which the script adds its own); its exit status is
//                   checked, and 77 skips the case, with its output as reason
//   expected/       the files output/ must hold afterwards, byte for byte, and no
//                   other
//   expected.sha256 outputs too large to keep, as `sha256sum` lists them
//                   ("<digest>  <name>"); they count as expected files
//   no-outputs      the case writes no file: output/ must be empty afterwards
//                   (its text, if any, says why). Every case has expected
//                   files or this file.
//   after/          files the private folder must hold afterwards (waited for:
//                   programs started by the run are detached)
//   log             patterns that lines of log.txt must match (E2ETest.cpp
//                   describes the pattern lines)
//   stderr          patterns for the lines the program (or run) wrote to
//                   standard error, or "(empty)": it wrote nothing there
//   stdout          the same for standard output
//   exit            the exit status (default 0); when not 0, the settings file
//                   must still hold every line it held before the run
//   window          "DATAINI DATAFIM" stored afterwards
//   check.sql       a query run on the store database afterwards; check.rows its
//                   rows, one a line, columns separated by "|"
//   settings        patterns, one a line, that lines of the settings file must match afterwards
// In settings.ini, after/ files and the command, @DIR@ is the private folder,
// @TYPE@, @SERVER@ and @DATABASE@ the store database of the product.
//
// A file of records, tests/e2e/records/<topic>.records, holds several small
// cases, each named <topic>.<case>. Outside blocks, blank lines and lines
// starting with "#" are ignored; every other line is a directive:
//   case <name>           starts a record (letters, digits, "-", "_")
//   products <p> ...      as the products file (default sqlite)
//   command <arguments>   as the command file
//   exit <status>         as the exit file
//   window <ini> <fim>    as the window file
//   no-outputs            as the no-outputs file
//   expect-file <name>    output/<name> holds the bytes of the file
//                         records/<topic>/<case>/<name>: for outputs that are
//                         not UTF-8 text with LF line ends (CR LF lines, a
//                         byte-order mark, ISO-8859-1 or windows-1252 bytes,
//                         no LF at the end, a line "----")
// or the first line of a block, which runs to a line holding only "----":
//   script <name.etl>     a script
//   ini                   settings lines: under "[SECTION]" lines, each
//                         KEY=VALUE replaces that key of the shared
//                         settings.ini or is added to its section
//   sql                   as extra.sql
//   expect <name>         output/<name> holds exactly the block's lines, each
//                         ended by LF
//   log, stderr, stdout, settings as the files of those names
//   check                 as check.sql: a query run on the store database afterwards
//   rows                  as check.rows: the rows it must give
// A record file holds no CR: every byte of an expect block is what it shows.
//
// A guide, docs/<name>.md, holds records too, each case named
// guide-<name>.<case>, written so that the guide's reader sees each example
// whole (the script, the data, the command and what it writes):
//   <!-- <directive> -->  a line of its own: a directive (case, products, exit,
//                         window, no-outputs, expect-file)
//   ```<lang> <part> [<name>]
//                         a fenced block (``` or ~~~) is a block of the
//                         record: <lang> is only for the markdown's reader,
//                         <part> a block word above ("```xml script
//                         vendas.etl", "```text expect vendas.csv"); in log,
//                         stderr, stdout and settings blocks each line is plain text
//                         searched for, not a regular expression ("!" and
//                         "=N " keep their meaning)
//   ```sh command         its one line is "brevan-etl <arguments>"
// Every other line is the guide's own text. A fenced block that is no part
// of an example is an error, so nothing the guide shows goes untested.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace brevan::test {

struct TE2ECase {
    std::string Name;     // the folder's name, or <topic>.<case> for a record
    std::string Product;  // "sqlite", "postgresql" or "mariadb"
    std::string Source;   // where it is written: the folder, or the record file and line
    std::string Error;    // why the case could not be read ("" when it could)

    std::map<std::string, std::string> Scripts;  // file name -> text
    std::string Settings;                        // the settings template
    std::string DatabaseSQL, ExtraSQL;
    std::string Command;  // the program's arguments
    std::string RunScript;
    std::map<std::string, std::string> Bin, Before, After;  // file name -> bytes
    std::map<std::string, std::string> Expected;            // output name -> bytes
    std::map<std::string, std::string> Digests;             // output name -> SHA-256, in hex
    bool NoOutputs = false;
    std::vector<std::string> Log, Stderr, Stdout, SettingsPatterns;
    int Exit = 0;
    std::string Window;  // "DATAINI DATAFIM" afterwards, or ""
    std::string Today;   // the day the program takes for today (yyyy-mm-dd), or "" for the real one
    std::string CheckSQL, CheckRows;
};

// How a test names its case in messages.
inline void PrintTo(const TE2ECase& item, std::ostream* out) { *out << item.Name << " on " << item.Product; }

// Every case of the folders under e2eFolder/cases and the records of
// e2eFolder/records/*.records, once per product, sorted by name. Shared
// files (settings.ini, database.sql) are read from e2eFolder.
// With guideFolder, the records of its guides (*.md) too.
std::vector<TE2ECase> FindE2ECases(const std::string& e2eFolder, const std::string& guideFolder = "");

// The records of one file; topic names them, e2eFolder gives the shared files.
std::vector<TE2ECase> ReadRecords(const std::string& file, const std::string& topic, const std::string& e2eFolder);

// A guide's records as the text of a record file, line for line (so a
// record's errors name the guide's lines), and the fences it cannot take.
struct TGuideRecords {
    std::string Text;
    std::vector<std::pair<int, std::string>> Errors;  // line, message
};
TGuideRecords GuideRecords(const std::string& markdown);

// The records of one guide, as ReadRecords reads a file of records.
std::vector<TE2ECase> ReadGuide(const std::string& file, const std::string& topic, const std::string& e2eFolder);

// The settings template with the lines of a record's ini block put in.
std::string MergeSettings(const std::string& settings, const std::vector<std::string>& lines);

// Statements of an SQL text: split at ";" ending a line; "--" lines dropped.
std::vector<std::string> SplitStatements(const std::string& sql);

// Lines of a text without their line ends; blank lines dropped.
std::vector<std::string> NonBlankLines(const std::string& text);

}  // namespace brevan::test
