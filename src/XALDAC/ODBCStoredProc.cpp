/*
 * Turns a stored procedure's name into an ODBC call escape and a parameter list taken from the
 * driver's catalogue rather than from parsing SQL. BuildCallText reads the procedure's columns
 * through SQLProcedureColumns and makes a typed, buffered parameter for each input, input-output
 * and return value, while plain outputs are only recorded by name in FRowOutputNames. Those
 * parameters then replace the statement's own. Preparing switches off the statement's parameter
 * check for the duration, so the catalogue's parameters survive, and ParamByName, ExecProc and
 * CopyParams prepare on demand when nothing exists yet.
 */
#include "XALDAC/ODBCStoredProc.h"

#include <sqlext.h>

#include <vector>

#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCHandle.h"
#include "XALDAC/ODBCTypes.h"
#include "XALDAC/ODBCUtils.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// One catalogue row as used here: the name from column 4, the direction from COLUMN_TYPE (5), the
// size from COLUMN_SIZE (8) and the type from SQL_DATA_TYPE (15), which for dates and intervals
// holds the verbose codes SQL_DATETIME or SQL_INTERVAL.
struct TProcedureColumn {
    std::string Name;
    TParamType Direction = ptUnknown;
    SQLSMALLINT SQLType = 0;
    SQLINTEGER Size = 0;
};

// The procedure's parameters in catalogue order; none when the catalogue
// cannot be read.
std::vector<TProcedureColumn> ReadProcedureColumns(SQLHDBC connection, const std::string& name) {
    std::vector<TProcedureColumn> columns;
    TODBCHandle statement;
    try {
        // A failed allocation is swallowed; the call text is then built with an empty argument
        // list.
        statement = TODBCHandle::Allocate(SQL_HANDLE_STMT, connection, SQL_HANDLE_DBC);
    } catch (const std::exception&) {
        return columns;
    }
    // A mutable copy, because SQLProcedureColumns takes a non-const SQLCHAR pointer.
    std::string procedure = name;
    if (!SQL_SUCCEEDED(ODBC().SQLProcedureColumns(statement.Get(), nullptr, 0, nullptr, 0,
                                                  reinterpret_cast<SQLCHAR*>(procedure.data()), SQL_NTS, nullptr, 0)))
        return columns;
    // 128 characters plus the terminating NUL.
    SQLCHAR columnName[129] = {};
    SQLSMALLINT columnType = 0, sqlDataType = 0;
    SQLINTEGER columnSize = 0;
    SQLLEN nameInd = 0, typeInd = 0, sizeInd = 0, dataTypeInd = 0;
    SQLHSTMT h = statement.Get();
    ODBC().SQLBindCol(h, 4, SQL_C_CHAR, columnName, sizeof columnName, &nameInd);
    ODBC().SQLBindCol(h, 5, SQL_C_SSHORT, &columnType, 0, &typeInd);
    ODBC().SQLBindCol(h, 8, SQL_C_SLONG, &columnSize, 0, &sizeInd);
    ODBC().SQLBindCol(h, 15, SQL_C_SSHORT, &sqlDataType, 0, &dataTypeInd);
    while (SQL_SUCCEEDED(ODBC().SQLFetch(h))) {
        // Result-set columns are not parameters and get no entry.
        if (columnType == SQL_RESULT_COL)
            continue;
        TProcedureColumn column;
        column.Name = nameInd == SQL_NULL_DATA ? std::string() : reinterpret_cast<const char*>(columnName);
        column.Direction = ODBCToParamType(columnType);
        // A missing data type falls back to SQL_VARCHAR, so the parameter is bound as text.
        column.SQLType = dataTypeInd == SQL_NULL_DATA ? SQLSMALLINT{SQL_VARCHAR} : sqlDataType;
        // A null size becomes 0; for SQL_VARCHAR that reserves 4*0+1 = 1 byte.
        column.Size = sizeInd == SQL_NULL_DATA ? 0 : columnSize;
        columns.push_back(std::move(column));
    }
    return columns;
}

}  // namespace

TODBCStoredProc::TODBCStoredProc() { SetParamCheck(false); }

// A name beginning with a double quote is taken as already quoted and passed through. Otherwise it
// is folded to the case reported by SQL_IDENTIFIER_CASE, so "MyProc" becomes "MYPROC" under
// SQL_IC_UPPER. With no connection, or when GetInfo throws, the name stays as given.
std::string TODBCStoredProc::StoredName() {
    TODBCConnection* connection = Connection();
    if (!connection || FStoredProcName.empty() || FStoredProcName.front() == '"')
        return FStoredProcName;
    SQLUSMALLINT identifierCase = SQL_IC_MIXED;
    try {
        connection->GetInfo(SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, nullptr);
    } catch (const std::exception&) {
        return FStoredProcName;
    }
    if (identifierCase == SQL_IC_UPPER)
        return UpperCase(FStoredProcName);
    if (identifierCase == SQL_IC_LOWER)
        return LowerCase(FStoredProcName);
    return FStoredProcName;
}

// Example: catalogue rows for a return value, input A, output B and input-output C give
// FRowOutputNames {B} and three parameters. With '"' as the quote character the text is {?= call
// "P" (?,?)}.
void TODBCStoredProc::BuildCallText() {
    EnsureConnection();
    const std::string name = StoredName();
    const std::vector<TProcedureColumn> columns = ReadProcedureColumns(Connection()->Handle(), name);
    // The parameters are built aside and moved in only after SetSQLText. Whatever the text change
    // does to the statement's parameters, the catalogue's are the ones that remain.
    TODBCParams catalogue;
    FRowOutputNames.Clear();
    bool hasResult = false;
    std::string arguments;
    for (const TProcedureColumn& column : columns) {
        // An output without a marker comes back as a column of the result row.
        if (column.Direction == ptOutput) {
            FRowOutputNames.Add(column.Name);
            continue;
        }
        TODBCParam& param = catalogue.Add();
        param.SetName(column.Name);
        param.SetParamType(column.Direction);
        param.SetSQLType(column.SQLType);
        param.SetCType(CTypeForSQLType(column.SQLType));
        param.SetColumnSize(static_cast<SQLULEN>(column.Size));
        param.ReserveData(BufferSizeForSQLType(column.SQLType, static_cast<SQLULEN>(column.Size)));
        // The return value's marker is the "?=" placed before "call", so it adds nothing to the
        // argument list.
        if (column.Direction == ptResult) {
            hasResult = true;
        } else {
            if (!arguments.empty())
                arguments += ",";
            arguments += "?";
        }
    }
    const std::string text = FormatFixed("{%s call %s (%s)}", {hasResult ? "?=" : "",
                                                          QuoteName(name, Connection()->QuoteChar()), arguments});
    SetSQLText(text);
    TODBCParams& params = Statement().Params();
    params.Clear();
    params.MoveFrom(catalogue);
}

// An unchanged name returns at once, even while active. Without a connection the SQL is only
// cleared, and SetPrepared builds the call text later because the text is then blank.
void TODBCStoredProc::SetStoredProcName(const std::string& name) {
    if (name == FStoredProcName)
        return;
    CheckInactive();
    FStoredProcName = name;
    if (!name.empty() && Connection())
        BuildCallText();
    else
        SetSQLText("");
}

bool TODBCStoredProc::Prepared() { return TODBCQuery::Prepared(); }

void TODBCStoredProc::SetPrepared(bool value) {
    CheckInactive();
    if (value) {
        if (IsBlank(Text()))
            BuildCallText();
        EnsureConnection();
        // The catalogue's parameters stay as they are: no marker parsing, no describing.
        TODBCStatement& statement = Statement();
        // The previous check setting is restored on both the success and the failure path.
        const bool check = statement.ParamCheck;
        statement.ParamCheck = false;
        try {
            statement.Prepare();
        } catch (...) {
            statement.ParamCheck = check;
            throw;
        }
        statement.ParamCheck = check;
    } else {
        // Clearing the text and unpreparing may throw; the exception is dropped so that
        // unpreparing always completes.
        try {
            SetSQLText("");
            TODBCQuery::SetPrepared(false);
        } catch (const std::exception&) {
            // forgetting a call never fails
        }
    }
}

TODBCParam& TODBCStoredProc::ParamByName(const std::string& name) {
    // It prepares only when it is unprepared and has no parameters at all, so parameters that
    // BuildCallText already made are not rebuilt.
    if (!Prepared() && TODBCQuery::Params().Count() == 0)
        Prepare();
    return TODBCQuery::Params().ParamByName(name);
}

// cppcheck-suppress unusedFunction ; data-access interface member the ETL does not call yet
void TODBCStoredProc::ExecProc() {
    CheckInactive();
    if (!Prepared())
        Prepare();
    ExecSQL();
}

void TODBCStoredProc::CopyParams(TODBCParams& target) {
    // The prepared state is left as it was found: it unprepares only what it prepared itself, and
    // that UnPrepare also clears the SQL text.
    const bool prepareForCopy = !Prepared() && TODBCQuery::Params().Count() == 0;
    if (prepareForCopy)
        Prepare();
    target.Clear();
    const TODBCParams& params = TODBCQuery::Params();
    for (int i = 0; i < params.Count(); ++i)
        target.Add().Assign(params[i]);
    if (prepareForCopy)
        UnPrepare();
}

}  // namespace brevan
