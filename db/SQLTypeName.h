#pragma once
// The text shown for the SQL type code of a result column.

#include <cstdint>

namespace kestrel {

// "VARCHAR", "NUMERIC", ... for the codes of ODBC's basic types; "Unknown" for
// every other code (date and time types included, under either ODBC version).
const char* GetSQLTypeName(std::int16_t nSQLType);

}  // namespace kestrel
