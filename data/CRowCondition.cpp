#include "data/CRowCondition.h"

#include <sqlext.h>

#include <algorithm>
#include <functional>

#include "db/CMODBC.h"
#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Whether a column's values can be compared with "=" from their text. The
// exact types can, unless the type list says the data source cannot compare
// that type; long text only where the type list says it can (PostgreSQL's
// text, MariaDB's TEXT, SQLite's TEXT), never a type it does not name.
bool IsComparable(const CMODBC& db, SQLSMALLINT nSQLType, const std::string& typeName) {
    if (IsExactType(nSQLType)) {
        return db.IsTypeComparable(typeName).value_or(true);
    }
    return IsLongCharType(nSQLType) && db.IsTypeComparable(typeName).value_or(false);
}

// The listed columns that may take part: those the listing gives once, of a
// comparable type, that come from the table itself. typeNames: the data
// source's own type names of the table's columns (read when first needed).
std::vector<int> UsableColumns(
    const CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    bool bListedTable, const std::function<const std::vector<CColumnTypeName>&()>& typeNames) {
    std::vector<int> usable;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CODBCFieldInfo& column = columns[i];
        const auto nSame = std::count_if(columns.begin(), columns.end(), [&](const auto& other) {
            return EqualsNoCase(other.m_strName, column.m_strName);
        });
        if (nSame != 1 || !(IsExactType(column.m_nSQLType) || IsLongCharType(column.m_nSQLType))) {
            continue;
        }
        if (!IsTablesOwnColumn(db, table, column, bListedTable)) {
            continue;
        }
        // The data source's own name of the column's type says whether it compares.
        const std::vector<CColumnTypeName>& names = typeNames();
        const auto named = std::find_if(names.begin(), names.end(), [&](const auto& entry) {
            return entry.strColumn == column.m_strName;
        });
        const std::string typeName = named != names.end() ? named->strType : std::string();
        if (IsComparable(db, column.m_nSQLType, typeName)) {
            usable.push_back(static_cast<int>(i));
        }
    }
    return usable;
}

int FindColumn(const std::vector<CODBCFieldInfo>& columns, const std::vector<int>& usable,
               const std::string& name) {
    for (const int i : usable) {
        if (columns[static_cast<std::size_t>(i)].m_strName == name) {
            return i;
        }
    }
    return -1;
}

// The positions of the named columns when each is usable and not NULL in the row.
std::optional<std::vector<int>> KeyColumns(const std::vector<CODBCFieldInfo>& columns,
                                           const std::vector<int>& usable,
                                           const std::vector<std::optional<std::string>>& values,
                                           const std::vector<std::string>& names) {
    if (names.empty()) {
        return std::nullopt;
    }
    std::vector<int> key;
    for (const std::string& name : names) {
        const int i = FindColumn(columns, usable, name);
        if (i < 0 || !values[static_cast<std::size_t>(i)]) {
            return std::nullopt;
        }
        key.push_back(i);
    }
    return key;
}

// The column names of each unique index, in the rows' order.
std::vector<std::vector<std::string>> UniqueIndices(const std::vector<CIndexInfo>& indexRows) {
    std::vector<std::vector<std::string>> unique;
    for (std::size_t start = 0; start < indexRows.size();) {
        std::size_t end = start;
        std::vector<std::string> names;
        while (end < indexRows.size() && indexRows[end].m_strName == indexRows[start].m_strName) {
            names.push_back(indexRows[end].m_strColumn);
            ++end;
        }
        if (indexRows[start].m_strUnique == "Y") {
            unique.push_back(std::move(names));
        }
        start = end;
    }
    return unique;
}

}  // namespace

bool IsTablesOwnColumn(const CMODBC& db, const CTableName& table, const CODBCFieldInfo& column,
                       bool bListedTable) {
    // The table's own listing is the table; a statement's columns count only
    // when the driver says they are the table's own, under their own names.
    const std::string tableName = table.BareName(db.GetIdentifierQuote());
    const bool bTablesOwn = column.m_strBaseTable == tableName ||
                            (!table.m_bListed && EqualsNoCase(column.m_strBaseTable, tableName));
    return bListedTable ? column.m_strBaseTable.empty() || bTablesOwn
                        : bTablesOwn && column.m_strBaseColumn == column.m_strName;
}

bool operator==(const CRowCondition& a, const CRowCondition& b) {
    return a.strWhere == b.strWhere &&
           std::equal(a.params.begin(), a.params.end(), b.params.begin(), b.params.end(),
                      [](const CSqlParam& x, const CSqlParam& y) {
                          return x.value == y.value && x.nSQLType == y.nSQLType;
                      });
}

CRowIdentity::CRowIdentity(CMODBC& db, const CTableName& table, std::vector<CODBCFieldInfo> columns,
                           bool bListedTable)
    : m_db(db), m_columns(std::move(columns)) {
    std::vector<CColumnTypeName> typeNames;
    bool bRead = false;
    m_usable = UsableColumns(db, table, m_columns, bListedTable,
                             [&]() -> const std::vector<CColumnTypeName>& {
                                 if (!bRead) {
                                     typeNames = db.GetColumnTypeNames(table);
                                     bRead = true;
                                 }
                                 return typeNames;
                             });
    if (m_usable.empty()) {
        return;
    }
    // The catalog is asked once for all the rows.
    m_primaryKey = db.GetPrimaryKey(table);
    m_uniqueIndices = UniqueIndices(db.GetIndexRows(table));
}

CRowIdentity::CRowIdentity(const CMODBC& db, const CTableName& table,
                           std::vector<CODBCFieldInfo> columns, bool bListedTable,
                           const std::vector<CColumnTypeName>& typeNames,
                           std::vector<std::string> primaryKey,
                           const std::vector<CIndexInfo>& indexRows)
    : m_db(db),
      m_columns(std::move(columns)),
      m_primaryKey(std::move(primaryKey)),
      m_uniqueIndices(UniqueIndices(indexRows)) {
    m_usable = UsableColumns(db, table, m_columns, bListedTable,
                             [&]() -> const std::vector<CColumnTypeName>& { return typeNames; });
}

bool CRowIdentity::IsComparable(int nColumn) const {
    return std::find(m_usable.begin(), m_usable.end(), nColumn) != m_usable.end();
}

std::optional<CRowCondition> CRowIdentity::ConditionOf(
    const std::vector<std::optional<std::string>>& values) const {
    if (m_usable.empty() || values.size() != m_columns.size()) {
        return std::nullopt;
    }
    // The primary key, else the first unique index the row fills in with
    // every one of its columns, else every usable column.
    std::optional<std::vector<int>> chosen = KeyColumns(m_columns, m_usable, values, m_primaryKey);
    for (std::size_t i = 0; i < m_uniqueIndices.size() && !chosen; ++i) {
        chosen = KeyColumns(m_columns, m_usable, values, m_uniqueIndices[i]);
    }
    return Condition(values, chosen ? *chosen : m_usable, " where ");
}

CRowCondition CRowIdentity::ValuesCondition(const std::vector<std::optional<std::string>>& values,
                                            const std::vector<int>& columns) const {
    std::vector<int> chosen;
    for (const int i : columns) {
        if (IsComparable(i)) {
            chosen.push_back(i);
        }
    }
    return Condition(values, chosen, " and ");
}

CRowCondition CRowIdentity::Condition(const std::vector<std::optional<std::string>>& values,
                                      const std::vector<int>& chosen, const char* lpszFirst) const {
    CRowCondition condition;
    std::string separator = lpszFirst;
    for (const int i : chosen) {
        const CODBCFieldInfo& column = m_columns[static_cast<std::size_t>(i)];
        const std::optional<std::string>& value = values[static_cast<std::size_t>(i)];
        condition.strWhere += separator;
        separator = " and ";
        const std::string name = m_db.ExactSqlName(column.m_strName);
        if (!value) {
            condition.strWhere += FormatText("%s IS NULL", {name});
            continue;
        }
        condition.strWhere += FormatText("%s = ?", {name});
        CSqlParam param;
        param.value = *value;
        param.nSQLType = column.m_nSQLType;
        param.nColumnSize = IsCharType(column.m_nSQLType) ? std::max<SQLULEN>(value->size(), 1)
                                                          : column.m_nPrecision;
        param.nDecimalDigits = IsCharType(column.m_nSQLType) ? 0 : column.m_nScale;
        condition.params.push_back(std::move(param));
    }
    return condition;
}

std::vector<std::optional<CRowCondition>> BuildRowConditions(
    CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    const std::vector<std::vector<std::optional<std::string>>>& rows, bool bListedTable) {
    std::vector<std::optional<CRowCondition>> conditions(rows.size());
    if (rows.empty()) {
        return conditions;
    }
    const CRowIdentity identity(db, table, columns, bListedTable);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        conditions[r] = identity.ConditionOf(rows[r]);
    }
    return conditions;
}

}  // namespace kestrel
