/*
 * Manages one ODBC connection handle: connecting through SQLDriverConnect with the parameter
 * lines, an optional login prompt and a login timeout, learning the DBMS and the driver traits,
 * running transactions through the auto-commit attribute, and keeping registries of the statements
 * and datasets that must be closed before disconnecting. SetConnected drives DoConnect and
 * DoDisconnect between the Before/After callbacks. FConnectionLock is taken again by nested calls
 * on the same thread (SetConnected then DoConnect, StartTransaction then SetAttribute), so it is
 * re-entered rather than waited on. Connection and environment know each other: the constructor
 * attaches, the destructor detaches, and EnvironmentDestroyed clears the pointer.
 */
#include "XALDAC/ODBCConnection.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "XALDAC/DACLog.h"
#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCEnvironment.h"
#include "XALDAC/ODBCError.h"
#include "XALDAC/ODBCUtils.h"
#include "rtl/StrUtils.h"

namespace brevan {

namespace {

// Text results of SQLGetInfo and SQLGetConnectAttr: 128 characters and a NUL.
constexpr int InfoBufferSize = 129;
// The completed connection string. Larger than most drivers need, so that
// the string is never cut; a cut one is not stored (see DoConnect).
constexpr SQLSMALLINT CompletedBufferSize = 8192;

// A function-local static is built on first use, so setting the dialog does not depend on the
// order in which static objects are initialised.
TLoginDialog& LoginDialog() {
    static TLoginDialog dialog;
    return dialog;
}

std::string FileNamePart(const std::string& path) {
    // Only the file name is shown at login: "dir/sales.dsn" gives "sales.dsn".
    return std::filesystem::path(path).filename().string();
}

}  // namespace

void SetLoginDialog(TLoginDialog dialog) {
    LoginDialog() = std::move(dialog);
}

const char* TableTypeFilter(TODBCTableType tableType) {
    switch (tableType) {
    case ttTable: return "TABLE";
    case ttView: return "VIEW";
    case ttSystemTable: return "SYSTEM TABLE";
    case ttGlobalTemporary: return "GLOBAL TEMPORARY";
    case ttLocalTemporary: return "LOCAL TEMPORARY";
    case ttAlias: return "ALIAS";
    case ttSynonym: return "SYNONYM";
    // ttAny falls out of the switch to the comma-separated list naming all seven types.
    case ttAny: break;
    }
    return "TABLE,VIEW,SYSTEM TABLE,GLOBAL TEMPORARY,LOCAL TEMPORARY,ALIAS,SYNONYM";
}

TODBCConnection::TODBCConnection(TODBCEnvironment* environment) {
    // A null environment means the default one.
    FEnvironment = environment ? environment : &DefaultEnvironment();
    FEnvironment->AttachConnection(this);
}

TODBCConnection::~TODBCConnection() {
    // The lock is held throughout so no other thread uses the handle while it goes.
    TLockGuard lock(FConnectionLock);
    // The handle goes with this object whatever the driver says.
    DACLogFailure("Closing a connection", [this] { Close(); });
    if (FConHandle) {
        ODBC().SQLDisconnect(FConHandle.Get());
        FConHandle.Reset();
    }
    // Clients learn of the end only once the handle is gone.
    DetachClients();
    if (FEnvironment)
        FEnvironment->DetachConnection(this);
}

void TODBCConnection::DetachClients() {
    // Take empties both registries first, so a client that unregisters during ConnectionDestroyed
    // finds nothing to remove.
    std::vector<TODBCConnectionClient*> clients = FStatements.Take();
    const std::vector<TODBCConnectionClient*> dataSets = FDataSets.Take();
    clients.insert(clients.end(), dataSets.begin(), dataSets.end());
    for (TODBCConnectionClient* client : clients)
        client->ConnectionDestroyed();
}

void TODBCConnection::EnvironmentDestroyed() {
    TLockGuard lock(FConnectionLock);
    FEnvironment = nullptr;
}

void TODBCConnection::CheckActive() const {
    if (!Connected())
        throw EDatabaseError("Cannot perform this operation on a closed connection");
}

void TODBCConnection::CheckInactive() const {
    if (Connected())
        throw EDatabaseError("Cannot perform this operation on an open connection");
}

void TODBCConnection::Check(SQLRETURN retCode) const {
    // Throws with the diagnostics of the connection handle when retCode is a failure.
    CheckODBC(retCode, SQL_HANDLE_DBC, FConHandle.Get());
}

void TODBCConnection::SetConnected(bool value) {
    TLockGuard lock(FConnectionLock);
    // Nothing happens when the state already matches, so no callback fires twice.
    if (value == Connected())
        return;
    if (value) {
        // A throwing Before callback stops the change before the handle is touched.
        if (BeforeConnect)
            BeforeConnect(*this);
        DoConnect();
        if (AfterConnect)
            AfterConnect(*this);
    } else {
        if (BeforeDisconnect)
            BeforeDisconnect(*this);
        DoDisconnect();
        if (AfterDisconnect)
            AfterDisconnect(*this);
    }
}

void TODBCConnection::SetEnvironment(TODBCEnvironment* environment) {
    TLockGuard lock(FConnectionLock);
    // The environment can only change while disconnected.
    CheckInactive();
    if (environment == FEnvironment)
        return;
    if (FEnvironment)
        FEnvironment->DetachConnection(this);
    FEnvironment = environment;
    if (FEnvironment)
        FEnvironment->AttachConnection(this);
}

void TODBCConnection::SetParams(const TStringList& params) {
    TLockGuard lock(FConnectionLock);
    CheckInactive();
    FParams = params;
}

void TODBCConnection::SetLoginTimeOut(SQLINTEGER value) {
    TLockGuard lock(FConnectionLock);
    CheckInactive();
    FLoginTimeOut = value;
    FLoginTimeOutUpdated = true;
}

void TODBCConnection::SetKeepConnection(bool value) {
    if (value == FKeepConnection)
        return;
    FKeepConnection = value;
    // Switching keeping off may close an unused connection at once.
    CheckIdle();
}

// A connection that need not be kept is closed when nothing uses it.
void TODBCConnection::CheckIdle() {
    TLockGuard lock(FConnectionLock);
    // Kept, closed and mid-transaction connections stay as they are; any active dataset keeps it
    // open too. Statements are not checked here.
    if (FKeepConnection || !Connected() || InTransaction())
        return;
    for (TODBCConnectionClient* dataSet : FDataSets.Items())
        if (dataSet->ClientActive())
            return;
    Close();
}

void TODBCConnection::AskLogin(TStringList& lines) {
    // The name shown at login: DSN, else the file name of FILEDSN.
    std::string dataSourceName = Trim(lines.Values("DSN"));
    if (dataSourceName.empty())
        dataSourceName = FileNamePart(Trim(lines.Values("FILEDSN")));
    std::string userName = lines.Values("UID");
    std::string password = lines.Values("PWD");
    if (OnLogin) {
        OnLogin(*this, userName, password);
        return;
    }
    // Without a dialog, or when it answers false, the connect is cancelled with an error.
    const TLoginDialog& dialog = LoginDialog();
    if (!dialog || !dialog(dataSourceName, userName, password))
        throw EDatabaseError("Operation cancelled at user's request");
    lines.SetValue("UID", userName);
    lines.SetValue("PWD", password);
}

void TODBCConnection::DoConnect() {
    TLockGuard lock(FConnectionLock);
    if (!FEnvironment)
        throw EDatabaseError("Environment property required for this operation");
    if (!FEnvironment->Active())
        FEnvironment->Open();
    // A copy: FParams changes only after a successful connect.
    TStringList lines = FParams;
    if (LoginPrompt)
        AskLogin(lines);

    // The handle stays local until SQLDriverConnect succeeds, so FConHandle is only set for a live
    // link.
    TODBCHandle handle = TODBCHandle::Allocate(SQL_HANDLE_DBC, FEnvironment->Handle(), SQL_HANDLE_ENV);
    // A server that takes the connection and never answers ends the login
    // after this long instead of holding the run for good.
    if (FLoginTimeOut > 0)
        CheckODBC(ODBC().SQLSetConnectAttr(handle.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(FLoginTimeOut)),
                                           SQL_IS_UINTEGER),
                  SQL_HANDLE_DBC, handle.Get());
    std::string connectionString = ToAnsi(ConnectionString(lines, BracedConnectionValues));
    // One byte past the length given to the driver stays zero, so the buffer always reads as a
    // terminated string.
    std::vector<SQLCHAR> completed(CompletedBufferSize + 1, 0);
    SQLSMALLINT completedLength = 0;
    CheckODBC(ODBC().SQLDriverConnect(handle.Get(), nullptr,
                                      reinterpret_cast<SQLCHAR*>(connectionString.data()), SQL_NTS,
                                      completed.data(), CompletedBufferSize, &completedLength,
                                      static_cast<SQLUSMALLINT>(DriverCompletion)),
              SQL_HANDLE_DBC, handle.Get());

    // From here on a failure frees the handle (and with it the link).
    FConHandle = std::move(handle);
    try {
        // The DBMS kind comes first because the driver type is looked up with it.
        FDBMSKind = DBMSKindFromName(GetInfoText(SQL_DBMS_NAME));
        FDriver = &DriverTraits(DriverTypeFromFileName(GetInfoText(SQL_DRIVER_NAME), FDBMSKind));
        SetDriverAttributes();
    } catch (...) {
        // Any failure after connecting disconnects and resets the driver and DBMS kind, leaving
        // the object disconnected before the error goes on.
        ODBC().SQLDisconnect(FConHandle.Get());
        FConHandle.Reset();
        FDriver = &UnknownDriver();
        FDBMSKind = TDBMSKind::Unspecified;
        throw;
    }
    // A completed string that did not fit would be cut in the middle of a
    // value, and one that holds a braced value would be split inside it: the
    // lines that connected are kept instead.
    if (completedLength < CompletedBufferSize && connectionString == ToAnsi(JoinParams(lines)))
        SplitParams(reinterpret_cast<const char*>(completed.data()), FParams);
    else
        FParams = lines;
    // Runs on whichever lines were stored, completed or as connected.
    KeepDriverLine(lines, FParams);
    // Row-by-row reading needs both the trait and its Enabled check on the stored parameters.
    FRowByRow = FDriver->RowByRow && FDriver->RowByRow->Enabled(FParams);
}

// Some drivers (SQLite) complete a DRIVER= string into one that names neither
// a driver nor a data source ("DSN=;Database=..."), which cannot connect
// again. The DRIVER line that connected then takes the place of the empty DSN.
void TODBCConnection::KeepDriverLine(const TStringList& connected, TStringList& completed) {
    std::string driver = connected.Values("DRIVER");
    // Nothing changes when no DRIVER line connected or the completed lines already name a driver,
    // DSN or FILEDSN.
    if (driver.empty() || !completed.Values("DRIVER").empty() || !Trim(completed.Values("DSN")).empty() ||
        !Trim(completed.Values("FILEDSN")).empty())
        return;
    int dsn = completed.IndexOfName("DSN");
    if (dsn >= 0)
        completed.Delete(dsn);
    // Example: connected "DRIVER=d", completed "DSN=;Database=a.db" becomes
    // "DRIVER=d;Database=a.db" with the DRIVER line first.
    completed.Insert(0, "DRIVER=" + driver);
}

void TODBCConnection::SetDriverAttributes() {
    for (SQLINTEGER attribute : FDriver->ConnectAttributes)
        SetAttribute(attribute, reinterpret_cast<SQLPOINTER>(1), SQL_IS_INTEGER);
}

void TODBCConnection::DoDisconnect() {
    TLockGuard lock(FConnectionLock);
    // Disconnecting a closed connection does nothing.
    if (!Connected())
        return;
    // A rollback that fails (the server went away) must not keep a dead
    // connection open for ever: the link is still closed and the error raised.
    std::exception_ptr rollbackError;
    try {
        if (InTransaction())
            Rollback();
    } catch (const EODBCError&) {
        rollbackError = std::current_exception();
    }
    // Datasets and statements release their handles before SQLDisconnect, since some drivers
    // refuse to disconnect while one is allocated.
    CloseDataSets();
    CloseStatements();
    // The interrupt handle is a statement handle too, so it also goes before the disconnect.
    FInterruptHandle.Reset();
    Check(ODBC().SQLDisconnect(FConHandle.Get()));
    FConHandle.Reset();
    FRowByRow = false;
    FDriver = &UnknownDriver();
    FDBMSKind = TDBMSKind::Unspecified;
    if (rollbackError)
        std::rethrow_exception(rollbackError);
}

// Returns a callable that cancels the busy statement. Where the traits say a cancel closes the
// statement, the cancel goes instead to one idle statement handle, allocated on first need and
// reused until DoDisconnect frees it. The callable holds the raw handle, so it must not run after
// that.
std::function<void()> TODBCConnection::InterruptFor(SQLHSTMT busy) {
    TLockGuard lock(FConnectionLock);
    if (!FDriver->CancelClosesStatement)
        return [busy] { ODBC().SQLCancel(busy); };
    if (!FInterruptHandle)
        FInterruptHandle = TODBCHandle::Allocate(SQL_HANDLE_STMT, FConHandle.Get(), SQL_HANDLE_DBC);
    return [idle = FInterruptHandle.Get()] { ODBC().SQLCancel(idle); };
}

void TODBCConnection::GetInfo(SQLUSMALLINT infoType, SQLPOINTER infoValue, SQLSMALLINT bufferLength,
                              SQLSMALLINT* stringLength) {
    CheckActive();
    Check(ODBC().SQLGetInfo(FConHandle.Get(), infoType, infoValue, bufferLength, stringLength));
}

void TODBCConnection::GetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                   SQLINTEGER* stringLength) {
    CheckActive();
    Check(ODBC().SQLGetConnectAttr(FConHandle.Get(), attribute, value, bufferLength, stringLength));
}

void TODBCConnection::SetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) {
    CheckActive();
    // Only switching auto-commit off is checked; switching it on always passes.
    if (attribute == SQL_ATTR_AUTOCOMMIT && value == reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF))
        CheckNoRowByRowReader();
    Check(ODBC().SQLSetConnectAttr(FConHandle.Get(), attribute, value, stringLength));
}

std::string TODBCConnection::GetInfoText(SQLUSMALLINT infoType) {
    // The zeroed buffer makes the result empty when the driver writes nothing; longer text is cut
    // by the driver at 128 characters.
    SQLCHAR buffer[InfoBufferSize] = {};
    SQLSMALLINT length = 0;
    GetInfo(infoType, buffer, InfoBufferSize, &length);
    return reinterpret_cast<const char*>(buffer);
}

std::string TODBCConnection::DriverLib() {
    return GetInfoText(SQL_DRIVER_NAME);
}

std::string TODBCConnection::DBMSName() {
    return GetInfoText(SQL_DBMS_NAME);
}

std::string TODBCConnection::CatalogName() {
    SQLCHAR buffer[InfoBufferSize] = {};
    SQLINTEGER length = 0;
    GetAttribute(SQL_ATTR_CURRENT_CATALOG, buffer, InfoBufferSize, &length);
    return reinterpret_cast<const char*>(buffer);
}

std::string TODBCConnection::SchemaName() {
    // An empty schema term means the source has no schemas, and the name is then empty.
    if (GetInfoText(SQL_SCHEMA_TERM).empty())
        return {};
    std::string name = GetInfoText(SQL_USER_NAME);
    return FDriver->UpperCaseSchema ? UpperCase(name) : name;
}

char TODBCConnection::QuoteChar() {
    // ODBC returns a space when identifiers cannot be quoted; an empty answer gives '\0'.
    return GetInfoText(SQL_IDENTIFIER_QUOTE_CHAR).c_str()[0];
}

// cppcheck-suppress unusedFunction ; data-access interface member the ETL does not call yet
SQLINTEGER TODBCConnection::LoginTimeOut() {
    // Before connecting it returns the stored value; afterwards it asks the driver.
    if (!Connected())
        return FLoginTimeOut;
    SQLUINTEGER value = 0;
    GetAttribute(SQL_ATTR_LOGIN_TIMEOUT, &value, SQL_IS_UINTEGER, nullptr);
    return static_cast<SQLINTEGER>(value);
}

// cppcheck-suppress unusedFunction ; data-access interface member the ETL does not call yet
bool TODBCConnection::SQLDescribeParamSupported() {
    // ODBC answers this with "Y" or "N".
    return GetInfoText(SQL_DESCRIBE_PARAMETER) == "Y";
}

bool TODBCConnection::InTransaction() {
    TLockGuard lock(FConnectionLock);
    // No flag is kept: auto-commit off means in a transaction, and a closed connection never is.
    if (!Connected())
        return false;
    SQLUINTEGER autoCommit = SQL_AUTOCOMMIT_ON;
    GetAttribute(SQL_ATTR_AUTOCOMMIT, &autoCommit, SQL_IS_UINTEGER, nullptr);
    return autoCommit == SQL_AUTOCOMMIT_OFF;
}

void TODBCConnection::SetAutoCommit(bool on) {
    SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    // ODBC takes integer attributes in the pointer argument itself.
    SetAttribute(SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER);
}

TODBCConnectionClient* TODBCConnection::RowByRowReader() const {
    TLockGuard lock(FConnectionLock);
    // Without row-by-row reading on this connection no statement can be such a reader.
    if (!FRowByRow)
        return nullptr;
    for (TODBCConnectionClient* statement : FStatements.Items())
        if (statement->ReadingRowByRow())
            return statement;
    return nullptr;
}

// Switching auto-commit off would end a row-by-row read, whose next fetch
// then finds no more rows: a short result nobody notices. Refused instead.
void TODBCConnection::CheckNoRowByRowReader() const {
    if (const TODBCConnectionClient* reader = RowByRowReader())
        throw EDatabaseError("Cannot start a transaction while " + reader->ClientDescription() +
                             " reads its result row by row on this connection: close it first");
}

void TODBCConnection::StartTransaction() {
    TLockGuard lock(FConnectionLock);
    CheckActive();
    // The transaction lasts until Commit or Rollback turns auto-commit back on.
    SetAutoCommit(false);
}

void TODBCConnection::EndTransaction(SQLSMALLINT completionType) {
    TLockGuard lock(FConnectionLock);
    CheckActive();
    // If SQLEndTran fails it throws here and auto-commit stays off, so InTransaction stays true.
    Check(ODBC().SQLEndTran(SQL_HANDLE_DBC, FConHandle.Get(), completionType));
    SetAutoCommit(true);
}

void TODBCConnection::Commit() {
    EndTransaction(SQL_COMMIT);
}

void TODBCConnection::Rollback() {
    EndTransaction(SQL_ROLLBACK);
}

void TConnectionClients::Add(TODBCConnectionClient* client) {
    // A client already present is ignored; the index maps each client to its place in FItems.
    if (FIndex.try_emplace(client, FItems.size()).second)
        FItems.push_back(client);
}

void TConnectionClients::Remove(TODBCConnectionClient* client) {
    const auto found = FIndex.find(client);
    if (found == FIndex.end())
        return;
    const size_t at = found->second;
    FIndex.erase(found);
    // The last item fills the gap. Example: [a,b,c] less a gives [c,b] with c's index set to 0;
    // order is not kept.
    if (at + 1 < FItems.size()) {
        FItems[at] = FItems.back();
        FIndex[FItems[at]] = at;
    }
    FItems.pop_back();
}

std::vector<TODBCConnectionClient*> TConnectionClients::Take() {
    FIndex.clear();
    // Both parts are emptied together and the caller owns the old list.
    return std::exchange(FItems, {});
}

void TODBCConnection::RegisterStatement(TODBCConnectionClient* statement) {
    TLockGuard lock(FConnectionLock);
    FStatements.Add(statement);
}

void TODBCConnection::UnRegisterStatement(TODBCConnectionClient* statement) {
    TLockGuard lock(FConnectionLock);
    FStatements.Remove(statement);
}

int TODBCConnection::StatementCount() const {
    TLockGuard lock(FConnectionLock);
    return FStatements.Count();
}

TODBCConnectionClient* TODBCConnection::Statements(int index) const {
    TLockGuard lock(FConnectionLock);
    return FStatements.At(index);
}

void TODBCConnection::RegisterDataSet(TODBCConnectionClient* dataSet) {
    TLockGuard lock(FConnectionLock);
    FDataSets.Add(dataSet);
}

void TODBCConnection::UnRegisterDataSet(TODBCConnectionClient* dataSet) {
    TLockGuard lock(FConnectionLock);
    FDataSets.Remove(dataSet);
}

int TODBCConnection::DataSetCount() const {
    TLockGuard lock(FConnectionLock);
    return FDataSets.Count();
}

TODBCConnectionClient* TODBCConnection::DataSets(int index) const {
    TLockGuard lock(FConnectionLock);
    return FDataSets.At(index);
}

void TODBCConnection::CloseStatements() {
    TLockGuard lock(FConnectionLock);
    // Some drivers (SQLite) refuse to disconnect while a statement handle is
    // allocated: every statement closes its cursor and frees its handle first.
    const std::vector<TODBCConnectionClient*> statements = FStatements.Items();
    for (TODBCConnectionClient* statement : statements)
        statement->CloseClient();
}

void TODBCConnection::CloseDataSets() {
    TLockGuard lock(FConnectionLock);
    // A copy: closing a dataset may unregister it.
    const std::vector<TODBCConnectionClient*> dataSets = FDataSets.Items();
    for (TODBCConnectionClient* dataSet : dataSets)
        if (dataSet->ClientActive())
            dataSet->CloseClient();
}

namespace {

// A catalogue result read through two bound character columns.
struct TCatalogColumns {
    // 128 characters and a NUL, as for the info texts; longer names are cut by the driver.
    SQLCHAR Schema[InfoBufferSize] = {};
    SQLCHAR Name[InfoBufferSize] = {};
    SQLLEN SchemaIndicator = 0;
    SQLLEN NameIndicator = 0;

    void Bind(SQLHSTMT statement) {
        // In the SQLTables and SQLProcedures results, column 2 is the schema and column 3 the
        // name.
        CheckODBC(ODBC().SQLBindCol(statement, 2, SQL_C_CHAR, Schema, InfoBufferSize, &SchemaIndicator),
                  SQL_HANDLE_STMT, statement);
        CheckODBC(ODBC().SQLBindCol(statement, 3, SQL_C_CHAR, Name, InfoBufferSize, &NameIndicator),
                  SQL_HANDLE_STMT, statement);
    }
    static std::string Text(const SQLCHAR* buffer, SQLLEN indicator) {
        // A NULL column reads as an empty string.
        return indicator == SQL_NULL_DATA ? std::string() : reinterpret_cast<const char*>(buffer);
    }
    // Fetches the next row; false at the end.
    bool Fetch(SQLHSTMT statement) {
        // Cleared before each fetch so no previous row's text remains in the buffers.
        Schema[0] = Name[0] = 0;
        SQLRETURN rc = ODBC().SQLFetch(statement);
        if (rc == SQL_NO_DATA)
            return false;
        CheckODBC(rc, SQL_HANDLE_STMT, statement);
        return true;
    }
    std::string SchemaText() const { return Text(Schema, SchemaIndicator); }
    std::string NameText() const { return Text(Name, NameIndicator); }
};

SQLCHAR* PatternOrNull(std::string& text) {
    // An empty schema passes null, meaning every schema.
    return text.empty() ? nullptr : reinterpret_cast<SQLCHAR*>(text.data());
}

}  // namespace

void TODBCConnection::GetTableNames(TStringList& list, TODBCTableType tableType, const std::string& schema) {
    TLockGuard lock(FConnectionLock);
    list.Clear();
    CheckActive();
    TODBCHandle statement = TODBCHandle::Allocate(SQL_HANDLE_STMT, FConHandle.Get(), SQL_HANDLE_DBC);
    std::string schemaText = ToAnsi(schema);
    std::string typeText = TableTypeFilter(tableType);
    // Catalogue and table name are null (any); the type filter comes from TableTypeFilter.
    CheckODBC(ODBC().SQLTables(statement.Get(), nullptr, 0, PatternOrNull(schemaText), SQL_NTS, nullptr, 0,
                               reinterpret_cast<SQLCHAR*>(typeText.data()), SQL_NTS),
              SQL_HANDLE_STMT, statement.Get());
    TCatalogColumns columns;
    columns.Bind(statement.Get());
    while (columns.Fetch(statement.Get()))
        list.Add(columns.NameText());
}

void TODBCConnection::GetStoredProcNames(TStringList& list, const std::string& schema) {
    TLockGuard lock(FConnectionLock);
    list.Clear();
    CheckActive();
    TODBCHandle statement = TODBCHandle::Allocate(SQL_HANDLE_STMT, FConHandle.Get(), SQL_HANDLE_DBC);
    std::string schemaText = ToAnsi(schema);
    CheckODBC(ODBC().SQLProcedures(statement.Get(), nullptr, 0, PatternOrNull(schemaText), SQL_NTS, nullptr, 0),
              SQL_HANDLE_STMT, statement.Get());
    TCatalogColumns columns;
    columns.Bind(statement.Get());
    while (columns.Fetch(statement.Get())) {
        std::string schemaName = columns.SchemaText();
        // Example: schema "dbo" and name "p" give "dbo.p"; without a schema only "p".
        list.Add(schemaName.empty() ? columns.NameText() : schemaName + "." + columns.NameText());
    }
}

void TODBCConnection::GetDataSourceNames(TODBCDataSourceType dataSourceType, TStringList& list) {
    TLockGuard lock(FConnectionLock);
    // The lock guards the read of FEnvironment, which EnvironmentDestroyed may clear.
    if (!FEnvironment)
        throw EDatabaseError("Environment property required for this operation");
    FEnvironment->GetDataSourceNames(dataSourceType, list);
}

void TODBCConnection::GetDriverNames(TStringList& list) {
    TLockGuard lock(FConnectionLock);
    if (!FEnvironment)
        throw EDatabaseError("Environment property required for this operation");
    FEnvironment->GetDriverNames(list);
}

}  // namespace brevan
