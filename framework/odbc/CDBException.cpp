/*
 * Builds the exception from a bare return code, from the caller's own text, or from the diagnostic
 * records of an ODBC handle.
 */
#include "framework/odbc/CDBException.h"

namespace kestrel {

CDBException::CDBException(SQLRETURN nRetCode) : m_nRetCode(nRetCode) {}

CDBException::CDBException(SQLRETURN nRetCode, std::string strError)
    : m_nRetCode(nRetCode), m_strError(std::move(strError)) {}

CDBException::CDBException(SQLRETURN nRetCode, SQLSMALLINT nHandleType, SQLHANDLE hHandle)
    : m_nRetCode(nRetCode), m_records(ReadDiagRecords(nHandleType, hHandle)) {
    for (const CDiagRecord& record : m_records) {
        // The newline goes between messages only: "A" and "B" become "A\nB".
        if (!m_strError.empty()) {
            m_strError += '\n';
        }
        m_strError += record.m_strMessage;
    }
    // Without records the text and the state both stay empty.
    if (!m_records.empty()) {
        m_strSQLState = m_records.front().m_strSQLState;
    }
}

void ThrowDBException(SQLRETURN nRetCode, SQLSMALLINT nHandleType, SQLHANDLE hHandle) {
    throw CDBException(nRetCode, nHandleType, hHandle);
}

}  // namespace kestrel
