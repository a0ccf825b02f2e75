// One ODBC connection, opened from key=value lines joined into a connection
// string. While open it knows its driver kind and database product, and keeps
// the statements and datasets attached to it.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "XALDAC/DriverTraits.h"
#include "XALDAC/ODBCDriverKind.h"
#include "XALDAC/ODBCEnvironment.h"
#include "XALDAC/ODBCHandle.h"
#include "rtl/Lock.h"
#include "rtl/StringList.h"

namespace brevan {

// Passed unchanged as the ODBC driver-completion argument.
enum class TDriverCompletion { dcNoPrompt = 0, dcComplete = 1, dcPrompt = 2, dcComplete_Required = 3 };
using enum TDriverCompletion;

enum class TODBCTableType {
    ttTable, ttView, ttSystemTable, ttGlobalTemporary, ttLocalTemporary, ttAlias, ttSynonym, ttAny
};
using enum TODBCTableType;

// The table-type filter text handed to SQLTables.
const char* TableTypeFilter(TODBCTableType tableType);

// A statement or dataset attached to a connection.
class TODBCConnectionClient {
public:
    virtual ~TODBCConnectionClient() = default;
    // An open cursor (statement) or a dataset in any state but inactive.
    virtual bool ClientActive() const = 0;
    // Closes the cursor or the dataset.
    virtual void CloseClient() = 0;
    // The connection goes away: forget it (it will not call back).
    virtual void ConnectionDestroyed() = 0;
    // Whether it reads a result row by row now (see TRowByRowReads), and
    // what it is, for messages.
    virtual bool ReadingRowByRow() const { return false; }
    virtual std::string ClientDescription() const { return "a statement"; }
};

// The clients of one kind a connection holds. Adding and removing one costs
// the same however many there are (a script may hold thousands); removing
// one moves the last into its place, so the order says nothing.
class TConnectionClients {
public:
    // Adds a client once; a second Add of it changes nothing.
    void Add(TODBCConnectionClient* client);
    void Remove(TODBCConnectionClient* client);
    int Count() const { return static_cast<int>(FItems.size()); }
    TODBCConnectionClient* At(int index) const { return FItems.at(static_cast<size_t>(index)); }
    const std::vector<TODBCConnectionClient*>& Items() const { return FItems; }
    // Empties the list, handing its clients over.
    std::vector<TODBCConnectionClient*> Take();

private:
    std::vector<TODBCConnectionClient*> FItems;
    std::unordered_map<const TODBCConnectionClient*, size_t> FIndex;
};

// Asks the operator for user name and password before connecting; false
// when cancelled. Installed by the user interface; without it there is no
// window and every request counts as cancelled, without blocking.
using TLoginDialog =
    std::function<bool(const std::string& dataSourceName, std::string& userName, std::string& password)>;
void SetLoginDialog(TLoginDialog dialog);

class TODBCConnection {
public:
    using TConnectionEvent = std::function<void(TODBCConnection& sender)>;
    using TLoginEvent =
        std::function<void(TODBCConnection& sender, const std::string& userName, const std::string& password)>;

    // Attaches to environment, or to the default environment when null.
    explicit TODBCConnection(TODBCEnvironment* environment = nullptr);
    // Closes, detaches every statement and dataset, leaves the environment.
    // A class that overrides DoDisconnect must Close in its own destructor.
    virtual ~TODBCConnection();
    TODBCConnection(const TODBCConnection&) = delete;
    TODBCConnection& operator=(const TODBCConnection&) = delete;

    // Open/close with the Before/After events.
    bool Connected() const { return static_cast<bool>(FConHandle); }
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    void Close() { SetConnected(false); }

    // The following may only change while closed.
    TODBCEnvironment* Environment() const { return FEnvironment; }
    void SetEnvironment(TODBCEnvironment* environment);
    // While open: the driver's completed connection string, one line per field.
    const TStringList& Params() const { return FParams; }
    void SetParams(const TStringList& params);
    // Seconds a login may take, passed to the driver at connect
    // (SQL_ATTR_LOGIN_TIMEOUT); 0: the driver's own.
    void SetLoginTimeOut(SQLINTEGER value);
    static constexpr SQLINTEGER DefaultLoginTimeOut = 15;
    SQLINTEGER LoginTimeOutSetting() const { return FLoginTimeOut; }

    TDriverCompletion DriverCompletion = dcNoPrompt;
    bool LoginPrompt = true;
    // The driver reads braced values of the connection string (a product
    // trait, set by the database before it connects).
    bool BracedConnectionValues = false;
    // Seconds a statement may run before it is cancelled; 0: no limit.
    int QueryTimeout = 0;
    bool KeepConnection() const { return FKeepConnection; }
    // Setting false closes an idle connection (see CheckIdle).
    void SetKeepConnection(bool value);

    TConnectionEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    TLoginEvent OnLogin;

    SQLHDBC Handle() const { return FConHandle.Get(); }

    // Thin wrappers of SQLGetInfo, SQLGetConnectAttr, SQLSetConnectAttr; need
    // an open connection.
    void GetInfo(SQLUSMALLINT infoType, SQLPOINTER infoValue, SQLSMALLINT bufferLength,
                 SQLSMALLINT* stringLength);
    void GetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                      SQLINTEGER* stringLength);
    void SetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);
    std::string GetInfoText(SQLUSMALLINT infoType);

    // Information of the open connection.
    std::string DriverLib();
    std::string DBMSName();
    std::string CatalogName();
    std::string SchemaName();
    char QuoteChar();
    // Read from the driver while open; the stored value while closed.
    SQLINTEGER LoginTimeOut();
    bool SQLDescribeParamSupported();
    // Recognised at connect; unspecified while closed.
    TODBCDrvType DriverType() const { return FDriver->Kind; }
    // The corrections of the driver, chosen at connect; none while closed.
    const TDriverTraits& Driver() const { return *FDriver; }
    // What interrupts the statement busy on this connection from another
    // thread (a stop of the run); made on the thread that runs it, before
    // the call that may block.
    std::function<void()> InterruptFor(SQLHSTMT busy);
    TDBMSKind DBMSKind() const { return FDBMSKind; }
    // Whether the driver reads forward-only SELECTs row by row on this
    // connection (see TRowByRowReads); false while closed.
    bool RowByRowReads() const { return FRowByRow; }
    // A registered statement that reads its result row by row now; null
    // when none does.
    TODBCConnectionClient* RowByRowReader() const;

    // Transactions are the auto-commit switch: InTransaction while it is off.
    // Switching it off (StartTransaction, or SetAttribute) is refused with
    // EDatabaseError while a statement reads its result row by row.
    bool InTransaction();
    void StartTransaction();
    void Commit();
    void Rollback();

    // Statements not owned by a dataset, and datasets.
    void RegisterStatement(TODBCConnectionClient* statement);
    void UnRegisterStatement(TODBCConnectionClient* statement);
    int StatementCount() const;
    TODBCConnectionClient* Statements(int index) const;
    void RegisterDataSet(TODBCConnectionClient* dataSet);
    void UnRegisterDataSet(TODBCConnectionClient* dataSet);
    int DataSetCount() const;
    TODBCConnectionClient* DataSets(int index) const;
    void CloseDataSets();
    void CloseStatements();

    // Catalogue lists; the list is cleared first.
    void GetTableNames(TStringList& list, TODBCTableType tableType, const std::string& schema = "");
    void GetStoredProcNames(TStringList& list, const std::string& schema = "");
    // The environment's lists (see TODBCEnvironment).
    void GetDataSourceNames(TODBCDataSourceType dataSourceType, TStringList& list);
    void GetDriverNames(TStringList& list);

    TReentrantLock& ODBCConnectionLock() const { return FConnectionLock; }

protected:
    virtual void DoConnect();
    virtual void DoDisconnect();
    void CheckActive() const;
    void CheckInactive() const;
    void Check(SQLRETURN retCode) const;

private:
    friend class TODBCEnvironment;
    void EnvironmentDestroyed();
    void AskLogin(TStringList& lines);
    void SetDriverAttributes();
    static void KeepDriverLine(const TStringList& connected, TStringList& completed);
    void SetAutoCommit(bool on);
    void CheckNoRowByRowReader() const;
    void EndTransaction(SQLSMALLINT completionType);
    void CheckIdle();
    void DetachClients();

    mutable TReentrantLock FConnectionLock;
    TODBCEnvironment* FEnvironment = nullptr;
    TODBCHandle FConHandle;
    TODBCHandle FInterruptHandle;  // the idle statement that interrupts the connection
    TStringList FParams;
    TConnectionClients FStatements;
    TConnectionClients FDataSets;
    bool FKeepConnection = true;
    SQLINTEGER FLoginTimeOut = DefaultLoginTimeOut;
    bool FLoginTimeOutUpdated = false;
    const TDriverTraits* FDriver = &UnknownDriver();
    TDBMSKind FDBMSKind = TDBMSKind::Unspecified;
    bool FRowByRow = false;
};

}  // namespace brevan
