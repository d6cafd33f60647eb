#pragma once
// Reading an ODBC handle's diagnostics.

#include <sql.h>

#include <string>
#include <vector>

namespace kestrel {

// One diagnostic record of SQLGetDiagRec.
struct CDiagRecord {
    std::string m_strSQLState;
    SQLINTEGER m_nNativeError = 0;
    std::string m_strMessage;
};

// Every diagnostic record of a handle, each message in full (the buffer grows
// until the whole text fits).
std::vector<CDiagRecord> ReadDiagRecords(SQLSMALLINT nHandleType, SQLHANDLE hHandle);

}  // namespace kestrel
