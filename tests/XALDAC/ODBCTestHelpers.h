// Minimal statement execution for the connection tests, straight over the
// entry-point table (the statement classes are tested on their own).
#pragma once

#include <string>

#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCConnection.h"
#include "XALDAC/ODBCError.h"

namespace brevan::test {

inline TODBCHandle ExecDirect(TODBCConnection& connection, const std::string& sql) {
    TODBCHandle statement = TODBCHandle::Allocate(SQL_HANDLE_STMT, connection.Handle(), SQL_HANDLE_DBC);
    std::string text = sql;
    CheckODBC(ODBC().SQLExecDirect(statement.Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS),
              SQL_HANDLE_STMT, statement.Get());
    return statement;
}

inline void ExecSQL(TODBCConnection& connection, const std::string& sql) {
    ExecDirect(connection, sql);
}

// The first column of the first row as text ("" for NULL or no row).
inline std::string QueryValue(TODBCConnection& connection, const std::string& sql) {
    TODBCHandle statement = ExecDirect(connection, sql);
    SQLRETURN rc = ODBC().SQLFetch(statement.Get());
    if (rc == SQL_NO_DATA)
        return {};
    CheckODBC(rc, SQL_HANDLE_STMT, statement.Get());
    char buffer[256] = {};
    SQLLEN indicator = 0;
    CheckODBC(ODBC().SQLGetData(statement.Get(), 1, SQL_C_CHAR, buffer, sizeof buffer, &indicator),
              SQL_HANDLE_STMT, statement.Get());
    return indicator == SQL_NULL_DATA ? std::string() : std::string(buffer);
}

}  // namespace brevan::test
