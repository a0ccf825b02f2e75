/*
 * Moves, allocation and freeing for TODBCHandle.
 */
#include "XALDAC/ODBCHandle.h"

#include "XALDAC/ODBCApi.h"
#include "XALDAC/ODBCError.h"

namespace brevan {

TODBCHandle& TODBCHandle::operator=(TODBCHandle&& other) noexcept {
    if (this != &other) {
        // The held handle is freed before the other's is taken, so it cannot leak.
        Reset();
        FType = other.FType;
        FHandle = std::exchange(other.FHandle, nullptr);
    }
    return *this;
}

TODBCHandle TODBCHandle::Allocate(SQLSMALLINT type, SQLHANDLE parent, SQLSMALLINT parentType) {
    SQLHANDLE handle = nullptr;
    CheckODBC(ODBC().SQLAllocHandle(type, parent, &handle), parentType, parent);
    return TODBCHandle(type, handle);
}

void TODBCHandle::Reset() noexcept {
    if (!FHandle)
        return;
    // If the SQLFreeHandle entry point is not loaded, the handle is dropped without a call.
    if (ODBC().SQLFreeHandle)
        ODBC().SQLFreeHandle(FType, FHandle);
    FHandle = nullptr;
}

}  // namespace brevan
