#pragma once
// Handing texts to ODBC calls and reading values of any length from them.

#include <sql.h>

#include <string>
#include <vector>

namespace kestrel {

// A text as the SQLCHAR* argument of an ODBC call (which never writes to it).
inline SQLCHAR* SqlText(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// Reads column nColumn of the current row in full with SQLGetData, chunk by
// chunk, as cType (SQL_C_CHAR or SQL_C_BINARY) into value; NULL reads as empty
// text and sets *pNull. The chunks go through scratch, which the caller keeps so
// that it is allocated once (an empty one is sized here). Returns SQL_SUCCESS
// when the value was read, else the failing call's code with what was read so
// far in value.
SQLRETURN GetDataInFull(SQLHSTMT hstmt, SQLUSMALLINT nColumn, SQLSMALLINT cType, std::string& value,
                        std::vector<char>& scratch, bool* pNull = nullptr);

}  // namespace kestrel
