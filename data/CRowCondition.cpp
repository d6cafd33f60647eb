#include "data/CRowCondition.h"

#include <sqlext.h>

#include <algorithm>

#include "db/CMODBC.h"
#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

bool IsExactType(SQLSMALLINT nSQLType) {
    switch (nSQLType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_DECIMAL:
        case SQL_NUMERIC:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATE:
        case SQL_TIME:
        case SQL_TIMESTAMP:
        case SQL_GUID:
            return true;
        default:
            return false;
    }
}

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
// comparable type, that come from the table itself.
std::vector<int> UsableColumns(CMODBC& db, const CTableName& table,
                               const std::vector<CODBCFieldInfo>& columns, bool bListedTable) {
    const std::string tableName = table.BareName(db.GetIdentifierQuote());
    std::vector<CColumnTypeName> typeNames;
    bool bTypeNamesRead = false;
    std::vector<int> usable;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CODBCFieldInfo& column = columns[i];
        const auto nSame = std::count_if(columns.begin(), columns.end(), [&](const auto& other) {
            return EqualsNoCase(other.m_strName, column.m_strName);
        });
        if (nSame != 1 || !(IsExactType(column.m_nSQLType) || IsLongCharType(column.m_nSQLType))) {
            continue;
        }
        // The table's own listing is the table; a statement's columns count only
        // when the driver says they are the table's own, under their own names.
        const bool bTablesOwn =
            column.m_strBaseTable == tableName ||
            (!table.m_bListed && EqualsNoCase(column.m_strBaseTable, tableName));
        const bool bFromTable = bListedTable
                                    ? column.m_strBaseTable.empty() || bTablesOwn
                                    : bTablesOwn && column.m_strBaseColumn == column.m_strName;
        if (!bFromTable) {
            continue;
        }
        // The data source's own name of the column's type says whether it compares.
        if (!bTypeNamesRead) {
            typeNames = db.GetColumnTypeNames(table);
            bTypeNamesRead = true;
        }
        const auto named = std::find_if(typeNames.begin(), typeNames.end(), [&](const auto& entry) {
            return entry.strColumn == column.m_strName;
        });
        const std::string typeName = named != typeNames.end() ? named->strType : std::string();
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

// The condition of one row by the chosen columns.
CRowCondition ConditionOf(const CMODBC& db, const std::vector<CODBCFieldInfo>& columns,
                          const std::vector<std::optional<std::string>>& values,
                          const std::vector<int>& chosen) {
    CRowCondition condition;
    std::string separator = " where ";
    for (const int i : chosen) {
        const CODBCFieldInfo& column = columns[static_cast<std::size_t>(i)];
        const std::optional<std::string>& value = values[static_cast<std::size_t>(i)];
        condition.strWhere += separator;
        separator = " and ";
        const std::string name = db.ExactSqlName(column.m_strName);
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

}  // namespace

bool operator==(const CRowCondition& a, const CRowCondition& b) {
    return a.strWhere == b.strWhere &&
           std::equal(a.params.begin(), a.params.end(), b.params.begin(), b.params.end(),
                      [](const CSqlParam& x, const CSqlParam& y) {
                          return x.value == y.value && x.nSQLType == y.nSQLType;
                      });
}

std::vector<std::optional<CRowCondition>> BuildRowConditions(
    CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    const std::vector<std::vector<std::optional<std::string>>>& rows, bool bListedTable) {
    std::vector<std::optional<CRowCondition>> conditions(rows.size());
    if (rows.empty()) {
        return conditions;
    }
    const std::vector<int> usable = UsableColumns(db, table, columns, bListedTable);
    if (usable.empty()) {
        return conditions;
    }
    // The catalog is asked once for all the rows.
    const std::vector<std::string> primaryKey = db.GetPrimaryKey(table);
    std::vector<std::vector<std::string>> uniqueIndices;
    const std::vector<CIndexInfo> indexRows = db.GetIndexRows(table);
    for (std::size_t start = 0; start < indexRows.size();) {
        std::size_t end = start;
        std::vector<std::string> names;
        while (end < indexRows.size() && indexRows[end].m_strName == indexRows[start].m_strName) {
            names.push_back(indexRows[end].m_strColumn);
            ++end;
        }
        if (indexRows[start].m_strUnique == "Y") {
            uniqueIndices.push_back(std::move(names));
        }
        start = end;
    }

    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::optional<std::string>>& values = rows[r];
        if (values.size() != columns.size()) {
            continue;
        }
        // The primary key, else the first unique index the row fills in with
        // every one of its columns, else every usable column.
        std::optional<std::vector<int>> chosen = KeyColumns(columns, usable, values, primaryKey);
        for (std::size_t i = 0; i < uniqueIndices.size() && !chosen; ++i) {
            chosen = KeyColumns(columns, usable, values, uniqueIndices[i]);
        }
        conditions[r] = ConditionOf(db, columns, values, chosen ? *chosen : usable);
    }
    return conditions;
}

std::optional<CRowCondition> BuildRowCondition(
    CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    const std::vector<std::optional<std::string>>& values, bool bListedTable) {
    return BuildRowConditions(db, table, columns, {values}, bListedTable).front();
}

}  // namespace kestrel
