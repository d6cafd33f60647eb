#pragma once
// An owned ODBC handle, freed when it goes out of scope. Connections must be
// disconnected by their owner before the handle goes. Statements are known to
// the cancel registry while they live (DriverWork.h).

#include <sql.h>

#include <utility>

#include "framework/odbc/DriverWork.h"

namespace kestrel {

template <SQLSMALLINT HandleType>
class COdbcHandle {
public:
    COdbcHandle() = default;
    explicit COdbcHandle(SQLHANDLE handle) : m_handle(handle) {}
    COdbcHandle(const COdbcHandle&) = delete;
    COdbcHandle& operator=(const COdbcHandle&) = delete;
    COdbcHandle(COdbcHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    COdbcHandle& operator=(COdbcHandle&& other) noexcept {
        if (this != &other) {
            Free();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    ~COdbcHandle() { Free(); }

    // Allocates a new handle under the input handle; the return code of
    // SQLAllocHandle is handed back, the handle is empty when it failed.
    SQLRETURN Allocate(SQLHANDLE input) {
        Free();
        SQLHANDLE handle = SQL_NULL_HANDLE;
        const SQLRETURN rc = SQLAllocHandle(HandleType, input, &handle);
        if (SQL_SUCCEEDED(rc)) {
            m_handle = handle;
            if constexpr (HandleType == SQL_HANDLE_STMT) {
                RegisterStatement(input, handle);
            }
        }
        return rc;
    }

    void Free() {
        if (m_handle != nullptr) {
            if constexpr (HandleType == SQL_HANDLE_STMT) {
                FreeStatement(m_handle);
            } else {
                SQLFreeHandle(HandleType, m_handle);
            }
            m_handle = nullptr;
        }
    }

    SQLHANDLE Release() { return std::exchange(m_handle, nullptr); }
    SQLHANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    SQLHANDLE m_handle = nullptr;
};

using CEnvHandle = COdbcHandle<SQL_HANDLE_ENV>;
using CDbcHandle = COdbcHandle<SQL_HANDLE_DBC>;
using CStmtHandle = COdbcHandle<SQL_HANDLE_STMT>;

}  // namespace kestrel
