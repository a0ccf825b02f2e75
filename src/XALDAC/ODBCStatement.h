// The ODBC statement: SQL with :NAME parameters is turned into "?" markers,
// prepared, its parameters described and bound, executed (long values sent
// in pieces), and its result read through the owned cursor. On a connection
// whose driver reads a result row by row only without parameters (see
// TRowByRowReads) a query that may read so runs with its parameters written
// into its text instead.
#pragma once

#include <sql.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

    // The SQL text. Setting it closes the cursor and unprepares; the handle
    // keeps the text it was prepared with, and preparing a processed text
    // byte-identical to that one reuses it without SQLPrepare.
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
    // Preparing; unpreparing also frees the handle.
    void SetPrepared(bool value);
    void Prepare() { SetPrepared(true); }
    void UnPrepare() { SetPrepared(false); }
    // SQLPrepare calls made so far (a reused handle makes none).
    std::int32_t PrepareCount() const { return FPrepareCounter; }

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

    // The driver of the connection, remembered once known.
    const TDriverTraits* Driver = nullptr;
    const TDriverTraits* GetDriver() override;

    // Pieces sent by the last data-at-execution transfer.
    int LastPutDataPieces() const { return FLastPutDataPieces; }

    // The text the last execution sent with its parameters written in (""
    // when it bound them).
    const std::string& LiteralSQL() const { return FLiteralSQL; }
    // Whether the open result may be read row by row by the driver (and is
    // not at its end).
    bool ReadingRowByRow() const;
    // "the statement "<first characters of the SQL>"", with the owner's name.
    std::string Description() const;

protected:
    virtual SQLHDBC GetConnectionHandle() = 0;
    // The driver of the connection, when one is known (null otherwise).
    virtual const TDriverTraits* ConnectionDriver() { return nullptr; }
    // The connection, when the statement knows it: a stop interrupts a
    // statement of a known connection in flight.
    virtual TODBCConnection* StatementConnection() { return nullptr; }
    // That connection when its driver reads results row by row (see
    // TRowByRowReads); null otherwise.
    TODBCConnection* RowByRowConnection();
    virtual void InternalPrepare();
    // Forgets the prepared state; the parameters go too unless keepParams.
    // The handle stays, holding the text it was prepared with.
    void InternalUnprepare(bool keepParams = false);
    // Frees the handle (unless a cursor is open on it).
    void ReleaseHandle();
    // Drops the result columns and their bindings on the handle.
    void ForgetResultColumns();
    // True when the handle went with its connection (closed or reopened
    // since the handle was allocated): SQLDisconnect freed it already.
    // The base destructor cannot ask (the derived part is gone by then) and
    // frees any handle it still holds: a class that overrides this drops a
    // stale handle in its own destructor.
    virtual bool HandleStale() const { return false; }
    // Forgets a stale handle without freeing it again.
    void DropStaleHandle();
    // Forgets the handle that went with the connection, and everything on it.
    void AbandonHandle();

    void ProcessSQL();
    // Parses the SQL into fresh parameters that keep the values of the old ones.
    void ParseIntoParams();
    // A new handle under the connection (remembered as the handle's
    // connection), with a static cursor when asked.
    TODBCHandle AllocateHandle(bool staticCursor = false);
    // Whether a handle for text gets a static cursor (see TRowByRowReads).
    bool StaticCursorFor(const std::string& text);
    // The statement's handle when its cursor type is the one asked for (it
    // is moved out), else a new handle.
    TODBCHandle HandleFor(bool staticCursor);
    // What SQLDescribeParam said of each marker, asked once per SQLPrepare.
    struct TParamDescription {
        bool Described = false;
        SQLSMALLINT Type = 0;
        SQLULEN Size = 0;
        SQLSMALLINT Digits = 0;
    };
    void DescribeParams(SQLHSTMT handle);
    // Every result column of the prepared or executed handle comes straight
    // from a table column (so its type is the declared one, not one taken
    // from a row).
    static bool ResultColumnsFromTables(SQLHSTMT handle);
    // SQLPrepare of the processed text on handle.
    void PrepareText(SQLHSTMT handle);
    // The descriptions into the parameters (after every parse of the text).
    void ApplyParamDescriptions();
    void BindParam(int number);
    // Copies the value given to the first of several same-named parameters
    // to the others.
    void ShareSameNamedValues();
    // Decides whether this execution may be read row by row, and writes the
    // parameters into the text (FLiteralSQL) when that makes it so.
    void PlanRowByRow();
    SQLRETURN ExecutePrepared();
    SQLRETURN ExecuteLiteralSQL();
    // Prepares the processed text again on the handle that ran a text with
    // literals (the parameter descriptions of the text stand).
    void PrepareAgain();
    void PutDataAtExecution();
    void Decorate(EODBCError& error, bool withValues) const;
    std::string MonitorName() const;
    void Check(SQLRETURN retCode) const;

    // Allocated when first needed and kept, prepared with the last text,
    // until an explicit unprepare or the connection changes or closes; a new
    // one is stored only once it did what it was for.
    TODBCHandle FStmtHandle;
    SQLHDBC FHandleConnection = nullptr;  // the connection handle FStmtHandle was allocated under
    bool FHandleStatic = false;           // FStmtHandle was given a static cursor
    bool FComputedColumns = false;        // its text is a SELECT with a computed column
    std::string FComputedColumnsSQL;      // the last such text without parameters
    bool FSQLChanged = true;
    std::unique_ptr<TODBCCursor> FCursor;
    std::unique_ptr<TODBCParams> FParams;
    TStringList FSQL;
    std::string FProcessedSQL;
    bool FPrepared = false;
    // The processed text FStmtHandle holds prepared ("" when none), whether
    // its parameters were described then, and what was said of them.
    std::string FHandleSQL;
    bool FHandleDescribed = false;
    // Whether executing the prepared handle again gives the result a fresh
    // prepare would (see ResultTypesFixedByFirstRow), and whether the first
    // execution since the prepare has still to tell.
    bool FHandleReusable = true;
    bool FCheckResultTypes = false;
    // Whether the next execution describes and binds the result columns; a
    // handle executed again keeps those of its text.
    bool FDescribeResult = true;
    std::vector<TParamDescription> FParamDescriptions;
    // The offset of each parameter's "?" in FProcessedSQL.
    std::vector<size_t> FMarkers;
    // Whether the last execution's result may be read row by row, and the
    // text it ran with its parameters written in ("" when bound).
    bool FRowByRow = false;
    std::string FLiteralSQL;
    std::int32_t FOpenCounter = 0;
    std::int32_t FPrepareCounter = 0;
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
    bool ReadingRowByRow() const override { return TODBCCustomStatement::ReadingRowByRow(); }
    std::string ClientDescription() const override { return Description(); }
    // Closes the cursor and frees the handle (the parameters stay): the
    // connection is about to disconnect, and some drivers refuse to while
    // statement handles exist.
    void CloseClient() override;
    void ConnectionDestroyed() override;

protected:
    // Null without a connection; opens a closed connection.
    SQLHDBC GetConnectionHandle() override;
    TODBCConnection* StatementConnection() override { return FConnection; }
    const TDriverTraits* ConnectionDriver() override;
    void InternalPrepare() override;
    bool HandleStale() const override;

private:
    TODBCConnection* FConnection = nullptr;
};

}  // namespace brevan
