#include "db/COpenTable.h"

#include <sqlext.h>

#include <algorithm>

#include "db/CGenRecordset.h"
#include "db/SQLTypeName.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

COpenTable::COpenTable(CTableName table, std::string strStatement,
                       std::shared_ptr<CGenRecordset> pRecordset, std::vector<CIndexInfo> indexRows,
                       std::vector<CColumnTypeName> typeNames)
    : m_table(std::move(table)),
      m_strStatement(std::move(strStatement)),
      m_pRecordset(std::move(pRecordset)),
      m_bTable(true),
      m_aIndexRows(std::move(indexRows)),
      m_aTypeNames(std::move(typeNames)) {
    TakeColumns();
}

COpenTable::COpenTable(std::string strStatement, std::shared_ptr<CGenRecordset> pRecordset)
    : m_strStatement(std::move(strStatement)), m_pRecordset(std::move(pRecordset)) {
    TakeColumns();
}

void COpenTable::TakeColumns() {
    if (!m_pRecordset) {
        return;
    }
    for (short i = 0; i < m_pRecordset->GetODBCFieldCount(); ++i) {
        m_aColumns.push_back(m_pRecordset->GetFieldInfo(i));
    }
}

CFieldEntry COpenTable::GetField(int nPos) const {
    const CODBCFieldInfo& info = m_aColumns.at(static_cast<std::size_t>(nPos));
    CFieldEntry field;
    field.strName = info.m_strName;
    field.strTypeName = GetSQLTypeName(info.m_nSQLType);
    // Where the type table has no entry (dates, times, ...), the data source
    // names the type itself.
    if (field.strTypeName == "Unknown" && m_bTable) {
        const auto it =
            std::find_if(m_aTypeNames.begin(), m_aTypeNames.end(),
                         [&](const auto& entry) { return entry.strColumn == info.m_strName; });
        if (it != m_aTypeNames.end() && !it->strType.empty()) {
            field.strTypeName = it->strType;
        }
    }
    switch (info.m_nSQLType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            field.nSize = static_cast<std::int32_t>(info.m_nPrecision);
            break;
        default:
            break;
    }
    return field;
}

std::vector<std::size_t> COpenTable::IndexStarts() const {
    // Rows of one index stand together; a row with another name starts an index.
    std::vector<std::size_t> starts;
    std::string_view previous;
    for (std::size_t i = 0; i < m_aIndexRows.size(); ++i) {
        if (m_aIndexRows[i].m_strName != previous) {
            starts.push_back(i);
            previous = m_aIndexRows[i].m_strName;
        }
    }
    return starts;
}

CIndexEntry COpenTable::IndexAt(std::size_t nRow) const {
    const CIndexInfo& first = m_aIndexRows.at(nRow);
    CIndexEntry index;
    index.strQualifier = first.m_strQualifier;
    index.strName = first.m_strName;
    index.strType = first.m_strType;
    index.bUnique = first.m_strUnique == "Y";
    for (std::size_t i = nRow;
         i < m_aIndexRows.size() && m_aIndexRows[i].m_strName == index.strName; ++i) {
        if (!index.strColumns.empty()) {
            index.strColumns += '+';
        }
        index.strColumns += m_aIndexRows[i].m_strColumn;
    }
    return index;
}

std::vector<CIndexEntry> COpenTable::GetIndices() const {
    std::vector<CIndexEntry> indices;
    for (const std::size_t nRow : IndexStarts()) {
        indices.push_back(IndexAt(nRow));
    }
    return indices;
}

const CIndexInfo* COpenTable::FindIndexRow(const std::string& strIndex) const {
    for (const CIndexInfo& row : m_aIndexRows) {
        if (EqualsNoCase(row.m_strName, strIndex)) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace kestrel
