/*
 * Runs ODBC catalogue functions on a statement handle owned by a catalogue dataset. Each public
 * function wraps its ODBC call in a lambda and hands it to Run, which closes the dataset, makes
 * sure of the connection, frees and reallocates the handle, checks the return code, opens the
 * cursor and finally opens the dataset. Opening the dataset executes nothing itself: ExecuteCursor
 * only hands over the cursor that the last catalogue call opened. Arguments travel as optional
 * strings; an absent one reaches ODBC as a null pointer with length 0.
 */
#include "XALDAC/ODBCCatalogFunc.h"

#include "XALDAC/DACLog.h"
#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCError.h"

namespace brevan {

namespace {

// The argument as ODBC takes it: null for no restriction, text with SQL_NTS.
SQLCHAR* Arg(const TCatalogArg& value) {
    // ODBC takes the text as a non-const SQLCHAR pointer, hence the cast; the pointer stays valid
    // while the optional lives, which covers the call Run makes before returning.
    return value ? reinterpret_cast<SQLCHAR*>(const_cast<char*>(value->c_str())) : nullptr;
}

// Goes with Arg: SQL_NTS when text is passed, so the driver reads up to the NUL, and 0 alongside
// the null pointer.
SQLSMALLINT Len(const TCatalogArg& value) { return value ? SQL_NTS : 0; }

}  // namespace

// ---------------------------------------------------------------- statement

void TODBCCatalogStatement::Prepare(const TODBCConnection& connection) {
    // The driver traits are handed to the cursor as well, which reads the catalogue result with
    // them.
    FDriver = &connection.Driver();
    FCursor.Driver = FDriver;
    // An existing handle is kept here; Run calls UnPrepare first, so each catalogue call still
    // gets a fresh handle.
    if (!FHandle)
        FHandle = TODBCHandle::Allocate(SQL_HANDLE_STMT, connection.Handle(), SQL_HANDLE_DBC);
}

// The cursor works on the handle, so it is closed and cleared before the handle is freed.
void TODBCCatalogStatement::UnPrepare() {
    FCursor.Close();
    FCursor.Clear();
    FHandle.Reset();
}

void TODBCCatalogStatement::OpenResult(SQLRETURN retCode) {
    // A failed call throws here, before the cursor is touched.
    CheckODBC(retCode, SQL_HANDLE_STMT, FHandle.Get());
    FCursor.Init(FHandle.Get());
    // A call that produced no result set leaves the cursor closed, and ExecuteCursor then returns
    // null.
    if (FCursor.ColumnCount() > 0)
        FCursor.Open();
}

// ---------------------------------------------------------------- dataset

TODBCCatalogFunc::~TODBCCatalogFunc() {
    // Close may throw, which a destructor must not pass on, so the failure is only logged.
    DACLogFailure("Closing a catalogue query", [this] { Close(); });
}

void TODBCCatalogFunc::CloseClient() {
    Close();
    // Freeing the handle as well makes ClientActive false, so the connection may disconnect
    // afterwards.
    FStatement.UnPrepare();
}

TODBCCursor* TODBCCatalogFunc::ExecuteCursor() {
    TODBCCursor& cursor = FStatement.Cursor();
    // Null when the last catalogue call left no open cursor.
    return cursor.Active() ? &cursor : nullptr;
}

void TODBCCatalogFunc::Run(const std::function<SQLRETURN(SQLHSTMT)>& call) {
    // Order matters: the previous result is closed before its handle is freed, and the connection
    // must be there before Prepare allocates on it.
    Close();
    EnsureConnection();
    FStatement.UnPrepare();
    FStatement.Prepare(*Connection());
    // The lambda is called with the fresh handle and its return code goes straight to OpenResult.
    FStatement.OpenResult(call(FStatement.Handle()));
    Open();
}

void TODBCCatalogFunc::SQLTables(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                                 const TCatalogArg& tableType, const TCatalogArg& tableName) {
    Run([&](SQLHSTMT h) {
        // ODBC takes the table name before the table type, the reverse of this method's
        // parameters.
        return ODBC().SQLTables(h, Arg(catalogName), Len(catalogName), Arg(schemaName), Len(schemaName),
                                Arg(tableName), Len(tableName), Arg(tableType), Len(tableType));
    });
}

void TODBCCatalogFunc::SQLColumns(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                                  const TCatalogArg& columnName, const TCatalogArg& tableName) {
    Run([&](SQLHSTMT h) {
        // Likewise the table name comes before the column name in the ODBC call, unlike in this
        // method's parameters.
        return ODBC().SQLColumns(h, Arg(catalogName), Len(catalogName), Arg(schemaName), Len(schemaName),
                                 Arg(tableName), Len(tableName), Arg(columnName), Len(columnName));
    });
}

void TODBCCatalogFunc::SQLStatistics(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                                     const TCatalogArg& tableName, SQLUSMALLINT unique, SQLUSMALLINT reserved) {
    Run([&](SQLHSTMT h) {
        // unique and reserved go to the driver unchanged.
        return ODBC().SQLStatistics(h, Arg(catalogName), Len(catalogName), Arg(schemaName), Len(schemaName),
                                    Arg(tableName), Len(tableName), unique, reserved);
    });
}

void TODBCCatalogFunc::SQLSpecialColumns(SQLUSMALLINT identifierType, const TCatalogArg& catalogName,
                                         const TCatalogArg& schemaName, const TCatalogArg& tableName,
                                         SQLUSMALLINT scope, SQLUSMALLINT nullable) {
    Run([&](SQLHSTMT h) {
        // The identifier type comes first, then the three name arguments, then scope and nullable
        // as given.
        return ODBC().SQLSpecialColumns(h, identifierType, Arg(catalogName), Len(catalogName), Arg(schemaName),
                                        Len(schemaName), Arg(tableName), Len(tableName), scope, nullable);
    });
}

void TODBCCatalogFunc::SQLPrimaryKeys(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                                      const TCatalogArg& tableName) {
    Run([&](SQLHSTMT h) {
        return ODBC().SQLPrimaryKeys(h, Arg(catalogName), Len(catalogName), Arg(schemaName), Len(schemaName),
                                     Arg(tableName), Len(tableName));
    });
}

void TODBCCatalogFunc::SQLForeignKeys(const TCatalogArg& pkCatalogName, const TCatalogArg& pkSchemaName,
                                      const TCatalogArg& pkTableName, const TCatalogArg& fkCatalogName,
                                      const TCatalogArg& fkSchemaName, const TCatalogArg& fkTableName) {
    Run([&](SQLHSTMT h) {
        // Primary-key table arguments first, then the foreign-key table arguments, each with its
        // own length.
        return ODBC().SQLForeignKeys(h, Arg(pkCatalogName), Len(pkCatalogName), Arg(pkSchemaName),
                                     Len(pkSchemaName), Arg(pkTableName), Len(pkTableName), Arg(fkCatalogName),
                                     Len(fkCatalogName), Arg(fkSchemaName), Len(fkSchemaName), Arg(fkTableName),
                                     Len(fkTableName));
    });
}

void TODBCCatalogFunc::SQLTablePrivileges(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                                          const TCatalogArg& tableName) {
    Run([&](SQLHSTMT h) {
        return ODBC().SQLTablePrivileges(h, Arg(catalogName), Len(catalogName), Arg(schemaName), Len(schemaName),
                                         Arg(tableName), Len(tableName));
    });
}

void TODBCCatalogFunc::SQLColumnPrivileges(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                                           const TCatalogArg& tableName, const TCatalogArg& columnName) {
    Run([&](SQLHSTMT h) {
        return ODBC().SQLColumnPrivileges(h, Arg(catalogName), Len(catalogName), Arg(schemaName), Len(schemaName),
                                          Arg(tableName), Len(tableName), Arg(columnName), Len(columnName));
    });
}

void TODBCCatalogFunc::SQLProcedures(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                                     const TCatalogArg& procName) {
    Run([&](SQLHSTMT h) {
        return ODBC().SQLProcedures(h, Arg(catalogName), Len(catalogName), Arg(schemaName), Len(schemaName),
                                    Arg(procName), Len(procName));
    });
}

void TODBCCatalogFunc::SQLProcedureColumns(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                                           const TCatalogArg& procName, const TCatalogArg& columnName) {
    Run([&](SQLHSTMT h) {
        return ODBC().SQLProcedureColumns(h, Arg(catalogName), Len(catalogName), Arg(schemaName), Len(schemaName),
                                          Arg(procName), Len(procName), Arg(columnName), Len(columnName));
    });
}

void TODBCCatalogFunc::SQLGetTypeInfo(SQLSMALLINT dataType) {
    // The only catalogue call without text arguments; dataType goes through as given.
    Run([&](SQLHSTMT h) { return ODBC().SQLGetTypeInfo(h, dataType); });
}

}  // namespace brevan
