#include "XALDAC/ODBCStatement.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/ODBCParamLiterals.h"
#include "XALDAC/SQLMonitor.h"
#include "rtl/CallTimeLimit.h"
#include "rtl/Format.h"
#include "rtl/StopSignals.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

std::string QueryTimeoutMessage(int seconds) {
    return "The statement ran longer than QUERYTIMEOUT allows (" + std::to_string(seconds) +
           " s, [PARAMS] of the settings) and was cancelled";
}

// Runs a call that may block for long (executing a statement) so that a
// stop of the run, the connection's QUERYTIMEOUT or the thread's time limit
// (a script block's) interrupts it; a stop that came before raises instead
// of starting the call.
template <typename Call>
SQLRETURN ExecuteInterruptibly(TODBCConnection* connection, SQLHSTMT statement, Call call) {
    if (!connection)
        return call();
    const std::function<void()> interrupt = connection->InterruptFor(statement);
    TInterruptOnStop onStop(interrupt);
    const int seconds = connection->QueryTimeout;
    TInterruptAtLimit atLimit(CallLimit(seconds, seconds > 0 ? QueryTimeoutMessage(seconds) : std::string()), interrupt);
    ThrowIfStopRequested();
    const SQLRETURN rc = call();
    // What an interrupted statement gives is not to be trusted (an error, or
    // a result cut short): the stop or the limit is the news.
    if (StopRequested() || atLimit.Fired()) {
        // Whatever is left of its result is dropped with it.
        ODBC().SQLFreeStmt(statement, SQL_CLOSE);
        ThrowIfStopRequested();
        throw EDatabaseError(atLimit.Message());
    }
    return rc;
}

constexpr SQLLEN PutDataPieceSize = 32768;

std::string ValueText(const TODBCSQLVAR& item) {
    try {
        return item.AsString();
    } catch (const std::exception&) {
        return "(C type " + std::to_string(item.CType()) + ")";
    }
}

}  // namespace

TODBCCustomStatement::TODBCCustomStatement()
    : FCursor(std::make_unique<TODBCCursor>(this, true)), FParams(std::make_unique<TODBCParams>(this)) {}

// A derived class has dropped a stale handle in its own destructor already.
TODBCCustomStatement::~TODBCCustomStatement() {
    FCursor->Close();
    FStmtHandle.Reset();
}

const TDriverTraits* TODBCCustomStatement::GetDriver() {
    if (!Driver)
        Driver = ConnectionDriver();
    return Driver;
}

void TODBCCustomStatement::Check(SQLRETURN retCode) const {
    CheckODBC(retCode, SQL_HANDLE_STMT, FStmtHandle.Get());
}

void TODBCCustomStatement::DropStaleHandle() {
    if (FStmtHandle && HandleStale())
        AbandonHandle();
}

void TODBCCustomStatement::AbandonHandle() {
    FStmtHandle.Abandon();
    FHandleSQL.clear();
    FPrepared = false;
    ParamsBinded = false;
    FCursor->Close();
    ForgetResultColumns();
}

void TODBCCustomStatement::ForgetResultColumns() {
    if (FStmtHandle)
        ODBC().SQLFreeStmt(FStmtHandle.Get(), SQL_UNBIND);
    FCursor->Clear();
    FDescribeResult = true;
}

void TODBCCustomStatement::SetSQL(const TStringList& lines) {
    DropStaleHandle();
    Close();
    InternalUnprepare(true);
    FSQL = lines;
    FSQLChanged = true;
}

TODBCParams& TODBCCustomStatement::Params() {
    DropStaleHandle();
    if (!IsBlank(FSQL.Text()) && !FPrepared && GetConnectionHandle()) {
        try {
            Prepare();
        } catch (const std::exception&) {
            // Not preparable now: the markers still give the parameters.
            ParseIntoParams();
        }
    } else if (FSQLChanged) {
        ParseIntoParams();
    }
    return *FParams;
}

void TODBCCustomStatement::ParseIntoParams() {
    TODBCParams fresh(this);
    FMarkers.clear();
    FProcessedSQL = fresh.ParseSQL(FSQL.Text(), true, &FMarkers);
    fresh.AssignValues(*FParams);
    FParams->MoveFrom(fresh);
    FSQLChanged = false;
}

TODBCHandle TODBCCustomStatement::AllocateHandle(bool staticCursor) {
    SQLHDBC connection = GetConnectionHandle();
    if (!connection)
        throw EDatabaseError("Connection property not assigned");
    TODBCHandle handle = TODBCHandle::Allocate(SQL_HANDLE_STMT, connection, SQL_HANDLE_DBC);
    if (staticCursor)
        CheckODBC(ODBC().SQLSetStmtAttr(handle.Get(), SQL_ATTR_CURSOR_TYPE,
                                        reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), SQL_IS_UINTEGER),
                  SQL_HANDLE_STMT, handle.Get());
    FHandleConnection = connection;
    return handle;
}

TODBCConnection* TODBCCustomStatement::RowByRowConnection() {
    TODBCConnection* connection = StatementConnection();
    return connection && connection->RowByRowReads() ? connection : nullptr;
}

// A driver that reads row by row would run any text it takes for a query
// (a WITH ... INSERT, a PRAGMA) only as its rows are fetched. Only a SELECT
// is left to read so; any other text gets a static cursor, which the driver
// runs whole and at once, and so does a SELECT without parameters found to
// have a computed column (see InternalPrepare).
bool TODBCCustomStatement::StaticCursorFor(const std::string& text) {
    const TDriverTraits& driver = DriverOrUnknown(GetDriver());
    return RowByRowConnection() && driver.RowByRow && (!driver.RowByRow->Select(text) || text == FComputedColumnsSQL);
}

TODBCHandle TODBCCustomStatement::HandleFor(bool staticCursor) {
    if (FStmtHandle && FHandleStatic == staticCursor)
        return std::move(FStmtHandle);
    return AllocateHandle(staticCursor);  // the cursor type is set before anything is prepared
}

void TODBCCustomStatement::SetPrepared(bool value) {
    DropStaleHandle();
    if (value == FPrepared) {
        if (!value)
            ReleaseHandle();
        return;
    }
    if (IsCursorOpen())
        throw EDatabaseError("Cannot perform this operation on an open cursor");
    if (value) {
        InternalPrepare();
    } else {
        InternalUnprepare();
        ReleaseHandle();
    }
}

// The markers of the SQL become parameters; values already given to
// parameters of the same names are kept.
void TODBCCustomStatement::ProcessSQL() {
    if (!FSQLChanged && ParamsBinded)
        return;
    Close();
    InternalUnprepare(true);
    if (ParamCheck) {
        ParseIntoParams();
    } else {
        FProcessedSQL = FSQL.Text();
        FMarkers.clear();
        FSQLChanged = false;
    }
}

void TODBCCustomStatement::InternalPrepare() {
    ParamsBinded = false;
    ProcessSQL();
    const std::string trimmed = Trim(FProcessedSQL);
    if (trimmed.empty())
        throw EDatabaseError("There are not statements to run");
    if (trimmed == "SQL_NO_UNIQUE_KEY")
        throw EDatabaseError("Insufficient key column information for updating or refreshing");
    const bool describe = ParamCheck && GetConnectionHandle();
    if (FStmtHandle && FHandleReusable && FHandleSQL == FProcessedSQL && FHandleDescribed == describe) {
        // The handle holds this very text prepared: it runs again as it is.
        if (describe)
            ApplyParamDescriptions();
        FPrepared = true;
        return;
    }
    ForgetResultColumns();
    try {
        // Prepared and described on a local handle first: a failure frees it.
        bool staticCursor = StaticCursorFor(FProcessedSQL);
        TODBCHandle handle = HandleFor(staticCursor);
        FHandleSQL.clear();
        PrepareText(handle.Get());
        // A computed column is typed by the driver from its first row only
        // when it reads the result whole: a SELECT with one never reads row
        // by row. Its parameters stay bound, and without any its handle gets
        // a static cursor.
        FComputedColumns = !staticCursor && RowByRowConnection() && !ResultColumnsFromTables(handle.Get());
        if (FComputedColumns && FParams->Count() == 0) {
            FComputedColumnsSQL = FProcessedSQL;
            handle = AllocateHandle(true);
            PrepareText(handle.Get());
            staticCursor = true;
        }
        FParamDescriptions.clear();
        if (describe) {
            DescribeParams(handle.Get());
            ApplyParamDescriptions();
        }
        FStmtHandle = std::move(handle);
        FHandleStatic = staticCursor;
        FHandleSQL = FProcessedSQL;
        FHandleDescribed = describe;
        FHandleReusable = true;
        FCheckResultTypes = DriverOrUnknown(GetDriver()).ResultTypesFixedByFirstRow;
        FPrepared = true;
    } catch (EODBCError& error) {
        error.SetOriginalSQL(FSQL);
        error.SetProcessedSQL(TStringList(FProcessedSQL));
        throw;
    }
}

void TODBCCustomStatement::PrepareText(SQLHSTMT handle) {
    std::string text = FProcessedSQL;
    CheckODBC(ODBC().SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS), SQL_HANDLE_STMT, handle);
    FPrepareCounter = FPrepareCounter + 1 >= std::numeric_limits<std::int32_t>::max() ? 0 : FPrepareCounter + 1;
    if (SQLMonitor().HooksRegistered() > 0)
        SQLMonitor().LogSQL(this, TSQLMonitorAction::mPrepare, FProcessedSQL, FSQL.Text());
}

void TODBCCustomStatement::DescribeParams(SQLHSTMT handle) {
    SQLSMALLINT count = 0;
    CheckODBC(ODBC().SQLNumParams(handle, &count), SQL_HANDLE_STMT, handle);
    const bool monitored = SQLMonitor().HooksRegistered() > 0;
    if (count != FParams->Count() && monitored)
        SQLMonitor().LogSQL(this, TSQLMonitorAction::mWarning, FProcessedSQL,
                            "SQLDescribeParam error : Invalid param count." + FSQL.Text());
    FParamDescriptions.assign(static_cast<size_t>(FParams->Count()), {});
    if (DriverOrUnknown(GetDriver()).KeepsParamTypes)
        return;  // each parameter keeps the type of its value
    for (int i = 0; i < FParams->Count(); ++i) {
        TParamDescription& description = FParamDescriptions[static_cast<size_t>(i)];
        SQLSMALLINT nullable = 0;
        SQLRETURN rc = ODBC().SQLDescribeParam(handle, static_cast<SQLUSMALLINT>(i + 1), &description.Type,
                                               &description.Size, &description.Digits, &nullable);
        description.Described = rc == SQL_SUCCESS;
        if (!description.Described && monitored)
            SQLMonitor().LogSQL(this, TSQLMonitorAction::mWarning, FProcessedSQL,
                                FormatFixed("SQLDescribeParam error on param nº %d ( %s) \n\r%s",
                                            {i + 1, (*FParams)[i].Name(), GetDiagText(SQL_HANDLE_STMT, handle, rc)}) +
                                    "\n\rSQL:\n\r" + FSQL.Text());
    }
}

bool TODBCCustomStatement::ResultColumnsFromTables(SQLHSTMT handle) {
    SQLSMALLINT count = 0;
    if (!ODBCSucceeded(ODBC().SQLNumResultCols(handle, &count)))
        return false;
    for (int column = 1; column <= count; ++column) {
        SQLCHAR table[256] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN rc = ODBC().SQLColAttribute(handle, static_cast<SQLUSMALLINT>(column),
                                                    SQL_DESC_BASE_TABLE_NAME, table, sizeof table, &length, nullptr);
        if (!ODBCSucceeded(rc) || table[0] == 0)
            return false;
    }
    return true;
}

void TODBCCustomStatement::ApplyParamDescriptions() {
    for (int i = 0; i < FParams->Count(); ++i) {
        TODBCParam& param = (*FParams)[i];
        if (param.IsNull())
            param.Clear();
        param.Driver = GetDriver();
        if (DriverOrUnknown(GetDriver()).KeepsParamTypes)
            continue;
        const auto index = static_cast<size_t>(i);
        if (index < FParamDescriptions.size() && FParamDescriptions[index].Described) {
            const TParamDescription& description = FParamDescriptions[index];
            const SQLSMALLINT type = CorrectSQLType(DriverOrUnknown(GetDriver()), description.Type, description.Size);
            param.SetDataType(FieldTypeForSQLType(type, description.Size));
            param.SetColumnSize(description.Size);
            param.SetDecimalDigits(description.Digits);
            if (param.IsNull())
                param.SetDataLength(BufferSizeForSQLType(type, description.Size));
            param.SetDynamicLength(param.IsBlob());
        }
        param.SetParamType(ptInput);
    }
}

void TODBCCustomStatement::InternalUnprepare(bool keepParams) {
    if (FStmtHandle)
        ODBC().SQLFreeStmt(FStmtHandle.Get(), SQL_RESET_PARAMS);
    ParamsBinded = false;
    if (!keepParams)
        FParams->Clear();
    FPrepared = false;
}

void TODBCCustomStatement::ReleaseHandle() {
    if (IsCursorOpen())
        return;
    FStmtHandle.Reset();
    FHandleSQL.clear();
    ForgetResultColumns();
}

void TODBCCustomStatement::BindParam(int number) {
    TODBCParam& param = (*FParams)[number - 1];
    const TParamBinding binding = ParamBinding(param, DriverOrUnknown(GetDriver()));
    const SQLSMALLINT direction = ParamTypeToODBC(param.ParamType());
    // The token SQLParamData hands back for a value sent in pieces is the position.
    SQLPOINTER pointer = binding.AtExecution ? reinterpret_cast<SQLPOINTER>(static_cast<std::intptr_t>(number - 1))
                                             : param.Data();
    SQLLEN bufferLength = param.DataLength();
    try {
        Check(ODBC().SQLBindParameter(FStmtHandle.Get(), static_cast<SQLUSMALLINT>(number), direction, binding.CType,
                                      binding.SQLType, binding.Size, binding.Digits, pointer, bufferLength,
                                      param.IndicatorPtr()));
        param.SetBound(true);
    } catch (EODBCError& error) {
        error.SetOriginalSQL(FSQL);
        error.SetProcessedSQL(TStringList(FProcessedSQL));
        throw EODBCError(error,
                         FormatFixed("%s\n\r on Param : %s , CType : %d , SQLType : %d, ColDef %d, Scale : %d, ValueMax : %d ",
                                {error.Message(), param.Name(), binding.CType, binding.SQLType, binding.Size,
                                 binding.Digits, bufferLength}));
    }
}

void TODBCCustomStatement::PutDataAtExecution() {
    FLastPutDataPieces = 0;
    for (;;) {
        SQLPOINTER token = nullptr;
        SQLRETURN rc = ODBC().SQLParamData(FStmtHandle.Get(), &token);
        if (rc != SQL_NEED_DATA) {
            if (rc != SQL_NO_DATA)
                Check(rc);
            return;
        }
        TODBCParam* param = nullptr;
        const auto position = reinterpret_cast<std::intptr_t>(token);
        if (position >= 0 && position < FParams->Count()) {
            param = &(*FParams)[static_cast<int>(position)];
        } else {
            for (int i = 0; i < FParams->Count() && !param; ++i)
                if ((*FParams)[i].Data() == token)
                    param = &(*FParams)[i];
        }
        if (!param)
            throw Exception("Error Setting data for blob");
        const auto* bytes = static_cast<unsigned char*>(param->Data());
        const SQLLEN length = param->TransferLength();
        static unsigned char empty = 0;
        SQLLEN sent = 0;
        do {
            const SQLLEN piece = std::min(PutDataPieceSize, length - sent);
            Check(ODBC().SQLPutData(FStmtHandle.Get(), length > 0 ? const_cast<unsigned char*>(bytes + sent) : &empty,
                                    piece));
            ++FLastPutDataPieces;
            sent += piece;
        } while (sent < length);
    }
}

std::string TODBCCustomStatement::MonitorName() const {
    if (OwnerName.empty() && OwnerClass.empty())
        return {};
    return "Name : " + OwnerName + " (" + OwnerClass + ")   ";
}

void TODBCCustomStatement::Decorate(EODBCError& error, bool withValues) const {
    error.SetOriginalSQL(FSQL);
    error.SetProcessedSQL(TStringList(FProcessedSQL));
    if (!withValues)
        return;
    std::string info = "\n";
    if (FParams->Count() > 0) {
        info += "Params : \n";
        for (int i = 0; i < FParams->Count(); ++i)
            info += (*FParams)[i].Name() + "=" + ValueText((*FParams)[i]) + "\n";
    }
    // Columns kept from an earlier run hold that run's values: only an open
    // cursor's are this run's.
    const TODBCColumns& columns = FCursor->Columns();
    if (FCursor->Active() && columns.Count() > 1) {
        info += "Fields : \n";
        for (int i = 1; i < columns.Count(); ++i)
            info += columns[i].Name() + "=" + ValueText(columns[i]) + "\n";
    }
    error.SetAdditionalInfo(TStringList(info));
}

void TODBCCustomStatement::ShareSameNamedValues() {
    for (int i = 0; i < FParams->Count(); ++i) {
        const TODBCParam& first = (*FParams)[i];
        for (int j = i + 1; j < FParams->Count(); ++j) {
            TODBCParam& later = (*FParams)[j];
            if (!SameText(first.Name(), later.Name()))
                continue;
            if (first.IsNull() && first.DataType() != ftUnknown)
                later.SetDataType(first.DataType());
            later.SetAsVariant(first.AsVariant());
        }
    }
}

// The driver reads a query row by row on a connection in auto-commit mode
// when it has no parameters and no other statement reads so. A query with
// parameters gets them written into its text when that other condition
// holds too (the parameters otherwise stay bound); a query without any is
// taken to read so whatever the others do, so that a transaction is never
// started under it.
void TODBCCustomStatement::PlanRowByRow() {
    FRowByRow = false;
    FLiteralSQL.clear();
    TODBCConnection* connection = RowByRowConnection();
    if (!connection || FHandleStatic || FComputedColumns || connection->InTransaction())
        return;
    if (FParams->Count() == 0) {
        FRowByRow = true;
        return;
    }
    if (connection->RowByRowReader())  // another one: this statement's cursor is closed
        return;
    FRowByRow = WriteParamLiterals(FProcessedSQL, FMarkers, *FParams, DriverOrUnknown(GetDriver()), FLiteralSQL);
}

void TODBCCustomStatement::PrepareAgain() {
    ForgetResultColumns();
    if (!FStmtHandle)
        FStmtHandle = AllocateHandle(FHandleStatic);
    PrepareText(FStmtHandle.Get());
    FHandleSQL = FProcessedSQL;
    FHandleReusable = true;
    FCheckResultTypes = DriverOrUnknown(GetDriver()).ResultTypesFixedByFirstRow;
}

SQLRETURN TODBCCustomStatement::ExecutePrepared() {
    if (FHandleSQL != FProcessedSQL)
        PrepareAgain();
    if (FParams->Count() > 0) {
        for (int n = 1; n <= FParams->Count(); ++n)
            BindParam(n);
        ParamsBinded = true;
    }
    return ExecuteInterruptibly(StatementConnection(), FStmtHandle.Get(),
                                [this] { return ODBC().SQLExecute(FStmtHandle.Get()); });
}

// Runs FLiteralSQL on the statement's handle, which then holds no prepared
// text; its columns are described anew.
SQLRETURN TODBCCustomStatement::ExecuteLiteralSQL() {
    ForgetResultColumns();
    ODBC().SQLFreeStmt(FStmtHandle.Get(), SQL_RESET_PARAMS);
    ParamsBinded = false;
    FHandleSQL.clear();
    FCheckResultTypes = false;
    std::string text = FLiteralSQL;
    return ExecuteInterruptibly(StatementConnection(), FStmtHandle.Get(), [&] {
        return ODBC().SQLExecDirect(FStmtHandle.Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    });
}

void TODBCCustomStatement::Execute() {
    const auto start = std::chrono::steady_clock::now();
    DropStaleHandle();
    if (IsCursorOpen())
        throw EDatabaseError("Cannot perform this operation on an open cursor");
    if (!FPrepared)
        Prepare();
    try {
        ShareSameNamedValues();
        PlanRowByRow();
        const bool literal = !FLiteralSQL.empty();
        FOpenCounter = FOpenCounter + 1 >= std::numeric_limits<std::int32_t>::max() ? 0 : FOpenCounter + 1;
        FLastPutDataPieces = 0;
        SQLRETURN rc = literal ? ExecuteLiteralSQL() : ExecutePrepared();
        // Information messages before the result (row counts, prints) are
        // passed over; a result with columns is kept even with a warning.
        while (rc == SQL_SUCCESS_WITH_INFO) {
            SQLSMALLINT columns = 0;
            if (ODBCSucceeded(ODBC().SQLNumResultCols(FStmtHandle.Get(), &columns)) && columns > 0)
                break;
            rc = ODBC().SQLMoreResults(FStmtHandle.Get());
        }
        if (rc == SQL_NEED_DATA)
            PutDataAtExecution();
        else if (rc != SQL_NO_DATA)
            Check(rc);
        if (std::exchange(FDescribeResult, false))
            FCursor->Init(FStmtHandle.Get());
        if (FCursor->ColumnCount() > 0)
            FCursor->Open();
        if (std::exchange(FCheckResultTypes, false))
            FHandleReusable = ResultColumnsFromTables(FStmtHandle.Get());
        if (SQLMonitor().HooksRegistered() > 0) {
            const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
            std::string text = MonitorName() + "Execution Time : " + std::to_string(std::llround(elapsed.count())) +
                               " ms\n";
            SQLLEN rows = -1;
            if (ODBCSucceeded(ODBC().SQLRowCount(FStmtHandle.Get(), &rows)) && rows >= 0)
                text += "RowsAffected : " + std::to_string(rows) + "\n";
            SQLMonitor().LogSQL(this, TSQLMonitorAction::mExecute, literal ? FLiteralSQL : FProcessedSQL,
                                text + "\n" + FSQL.Text());
        }
    } catch (EODBCError& error) {
        FRowByRow = false;
        const std::string& sent = FLiteralSQL.empty() ? FProcessedSQL : FLiteralSQL;
        if (SQLMonitor().HooksRegistered() > 0)
            SQLMonitor().LogSQL(this, TSQLMonitorAction::mExecute, sent,
                                MonitorName() + "\n\rError message :" + error.Message() + "\n\n" + FSQL.Text());
        if (error.RetCode() == SQL_NO_DATA)
            return;
        Decorate(error, true);
        error.SetProcessedSQL(TStringList(sent));
        throw;
    }
}

void TODBCCustomStatement::ExecuteImediate() {
    DropStaleHandle();
    std::string text = FSQL.Text();
    // A prepared statement keeps its handle: the text runs on a handle of its
    // own, freed when done. Otherwise the statement's handle (a new one kept
    // only when the text ran) stays for RowsAffected.
    const bool ownHandle = FPrepared || IsCursorOpen();
    if (!ownHandle) {
        ForgetResultColumns();  // what the handle held prepared gives way to this text
        FHandleSQL.clear();
    }
    const bool staticCursor = StaticCursorFor(text);
    TODBCHandle handle = ownHandle ? AllocateHandle(staticCursor) : HandleFor(staticCursor);
    SQLRETURN rc = ExecuteInterruptibly(StatementConnection(), handle.Get(), [&] {
        return ODBC().SQLExecDirect(handle.Get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    });
    try {
        if (rc != SQL_NO_DATA)
            CheckODBC(rc, SQL_HANDLE_STMT, handle.Get());
    } catch (EODBCError& error) {
        error.SetOriginalSQL(FSQL);
        error.SetProcessedSQL(FSQL);
        throw;
    }
    if (!ownHandle) {
        ODBC().SQLFreeStmt(handle.Get(), SQL_CLOSE);
        FStmtHandle = std::move(handle);
        FHandleStatic = staticCursor;
    }
}

bool TODBCCustomStatement::ReadingRowByRow() const { return FRowByRow && FCursor->Active() && !FCursor->Eof(); }

std::string TODBCCustomStatement::Description() const {
    const std::string text = Trim(FSQL.Text());
    const std::string start = Utf8Copy(text, 0, 60);
    std::string description = "the statement \"" + start + (start.size() < text.size() ? "...\"" : "\"");
    if (!OwnerName.empty())
        description += " (" + OwnerClass + " " + OwnerName + ")";
    return description;
}

// The result columns stay bound: executed again, the handle fills them.
void TODBCCustomStatement::Close() {
    DropStaleHandle();
    if (IsCursorOpen())
        FCursor->Close();
    else if (FStmtHandle)
        ODBC().SQLFreeStmt(FStmtHandle.Get(), SQL_CLOSE);
}

SQLLEN TODBCCustomStatement::RowsAffected() const {
    if (!FStmtHandle)
        return 0;
    SQLLEN rows = 0;
    if (!ODBCSucceeded(ODBC().SQLRowCount(FStmtHandle.Get(), &rows)))
        return 0;
    return rows;
}

void TODBCCustomStatement::GetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                        SQLINTEGER* stringLength) {
    if (!FPrepared)
        throw EDatabaseError("Cannot perform this operation on unprepared statement");
    Check(ODBC().SQLGetStmtAttr(FStmtHandle.Get(), attribute, value, bufferLength, stringLength));
}

void TODBCCustomStatement::SetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) {
    if (!FPrepared)
        throw EDatabaseError("Cannot perform this operation on unprepared statement");
    Check(ODBC().SQLSetStmtAttr(FStmtHandle.Get(), attribute, value, stringLength));
}

// ---------------------------------------------------------------- TODBCStatement

TODBCStatement::TODBCStatement(TODBCConnection* connection) { SetConnection(connection); }

// The stale check here: the base destructor can no longer ask HandleStale.
TODBCStatement::~TODBCStatement() {
    DropStaleHandle();
    FCursor->Close();
    FStmtHandle.Reset();
    if (FConnection)
        FConnection->UnRegisterStatement(this);
}

void TODBCStatement::SetConnection(TODBCConnection* connection) {
    if (connection == FConnection)
        return;
    DropStaleHandle();
    Close();
    InternalUnprepare(true);
    ReleaseHandle();
    if (FConnection)
        FConnection->UnRegisterStatement(this);
    FConnection = connection;
    Driver = nullptr;
    FParams->Driver = nullptr;
    FCursor->Driver = nullptr;
    if (FConnection)
        FConnection->RegisterStatement(this);
}

void TODBCStatement::CloseClient() {
    DropStaleHandle();
    Close();
    InternalUnprepare(true);
    ReleaseHandle();
}

void TODBCStatement::ConnectionDestroyed() {
    // SQLDisconnect freed the handle with the connection.
    AbandonHandle();
    FConnection = nullptr;
}

bool TODBCStatement::HandleStale() const {
    return !FConnection || FConnection->Handle() != FHandleConnection;
}

SQLHDBC TODBCStatement::GetConnectionHandle() {
    if (!FConnection)
        return nullptr;
    if (!FConnection->Connected())
        FConnection->Open();
    return FConnection->Handle();
}

const TDriverTraits* TODBCStatement::ConnectionDriver() {
    return FConnection && FConnection->Connected() ? &FConnection->Driver() : nullptr;
}


void TODBCStatement::InternalPrepare() {
    if (!FConnection)
        throw EDatabaseError("Connection property not assigned");
    TODBCCustomStatement::InternalPrepare();
}

}  // namespace brevan
