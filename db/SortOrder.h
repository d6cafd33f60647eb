#pragma once
// The sort key of ORDER BY for one column, the same on every data source:
// NULL first ascending, last descending. Where the data source's own habit
// (SQLGetInfo SQL_NULL_COLLATION) already is that, the column alone; else its
// own NULLS FIRST / NULLS LAST where it has them, and otherwise a leading key
// that puts NULL where it belongs (what every engine understands).

#include <string>

namespace kestrel {

class CDatabase;

// strColumn is the column as it goes into the statement (quoted as needed).
std::string OrderByColumn(const CDatabase& db, const std::string& strColumn, bool bDescending);

}  // namespace kestrel
