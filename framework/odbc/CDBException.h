#pragma once
// A failure reported by the driver or the driver manager.

#include <sql.h>

#include <string>
#include <vector>

#include "framework/odbc/CException.h"
#include "framework/odbc/OdbcDiag.h"

namespace kestrel {

class CDBException : public CException {
public:
    // An exception that carries only a return code (no driver text).
    explicit CDBException(SQLRETURN nRetCode = SQL_ERROR);
    // An exception with our own text (no diagnostic records).
    CDBException(SQLRETURN nRetCode, std::string strError);
    // The diagnostic records of a handle as the exception's text.
    CDBException(SQLRETURN nRetCode, SQLSMALLINT nHandleType, SQLHANDLE hHandle);

    std::string GetMessageText() const override { return m_strError; }

    SQLRETURN m_nRetCode;
    std::string m_strError;     // the driver's messages, one line each
    std::string m_strSQLState;  // of the first record
    std::vector<CDiagRecord> m_records;
};

// Throws CDBException with the handle's diagnostics.
[[noreturn]] void ThrowDBException(SQLRETURN nRetCode, SQLSMALLINT nHandleType, SQLHANDLE hHandle);

}  // namespace kestrel
