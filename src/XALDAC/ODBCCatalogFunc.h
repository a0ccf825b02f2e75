// A dataset over the result of an ODBC catalogue function (tables, columns,
// keys, procedures, types ...). Each function runs at once and opens the
// dataset; its rows carry the ODBC column names (TABLE_NAME, COLUMN_NAME,
// DATA_TYPE, KEY_SEQ ...). A null argument means no restriction.
#pragma once

#include <sql.h>

#include <functional>
#include <optional>
#include <string>

#include "XALDAC/ODBCDataSet.h"
#include "XALDAC/ODBCHandle.h"

namespace brevan {

using TCatalogArg = std::optional<std::string>;

// The statement of a catalogue dataset: preparing only allocates the handle,
// unpreparing frees it; the cursor reads what the catalogue function returned.
class TODBCCatalogStatement : public TODBCSQLVarOwner {
public:
    TODBCCatalogStatement() : FCursor(this, false) {}
    ~TODBCCatalogStatement() override { UnPrepare(); }

    void Prepare(const TODBCConnection& connection);
    void UnPrepare();
    bool Prepared() const { return static_cast<bool>(FHandle); }
    SQLHSTMT Handle() const { return FHandle.Get(); }
    TODBCCursor& Cursor() { return FCursor; }
    // Checks what a catalogue function returned, then opens the cursor on its result.
    void OpenResult(SQLRETURN retCode);
    void Close() { FCursor.Close(); }

    const TDriverTraits* GetDriver() override { return FDriver; }

private:
    TODBCHandle FHandle;
    TODBCCursor FCursor;
    const TDriverTraits* FDriver = nullptr;
};

class TODBCCatalogFunc : public TODBCCustomDataSet {
public:
    ~TODBCCatalogFunc() override;

    void SQLTables(const TCatalogArg& catalogName, const TCatalogArg& schemaName, const TCatalogArg& tableType,
                   const TCatalogArg& tableName);
    void SQLColumns(const TCatalogArg& catalogName, const TCatalogArg& schemaName, const TCatalogArg& columnName,
                    const TCatalogArg& tableName);
    void SQLStatistics(const TCatalogArg& catalogName, const TCatalogArg& schemaName, const TCatalogArg& tableName,
                       SQLUSMALLINT unique, SQLUSMALLINT reserved);
    void SQLSpecialColumns(SQLUSMALLINT identifierType, const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                           const TCatalogArg& tableName, SQLUSMALLINT scope, SQLUSMALLINT nullable);
    void SQLPrimaryKeys(const TCatalogArg& catalogName, const TCatalogArg& schemaName, const TCatalogArg& tableName);
    void SQLForeignKeys(const TCatalogArg& pkCatalogName, const TCatalogArg& pkSchemaName,
                        const TCatalogArg& pkTableName, const TCatalogArg& fkCatalogName,
                        const TCatalogArg& fkSchemaName, const TCatalogArg& fkTableName);
    void SQLTablePrivileges(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                            const TCatalogArg& tableName);
    void SQLColumnPrivileges(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                             const TCatalogArg& tableName, const TCatalogArg& columnName);
    void SQLProcedures(const TCatalogArg& catalogName, const TCatalogArg& schemaName, const TCatalogArg& procName);
    void SQLProcedureColumns(const TCatalogArg& catalogName, const TCatalogArg& schemaName,
                             const TCatalogArg& procName, const TCatalogArg& columnName);
    void SQLGetTypeInfo(SQLSMALLINT dataType);

    SQLHSTMT Handle() const override { return FStatement.Handle(); }
    // The handle goes too: some drivers do not disconnect while one exists.
    bool ClientActive() const override { return Active() || FStatement.Prepared(); }
    void CloseClient() override;

protected:
    // Opening runs nothing: the cursor is the one the last function opened.
    TODBCCursor* ExecuteCursor() override;
    void CloseCursor() override { FStatement.Close(); }

private:
    // Closes, allocates the handle, runs call on it and opens the dataset.
    void Run(const std::function<SQLRETURN(SQLHSTMT)>& call);

    TODBCCatalogStatement FStatement;
};

}  // namespace brevan
