// Ownership of one ODBC handle: freed with SQLFreeHandle when the owner goes.
#pragma once

#include <sql.h>

#include <utility>

namespace brevan {

class TODBCHandle {
public:
    TODBCHandle() = default;
    TODBCHandle(SQLSMALLINT type, SQLHANDLE handle) : FType(type), FHandle(handle) {}
    ~TODBCHandle() { Reset(); }
    TODBCHandle(TODBCHandle&& other) noexcept
        : FType(other.FType), FHandle(std::exchange(other.FHandle, nullptr)) {}
    TODBCHandle& operator=(TODBCHandle&& other) noexcept;
    TODBCHandle(const TODBCHandle&) = delete;
    TODBCHandle& operator=(const TODBCHandle&) = delete;

    // Allocates a handle of the given type under parent; a failure raises
    // EODBCError against the parent (parentType, parent).
    static TODBCHandle Allocate(SQLSMALLINT type, SQLHANDLE parent, SQLSMALLINT parentType);

    SQLHANDLE Get() const { return FHandle; }
    SQLSMALLINT Type() const { return FType; }
    explicit operator bool() const { return FHandle != nullptr; }
    // Frees the handle now (errors of the free are ignored).
    void Reset() noexcept;
    // Forgets a handle that is already gone without freeing it again: a
    // statement handle that SQLDisconnect freed with its connection.
    void Abandon() noexcept { FHandle = nullptr; }

private:
    SQLSMALLINT FType = 0;
    SQLHANDLE FHandle = nullptr;
};

}  // namespace brevan
