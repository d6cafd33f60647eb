#pragma once
// Kinds of SQL types, as the recordset and the row conditions tell them apart.

#include <sql.h>
#include <sqlext.h>

namespace kestrel {

// Long values: never bound, read in full after each fetch.
inline bool IsLongType(SQLSMALLINT nType) {
    return nType == SQL_LONGVARCHAR || nType == SQL_LONGVARBINARY || nType == SQL_WLONGVARCHAR;
}

inline bool IsLongCharType(SQLSMALLINT nType) {
    return nType == SQL_LONGVARCHAR || nType == SQL_WLONGVARCHAR;
}

inline bool IsCharType(SQLSMALLINT nType) {
    return nType == SQL_CHAR || nType == SQL_VARCHAR || nType == SQL_WCHAR ||
           nType == SQL_WVARCHAR || IsLongCharType(nType);
}

inline bool IsBinaryType(SQLSMALLINT nType) {
    return nType == SQL_BINARY || nType == SQL_VARBINARY || nType == SQL_LONGVARBINARY;
}

}  // namespace kestrel
