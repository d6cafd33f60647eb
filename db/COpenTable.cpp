/*
 * Turns what was read when a table or statement opened into the entries shown for fields and
 * indices. Construction copies the column descriptions out of the recordset; the catalog lists are
 * kept beside them as they were read. Fields are worked out on request by matching a described
 * column to the type names, primary key and foreign keys by its name. Indices come from runs of
 * neighbouring index rows with one name, so the order of those rows must be kept.
 */
#include "db/COpenTable.h"

#include <sqlext.h>

#include <algorithm>

#include "db/CGenRecordset.h"
#include "db/SQLTypeName.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

COpenTable::COpenTable(CTableName table, std::string strStatement,
                       std::shared_ptr<CGenRecordset> pRecordset, CTableCatalog catalog)
    : m_table(std::move(table)),
      m_strStatement(std::move(strStatement)),
      m_pRecordset(std::move(pRecordset)),
      m_bTable(true),
      m_catalog(std::move(catalog)) {
    TakeColumns();
}

// m_bTable stays false and the catalog empty, so fields carry no key marks and there are no
// indices.
COpenTable::COpenTable(std::string strStatement, std::shared_ptr<CGenRecordset> pRecordset)
    : m_strStatement(std::move(strStatement)), m_pRecordset(std::move(pRecordset)) {
    TakeColumns();
}

// Appends, so it must run once per object. Without a recordset the column list stays empty.
void COpenTable::TakeColumns() {
    if (!m_pRecordset) {
        return;
    }
    for (short i = 0; i < m_pRecordset->GetODBCFieldCount(); ++i) {
        m_aColumns.push_back(m_pRecordset->GetFieldInfo(i));
    }
}

std::vector<std::string> COpenTable::GetColumnNames() const {
    std::vector<std::string> names;
    // The catalog's names stand in only when it lists as many columns as the recordset has; a
    // catalog read that broke off early gives fewer, and the described names are used instead.
    if (m_bTable && m_catalog.typeNames.size() == m_aColumns.size()) {
        for (const CColumnTypeName& column : m_catalog.typeNames) {
            names.push_back(column.strColumn);
        }
        return names;
    }
    for (const CODBCFieldInfo& column : m_aColumns) {
        names.push_back(column.m_strName);
    }
    return names;
}

CFieldEntry COpenTable::GetField(int nPos) const {
    // at() throws std::out_of_range for a bad position; a negative one becomes a huge unsigned
    // value and throws too.
    const CODBCFieldInfo& info = m_aColumns.at(static_cast<std::size_t>(nPos));
    CFieldEntry field;
    field.strName = info.m_strName;
    field.strTypeName = GetSQLTypeName(info.m_nSQLType);
    // The match is exact, by name and not by position. A column described as "t.x" but listed as
    // "x" finds no entry and keeps the type table's name.
    const auto typeName = std::find_if(
        m_catalog.typeNames.begin(), m_catalog.typeNames.end(),
        [&](const CColumnTypeName& entry) { return entry.strColumn == info.m_strName; });
    const CColumnTypeName* pCatalog =
        m_bTable && typeName != m_catalog.typeNames.end() ? &*typeName : nullptr;
    // Where the type table has no entry (dates, times, ...), the data source
    // names the type itself.
    if (field.strTypeName == "Unknown" && pCatalog != nullptr && !pCatalog->strType.empty()) {
        field.strTypeName = pCatalog->strType;
    }
    // A type the driver does not know, described as another (jsonb as a
    // VARCHAR of 255): the data source's own name, and no size.
    if (pCatalog != nullptr && pCatalog->bServerType) {
        field.strTypeName = pCatalog->strType;
        return FieldKeys(info, std::move(field));
    }
    switch (info.m_nSQLType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            field.nSize = static_cast<std::int32_t>(info.m_nPrecision);
            break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            // Described as long text but made with a length (psqlODBC's
            // varchar past its MaxVarcharSize): the type and length it was made with.
            if (pCatalog != nullptr && pCatalog->nLengthType != 0 && pCatalog->nSize > 0) {
                field.strTypeName = GetSQLTypeName(pCatalog->nLengthType);
                field.nSize = pCatalog->nSize;
            }
            break;
        default:
            break;
    }
    return FieldKeys(info, std::move(field));
}

// Names are compared exactly, case included. A column in two foreign keys gets both targets, such
// as "customers.id, people.id".
CFieldEntry COpenTable::FieldKeys(const CODBCFieldInfo& info, CFieldEntry field) const {
    if (!m_bTable) {
        return field;
    }
    const std::vector<std::string>& key = m_catalog.primaryKey.columns;
    field.bPrimaryKey = std::find(key.begin(), key.end(), info.m_strName) != key.end();
    for (const CForeignKeyColumn& foreign : m_catalog.foreignKeys) {
        if (foreign.strColumn == info.m_strName) {
            if (!field.strReferences.empty()) {
                field.strReferences += ", ";
            }
            field.strReferences += ReferenceText(foreign);
        }
    }
    return field;
}

std::string COpenTable::ReferenceText(const CForeignKeyColumn& key) const {
    std::string text;
    // The catalog is added only when both sides name one and they differ, while a schema is also
    // added when the open table has none recorded. From a table in schema "public", a key into
    // "sales" reads "sales.customers.id", one into "public" just "customers.id".
    if (!key.strCatalog.empty() && !m_table.m_strCatalog.empty() &&
        key.strCatalog != m_table.m_strCatalog) {
        text += key.strCatalog + ".";
    }
    if (!key.strSchema.empty() && key.strSchema != m_table.m_strSchema) {
        text += key.strSchema + ".";
    }
    return text + key.strTable + "." + key.strRefColumn;
}

std::optional<std::size_t> COpenTable::PrimaryKeyIndexStart() const {
    const CPrimaryKey& key = m_catalog.primaryKey;
    if (key.IsEmpty()) {
        return std::nullopt;
    }
    const std::vector<std::size_t> starts = IndexStarts();
    // A key name that matches no index is not the end: the search goes on by columns below.
    if (!key.strName.empty()) {
        for (const std::size_t nRow : starts) {
            if (m_catalog.indexRows[nRow].m_strName == key.strName) {
                return nRow;
            }
        }
    }
    for (const std::size_t nRow : starts) {
        if (m_catalog.indexRows[nRow].m_strUnique != "Y") {
            continue;
        }
        // Counts how many rows of this index match the key's columns in order. For key (a, b), an
        // index on a, b, c stops at i = 2 with its third row still of the same name, so bEnds is
        // false and it is passed over; an index on b, a stops at i = 0.
        std::size_t i = 0;
        const std::string& name = m_catalog.indexRows[nRow].m_strName;
        while (i < key.columns.size() && nRow + i < m_catalog.indexRows.size() &&
               m_catalog.indexRows[nRow + i].m_strName == name &&
               m_catalog.indexRows[nRow + i].m_strColumn == key.columns[i]) {
            ++i;
        }
        // The size test must come first, as it keeps the row lookup after it within the list.
        const bool bEnds = nRow + i == m_catalog.indexRows.size() ||
                           m_catalog.indexRows[nRow + i].m_strName != name;
        if (i == key.columns.size() && bEnds) {
            return nRow;
        }
    }
    return std::nullopt;
}

std::vector<std::size_t> COpenTable::IndexStarts() const {
    // Rows of one index stand together; a row with another name starts an index.
    std::vector<std::size_t> starts;
    // A view into the rows' own strings, which do not change during the loop. It begins empty, so
    // rows with an empty name at the very front start no index. Names P, P, Q give the starts 0
    // and 2.
    std::string_view previous;
    for (std::size_t i = 0; i < m_catalog.indexRows.size(); ++i) {
        if (m_catalog.indexRows[i].m_strName != previous) {
            starts.push_back(i);
            previous = m_catalog.indexRows[i].m_strName;
        }
    }
    return starts;
}

// nRow should be a start from IndexStarts: from the middle of a run only the remaining columns
// would be joined. A row past the end throws std::out_of_range.
CIndexEntry COpenTable::IndexAt(std::size_t nRow) const {
    const CIndexInfo& first = m_catalog.indexRows.at(nRow);
    CIndexEntry index;
    index.strQualifier = first.m_strQualifier;
    index.strName = first.m_strName;
    index.strType = first.m_strType;
    index.bUnique = first.m_strUnique == "Y";
    // An empty optional equals no row number, so without a primary key index this is false.
    index.bPrimaryKey = PrimaryKeyIndexStart() == nRow;
    for (std::size_t i = nRow;
         i < m_catalog.indexRows.size() && m_catalog.indexRows[i].m_strName == index.strName; ++i) {
        if (!index.strColumns.empty()) {
            index.strColumns += '+';
        }
        index.strColumns += m_catalog.indexRows[i].m_strColumn;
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

// The pointer refers into this object's rows, so it must not be used after SetIndexRows or once
// the object is gone.
const CIndexInfo* COpenTable::FindIndexRow(const std::string& strIndex) const {
    for (const CIndexInfo& row : m_catalog.indexRows) {
        if (EqualsNoCase(row.m_strName, strIndex)) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace kestrel
