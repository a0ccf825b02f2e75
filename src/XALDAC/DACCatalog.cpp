/*
 * Runs statements and ODBC catalogue functions directly on fresh statement handles of a connection
 * and reads every result cell as text. NewStatement opens the connection if needed and, on
 * row-by-row connections, asks for a static cursor. Fetch steps through rows and ReadText pulls
 * one cell in 1024-byte pieces. Any ODBC error becomes an exception through CheckODBC. Each public
 * function owns its handle for the length of the call, and cells are read in ascending column
 * order, as SQLGetData generally requires.
 */
#include "XALDAC/DACCatalog.h"

#include <cstdlib>

#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/ODBCUtils.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// On a connection that reads row by row (see TRowByRowReads) the handle gets
// a static cursor: these texts run whole and at once, as they were written.
TODBCHandle NewStatement(TODBCConnection& connection) {
    if (!connection.Connected())
        connection.Open();
    TODBCHandle statement = TODBCHandle::Allocate(SQL_HANDLE_STMT, connection.Handle(), SQL_HANDLE_DBC);
    if (connection.RowByRowReads())
        CheckODBC(ODBC().SQLSetStmtAttr(statement.Get(), SQL_ATTR_CURSOR_TYPE,
                                        reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), SQL_IS_UINTEGER),
                  SQL_HANDLE_STMT, statement.Get());
    return statement;
}

void Check(SQLRETURN rc, const TODBCHandle& statement) {
    CheckODBC(rc, SQL_HANDLE_STMT, statement.Get());
}

// Column number (1-based) as text, read in pieces of any length.
std::optional<std::string> ReadText(const TODBCHandle& statement, SQLUSMALLINT column) {
    std::string value;
    char buffer[1024];
    for (;;) {
        SQLLEN indicator = 0;
        // The buffer is terminated, so a full piece holds 1023 characters of data. For a
        // 2500-character value, the first two calls report more data and append 1023 each, and the
        // third returns SQL_SUCCESS with the last 454.
        SQLRETURN rc = ODBC().SQLGetData(statement.Get(), column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
        // SQL_NO_DATA after earlier pieces means the value has been read completely, so the text
        // gathered so far is returned.
        if (rc == SQL_NO_DATA)
            break;
        Check(rc, statement);
        if (indicator == SQL_NULL_DATA)
            return std::nullopt;
        if (rc == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator >= SQLLEN(sizeof buffer))) {
            value.append(buffer, sizeof buffer - 1);
            continue;
        }
        // A short final piece is appended up to its terminator.
        value.append(buffer);
        break;
    }
    return value;
}

// Returns false at the end of the result; any other non-success return throws through Check.
bool Fetch(const TODBCHandle& statement) {
    SQLRETURN rc = ODBC().SQLFetch(statement.Get());
    if (rc == SQL_NO_DATA)
        return false;
    Check(rc, statement);
    return true;
}

std::string TextOr(const std::optional<std::string>& value, const std::string& fallback = "") {
    return value ? *value : fallback;
}

// A NULL cell gives 0, and text that atoi cannot read also gives 0.
int IntOf(const std::optional<std::string>& value) {
    return value ? std::atoi(value->c_str()) : 0;
}

}  // namespace

std::vector<TTextRow> QueryTextRows(TODBCConnection& connection, const std::string& sql) {
    TODBCHandle statement = NewStatement(connection);
    std::string text = ToAnsi(sql);
    Check(ODBC().SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), statement);
    SQLSMALLINT columns = 0;
    Check(ODBC().SQLNumResultCols(statement.Get(), &columns), statement);
    std::vector<TTextRow> rows;
    // A statement with no result columns (an insert or update, say) fetches nothing and yields an
    // empty list.
    while (columns > 0 && Fetch(statement)) {
        TTextRow row;
        for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(columns); ++i)
            row.push_back(ReadText(statement, i));
        rows.push_back(std::move(row));
    }
    return rows;
}

void ExecuteText(TODBCConnection& connection, const std::string& sql) {
    TODBCHandle statement = NewStatement(connection);
    std::string text = ToAnsi(sql);
    SQLRETURN rc = ODBC().SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    // Under ODBC 3 a searched update or delete that touches no rows returns SQL_NO_DATA; that is
    // accepted here, not treated as an error.
    if (rc != SQL_NO_DATA)
        Check(rc, statement);
}

std::vector<TCatalogColumn> CatalogColumns(TODBCConnection& connection, const std::string& table) {
    TODBCHandle statement = NewStatement(connection);
    std::string name = ToAnsi(table);
    Check(ODBC().SQLColumns(statement.Get(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()),
                            SQL_NTS, nullptr, 0),
          statement);
    std::vector<TCatalogColumn> columns;
    while (Fetch(statement)) {
        TCatalogColumn column;
        // SQLColumns result columns: 3 table name, 4 column name, 5 SQL type, 6 type name, 7 size,
        // 11 nullability, 13 default.
        column.TableName = TextOr(ReadText(statement, 3));
        column.ColumnName = TextOr(ReadText(statement, 4));
        column.DataType = static_cast<SQLSMALLINT>(IntOf(ReadText(statement, 5)));
        column.TypeName = TextOr(ReadText(statement, 6));
        column.ColumnSize = IntOf(ReadText(statement, 7));
        column.Nullable = IntOf(ReadText(statement, 11)) != SQL_NO_NULLS;
        column.Default = TextOr(ReadText(statement, 13));
        // The row is read before the name test because a handle must be read or skipped row by row
        // anyway. Only the test decides whether it is kept.
        if (SameText(column.TableName, table))
            columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<TCatalogKey> CatalogPrimaryKeys(TODBCConnection& connection, const std::string& table) {
    TODBCHandle statement = NewStatement(connection);
    std::string name = ToAnsi(table);
    Check(ODBC().SQLPrimaryKeys(statement.Get(), nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()),
                                SQL_NTS),
          statement);
    std::vector<TCatalogKey> keys;
    while (Fetch(statement)) {
        std::string tableName = TextOr(ReadText(statement, 3));
        // SQLPrimaryKeys gives the table name in column 3, the key column in 4 and its 1-based
        // position in 5. Keys are kept in the driver's order, not sorted by KeySeq.
        TCatalogKey key{TextOr(ReadText(statement, 4)), IntOf(ReadText(statement, 5))};
        if (SameText(tableName, table))
            keys.push_back(std::move(key));
    }
    return keys;
}

// For example, " Orders " and "id " give "ORDERS;ID".
std::string ColumnDetailsKey(const std::string& table, const std::string& column) {
    return UpperCase(Trim(table) + ";" + Trim(column));
}

}  // namespace brevan
