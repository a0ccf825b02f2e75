/*
 * Keeps one application database pointer per thread and builds SQL fragments (select lists, where
 * clauses, update and insert lists) for a table from its column and primary-key description.
 * SetAppDatabase must run on a thread before NewAppTransaction or GetSQLParts there, or they throw
 * EAssertionFailed. GetSQLParts asks that database for the table's keys and columns and hands them
 * to BuildSQLParts, which is pure and can be called with any description.
 */
#include "AppCommon/UDBCommon.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACTransaction.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// thread_local: a database set on one thread is invisible to every other thread, which starts with
// null.
thread_local TDACDatabase* FAppDatabase = nullptr;

// The assertion text names this unit and the line of the check, as the
// assertions of the original unit did.
TDACDatabase& RequireAppDatabase(int line) {
    if (!FAppDatabase)
        throw EAssertionFailed(" AppDatabase = nil  (UDBCommon, line " + std::to_string(line) + ")");
    return *FAppDatabase;
}

// The separator goes only between items. For example, "" plus "A" gives "A", then adding "B" with
// " AND " gives "A AND B".
void AddItem(std::string& list, const std::string& separator, const std::string& item) {
    if (!list.empty())
        list += separator;
    list += item;
}

// A null list admits every column. Entries are trimmed and compared case-insensitively, but name
// itself is not trimmed.
bool Listed(const TStringList* fields, const std::string& name) {
    if (!fields)
        return true;
    for (int i = 0; i < fields->Count(); ++i)
        if (SameText(Trim((*fields)[i]), name))
            return true;
    return false;
}

}  // namespace

TDACDatabase* AppDatabase() { return FAppDatabase; }

void SetAppDatabase(TDACDatabase* database) { FAppDatabase = database; }

std::unique_ptr<TDACTransaction> NewAppTransaction(const std::string& params) {
    return TDACTransaction::CreateNewTransaction(&RequireAppDatabase(590), params);
}

bool IsLargeColumn(TFieldType dataType) {
    switch (dataType) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGuid:
    case ftWideMemo: return true;
    default: return false;
    }
}

// Key names feed only the PK clauses and are not checked against Columns. With table "T", alias
// "A", qualify true and columns X and PHOTO (a blob): Where is "A.X = :X AND A.PHOTO = :PHOTO",
// Update is "T.X = :X, T.PHOTO = :PHOTO" (always the table name, never the alias), SelectFields is
// " A.X" and BlobsFields is ", A.PHOTO". Auto-increment and read-only columns stay in the where
// and select parts but leave the update and insert lists.
TSQLParts BuildSQLParts(const std::string& tableName, bool qualify, const std::string& alias,
                        const TTableDescription& table, const TStringList* fields) {
    TSQLParts parts;
    std::string prefix;
    if (qualify)
        prefix = (alias.empty() ? tableName : alias) + ".";
    for (const std::string& key : table.PrimaryKey) {
        if (!Listed(fields, key))
            continue;
        AddItem(parts.PKWhere, " AND ", prefix + key + " = :" + key);
        AddItem(parts.OldPKWhere, " AND ", prefix + key + " = :OLD_" + key);
    }
    std::string large;
    for (const TFieldInfo& column : table.Columns) {
        const std::string& name = column.FieldName;
        if (!Listed(fields, name))
            continue;
        AddItem(parts.Where, " AND ", prefix + name + " = :" + name);
        AddItem(parts.OldWhere, " AND ", prefix + name + " = :OLD_" + name);
        if (!column.AutoInc && !column.ReadOnly) {
            AddItem(parts.Update, ", ", (qualify ? tableName + "." : "") + name + " = :" + name);
            AddItem(parts.InsertFields, ", ", name);
            AddItem(parts.InsertParams, ", ", ":" + name);
        }
        AddItem(IsLargeColumn(column.DataType) ? large : parts.SelectFields, ",", " " + prefix + name);
    }
    // The leading comma appears only when both lists are non-empty, so SelectFields + BlobsFields
    // always reads as one comma-joined list.
    parts.BlobsFields = (!parts.SelectFields.empty() && !large.empty() ? "," : "") + large;
    return parts;
}

void GetSQLParts(const std::string& tableName, bool qualify, const std::string& alias, TSQLParts& parts,
                 const TStringList* fields) {
    TDACDatabase& database = RequireAppDatabase(810);
    // Cleared first, so a throwing catalogue call leaves parts empty instead of holding another
    // table's fragments.
    parts = TSQLParts{};
    TTableDescription table;
    TStringList keys;
    database.GetPrimaryKeys(tableName, keys);
    table.PrimaryKey = keys.ToVector();
    table.Columns = database.GetFieldNames(tableName);
    parts = BuildSQLParts(tableName, qualify, alias, table, fields);
}

std::string GetSelectFields(const std::string& tableName) {
    TSQLParts parts;
    GetSQLParts(tableName, true, "", parts);
    return parts.SelectFields + parts.BlobsFields;
}

}  // namespace brevan
