// The ODBC environment: the handle every connection is allocated under, and
// the list of connections attached to it.
#pragma once

#include <string>
#include <vector>

#include "XALDAC/ODBCHandle.h"
#include "rtl/Lock.h"
#include "rtl/StringList.h"

namespace brevan {

class TODBCConnection;

enum class TODBCDataSourceType { dsUser, dsSystem, dsFile, dsAny };
using enum TODBCDataSourceType;

class TODBCEnvironment {
public:
    // Loads the driver manager (RequireODBC) if needed; inactive at first.
    TODBCEnvironment();
    // Closes the environment and detaches every connection from it.
    ~TODBCEnvironment();
    TODBCEnvironment(const TODBCEnvironment&) = delete;
    TODBCEnvironment& operator=(const TODBCEnvironment&) = delete;

    std::string Name;

    bool Active() const { return static_cast<bool>(FHandle); }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    // Closes every connected connection (last first), then frees the handle.
    void Close() { SetActive(false); }
    SQLHENV Handle() const { return FHandle.Get(); }

    int ConnectionCount() const;
    void CloseConnections();

    // SQLGetEnvAttr; needs an active environment.
    void GetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                      SQLINTEGER* stringLength);
    // SQLSetEnvAttr; needs an active environment and no connected connection.
    void SetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength);

    // One line per data source: the comma text of (name, description).
    // dsFile lists nothing. Stops silently at the first failing call.
    void GetDataSourceNames(TODBCDataSourceType dataSourceType, TStringList& list);
    // One line per installed driver description.
    void GetDriverNames(TStringList& list);

    TReentrantLock& EnvironmentLock() const { return FEnvironmentLock; }

private:
    friend class TODBCConnection;
    void AttachConnection(TODBCConnection* connection);
    void DetachConnection(TODBCConnection* connection);
    void CheckActive() const;
    void Check(SQLRETURN retCode) const;
    void DoOpen();
    void DoClose();

    mutable TReentrantLock FEnvironmentLock;
    TODBCHandle FHandle;
    std::vector<TODBCConnection*> FConnections;
};

// The environment every connection without an explicit one attaches to:
// named "Default", opened when first asked for, alive until the process ends.
TODBCEnvironment& DefaultEnvironment();

}  // namespace brevan
