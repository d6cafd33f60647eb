/*
 * Turns a failed ODBC call into a thrown CDBException. CheckOdbc lets success and SQL_NO_DATA
 * through; for any other code it builds the exception, whose constructor reads the handle's
 * diagnostic records at once. The check must therefore come right after the call, before another
 * call on the same handle replaces its records.
 */
#include "framework/odbc/CDBException.h"

#include <sqlext.h>

#include "framework/odbc/TextUtil.h"

namespace kestrel {

CDBException::CDBException(SQLRETURN nRetCode) : m_nRetCode(nRetCode) {}

CDBException::CDBException(SQLRETURN nRetCode, std::string strError, std::string strCall)
    : m_nRetCode(nRetCode), m_strError(std::move(strError)), m_strCall(std::move(strCall)) {}

CDBException::CDBException(SQLRETURN nRetCode, SQLSMALLINT nHandleType, SQLHANDLE hHandle,
                           const char* lpszCall)
    : m_nRetCode(nRetCode),
      m_records(ReadDiagRecords(nHandleType, hHandle)),
      m_strCall(lpszCall != nullptr ? lpszCall : "") {
    for (const CDiagRecord& record : m_records) {
        if (!m_strError.empty()) {
            m_strError += '\n';
        }
        m_strError += record.m_strMessage;
    }
    // Without records m_strError is still empty, so GetDiagnosticText falls through to its last
    // form, for example "SQLFetch failed with return code -1; the driver gave no diagnostic." When
    // no call is named either, the message stays empty.
    if (!m_records.empty()) {
        m_strSQLState = m_records.front().m_strSQLState;
    } else if (!m_strCall.empty()) {
        // Never a failure without words.
        m_strError = GetDiagnosticText();
    }
}

std::string CDBException::GetDiagnosticText() const {
    if (!m_records.empty()) {
        const CDiagRecord& first = m_records.front();
        return FormatText("%s %s: %s", {std::to_string(first.m_nNativeError), first.m_strSQLState,
                                        first.m_strMessage});
    }
    if (!m_strError.empty()) {
        return m_strError;
    }
    return FormatText(
        "%s failed with return code %s; the driver gave no diagnostic.",
        {m_strCall.empty() ? std::string("An ODBC call") : m_strCall, std::to_string(m_nRetCode)});
}

SQLRETURN CheckOdbc(SQLRETURN nRetCode, SQLSMALLINT nHandleType, SQLHANDLE hHandle,
                    const char* lpszCall) {
    if (SQL_SUCCEEDED(nRetCode) || nRetCode == SQL_NO_DATA) {
        return nRetCode;
    }
    throw CDBException(nRetCode, nHandleType, hHandle, lpszCall);
}

}  // namespace kestrel
