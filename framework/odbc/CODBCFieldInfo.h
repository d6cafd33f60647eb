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
};

}  // namespace kestrel
