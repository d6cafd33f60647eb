#pragma once
// How Delete record tells the highlighted row apart: the WHERE clause that
// matches exactly that row of the table, with its values as bound parameters.
// The table's primary key is used when every key column is listed and not
// NULL in the row; else a unique index whose columns are all listed and not
// NULL; else every listed column whose values compare exactly (integer,
// decimal, character, date and time), a NULL as "IS NULL".

#include <optional>
#include <string>
#include <vector>

#include "db/CTableName.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/CODBCFieldInfo.h"

namespace kestrel {

class CMODBC;

struct CRowCondition {
    std::string strWhere;  // " where a = ? and b IS NULL"
    std::vector<CSqlParam> params;
};

// The condition for one listed row. columns describe the listing, values the
// row (nothing for NULL); bListedTable says that the listing is the table
// itself (else only columns the driver traces back to the table count).
// Nothing when no listed column can tell the row apart.
std::optional<CRowCondition> BuildRowCondition(
    CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    const std::vector<std::optional<std::string>>& values, bool bListedTable);

// True for the SQL types whose values compare exactly from their text.
bool IsExactType(SQLSMALLINT nSQLType);

}  // namespace kestrel
