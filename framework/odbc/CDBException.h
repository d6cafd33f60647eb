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
    // An exception with our own text (no diagnostic records), naming the call
    // it is about where there is one.
    CDBException(SQLRETURN nRetCode, std::string strError, std::string strCall = {});
    // The diagnostic records of a handle as the exception's text; lpszCall
    // names the ODBC function that failed (nullptr: none named).
    CDBException(SQLRETURN nRetCode, SQLSMALLINT nHandleType, SQLHANDLE hHandle,
                 const char* lpszCall = nullptr);

    std::string GetMessageText() const override { return m_strError; }
    // The ODBC function that failed ("SQLTables"); empty when none is named.
    const std::string& GetCall() const { return m_strCall; }
    // The first diagnostic as a catalog failure shows it: "native SQLSTATE:
    // message", or the call and its return code when the driver left none.
    std::string GetDiagnosticText() const;

    SQLRETURN m_nRetCode;
    std::string m_strError;     // the driver's messages, one line each
    std::string m_strSQLState;  // of the first record
    std::vector<CDiagRecord> m_records;

private:
    std::string m_strCall;
};

// The one test of an ODBC call's return code. SQL_SUCCESS,
// SQL_SUCCESS_WITH_INFO and SQL_NO_DATA pass and are handed back (the caller
// tells the end of rows from a row); anything else throws CDBException with the
// call's name and the handle's diagnostics.
SQLRETURN CheckOdbc(SQLRETURN nRetCode, SQLSMALLINT nHandleType, SQLHANDLE hHandle,
                    const char* lpszCall);

}  // namespace kestrel
