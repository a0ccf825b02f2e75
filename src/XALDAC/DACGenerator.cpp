/*
 * Hands out values of named generators, choosing one of three strategies by the generator kind in
 * the product's record. The database is opened when needed. A pooled connection is borrowed for
 * the call and given back by a guard's destructor on every path; a failure to give it back is only
 * logged. Sequences are created by the product's Create pattern and then read or advanced by its
 * Current and Next patterns. The own-table kind keeps one row per name, and the procedure kind
 * runs the Next pattern once.
 */
#include "XALDAC/DACGenerator.h"

#include <cstdlib>

#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACLog.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Accepts 1 to 63 characters: a letter or '_' first, then letters, digits, '_' or '$'. Names are
// pasted into SQL text, so this check keeps them plain identifiers.
bool IsIdentifier(const std::string& name) {
    if (name.empty() || name.size() > 63)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '$')))
            return false;
    }
    return true;
}

std::int64_t FirstValue(TODBCConnection& connection, const std::string& sql) {
    std::vector<TTextRow> rows = QueryTextRows(connection, sql);
    // A missing row, a missing column and a NULL cell all raise the same error.
    if (rows.empty() || rows[0].empty() || !rows[0][0])
        throw EDatabaseError(FormatFixed("Generator query returned no value: %s", {sql}));
    // strtoll stops at the first non-digit and gives 0 for text that starts with none.
    return std::strtoll(rows[0][0]->c_str(), nullptr, 10);
}

// The generator's SQL with {name} and {increment} filled in.
std::string GeneratorSQL(const char* pattern, const std::string& name, std::int64_t increment) {
    std::string sql = StringReplace(pattern, "{name}", name);
    return StringReplace(sql, "{increment}", std::to_string(increment));
}

std::int64_t SequenceValue(TODBCConnection& connection, const TGeneratorSQL& generator, const std::string& name,
                           std::int64_t increment) {
    // A sequence is moved only by taking next values, so a negative step is refused before any SQL
    // runs.
    if (increment < 0)
        throw EDatabaseError(FormatFixed("Generator %s cannot go back on this database", {name}));
    // The Create pattern runs on every call, before any read, so the first request for a name sets
    // the sequence up.
    ExecuteText(connection, GeneratorSQL(generator.Create, name, increment));
    if (increment == 0)
        return FirstValue(connection, GeneratorSQL(generator.Current, name, increment));
    // Each value is taken on its own: the last of them is the caller's.
    std::int64_t value = 0;
    const std::string next = GeneratorSQL(generator.Next, name, increment);
    // With increment 3 the Next query runs three times and the third value is returned, so the two
    // values before it are used up as well.
    for (std::int64_t i = 0; i < increment; ++i)
        value = FirstValue(connection, next);
    return value;
}

// One committed transaction of its own on the generator's row.
std::int64_t SQLiteValue(TODBCConnection& connection, const std::string& name, std::int64_t increment) {
    const std::string table = SQLiteGeneratorTable;
    ExecuteText(connection, "CREATE TABLE IF NOT EXISTS " + table +
                                " (NAME TEXT PRIMARY KEY, GEN_VALUE INTEGER NOT NULL)");
    // The insert, update and read form one transaction, committed before returning. On failure it
    // is rolled back and the exception is passed on; a failed rollback is only logged.
    connection.StartTransaction();
    try {
        // INSERT OR IGNORE starts a new name at 0 and leaves an existing row alone, so the update
        // that follows always finds a row.
        ExecuteText(connection, "INSERT OR IGNORE INTO " + table + " (NAME, GEN_VALUE) VALUES ('" + name + "', 0)");
        // The step is added as given, so here a negative increment moves the value back and 0 just
        // reads it.
        ExecuteText(connection, "UPDATE " + table + " SET GEN_VALUE = GEN_VALUE + (" + std::to_string(increment) +
                                    ") WHERE NAME = '" + name + "'");
        std::int64_t value = FirstValue(connection, "SELECT GEN_VALUE FROM " + table + " WHERE NAME = '" + name + "'");
        connection.Commit();
        return value;
    } catch (...) {
        DACLogFailure("Rolling back a generator step", [&] { connection.Rollback(); });
        throw;
    }
}

std::int64_t ProcedureValue(TODBCConnection& connection, const TGeneratorSQL& generator, const std::string& name,
                            std::int64_t increment) {
    // The Next pattern is filled with the name and the increment and runs once; its first cell is
    // the new value.
    return FirstValue(connection, GeneratorSQL(generator.Next, name, increment));
}

// A connection of its own to the generator file of the database; an
// in-memory database keeps its generators inside.
std::int64_t SQLiteGeneratorValue(TDACDatabase& database, TODBCConnection& pooled, const std::string& name,
                                  std::int64_t increment) {
    // An empty Database line or ":memory:" uses the borrowed connection itself, since there is no
    // file to put the generators beside.
    std::string file = Trim(database.Params().Values("Database"));
    if (file.empty() || file == ":memory:")
        return SQLiteValue(pooled, name, increment);
    TStringList params = database.Params();
    params.SetValue("Database", SQLiteGeneratorFile(file));
    // The separate connection shares the database's environment and a copy of its lines with only
    // the file changed. It opens without a login prompt and is closed when it goes out of scope.
    TODBCConnection connection(database.Environment());
    connection.LoginPrompt = false;
    connection.SetParams(params);
    connection.Open();
    return SQLiteValue(connection, name, increment);
}

}  // namespace

std::string SQLiteGeneratorFile(const std::string& databaseFile) {
    return databaseFile + ".generators";
}

std::int64_t GenID(TDACDatabase& database, const std::string& name, std::int64_t increment) {
    if (!IsIdentifier(name))
        throw EDatabaseError(FormatFixed("Invalid generator name: %s", {name}));
    if (!database.Connected())
        database.Open();
    const TGeneratorSQL& generator = database.Product().Generator;
    TDACConnectionPool& pool = database.Pool();
    TODBCConnection* connection = pool.GetConnection(nullptr);
    // The guard gives the connection back on every return, including when a strategy below throws.
    struct TGiveBack {
        TDACConnectionPool& Pool;
        TODBCConnection* Connection;
        ~TGiveBack() { DACLogFailure("Giving a connection back", [this] { Pool.CloseConnection(Connection); }); }
    } giveBack{pool, connection};
    switch (generator.Kind) {
    case gkSequence: return SequenceValue(*connection, generator, name, increment);
    case gkOwnTable: return SQLiteGeneratorValue(database, *connection, name, increment);
    // gkProcedure, and any kind not listed, reach the procedure path after the switch.
    case gkProcedure: break;
    }
    return ProcedureValue(*connection, generator, name, increment);
}

}  // namespace brevan
