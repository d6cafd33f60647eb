#pragma once
// How a listed row is told apart: the WHERE clause that matches exactly that
// row of the table, with its values as bound parameters. The table's primary
// key is used when every key column is listed, comparable and not NULL in the
// row; else a unique index of which the same holds for every one of its
// columns; else every listed comparable column, a NULL as "IS NULL".
// Comparable: integer, decimal, character, date and time values, and long text
// where the data source's type list says its type takes "=".

#include <optional>
#include <string>
#include <vector>

#include "db/CCatalogReader.h"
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

// What tells the rows of one listing apart, read from the catalog once: the
// columns that may take part, the primary key and the unique indices.
class CRowIdentity {
public:
    // columns describe the listing; bListedTable says that the listing is the
    // table itself (else only columns the driver traces back to the table
    // count). Reads the key, the index rows and the columns' type names
    // (failures are reported and leave the rules that do without them).
    CRowIdentity(CMODBC& db, const CTableName& table, std::vector<CODBCFieldInfo> columns,
                 bool bListedTable);
    // The same where the type names are known (an opened table's).
    CRowIdentity(const CMODBC& db, const CTableName& table, std::vector<CODBCFieldInfo> columns,
                 bool bListedTable, const std::vector<CColumnTypeName>& typeNames,
                 std::vector<std::string> primaryKey, const std::vector<CIndexInfo>& indexRows);

    // False when no listed column can tell a row apart.
    bool CanTellRowsApart() const { return !m_usable.empty(); }
    // Whether a listed column compares exactly (may stand in a condition).
    bool IsComparable(int nColumn) const;
    // The condition of one row (values: the row as listed, nothing for NULL).
    std::optional<CRowCondition> ConditionOf(
        const std::vector<std::optional<std::string>>& values) const;
    // " and a = ? and b IS NULL": the listed values of the columns given,
    // those that compare exactly, to be added to a row's condition.
    CRowCondition ValuesCondition(const std::vector<std::optional<std::string>>& values,
                                  const std::vector<int>& columns) const;

private:
    CRowCondition Condition(const std::vector<std::optional<std::string>>& values,
                            const std::vector<int>& chosen, const char* lpszFirst) const;

    const CMODBC& m_db;
    std::vector<CODBCFieldInfo> m_columns;
    std::vector<int> m_usable;
    std::vector<std::string> m_primaryKey;
    std::vector<std::vector<std::string>> m_uniqueIndices;
};

// The conditions of several listed rows, in their order, the catalog read
// once; nothing for a row that cannot be told apart.
std::vector<std::optional<CRowCondition>> BuildRowConditions(
    CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    const std::vector<std::vector<std::optional<std::string>>>& rows, bool bListedTable);

// True when a listed column is a column of the table: every column of the
// table's own listing (bListedTable) that the driver does not trace to
// another table, else one the driver traces back to the table under its own name.
bool IsTablesOwnColumn(const CMODBC& db, const CTableName& table, const CODBCFieldInfo& column,
                       bool bListedTable);

}  // namespace kestrel
