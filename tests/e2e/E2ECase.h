// One end-to-end case: a folder under tests/e2e/cases/ holding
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
//                   other (an empty expected/ holds only .keep)
//   after/          files the private folder must hold afterwards (waited for:
//                   programs started by the run are detached)
//   log             patterns (ECMAScript), one a line, that must match lines
//                   of log.txt in this order
//   exit            the exit status (default 0); when not 0, the settings file
//                   must still hold every line it held before the run
//   window          "DATAINI DATAFIM" stored afterwards
//   check.sql       a query run on the store database afterwards; check.rows its
//                   rows, one a line, columns separated by "|"
//   settings        patterns, one a line, that lines of the settings file must match afterwards
// In settings.ini, after/ files and the command, @DIR@ is the private folder,
// @TYPE@, @SERVER@ and @DATABASE@ the store database of the product.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace brevan::test {

struct TE2ECase {
    std::string Name;     // folder name
    std::string Product;  // "sqlite", "postgresql" or "mariadb"
    std::string Folder;   // full path of the case folder
};

// How a test names its case in messages.
inline void PrintTo(const TE2ECase& item, std::ostream* out) { *out << item.Name << " on " << item.Product; }

// Every case and product found under the folder, sorted by name.
std::vector<TE2ECase> FindE2ECases(const std::string& casesFolder);

// The text of a case file ("" when missing).
std::string ReadCaseFile(const TE2ECase& item, const std::string& name);

// Statements of an SQL text: split at ";" ending a line; "--" lines dropped.
std::vector<std::string> SplitStatements(const std::string& sql);

// Lines of a text without their line ends; blank lines dropped.
std::vector<std::string> NonBlankLines(const std::string& text);

}  // namespace brevan::test
