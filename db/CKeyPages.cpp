#include "db/CKeyPages.h"

#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "db/CGenRecordset.h"
#include "framework/odbc/CConnection.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/DriverOptions.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcExec.h"
#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// The first page is small, so that the first rows come at once; the next ones
// are large enough that a page's statement costs little beside its rows, and
// small enough that the driver's copy of one stays a few megabytes.
constexpr std::size_t kFirstPageRows = 1000;
constexpr std::size_t kPageRows = 20000;

std::atomic<CKeyPages::Policy> g_policy{CKeyPages::Policy::Auto};
std::atomic<std::size_t> g_nFirstRows{kFirstPageRows};
std::atomic<std::size_t> g_nPageRows{kPageRows};

// A key's types compare exactly from their text (GUIDs left out).
bool IsKeyType(SQLSMALLINT nType) {
    return IsExactType(nType) && nType != SQL_GUID;
}

const CColumnTypeName* FindColumn(const std::vector<CColumnTypeName>& columns,
                                  const std::string& name) {
    const auto found = std::find_if(columns.begin(), columns.end(), [&name](const auto& column) {
        return column.strColumn == name;
    });
    return found != columns.end() ? &*found : nullptr;
}

// The key to list by: the primary key, else the first unique index whose
// columns are all NOT NULL; either only with columns of key types. Empty: none.
std::vector<std::string> ChooseKey(const std::vector<std::string>& primaryKey,
                                   const std::vector<CIndexInfo>& indices,
                                   const std::vector<CColumnTypeName>& columns) {
    const auto usable = [&columns](const std::vector<std::string>& key, bool bCheckNulls) {
        return !key.empty() && std::all_of(key.begin(), key.end(), [&](const std::string& name) {
            const CColumnTypeName* pColumn = FindColumn(columns, name);
            return pColumn != nullptr && IsKeyType(pColumn->nDataType) &&
                   (!bCheckNulls || pColumn->nNullable == SQL_NO_NULLS);
        });
    };
    if (usable(primaryKey, false)) {
        return primaryKey;
    }
    // Unique indices in the order listed, each one's columns by position.
    std::vector<std::string> names;
    std::map<std::string, std::vector<std::pair<long, std::string>>> indexColumns;
    for (const CIndexInfo& row : indices) {
        if (row.m_strUnique != "Y" || row.m_strName.empty() || row.m_strColumn.empty()) {
            continue;
        }
        auto& entry = indexColumns[row.m_strName];
        if (entry.empty()) {
            names.push_back(row.m_strName);
        }
        entry.emplace_back(std::strtol(row.m_strOrdinal.c_str(), nullptr, 10), row.m_strColumn);
    }
    for (const std::string& name : names) {
        auto entry = indexColumns[name];
        std::stable_sort(entry.begin(), entry.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> key;
        for (auto& [ordinal, column] : entry) {
            key.push_back(std::move(column));
        }
        if (usable(key, true)) {
            return key;
        }
    }
    return {};
}

// A page's statement the data source does not take (no LIMIT, say): the
// table is read as it is then. Anything else (a cancel, a lost connection)
// is the statement's own failure.
bool IsRefusedStatement(const CDBException& e) {
    const std::string& state = e.m_strSQLState;
    return !IsCancelFailure(e) &&
           (state.rfind("42", 0) == 0 || state == "37000" || state == "0A000" || state == "HYC00");
}

}  // namespace

CKeyPages::Policy CKeyPages::SetPolicy(Policy policy) {
    return g_policy.exchange(policy);
}

CKeyPages::Policy CKeyPages::GetPolicy() {
    return g_policy;
}

void CKeyPages::SetPageRows(std::size_t nFirst, std::size_t nNext) {
    g_nFirstRows = nFirst != 0 ? nFirst : kFirstPageRows;
    g_nPageRows = nNext != 0 ? nNext : kPageRows;
}

bool CKeyPages::DriverHoldsWholeResults(const CConnection& connection) {
    return connection.GetInfo().bHoldsWholeResults;
}

void CKeyPages::OpenTableRows(CGenRecordset& rs, const std::string& strSelect,
                              const std::vector<CIndexInfo>& indices,
                              const std::function<std::vector<std::string>()>& readPrimaryKey,
                              const std::function<std::vector<CColumnTypeName>()>& readColumns) {
    rs.SetKeyPages(nullptr);
    rs.SetParams({});
    const auto asItIs = [&] {
        rs.SetKeyPages(nullptr);
        rs.Open(CRecordset::forwardOnly, strSelect.c_str(), CRecordset::none);
    };
    const Policy policy = GetPolicy();
    const CConnection* pConnection = rs.GetConnection().get();
    if (policy == Policy::Never || pConnection == nullptr ||
        (policy == Policy::Auto && !DriverHoldsWholeResults(*pConnection))) {
        asItIs();
        return;
    }
    const std::vector<std::string> key = ChooseKey(readPrimaryKey(), indices, readColumns());
    if (key.empty()) {
        asItIs();
        return;
    }

    auto pPages = std::make_shared<CKeyPages>();
    pPages->m_nFirstRows = g_nFirstRows;
    pPages->m_nPageRows = g_nPageRows;
    std::vector<std::string> names;
    for (const std::string& column : key) {
        names.push_back(pConnection->GetInfo().ExactSqlName(column));
    }
    std::string order;
    std::string condition;
    for (std::size_t i = 0; i < names.size(); ++i) {
        order += (i > 0 ? ", " : "") + names[i];
        // (k1 > ?) OR (k1 = ? AND k2 > ?) OR ...: after the row of the last key.
        condition += i > 0 ? " OR (" : "(";
        for (std::size_t j = 0; j < i; ++j) {
            condition += names[j] + " = ? AND ";
        }
        condition += names[i] + " > ?)";
    }
    const std::string afterKey = " WHERE " + condition + " ORDER BY " + order;
    const std::string firstSql =
        strSelect + " ORDER BY " + order + " LIMIT " + std::to_string(pPages->m_nFirstRows);
    pPages->m_strRestSql = strSelect + afterKey;
    pPages->m_strNextSql = pPages->m_strRestSql + " LIMIT " + std::to_string(pPages->m_nPageRows);
    // Ranges of keys: the table's name is what follows "select * ".
    if (constexpr std::string_view kAll = "select * ";
        strSelect.size() > kAll.size() && StartsWithNoCase(strSelect, kAll)) {
        pPages->m_strBoundSql = "SELECT " + order + " " + strSelect.substr(kAll.size()) + afterKey +
                                " LIMIT 1 OFFSET " + std::to_string(pPages->m_nPageRows - 1);
        // Keys are never NULL, so NOT (after the end) is "up to the end".
        pPages->m_strRangeSql =
            strSelect + " WHERE (" + condition + ") AND NOT (" + condition + ") ORDER BY " + order;
    }
    try {
        rs.Open(CRecordset::forwardOnly, firstSql.c_str(), CRecordset::none);
    } catch (const CDBException& e) {
        if (!IsRefusedStatement(e)) {
            throw;
        }
        asItIs();
        return;
    }
    // The key's columns in the result, as the driver describes them.
    for (const std::string& column : key) {
        std::optional<short> found;
        for (short i = 0; i < rs.GetODBCFieldCount() && !found; ++i) {
            const CODBCFieldInfo& info = rs.GetFieldInfo(i);
            if (info.m_strName == column && IsKeyType(info.m_nSQLType)) {
                found = i;
            }
        }
        if (!found) {
            rs.Close();
            asItIs();
            return;
        }
        const CODBCFieldInfo& info = rs.GetFieldInfo(*found);
        pPages->m_aKeyColumns.push_back(*found);
        pPages->m_aKey.push_back({column, info.m_nSQLType, info.m_nPrecision, info.m_nScale});
    }
    rs.SetKeyPages(std::move(pPages));
}

void CKeyPages::OpenNextPage(CGenRecordset& rs, const std::vector<std::string>& lastKey) const {
    rs.SetParams(AfterKeyParams(lastKey));
    rs.Open(CRecordset::forwardOnly, m_strNextSql.c_str(), CRecordset::none);
}

std::vector<CSqlParam> CKeyPages::AfterKeyParams(const std::vector<std::string>& lastKey) const {
    std::vector<CSqlParam> params;
    const auto param = [&](std::size_t k) {
        const CKeyColumn& column = m_aKey[k];
        CSqlParam p;
        p.value = lastKey[k];
        p.nSQLType = column.nSQLType;
        // A text is bound at its own length (0: BindParameters sizes it).
        const bool bText = IsCharType(column.nSQLType);
        p.nColumnSize = bText ? 0 : column.nColumnSize;
        p.nDecimalDigits = bText ? 0 : column.nDecimalDigits;
        return p;
    };
    for (std::size_t i = 0; i < m_aKey.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            params.push_back(param(j));
        }
        params.push_back(param(i));
    }
    return params;
}

}  // namespace kestrel
