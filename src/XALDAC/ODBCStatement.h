// The ODBC statement: SQL with :NAME parameters is turned into "?" markers,
// prepared, its parameters described and bound, executed (long values sent
// in pieces), and its result read through the owned cursor.
#pragma once

#include <sql.h>

#include <cstdint>
#include <memory>
#include <string>

#include "XALDAC/ODBCConnection.h"
#include "XALDAC/ODBCCursor.h"
#include "XALDAC/ODBCHandle.h"
#include "XALDAC/ODBCParams.h"
#include "rtl/StringList.h"

namespace brevan {

class EODBCError;

class TODBCCustomStatement : public TODBCSQLVarOwner {
public:
    TODBCCustomStatement();
    virtual ~TODBCCustomStatement();
    TODBCCustomStatement(const TODBCCustomStatement&) = delete;
    TODBCCustomStatement& operator=(const TODBCCustomStatement&) = delete;

    // Shown in monitor reports as "Name : <OwnerName> (<OwnerClass>)".
    std::string OwnerName;
    std::string OwnerClass;

    // The SQL text. Any change closes the cursor and unprepares.
    const TStringList& SQL() const { return FSQL; }
    void SetSQL(const TStringList& lines);
    void SetSQLText(const std::string& text) { SetSQL(TStringList(text)); }
    // The text as sent to the driver (after rules and marker translation).
    const std::string& ProcessedSQL() const { return FProcessedSQL; }

    // The parameters; prepares first when it can, otherwise parses the SQL.
    TODBCParams& Params();
    bool ParamCheck = true;
    bool ParamsBinded = false;

    bool Prepared() const { return FPrepared; }
    void SetPrepared(bool value);
    void Prepare() { SetPrepared(true); }
    void UnPrepare() { SetPrepared(false); }

    void Execute();
    // Runs the SQL text as written with SQLExecDirect: no parameters, no result.
    void ExecuteImediate();
    void Close();
    bool IsCursorOpen() const { return FCursor->Active(); }
    // Executions so far (wraps to 0 before 2^31 - 1).
    std::int32_t OpenCount() const { return FOpenCounter; }
    // SQLRowCount of the last execution; 0 when the driver cannot tell.
    SQLLEN RowsAffected() const;

    // SQLGetStmtAttr / SQLSetStmtAttr on a prepared statement.
    void GetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength, SQLINTEGER* stringLength);
    void SetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);

    SQLHSTMT Handle() const { return FStmtHandle.Get(); }
    SQLHDBC ConnectionHandle() { return GetConnectionHandle(); }
    TODBCCursor& Cursor() { return *FCursor; }

    TODBCDrvType ODBCDriverType = drvtUnspecified;
    TODBCDrvType GetDriver() override;

    // Pieces sent by the last data-at-execution transfer.
    int LastPutDataPieces() const { return FLastPutDataPieces; }

protected:
    virtual SQLHDBC GetConnectionHandle() = 0;
    // The driver kind of the connection, when one is known.
    virtual TODBCDrvType ConnectionDriverType() { return drvtUnspecified; }
    virtual void InternalPrepare();
    // Frees the handle (unless a cursor is open on it); the parameters go too
    // unless keepParams.
    virtual void InternalUnprepare(bool keepParams = false);
    // True when the handle went with its connection (closed or reopened
    // since the handle was allocated): SQLDisconnect freed it already.
    virtual bool HandleStale() const { return false; }
    // Forgets a stale handle without freeing it again.
    void DropStaleHandle();
    // Forgets the handle that went with the connection, and everything on it.
    void AbandonHandle();

    void ProcessSQL();
    // Parses the SQL into fresh parameters that keep the values of the old ones.
    void ParseIntoParams();
    // A new handle under the connection (remembered as the handle's connection).
    TODBCHandle AllocateHandle();
    void DescribeParams(SQLHSTMT handle);
    void BindParam(int number);
    void PutDataAtExecution();
    void Decorate(EODBCError& error, bool withValues) const;
    std::string MonitorName() const;
    void Check(SQLRETURN retCode) const;

    // Allocated when first needed and kept while prepared or while a cursor
    // is open on it; a new one is stored only once it did what it was for.
    TODBCHandle FStmtHandle;
    SQLHDBC FHandleConnection = nullptr;  // the connection handle FStmtHandle was allocated under
    bool FSQLChanged = true;
    std::unique_ptr<TODBCCursor> FCursor;
    std::unique_ptr<TODBCParams> FParams;
    TStringList FSQL;
    std::string FProcessedSQL;
    bool FPrepared = false;
    std::int32_t FOpenCounter = 0;
    int FLastPutDataPieces = 0;
};

// A statement on a TODBCConnection.
class TODBCStatement : public TODBCCustomStatement, public TODBCConnectionClient {
public:
    explicit TODBCStatement(TODBCConnection* connection = nullptr);
    ~TODBCStatement() override;

    TODBCConnection* Connection() const { return FConnection; }
    // Unprepares and registers with the new connection.
    void SetConnection(TODBCConnection* connection);

    bool ClientActive() const override { return IsCursorOpen(); }
    // Closes the cursor and frees the handle (the parameters stay): the
    // connection is about to disconnect, and some drivers refuse to while
    // statement handles exist.
    void CloseClient() override;
    void ConnectionDestroyed() override;

protected:
    // Null without a connection; opens a closed connection.
    SQLHDBC GetConnectionHandle() override;
    TODBCDrvType ConnectionDriverType() override;
    void InternalPrepare() override;

    bool HandleStale() const override;

private:
    TODBCConnection* FConnection = nullptr;
};

}  // namespace brevan
