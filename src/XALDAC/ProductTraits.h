// What the system knows about each database product, one record per
// TDBType: how to complete and pool its connections, the SQL it writes there
// (dialect rules, temporary tables, generators), how it reads the product's
// own catalogue, and how it classifies the product's errors. A database picks
// its record once when it connects (from the name the server gives) and
// before that from its connection lines; no other code tests which product
// it talks to. Adding a product is adding its record (and its tests).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "XALDAC/DACCatalog.h"
#include "XALDAC/DACTypes.h"

namespace brevan {

class TODBCConnection;
class TStringList;
struct TConnectionFields;
struct TDialectRule;

struct TNamedValue {
    const char* Name;
    const char* Value;
};

// A native error code, a SQLSTATE ("08*" stands for the whole class) or a
// piece of message text (compared without regard to case), and the type of
// error it means.
struct TCodeClass {
    std::int32_t Code;
    TErrorType Type;
};
struct TTextClass {
    const char* Text;
    TErrorType Type;
};

// What says that a statement named a table the database does not have.
struct TTableNotFound {
    std::span<const char* const> States = {};
    std::span<const std::int32_t> Codes = {};
    std::span<const char* const> Messages = {};
};

// How GEN_ID takes values. {name} stands for the generator's name and
// {increment} for the step.
enum class TGeneratorKind {
    gkProcedure,  // Next runs the database procedure GET_GEN_ID
    gkSequence,   // a sequence, made by Create when missing; Current reads it
    gkOwnTable,   // a row of a small table of ours (see DACGenerator.h)
};
using enum TGeneratorKind;

struct TGeneratorSQL {
    TGeneratorKind Kind = gkProcedure;
    const char* Create = nullptr;
    const char* Current = nullptr;
    const char* Next = "EXECUTE PROCEDURE GET_GEN_ID('{name}', {increment})";
};

// Temporary tables of a run (TMP_n).
struct TTempTableRules {
    // A temporary table belongs to the connection that made it and is
    // dropped there; otherwise it is a table of the database, committed at
    // once and dropped by a transaction of its own.
    bool PerConnection = false;
    // CREATE up to the table name, and what follows the column list.
    const char* Create = "CREATE TABLE ";
    const char* Tail = "";
    // The same for the script API's CreateTempTable.
    const char* ScriptCreate = "CREATE TABLE ";
    // Column types of a table made from a select. CHAR and VARCHAR of no
    // size or of more than 8000 characters are LongTextType (null: their
    // own size); null Boolean, Memo (long text) or Blob types: the product
    // has none the system uses.
    const char* TimestampType = "DATETIME ";
    const char* LongTextType = nullptr;
    const char* BooleanType = nullptr;
    const char* MemoType = nullptr;
    const char* BlobType = nullptr;
};

struct TProductTraits {
    TDBType Type = DBUnspecified;
    // The name the script API's DataBaseType gives.
    const char* Name = "DBUnspecified";

    // ---- connecting
    // Completes the connection lines from the database's own fields (null:
    // the lines stay as they are).
    void (*CompleteParams)(TStringList& params, TConnectionFields& fields) = nullptr;
    // The connection lines a settings-file profile starts with.
    std::span<const TNamedValue> ProfileDefaults = {};
    // Lines the program sets on every connection to the product, whatever
    // the connection lines say: options the data access relies on.
    std::span<const TNamedValue> ConnectParams = {};
    // The driver reads a value in braces ({a;b}) whole; without them a
    // value holding ";" cannot be given at all.
    bool BracedConnectionValues = false;

    // ---- pooled connections (those the database lends its transactions)
    // A line set to the program's file name when empty.
    const char* ProgramNameParam = nullptr;
    // A line "Y", or "N" when the transaction's lines ask to wait.
    const char* NoWaitParam = nullptr;
    // Lines set on every pooled connection.
    std::span<const TNamedValue> PooledParams = {};
    // Where a transaction that does not ask to wait gets its lock timeout
    // (NoWaitLockTimeoutMs), as the product has no "nowait": a connection
    // line taking milliseconds, and a statement run on the new connection,
    // followed by the limit in units of LockTimeoutUnitMs.
    const char* LockTimeoutParam = nullptr;
    const char* LockTimeoutSQL = nullptr;
    int LockTimeoutUnitMs = 1;
    // Whether the isolation level is set on pooled connections.
    bool SetsIsolation = true;
    // Drivers older than this version (see ParseDriverVersion) run read
    // uncommitted only; 0: every driver runs every level.
    std::uint64_t ReadUncommittedBelowDriver = 0;

    // ---- SQL
    // Built-in dialect rules, registered after the rows of the database's
    // SYS_SQLTRANSFORMATION table (null: none).
    const std::vector<TDialectRule>* DialectRules = nullptr;
    // DDL (CREATE, ALTER, DROP, TRUNCATE, RENAME; not CREATE/DROP TEMPORARY
    // TABLE) commits the open transaction at once, so no rollback undoes
    // it or what the transaction wrote before it.
    bool DDLCommits = false;
    // Stored-procedure parameters are named with this prefix.
    const char* ProcParamPrefix = "";
    TGeneratorSQL Generator = {};
    TTempTableRules TempTables = {};

    // ---- catalogue (null: the ODBC catalogue functions)
    const char* TableNamesSQL = nullptr;
    std::vector<TCatalogKey> (*PrimaryKeys)(TODBCConnection& connection, const std::string& table) = nullptr;
    // Foreign keys (null: none are read).
    TRelationInfoArray (*Relations)(TODBCConnection& connection) = nullptr;
    // Column details of the product's own catalogue, read once, and how they
    // complete a column (null: the column's type name is the driver's).
    void (*ReadColumnDetails)(TODBCConnection& connection, TColumnDetailsMap& details) = nullptr;
    void (*ApplyColumnDetails)(const TColumnDetails* found, const std::string& typeName, TFieldInfo& info) = nullptr;

    // ---- errors (see DACErrorInfo.h)
    std::span<const TCodeClass> ErrorCodes = {};
    std::span<const TTextClass> ErrorStates = {};
    std::span<const TTextClass> ErrorMessages = {};
    // A unique-key violation whose message holds this text is one of the
    // primary key.
    const char* PrimaryKeyMark = nullptr;
    // Besides 42S02, which every driver may use.
    TTableNotFound TableNotFound = {};

    // False for the record of DBUnspecified (nothing recognised).
    bool Known() const { return Type != DBUnspecified; }
};

// The record of a product; every TDBType has one.
const TProductTraits& ProductTraits(TDBType type);

// Whether sql, run inside a transaction of the product, would commit it by
// itself (see DDLCommits). Leading blanks and comments are passed over.
bool CommitsByItself(const TProductTraits& product, std::string_view sql);

// CREATE TABLE of a temporary table of a run with the given column list.
std::string TempTableSQL(const TProductTraits& product, const std::string& name, const std::string& columns);
// The same for the script API's CreateTempTable.
std::string ScriptTempTableSQL(const TProductTraits& product, const std::string& name, const std::string& columns);

}  // namespace brevan
