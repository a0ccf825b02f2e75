/*
 * Owns the ODBC environment handle and the list of connections attached to it, with every list
 * operation and handle change made under one reentrant lock. Opening allocates the handle and sets
 * the ODBC 3 version, while closing first closes the connected connections and then frees the
 * handle. Connections attach and detach themselves through friend access, and destroying the
 * environment tells each attached connection. DefaultEnvironment provides a shared,
 * process-lifetime instance.
 */
#include "XALDAC/ODBCEnvironment.h"

#include <algorithm>

#include "XALDAC/DACLog.h"
#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCConnection.h"
#include "XALDAC/ODBCError.h"

namespace brevan {

namespace {

std::string BufferText(const SQLCHAR* buffer) {
    // The caller's buffers are zero-filled, so the text ends at the first zero byte.
    return reinterpret_cast<const char*>(buffer);
}

}  // namespace

TODBCEnvironment::TODBCEnvironment() {
    RequireODBC();
}

TODBCEnvironment::~TODBCEnvironment() {
    TLockGuard lock(FEnvironmentLock);
    // Freeing goes on; the handle goes with this object.
    DACLogFailure("Closing the ODBC environment", [this] { DoClose(); });
    std::vector<TODBCConnection*> connections;
    // The list is swapped out first, so that detach calls made while connections are notified find
    // nothing to erase during the loop.
    connections.swap(FConnections);
    for (TODBCConnection* connection : connections)
        connection->EnvironmentDestroyed();
}

void TODBCEnvironment::SetActive(bool value) {
    TLockGuard lock(FEnvironmentLock);
    // Repeating the current state does nothing.
    if (value == Active())
        return;
    if (value)
        DoOpen();
    else
        DoClose();
}

void TODBCEnvironment::DoOpen() {
    // The handle stays local until the version attribute is set, so a throw leaves the environment
    // inactive.
    TODBCHandle handle = TODBCHandle::Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE, SQL_HANDLE_ENV);
    CheckODBC(ODBC().SQLSetEnvAttr(handle.Get(), SQL_ATTR_ODBC_VERSION,
                                   reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
              SQL_HANDLE_ENV, handle.Get());
    FHandle = std::move(handle);
}

void TODBCEnvironment::DoClose() {
    CloseConnections();
    FHandle.Reset();
}

int TODBCEnvironment::ConnectionCount() const {
    TLockGuard lock(FEnvironmentLock);
    return static_cast<int>(FConnections.size());
}

void TODBCEnvironment::CloseConnections() {
    TLockGuard lock(FEnvironmentLock);
    // Walks backward and rechecks the bound, because closing a connection may remove entries and
    // shrink the list.
    for (size_t i = FConnections.size(); i-- > 0;)
        if (i < FConnections.size() && FConnections[i]->Connected())
            FConnections[i]->Close();
}

void TODBCEnvironment::AttachConnection(TODBCConnection* connection) {
    TLockGuard lock(FEnvironmentLock);
    FConnections.push_back(connection);
}

void TODBCEnvironment::DetachConnection(TODBCConnection* connection) {
    TLockGuard lock(FEnvironmentLock);
    auto it = std::find(FConnections.begin(), FConnections.end(), connection);
    if (it != FConnections.end())
        FConnections.erase(it);
}

void TODBCEnvironment::CheckActive() const {
    if (!Active())
        throw EDatabaseError("Cannot perform this operation on an inactive environment");
}

void TODBCEnvironment::Check(SQLRETURN retCode) const {
    CheckODBC(retCode, SQL_HANDLE_ENV, FHandle.Get());
}

void TODBCEnvironment::GetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                                    SQLINTEGER* stringLength) {
    TLockGuard lock(FEnvironmentLock);
    CheckActive();
    Check(ODBC().SQLGetEnvAttr(FHandle.Get(), attribute, value, bufferLength, stringLength));
}

void TODBCEnvironment::SetAttribute(SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER stringLength) {
    TLockGuard lock(FEnvironmentLock);
    CheckActive();
    // Setting an attribute is refused while any attached connection is connected.
    for (TODBCConnection* connection : FConnections)
        if (connection->Connected())
            throw EDatabaseError("Cannot perform this operation while at least one connection is active");
    Check(ODBC().SQLSetEnvAttr(FHandle.Get(), attribute, value, stringLength));
}

void TODBCEnvironment::GetDataSourceNames(TODBCDataSourceType dataSourceType, TStringList& list) {
    TLockGuard lock(FEnvironmentLock);
    list.Clear();
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    switch (dataSourceType) {
    case dsUser: direction = SQL_FETCH_FIRST_USER; break;
    case dsSystem: direction = SQL_FETCH_FIRST_SYSTEM; break;
    case dsAny: direction = SQL_FETCH_FIRST; break;
    // File data sources are not enumerated, so the list stays empty.
    case dsFile: return;
    }
    for (;;) {
        // Buffers are refilled with zeros on each pass so that each name is terminated.
        SQLCHAR server[32] = {};
        SQLCHAR description[256] = {};
        SQLSMALLINT serverLength = 0;
        SQLSMALLINT descriptionLength = 0;
        SQLRETURN rc = ODBC().SQLDataSources(FHandle.Get(), direction, server, sizeof server, &serverLength,
                                             description, sizeof description, &descriptionLength);
        if (!ODBCSucceeded(rc))
            break;
        TStringList pair;
        pair.Add(BufferText(server));
        pair.Add(BufferText(description));
        list.Add(pair.CommaText());
        // After the first call, enumeration continues with SQL_FETCH_NEXT until a call does not
        // succeed, which also ends it on an error.
        direction = SQL_FETCH_NEXT;
    }
}

void TODBCEnvironment::GetDriverNames(TStringList& list) {
    TLockGuard lock(FEnvironmentLock);
    list.Clear();
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR description[256] = {};
        // Only descriptions are kept, so the attribute buffer is minimal.
        SQLCHAR attributes[2] = {};
        SQLSMALLINT descriptionLength = 0;
        SQLSMALLINT attributesLength = 0;
        SQLRETURN rc = ODBC().SQLDrivers(FHandle.Get(), direction, description, sizeof description,
                                         &descriptionLength, attributes, sizeof attributes, &attributesLength);
        if (!ODBCSucceeded(rc))
            break;
        list.Add(BufferText(description));
        direction = SQL_FETCH_NEXT;
    }
}

TODBCEnvironment& DefaultEnvironment() {
    // Never destroyed: it lives until the process ends. A failed creation
    // (no driver manager) is tried again by the next call.
    static TODBCEnvironment* environment = [] {
        // If Open throws, the half-made object is deleted and the exception propagates; the static
        // is then left uninitialised, so the next call runs the lambda again.
        auto created = new TODBCEnvironment();
        created->Name = "Default";
        try {
            created->Open();
        } catch (...) {
            delete created;
            throw;
        }
        return created;
    }();
    return *environment;
}

}  // namespace brevan
