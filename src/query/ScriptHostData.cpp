// The database side of the script API: statements, datasets by handle,
// store selections, temporary tables, select lists and generators.
#include "query/Script.h"

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACGenerator.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "app/OperatorHooks.h"
#include "query/DryRunGuard.h"
#include "query/Identifiers.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// These are the large-object types; GetTableFields lists such columns after all the others.
bool IsLobColumn(TFieldType type) {
    switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
    }
}

// For these types FindParam also treats an empty string as absent.
bool IsTextParam(const TDACParam& param) {
    switch (param.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo: return true;
    default: return false;
    }
}

// A value the column cannot give in that form reads as 0.
template <typename T, typename F>
T ValueOr0(F read) {
    // Any std::exception from the read gives a value-initialised T. For example, a text column
    // that holds no number reads as 0 and 0.0 instead of failing.
    try {
        return read();
    } catch (const std::exception&) {
        return T{};
    }
}

// A column of the current row as DS_GetFieldByName hands it over.
TFieldResultValue ColumnValue(const TODBCColumn& field) {
    // All three forms are read at once, so a held row still answers after the statement has moved
    // on or been released.
    TFieldResultValue value;
    value.AsString = field.AsString();
    value.AsInteger = ValueOr0<std::int32_t>([&] { return field.AsInteger(); });
    value.AsFloat = ValueOr0<double>([&] { return field.AsFloat(); });
    return value;
}

}  // namespace

TDACDatabase& TScript::RequireDatabase() {
    if (!Database)
        throw Exception("Database not defined");
    return *Database;
}

TDACTransaction& TScript::RequireTransaction() {
    if (!Transaction)
        throw Exception("Transaction not defined");
    return *Transaction;
}

std::string TScript::ExecuteQuery(const std::string& sql) {
    // The dry-run check runs before anything is prepared, so a refused statement never reaches the
    // database.
    RefuseSelfCommitInDryRun(RequireDatabase(), sql, "a script block (ExecuteQuery)");
    TDACSQL statement(&RequireDatabase(), &RequireTransaction(), sql);
    statement.Prepare();
    if (ScripTDACParams)
        statement.Params().AssignValues(*ScripTDACParams);
    statement.ExecQuery();
    // Only the first column of the first row is returned; a statement with no columns or no row
    // gives an empty string.
    if (statement.FieldCount() == 0 || statement.Eof())
        return "";
    return statement.Fields(0).AsString();
}

int TScript::DS_Execute(const std::string& sql) {
    // A select (also one that starts with WITH) is opened at its first row;
    // anything else runs. The parameters are bound by name as in ExecuteQuery.
    RefuseSelfCommitInDryRun(RequireDatabase(), sql, "a script block (DS_Execute)");
    // The dataset owns its statement until HoldRow or the read-ahead below releases it.
    TScriptDataset dataset;
    dataset.Statement = std::make_unique<TDACSQL>(&RequireDatabase(), &RequireTransaction(), sql);
    TDACSQL& statement = *dataset.Statement;
    statement.Prepare();
    if (ScripTDACParams)
        statement.Params().AssignValues(*ScripTDACParams);
    statement.ExecQuery();
    dataset.Eof = statement.Eof();
    // HoldRow copies the first row, or only the column names when there is none, and in that case
    // releases the statement.
    HoldRow(dataset, !dataset.Eof);
    // One row read ahead tells a result of one row, whose statement can go.
    if (dataset.Statement) {
        // A read-ahead failure is stored here and rethrown by DS_Next, so DS_Execute still hands
        // back a handle to the first row.
        try {
            dataset.Statement->Next();
            if (dataset.Statement->Eof())
                dataset.Statement.reset();
        } catch (const std::exception&) {
            dataset.NextError = std::current_exception();
        }
    }
    // Each call takes the number after FLastHandle; the dataset is moved into QueryList under it.
    int handle = ++FLastHandle;
    QueryList[handle] = std::move(dataset);
    return handle;
}

void TScript::HoldRow(TScriptDataset& dataset, bool rowRead) {
    // Precondition: Statement is set. Names are always copied, and values only when rowRead; the
    // copied row then answers DS_GetFieldByName without touching the statement.
    const TDACSQL& statement = *dataset.Statement;
    dataset.Columns.resize(static_cast<size_t>(statement.FieldCount()));
    dataset.Row.assign(dataset.Columns.size(), TFieldResultValue{});
    for (size_t i = 0; i < dataset.Columns.size(); ++i) {
        const TODBCColumn& field = statement.Fields(static_cast<int>(i));
        dataset.Columns[i] = field.Name();
        // An empty result has no row: its fields read as nulls.
        if (rowRead)
            dataset.Row[i] = ColumnValue(field);
    }
    dataset.RowHeld = true;
    if (!rowRead)
        dataset.Statement.reset();
}

// An unknown or already freed handle raises instead of returning a default.
TScript::TScriptDataset& TScript::Dataset(int handle) {
    auto found = QueryList.find(handle);
    if (found == QueryList.end())
        throw Exception("Invalid dataset handle: " + std::to_string(handle));
    return found->second;
}

void TScript::DS_Free(int handle) {
    // The lookup comes first so that freeing an unknown handle raises rather than passing
    // silently.
    Dataset(handle);
    QueryList.erase(handle);
}

bool TScript::DS_EOF(int handle) { return Dataset(handle).Eof; }

bool TScript::DS_BOF(int handle) { return Dataset(handle).BOF; }

void TScript::DS_Next(int handle) {
    TScriptDataset& dataset = Dataset(handle);
    if (dataset.Eof)
        return;
    if (dataset.NextError)
        std::rethrow_exception(dataset.NextError);
    // Trace for three rows: after DS_Execute the statement stands on row 2 while row 1 is held.
    // This DS_Next clears RowHeld and reads go live on row 2. The next call steps to row 3, and
    // the one after reaches Eof.
    if (dataset.RowHeld) {
        // The statement already stands on the next row, if there is one.
        dataset.BOF = false;
        // With one row the read-ahead has already released the statement, so the first DS_Next
        // sets Eof at once and keeps the row held.
        dataset.Eof = !dataset.Statement;
        dataset.RowHeld = dataset.Eof;
        return;
    }
    dataset.Statement->Next();
    dataset.BOF = false;
    if (dataset.Statement->Eof()) {
        // Past the last row the script still reads that row's values.
        dataset.Eof = true;
        // At Eof the values are copied before the statement goes, because later reads have only
        // the held row.
        HoldRow(dataset, true);
        dataset.Statement.reset();
    }
}

// While RowHeld is set, names match the held columns with SameText. Otherwise the live statement's
// column is read.
TFieldResultValue TScript::DS_GetFieldByName(int handle, const std::string& fieldName) {
    const TScriptDataset& dataset = Dataset(handle);
    if (!dataset.RowHeld)
        return ColumnValue(dataset.Statement->FieldByName(fieldName));
    for (size_t i = 0; i < dataset.Columns.size(); ++i)
        if (SameText(dataset.Columns[i], fieldName))
            return dataset.Row[i];
    throw EDatabaseError("Cannot find SQLVar with name (" + fieldName + ")");
}

// Codes are joined with commas in the order the rows come back; no rows give an empty string.
std::string TScript::GetSelectedStores(int user) {
    TDACSQL statement(&RequireDatabase(), &RequireTransaction(),
                      "select store_code from store_checked where user_id = :USER_ID and checked = 1");
    statement.Prepare();
    statement.ParamByName("USER_ID").SetAsInteger(user);
    statement.ExecQuery();
    std::string stores;
    for (; !statement.Eof(); statement.Next()) {
        if (!stores.empty())
            stores += ",";
        stores += statement.FieldByName("store_code").AsString();
    }
    return stores;
}

// TMPTABLE_ID is stepped by 1 for each table, giving TMP_1, TMP_2 and so on through
// CreateTempTable.
std::int64_t TScript::NextTempTableId() { return brevan::GenID(RequireDatabase(), "TMPTABLE_ID", 1); }

std::string TScript::CreateTempTable(const std::string& tableName, const std::string& field,
                                     const std::string& values) {
    // Nothing to hold: no table is made, so none is left behind.
    if (IsBlank(values))
        return "";
    TDACDatabase& database = RequireDatabase();
    TDACTransaction& transaction = RequireTransaction();
    const std::string oldName = Trim(tableName);
    // The column is the part of field before its first space; for example, "CODE VARCHAR(20)"
    // gives CODE, which must then pass IsSQLIdentifier.
    const std::string column = field.find(' ') == std::string::npos ? "" : Trim(field.substr(0, field.find(' ')));
    if (!IsSQLIdentifier(column))
        throw Exception("Invalid temporary table column: " + field);
    const std::string name = "TMP_" + std::to_string(NextTempTableId());
    // A table of the database (not of the connection) must be committed
    // before others can use it; a connection's own table needs no commit,
    // so the pass's writes stay in its transaction.
    const bool commitTable = !database.Product().TempTables.PerConnection;
    TDACSQL(&database, &transaction, ScriptTempTableSQL(database.Product(), name, field)).ExecQuery();
    if (commitTable) transaction.CommitRetaining();

    // The value is bound as a parameter; only the checked column and the generated name go into
    // the SQL text.
    TDACSQL insert(&database, &transaction, "INSERT INTO " + name + " (" + column + ") values (:" + column + ")");
    insert.Prepare();
    // Values "A, B,,C" insert A, B and C; blank items are skipped.
    for (const std::string& item : SplitString(values, ',')) {
        std::string value = Trim(item);
        if (value.empty())
            continue;
        insert.ParamByName(column).SetAsString(value);
        insert.ExecQuery();
    }
    // The index is built after all rows are in.
    TDACSQL(&database, &transaction, "CREATE INDEX " + name + "_IDX ON " + name + " (" + column + ")").ExecQuery();
    if (commitTable) transaction.CommitRetaining();
    // The callback receives the caller's table name and the generated one so that statements
    // naming the old table can be rewritten. The cache is cleared afterwards, so the new table is
    // seen.
    if (OnCreateTmpTable)
        OnCreateTmpTable(nullptr, oldName, name);
    database.ClearCache();
    return name;
}

std::string TScript::GetTableFields(const std::string& tableNames, const std::string& aliases) {
    TStringList tables, names;
    tables.SetCommaText(tableNames);
    // With no aliases each table is its own alias. The two comma lists must have the same number
    // of items.
    names.SetCommaText(aliases.empty() ? tableNames : aliases);
    if (tables.Count() != names.Count())
        throw Exception("Diferent table and alias items count.");
    TDACDatabase& database = RequireDatabase();
    database.ClearCache();
    std::string list;
    // Large columns come last, after every other column of every table.
    for (bool large : {false, true})
        for (int i = 0; i < tables.Count(); ++i) {
            const std::string& table = tables[i];
            const std::string& alias = names[i];
            // Example: table ORD with alias O gives " O.ID O_ID,". When the alias equals the table
            // there is no prefix, giving " ORD.ID ID,".
            const std::string prefix = alias != table ? alias + "_" : "";
            for (const TFieldInfo& column : database.GetFieldNames(table))
                if (IsLobColumn(column.DataType) == large)
                    list += " " + alias + "." + column.FieldName + " " + prefix + column.FieldName + ",";
        }
    // The trailing comma becomes a blank, so the list can go straight before FROM.
    if (!list.empty())
        list.back() = ' ';
    return list;
}

// Without a QueryRowsAffected callback the count is 0.
std::int64_t TScript::RowsAffected() const { return QueryRowsAffected ? QueryRowsAffected() : 0; }

std::int64_t TScript::GenID(const std::string& name, std::int64_t increment) {
    return brevan::GenID(RequireDatabase(), name, increment);
}

bool TScript::TableExist(const std::string& name) { return RequireDatabase().TableExist(name); }

std::string TScript::DataBaseType() { return RequireDatabase().Product().Name; }

// ------------------------------------------------------------- parameters

TDACParam* TScript::GetParam(const std::string& name) const {
    // This is null when there are no script parameters or none of that name.
    return ScripTDACParams ? ScripTDACParams->FindParam(name) : nullptr;
}

bool TScript::GetParamIsNull(const std::string& name) const {
    TDACParam* param = GetParam(name);
    return !param || param->IsNull();
}

std::string TScript::GetParamValue(const std::string& name) const {
    TDACParam* param = GetParam(name);
    if (!param)
        return "";
    // A boolean that is not null reads as "true" or "false"; every other type reads through
    // AsString.
    if (param->DataType() == ftBoolean && !param->IsNull())
        return param->AsBoolean() ? "true" : "false";
    return param->AsString();
}

void TScript::SetParamValue(const std::string& name, const Variant& value) {
    TDACParam* param = GetParam(name);
    // An unknown name is created as an input-output string parameter, but only when a parameter
    // list exists; otherwise the call does nothing.
    if (!param) {
        if (!ScripTDACParams)
            return;
        param = &ScripTDACParams->CreateParam(ftString, name, ptInputOutput);
    }
    param->SetAsVariant(value);
}

bool TScript::FindParam(const std::string& name) const {
    TDACParam* param = GetParam(name);
    // A parameter counts as present only when it exists, is not null and, for text types, is not
    // empty.
    return param && !param->IsNull() && !(IsTextParam(*param) && param->AsString().empty());
}

void TScript::ShowMessage_(const std::string& text) { OperatorHooks().ShowScriptMessage(text); }

}  // namespace brevan
