/*
 * Maps ODBC type codes to fixed names through a single switch. The results are string literals, so
 * a caller never frees them and may keep the pointer.
 */
#include "db/SQLTypeName.h"

#include <sql.h>
#include <sqlext.h>

namespace kestrel {

const char* GetSQLTypeName(std::int16_t nSQLType) {
    switch (nSQLType) {
        // The wide character types have negative codes (SQL_WVARCHAR is -9), so the parameter has
        // to stay a signed type.
        case SQL_WLONGVARCHAR:
            return "WLONGVARCHAR";
        case SQL_WVARCHAR:
            return "WVARCHAR";
        case SQL_WCHAR:
            return "WCHAR";
        case SQL_BIT:
            return "BIT";
        case SQL_TINYINT:
            return "TINYINT";
        case SQL_BIGINT:
            return "BIGINT";
        case SQL_LONGVARBINARY:
            return "LONGVARBINARY";
        case SQL_VARBINARY:
            return "VARBINARY";
        case SQL_BINARY:
            return "BINARY";
        case SQL_LONGVARCHAR:
            return "LONGVARCHAR";
        case SQL_CHAR:
            return "CHAR";
        case SQL_NUMERIC:
            return "NUMERIC";
        case SQL_DECIMAL:
            return "DECIMAL";
        case SQL_INTEGER:
            return "INTEGER";
        case SQL_SMALLINT:
            return "SMALLINT";
        case SQL_FLOAT:
            return "FLOAT";
        case SQL_REAL:
            return "REAL";
        case SQL_DOUBLE:
            return "DOUBLE";
        case SQL_VARCHAR:
            return "VARCHAR";
        // Codes that a driver defines for itself land here too, so the result is never null.
        default:
            return "Unknown";
    }
}

}  // namespace kestrel
