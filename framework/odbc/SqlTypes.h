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

// Fixed or varying text, not long.
inline bool IsShortCharType(SQLSMALLINT nType) {
    return nType == SQL_CHAR || nType == SQL_VARCHAR || nType == SQL_WCHAR || nType == SQL_WVARCHAR;
}

inline bool IsCharType(SQLSMALLINT nType) {
    return IsShortCharType(nType) || IsLongCharType(nType);
}

inline bool IsIntegerType(SQLSMALLINT nType) {
    return nType == SQL_TINYINT || nType == SQL_SMALLINT || nType == SQL_INTEGER ||
           nType == SQL_BIGINT;
}

// Integers, DECIMAL and NUMERIC.
inline bool IsExactNumberType(SQLSMALLINT nType) {
    return IsIntegerType(nType) || nType == SQL_DECIMAL || nType == SQL_NUMERIC;
}

inline bool IsFloatType(SQLSMALLINT nType) {
    return nType == SQL_REAL || nType == SQL_FLOAT || nType == SQL_DOUBLE;
}

inline bool IsNumberType(SQLSMALLINT nType) {
    return IsExactNumberType(nType) || IsFloatType(nType);
}

// Dates, times of day and timestamps (ODBC 3 and 2 codes).
inline bool IsDateTimeType(SQLSMALLINT nType) {
    return nType == SQL_TYPE_DATE || nType == SQL_TYPE_TIME || nType == SQL_TYPE_TIMESTAMP ||
           nType == SQL_DATE || nType == SQL_TIME || nType == SQL_TIMESTAMP;
}

// Types whose values compare exactly from their text: no floating point
// (a value's text may round), binary or long types, nor any the driver does
// not name.
inline bool IsExactType(SQLSMALLINT nType) {
    return IsShortCharType(nType) || IsExactNumberType(nType) || IsDateTimeType(nType) ||
           nType == SQL_GUID;
}

inline bool IsBinaryType(SQLSMALLINT nType) {
    return nType == SQL_BINARY || nType == SQL_VARBINARY || nType == SQL_LONGVARBINARY;
}

}  // namespace kestrel
