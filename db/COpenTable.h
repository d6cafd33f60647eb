#pragma once
// What opening a table (or running the user's own statement) gives: the
// recordset to list and, for a table, its columns as described, the data
// source's own type name of each, and its index rows. A value: the view opens
// the chosen table once and hands it to each page, which keeps what it shows,
// so nothing one page does replaces what another shows.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/CCatalogReader.h"
#include "db/CIndexInfo.h"
#include "db/CTableName.h"
#include "framework/odbc/CODBCFieldInfo.h"

namespace kestrel {

class CGenRecordset;

// One field as the Fields page lists it.
struct CFieldEntry {
    std::string strName;
    std::string strTypeName;
    std::int32_t nSize = -1;  // the declared length of a character column; -1 otherwise
};

// One index: its rows (which stand together) taken as one.
struct CIndexEntry {
    std::string strQualifier;
    std::string strName;
    std::string strType;
    std::string strColumns;  // joined with "+", in the driver's order
    bool bUnique = false;
};

class COpenTable {
public:
    COpenTable() = default;
    // A table: its recordset over "select * from <table>", its index rows and
    // its columns' own type names (the columns are taken from the recordset).
    COpenTable(CTableName table, std::string strStatement,
               std::shared_ptr<CGenRecordset> pRecordset, std::vector<CIndexInfo> indexRows,
               std::vector<CColumnTypeName> typeNames);
    // The user's own statement: rows, no table.
    COpenTable(std::string strStatement, std::shared_ptr<CGenRecordset> pRecordset);

    bool IsEmpty() const { return m_pRecordset == nullptr; }
    // True for a table (not the user's own statement).
    bool IsTable() const { return m_bTable; }
    const CTableName& GetTable() const { return m_table; }
    const std::string& GetStatement() const { return m_strStatement; }
    const std::shared_ptr<CGenRecordset>& GetRecordset() const { return m_pRecordset; }

    // The result's columns as the recordset described them when it opened.
    const std::vector<CODBCFieldInfo>& GetColumns() const { return m_aColumns; }
    int GetFieldCount() const { return static_cast<int>(m_aColumns.size()); }
    // A column as the Fields page lists it; nPos must be a column's position.
    CFieldEntry GetField(int nPos) const;

    const std::vector<CIndexInfo>& GetIndexRows() const { return m_aIndexRows; }
    // The data source's own type name of each column (a table's only).
    const std::vector<CColumnTypeName>& GetTypeNames() const { return m_aTypeNames; }
    // The indices: the runs of rows of one name, in catalog order.
    std::vector<CIndexEntry> GetIndices() const;
    // The first index row of that name (any case), or nullptr.
    const CIndexInfo* FindIndexRow(const std::string& strIndex) const;
    // The index that starts at an index row.
    CIndexEntry IndexAt(std::size_t nRow) const;
    // The index rows at which an index starts.
    std::vector<std::size_t> IndexStarts() const;

private:
    void TakeColumns();

    CTableName m_table;
    std::string m_strStatement;
    std::shared_ptr<CGenRecordset> m_pRecordset;
    bool m_bTable = false;
    std::vector<CODBCFieldInfo> m_aColumns;
    std::vector<CIndexInfo> m_aIndexRows;
    std::vector<CColumnTypeName> m_aTypeNames;
};

}  // namespace kestrel
