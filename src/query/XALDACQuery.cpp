/*
 * Runs a query whose text may be split into SQL sections, and builds the temporary tables those
 * sections name. ExecuteCursor keeps a fixed order. PrepareParams reparses changed text, asks for
 * or records parameter values, and adds each referenced parameter. CheckUnansweredParams then
 * fails on names no one filled, DropTemporaryTables removes the previous run's tables, and
 * ExecuteSections runs each section through RunStatement. Tables made by NAME sections or by
 * script blocks are recorded by RememberTable as "new=old" pairs with their connection, and are
 * dropped on Close or before the next execution once the dataset is inactive.
 */
#include "query/XALDACQuery.h"

#include <algorithm>
#include <sqlext.h>

#include "XALDAC/DACDatabase.h"
#include "XALDAC/DACGenerator.h"
#include "XALDAC/DACSQL.h"
#include "XALDAC/DACTransaction.h"
#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/SQLClauseEditor.h"
#include "app/OperatorHooks.h"
#include "app/RunLog.h"
#include "query/DryRunGuard.h"
#include "query/ExportPlan.h"
#include "query/Identifiers.h"
#include "query/SQLParser.h"
#include "query/Script.h"
#include "query/Sections.h"
#include "query/TemporaryTables.h"
#include "rtl/Exception.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Picks the cursor path over ExecSQL, and is the only kind of statement allowed to fill a
// temporary table.
bool GivesRows(std::string_view sql) {
    const std::string text = TrimLeft(sql);
    return StartsText("SELECT", text) || StartsText("WITH", text);
}

// Shared by a non-query select and by a select that reports no result columns.
std::string TableCreationError(const std::string& select) {
    return "Error creating temporary table on SQL : \"" + select + "\"";
}

// The column type of a temporary table for a result column.
std::string ColumnTypeText(const TTempTableRules& types, SQLSMALLINT sqlType, SQLULEN size,
                           const std::string& column) {
    // Unlimited (0) or over-8000 text sizes use the product's long text type when it has one:
    // VARCHAR of 9000 gives LongTextType, while VARCHAR of 40 gives "VARCHAR(40) ".
    const std::string length = std::to_string(size);
    const bool longText = types.LongTextType && (size == 0 || size > 8000);
    switch (sqlType) {
        case SQL_CHAR:
        case SQL_WCHAR: return longText ? types.LongTextType : "CHAR(" + length + ") ";
        case SQL_VARCHAR:
        case SQL_WVARCHAR: return longText ? types.LongTextType : "VARCHAR(" + length + ") ";
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_REAL:
        case SQL_DOUBLE: return "DOUBLE PRECISION ";
        case SQL_INTEGER: return "INTEGER ";
        case SQL_SMALLINT:
        case SQL_TINYINT: return "SMALLINT ";
        case SQL_FLOAT: return "FLOAT ";
        case SQL_BIGINT: return "BIGINT ";
        case SQL_TYPE_DATE:
        case SQL_DATE: return "DATE ";
        case SQL_TYPE_TIME:
        case SQL_TIME: return "TIME ";
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP: return types.TimestampType;
        // Without a boolean type, a bit column falls through to the generic error below.
        case SQL_BIT:
            if (types.BooleanType)
                return types.BooleanType;
            break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
        case SQL_LONGVARBINARY:
        case SQL_BINARY:
        case SQL_VARBINARY: {
            const bool binary = sqlType == SQL_LONGVARBINARY || sqlType == SQL_BINARY || sqlType == SQL_VARBINARY;
            // Binary kinds use BlobType and text kinds MemoType. With neither, the long kinds
            // throw the blob error, and the rest reach the generic error.
            if (const char* type = binary ? types.BlobType : types.MemoType)
                return type;
            if (sqlType == SQL_LONGVARCHAR || sqlType == SQL_LONGVARBINARY)
                throw EDatabaseError("Blob no handled for this database driver");
            break;
        }
        default: break;
    }
    throw EDatabaseError("ODBC type not defined for code " + std::to_string(sqlType) + " on Field : " + column);
}

}  // namespace

TXALDACQuery::TXALDACQuery() = default;

// Close can throw, so the destructor only logs the failure.
TXALDACQuery::~TXALDACQuery() {
    try {
        Close();
    } catch (const std::exception& error) {
        WriteLog("Closing query " + Name + ": " + error.what());
    } catch (...) {
        WriteLog("Closing query " + Name + ": unknown error");
    }
}

// Closing first drops the previous text's tables, and the flag makes PrepareParams parse the new
// text.
void TXALDACQuery::SetSQL(const TStringList& lines) {
    Close();
    FSQL = lines;
    FSQLChanged = true;
}

// Reparses pending text first, so the list includes parameters the current text declares or
// references.
TDACParams& TXALDACQuery::Params() {
    PrepareParams();
    return FParams;
}

// The dataset must close before the drop, because DropTemporaryTables does nothing while Active().
void TXALDACQuery::Close() {
    TDataSet::Close();
    TODBCQuery::UnPrepare();
    DropTemporaryTables();
}

void TXALDACQuery::PrepareParams() {
    if (!FSQLChanged)
        return;
    // Nothing is parsed here, and FSQLChanged stays set, so the text is parsed once a database is
    // present.
    if (!Database()) {
        // Nothing to complete declarations with; running fails for want of a connection.
        FPreparedSQL = FSQL;
        return;
    }
    FUnanswered.Clear();
    TSQLParser parser;
    parser.SetDataBase(Database());
    parser.SetUserParams(FParams);
    // The parser rewrites the text, taking account of the caller's parameter values.
    FPreparedSQL.SetText(parser.Parse(FSQL.Text()));
    if (parser.ParamCount() > 0 && VisibleParams != prNone)
        AskParamValues(parser);
    TODBCParams references;
    // Every :name still referenced but absent from FParams is added with its type and no value, so
    // later checks see it as unfilled.
    references.ParseSQL(FPreparedSQL.Text(), true);
    for (int i = 0; i < references.Count(); ++i) {
        if (FParams.FindParam(references[i].Name()))
            continue;
        TDACParam& added = FParams.Add();
        added.SetName(references[i].Name());
        added.SetParamType(references[i].ParamType());
    }
    // Cleared last: if the dialog or parsing throws, the text is parsed again on the next call.
    FSQLChanged = false;
}

// The dialog; without an operator the declared names are kept, and opening
// checks that a caller gave them values.
void TXALDACQuery::AskParamValues(TSQLParser& parser) {
    TStringList declarations;
    parser.GetParamsAsXML(declarations);
    std::string values;
    // pvGiven copies the XML answers into FParams, and pvCancelled aborts. pvNoOperator keeps the
    // declared names for CheckUnansweredParams.
    switch (OperatorHooks().AskParamValues(TParamAsker::paQuery, FormCaption, declarations.Text(), values)) {
        case TParamValuesAnswer::pvGiven: AssignXMLParamValues(values, FParams); return;
        case TParamValuesAnswer::pvCancelled: throw EAbort("Operation aborted");
        case TParamValuesAnswer::pvNoOperator: FUnanswered = parser.ParamNames(); return;
    }
}

// A declared parameter nobody gave a value is an error, never a silent cancel.
void TXALDACQuery::CheckUnansweredParams() const {
    std::string missing;
    // With FUnanswered A, B, where A holds 5 and B is null, the message names only B.
    for (int i = 0; i < FUnanswered.Count(); ++i) {
        const TDACParam* given = FParams.FindParam(FUnanswered[i]);
        if (!given || given->IsNull())
            missing += (missing.empty() ? "" : ", ") + FUnanswered[i];
    }
    if (!missing.empty())
        throw EDatabaseError("Query " + Name + " needs values for " + missing + " and no operator can give them");
}

// Parameters must be prepared and checked before the old tables are dropped and the sections run.
TODBCCursor* TXALDACQuery::ExecuteCursor() {
    if (IsBlank(FSQL.Text()))
        throw EDatabaseError("Empty SQL");
    PrepareParams();
    CheckUnansweredParams();
    DropTemporaryTables();
    return ExecuteSections();
}

std::string TXALDACQuery::ExpandScripts(std::string text, TScript& script) {
    return script.ExecuteScripts(std::move(text), {"CODE", "SCRIPT"}, nullptr, &FParams);
}

// For example, "QSales" and section 2 give "QSales on query nº 2", a CR, then the message.
std::string TXALDACQuery::DecoratedMessage(int section, const std::string& message) const {
    return Name + " on query nº " + std::to_string(section) + "\r" + message;
}

TODBCCursor* TXALDACQuery::ExecuteSections() {
    // One script object serves every section, and tables it creates are recorded like the query's
    // own so Close drops them too.
    TScript script;
    script.Database = Database();
    script.Transaction = Transaction();
    script.Limits.Formats = Formats;
    script.QueryRowsAffected = [this] { return static_cast<std::int64_t>(RowsAffected()); };
    script.OnCreateTmpTable = [this](void*, const std::string& oldName, const std::string& newName) {
        RememberTable(newName, oldName);
    };
    std::string rest = FPreparedSQL.Text();
    // Text without SQL sections runs as a single statement, and blank text gives no cursor.
    if (!SectionExists(rest, "SQL")) {
        if (IsBlank(rest))
            return nullptr;
        if (ExecuteScripts) {
            rest = ExpandScripts(rest, script);
            // Each "new=old" pair puts the made table name in place of the author's name.
            for (int i = 0; i < FTemporaryTableNames.Count(); ++i)
                rest = ReplaceIdentifier(rest, FTemporaryTableNames.ValueFromIndex(i), FTemporaryTableNames.Names(i));
        }
        // expectRows is true here whatever the statement is. RunStatement throws only when a
        // SELECT or WITH gives no cursor.
        return RunStatement(rest, true);
    }
    TODBCCursor* cursor = nullptr;
    // Each pass cuts the first SQL section out of rest (LeftPos counts from 1), so the loop ends
    // when none is left. Renames made by a NAME section reach only the sections still in rest.
    for (int section = 1; SectionExists(rest, "SQL"); ++section) {
        const TSectionPos found = FindSection(rest, "SQL", 1);
        rest.erase(found.LeftPos - 1, found.Count);
        std::string body = GetSectionText(found.Section, "SQL");
        try {
            if (SectionExists(body, "NAME")) {
                const std::string name = GetSectionText(body, "NAME");
                DeleteSection(body, "NAME");
                CreateTempTableFromSelect(name, Trim(body), rest);
                // A table section leaves the cursor from earlier sections as it was.
                continue;
            }
            if (ExecuteScripts)
                body = ExpandScripts(body, script);
            // A later non-query section sets the cursor back to null, so only the last section
            // that ran without error decides the result.
            cursor = RunStatement(body, GivesRows(body));
        } catch (const EAbort&) {
            throw;
        } catch (const EDryRunRefused&) {
            throw;  // names the dataset already; never tolerated
        } catch (const std::exception& error) {
            const std::string message = DecoratedMessage(section, error.what());
            if (AbortOnException)
                throw EDatabaseError(message);
            // The run goes on with the next section; the error is not lost.
            WriteWarningLine("", message);
            if (ShowExceptionMessages)
                OperatorHooks().ShowErrorMessage(message);
            else
                WriteLog("Error: " + message);
        }
    }
    // A cursor that is no longer active is not handed back.
    return cursor && cursor->Active() ? cursor : nullptr;
}

TODBCCursor* TXALDACQuery::RunStatement(const std::string& sql, bool expectRows) {
    if (Database()) {
        // The guard names the dataset by the name part of the component name.
        const TComponentName component = ParseComponentName(Name);
        RefuseSelfCommitInDryRun(*Database(), sql,
                                 component.Name.empty() ? "an unnamed dataset" : "dataset " + component.Name);
    }
    TODBCStatement& statement = Statement();
    // The statement is closed before its text is replaced. Parameters are assigned after Prepare,
    // because the prepared statement's list is the one filled.
    statement.Close();
    statement.SetSQLText(sql);
    EnsureConnection();
    statement.Prepare();
    AssignStatementParams();
    if (!expectRows) {
        ExecSQL();
        if (ONAfterExecuteQuery)
            ONAfterExecuteQuery(*this);
        return nullptr;
    }
    TODBCCursor* cursor = TDACQuery::ExecuteCursor();
    // The hook runs before the missing-result check, so it is called for a statement that then
    // fails.
    if (ONAfterExecuteQuery)
        ONAfterExecuteQuery(*this);
    if (!cursor && GivesRows(sql))
        throw EDatabaseError("The statement gave no result set: " + Trim(sql));
    return cursor;
}

namespace {

// A parameter of the query's own list that something gave a value (NULL
// included: a declared parameter left empty has its type).
bool HasValue(const TDACParam& param) { return param.DataType() != ftUnknown || !param.IsNull(); }

// A "?" of the statement: its parameter has no name of its own.
bool IsPositional(const std::string& name) {
    // "PARAM1" and "PARAM12" count as positional; "PARAM" and "PARAMX" do not.
    return name.size() > 5 && name.compare(0, 5, "PARAM") == 0 &&
           name.find_first_not_of("0123456789", 5) == std::string::npos;
}

}  // namespace

// A named parameter nothing gives a value (the run, the declarations, the
// command line, the grouping row, the master dataset) is a mistake, most
// often a misspelt name: it fails the dataset instead of reading as NULL.
void TXALDACQuery::CheckParamHasValue(const std::string& name, const TDACParam* own) const {
    // A name is accepted when the query's own parameter has a value, when it is positional, or
    // when the master dataset behind DataSource() has a field of that name.
    if ((own && HasValue(*own)) || IsPositional(name))
        return;
    if (const TDataSource* source = DataSource())
        if (const TDataSet* master = source->DataSet(); master && master->FindField(name))
            return;
    std::vector<std::string> known;
    for (int i = 0; i < FParams.Count(); ++i)
        if (HasValue(FParams[i]))
            known.push_back(FParams[i].Name());
    // Sorted, so the list of known names reads the same on every run.
    std::sort(known.begin(), known.end());
    std::string list;
    for (const std::string& each : known)
        list += (list.empty() ? "" : ", ") + each;
    throw EDatabaseError("Parameter :" + name + " has no value (known: " + list +
                         "); a parameter that may be left empty must be declared in <PARAMS>");
}

void TXALDACQuery::AssignStatementParams() {
    TODBCParams& params = Statement().Params();
    for (int i = 0; i < params.Count(); ++i) {
        TODBCParam& param = params[i];
        const TDACParam* own = FParams.FindParam(param.Name());
        CheckParamHasValue(param.Name(), own);
        // Without an own parameter, only a positional or master-field name gets past the check
        // above.
        if (!own)
            param.Clear();
        else if (param.DataType() != ftUnknown || !own->IsNull())
            own->IsNull() ? param.Clear() : param.SetAsVariant(own->AsVariant());
        else
            param.Assign(*own);
    }
}

std::string TXALDACQuery::CreateTableText(const std::string& tableName, const std::string& select) {
    TDACDatabase& database = *Database();
    const TProductTraits& product = database.Product();
    TDACSQL statement(&database, Transaction(), select);
    // Preparing the select with the query's values lets ODBC describe its result columns without
    // fetching rows.
    statement.Params().AssignValues(FParams);
    statement.Prepare();
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(ODBC().SQLNumResultCols(statement.Handle(), &count)) || count <= 0)
        throw EDatabaseError(TableCreationError(select));
    std::string columns;
    for (SQLSMALLINT i = 1; i <= count; ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        CheckODBC(ODBC().SQLDescribeCol(statement.Handle(), i, name, sizeof name, &nameLength, &sqlType, &size,
                                        &digits, &nullable),
                  SQL_HANDLE_STMT, statement.Handle());
        std::string column = reinterpret_cast<const char*>(name);
        // Names that are no identifiers ("count(*)", "?column?") get a name of their own.
        if (!IsSQLIdentifier(column))
            column = "FLD_" + std::to_string(i - 1);
        if (i > 1)
            columns += ", ";
        columns += column + " " + ColumnTypeText(product.TempTables, sqlType, size, column);
    }
    return TempTableSQL(product, tableName, columns);
}

void TXALDACQuery::CreateTempTableFromSelect(const std::string& name, const std::string& select, std::string& rest) {
    const std::string oldName = Trim(name);
    if (!IsSQLIdentifier(oldName))
        throw EDatabaseError("Temp table name error");
    // Checked before anything runs: only a query's rows can fill a table.
    if (!GivesRows(select))
        throw EDatabaseError(TableCreationError(select));
    TDACDatabase& database = *Database();
    // The generator gives each table a new number, e.g. TMP_57. Rewriting rest makes the later
    // sections use it.
    const std::string newName = "TMP_" + std::to_string(GenID(database, "TMPTABLE_ID", 1));
    rest = ReplaceIdentifier(rest, oldName, newName);
    const bool perConnection = database.Product().TempTables.PerConnection;
    // Where tables are shared rather than per connection, a leftover of the same name is dropped
    // first.
    if (!perConnection && database.TableExist(newName, true)) {
        try {
            TDACSQL(&database, Transaction(), "DROP TABLE " + newName).ExecQuery();
        } catch (const std::exception&) {
            // a table that cannot be dropped shows in the CREATE below
        }
    }
    const std::string create = CreateTableText(newName, select);
    TDACSQL statement(&database, Transaction(), create);
    statement.ExecQuery();
    // The table is recorded before it is filled, so a failing INSERT still leaves it to be
    // dropped.
    RememberTable(newName, oldName);
    if (!perConnection)
        Transaction()->CommitRetaining();

    TSQLClauseEditor editor;
    editor.SetClauseText(select);
    editor.SetClause("order");
    // The same statement object runs the INSERT, and only parameters the query holds get values.
    statement.SetSQLText("INSERT INTO " + newName + "  " + editor.GetClauseText());
    TODBCParams& params = statement.Params();
    for (int i = 0; i < params.Count(); ++i)
        if (const TDACParam* own = FParams.FindParam(params[i].Name()))
            own->IsNull() ? params[i].Clear() : params[i].SetAsVariant(own->AsVariant());
    statement.ExecQuery();
    if (!perConnection)
        Transaction()->CommitRetaining();
    if (OnCreateTable)
        OnCreateTable(*this, oldName, newName);
}

void TXALDACQuery::RememberTable(const std::string& newName, const std::string& oldName) {
    FTemporaryTableNames.Add(newName + "=" + oldName);
    // The connection is kept so that per-connection products drop the table where it was made.
    FTables.push_back({newName, oldName, Transaction() ? Transaction()->Connection() : nullptr});
}

void TXALDACQuery::DropTemporaryTables() {
    // Does nothing while the dataset is open, since its rows may still come from these tables.
    if (FTables.empty() || Active() || !Database())
        return;
    TDACDatabase& database = *Database();
    std::vector<TTemporaryTable> kept;
    if (database.Product().TempTables.PerConnection) {
        // Dropped where they live, on the connection that made them, by a
        // statement of their own: nothing waits for a lock this run holds.
        for (auto it = FTables.rbegin(); it != FTables.rend(); ++it)
            if (!DropTableOnConnection(database, it->Connection, it->Name))
                kept.insert(kept.begin(), *it);  // in use now: a later call drops it
    } else {
        // Each drop uses its own "nowait" transaction and is committed at once. A failed drop is
        // skipped, and the table is forgotten rather than kept.
        std::unique_ptr<TDACTransaction> transaction = TDACTransaction::CreateNewTransaction(&database, "nowait");
        for (auto it = FTables.rbegin(); it != FTables.rend(); ++it) {
            try {
                TDACSQL(&database, transaction.get(), "DROP TABLE " + it->Name).ExecQuery();
                transaction->Commit();
                transaction->StartTransaction();
            } catch (const std::exception&) {
                // a table that cannot be dropped is not waited for
            }
        }
    }
    FTables = std::move(kept);
    // The name pairs are rebuilt from the tables still kept.
    FTemporaryTableNames.Clear();
    for (const TTemporaryTable& table : FTables)
        FTemporaryTableNames.Add(table.Name + "=" + table.OldName);
}

}  // namespace brevan
