// The ODBC driver manager, loaded at run time: one process-wide table of
// entry points, filled in a fixed order when the library is loaded.
// Only the narrow-character (ANSI) entry points are used.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <mutex>
#include <string>

#include "rtl/Exception.h"

namespace brevan {

// Every entry point, in the order it is resolved.
#define BREVAN_ODBC_ENTRY_POINTS(X)                                                            \
    X(SQLAllocConnect) X(SQLAllocEnv) X(SQLAllocHandle) X(SQLAllocStmt) X(SQLBindCol)          \
    X(SQLBindParam) X(SQLCancel) X(SQLCloseCursor) X(SQLColAttribute) X(SQLColumns)            \
    X(SQLConnect) X(SQLCopyDesc) X(SQLDataSources) X(SQLDescribeCol) X(SQLDisconnect)          \
    X(SQLEndTran) X(SQLError) X(SQLExecDirect) X(SQLExecute) X(SQLFetch) X(SQLMoreResults)     \
    X(SQLFetchScroll) X(SQLFreeConnect) X(SQLFreeEnv) X(SQLFreeHandle) X(SQLFreeStmt)          \
    X(SQLGetConnectAttr) X(SQLGetConnectOption) X(SQLGetCursorName) X(SQLGetData)              \
    X(SQLGetDescField) X(SQLGetDescRec) X(SQLGetDiagField) X(SQLGetDiagRec) X(SQLGetEnvAttr)   \
    X(SQLGetFunctions) X(SQLGetInfo) X(SQLGetStmtAttr) X(SQLGetStmtOption) X(SQLGetTypeInfo)   \
    X(SQLNumResultCols) X(SQLParamData) X(SQLPrepare) X(SQLPutData) X(SQLRowCount)             \
    X(SQLSetConnectAttr) X(SQLSetConnectOption) X(SQLSetCursorName) X(SQLSetDescField)         \
    X(SQLSetDescRec) X(SQLSetEnvAttr) X(SQLSetParam) X(SQLSetStmtAttr) X(SQLSetStmtOption)     \
    X(SQLSpecialColumns) X(SQLStatistics) X(SQLPrimaryKeys) X(SQLForeignKeys)                  \
    X(SQLTablePrivileges) X(SQLColumnPrivileges) X(SQLNumParams) X(SQLTables) X(SQLTransact)   \
    X(SQLDrivers) X(SQLProcedures) X(SQLProcedureColumns) X(SQLDriverConnect)                  \
    X(SQLDescribeParam) X(SQLBindParameter)

// The entry-point table. Member names are the ODBC names; the types are taken
// from the unixODBC declarations, which are never linked directly.
struct TODBCApi {
#define BREVAN_ODBC_MEMBER(name) decltype(&::name) name = nullptr;
    BREVAN_ODBC_ENTRY_POINTS(BREVAN_ODBC_MEMBER)
#undef BREVAN_ODBC_MEMBER
};

// An operating-system call that failed (here: an entry point the library
// does not export); the text is the system's own.
class EOSError : public Exception {
public:
    using Exception::Exception;
};

// File name of the driver manager (unixODBC).
inline constexpr const char* DefaultODBCLibraryName = "libodbc.so.2";

// One driver-manager library and its entry-point table. The process uses one
// instance (below); tests may load others by name.
class TODBCLibrary {
public:
    explicit TODBCLibrary(std::string fileName);
    ~TODBCLibrary();
    TODBCLibrary(const TODBCLibrary&) = delete;
    TODBCLibrary& operator=(const TODBCLibrary&) = delete;

    // Loads the library and resolves every entry point in order, if not done
    // yet; false when the library cannot be loaded. A missing entry point
    // releases the library again and raises EOSError.
    bool Load();
    // Load, or EDatabaseError "ODBC library %s not found in the path".
    void Require();
    // Releases the library; every entry becomes null again.
    void Unload();
    bool Loaded() const { return FHandle != nullptr; }
    const TODBCApi& Api() const { return FApi; }

    // The file name used by the next load; no effect while loaded.
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& fileName) { FFileName = fileName; }

private:
    std::mutex FGuard;
    std::string FFileName;
    void* FHandle = nullptr;
    TODBCApi FApi;
};

// The process-wide driver manager. It stays loaded until the process ends.
TODBCLibrary& ODBCLibrary();

inline bool LoadODBC() { return ODBCLibrary().Load(); }
inline void RequireODBC() { ODBCLibrary().Require(); }
inline void UnloadODBC() { ODBCLibrary().Unload(); }
inline bool ODBCLoaded() { return ODBCLibrary().Loaded(); }

// The process-wide table; valid only while the library is loaded.
inline const TODBCApi& ODBC() { return ODBCLibrary().Api(); }

}  // namespace brevan
