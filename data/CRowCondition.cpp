#include "data/CRowCondition.h"

#include <sqlext.h>

#include <algorithm>

#include "db/CMODBC.h"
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

bool IsCharType(SQLSMALLINT nSQLType) {
    return nSQLType == SQL_CHAR || nSQLType == SQL_VARCHAR || nSQLType == SQL_WCHAR ||
           nSQLType == SQL_WVARCHAR;
}

// The listed columns that may take part: those the listing gives once, of an
// exactly comparable type, that come from the table itself.
std::vector<int> UsableColumns(const CMODBC& db, const CTableName& table,
                               const std::vector<CODBCFieldInfo>& columns, bool bListedTable) {
    const std::string tableName = table.BareName(db.GetIdentifierQuote());
    std::vector<int> usable;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CODBCFieldInfo& column = columns[i];
        const auto nSame = std::count_if(columns.begin(), columns.end(), [&](const auto& other) {
            return EqualsNoCase(other.m_strName, column.m_strName);
        });
        if (nSame != 1 || !IsExactType(column.m_nSQLType)) {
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
        if (bFromTable) {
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

}  // namespace

std::optional<CRowCondition> BuildRowCondition(
    CMODBC& db, const CTableName& table, const std::vector<CODBCFieldInfo>& columns,
    const std::vector<std::optional<std::string>>& values, bool bListedTable) {
    if (values.size() != columns.size()) {
        return std::nullopt;
    }
    const std::vector<int> usable = UsableColumns(db, table, columns, bListedTable);
    if (usable.empty()) {
        return std::nullopt;
    }

    // The primary key, else the first unique index the row fills in.
    std::optional<std::vector<int>> chosen =
        KeyColumns(columns, usable, values, db.GetPrimaryKey(table));
    if (!chosen) {
        const std::vector<CIndexInfo> rows = db.GetIndexRows(table);
        for (std::size_t start = 0; start < rows.size() && !chosen;) {
            std::size_t end = start;
            std::vector<std::string> names;
            while (end < rows.size() && rows[end].m_strName == rows[start].m_strName) {
                names.push_back(rows[end].m_strColumn);
                ++end;
            }
            if (rows[start].m_strUnique == "Y") {
                chosen = KeyColumns(columns, usable, values, names);
            }
            start = end;
        }
    }
    if (!chosen) {
        chosen = usable;
    }

    CRowCondition condition;
    std::string separator = " where ";
    for (const int i : *chosen) {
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

}  // namespace kestrel
