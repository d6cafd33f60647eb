#pragma once
// The description of one result column.

#include <sql.h>

#include <string>

namespace kestrel {

struct CODBCFieldInfo {
    std::string m_strName;
    SQLSMALLINT m_nSQLType = SQL_UNKNOWN_TYPE;
    SQLULEN m_nPrecision = 0;
    SQLSMALLINT m_nScale = 0;
    SQLSMALLINT m_nNullability = SQL_NULLABLE_UNKNOWN;
    // Where the column comes from, as the driver tells (empty for an
    // expression, or when the driver does not say).
    std::string m_strBaseTable;
    std::string m_strBaseColumn;
};

}  // namespace kestrel
