#pragma once
// How Delete record tells a highlighted row apart: the WHERE clause that
// matches exactly that row of the table, with its values as bound parameters.
// The table's primary key is used when every key column is listed, comparable
// and not NULL in the row; else a unique index of which the same holds for
// every one of its columns; else every listed comparable column, a NULL as
// "IS NULL". Comparable: integer, decimal, character, date and time values,
// and long text where the data source's type list says its type takes "=".

#include <optional>
#include <string>
#include <vector>

#include "db/CTableName.h"
#include "framework/odbc/CODBCFieldInfo.h"
#include "framework/odbc/OdbcExec.h"

namespace kestrel {

class CMODBC;

struct CRowCondition {
    std::string strWhere;  // " where a = ? and b IS NULL"
    std::vector<CSqlParam> params;
};

bool operator==(const CRowCondition& a, const CRowCondition& b);

// The condition for one listed row. columns describe the listing, values the
// row (nothing for NULL); bListedTable says that the listing is the table
// itself (else only columns the driver traces back to the table count).
// Nothing when no listed column can tell the row apart.
std::optional<CRowCondition> BuildRowCondition(
    CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    const std::vector<std::optional<std::string>>& values, bool bListedTable);

// The conditions of several listed rows, in their order, the catalog read
// once; nothing for a row that cannot be told apart.
std::vector<std::optional<CRowCondition>> BuildRowConditions(
    CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    const std::vector<std::vector<std::optional<std::string>>>& rows, bool bListedTable);

// True for the SQL types whose values compare exactly from their text.
bool IsExactType(SQLSMALLINT nSQLType);

}  // namespace kestrel
