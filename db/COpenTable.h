#pragma once
// What opening a table (or running the user's own statement) gives: the
// recordset to list and, for a table, its columns as described, the data
// source's own type name of each, its index rows, its primary key and the
// columns that refer to other tables. A value: the view opens
// the chosen table once and hands it to each page, which keeps what it shows,
// so nothing one page does replaces what another shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/CCatalogReader.h"
#include "db/CIndexInfo.h"
#include "db/CKeyInfo.h"
#include "db/CTableName.h"
#include "framework/odbc/CODBCFieldInfo.h"

namespace kestrel {

class CGenRecordset;

// What opening a table reads of the catalog beside its rows (a view has no
// index rows or keys).
struct CTableCatalog {
    std::vector<CIndexInfo> indexRows;
    std::vector<CColumnTypeName> typeNames;
    CPrimaryKey primaryKey;
    std::vector<CForeignKeyColumn> foreignKeys;
};

// One field as the Fields page lists it.
struct CFieldEntry {
    std::string strName;
    std::string strTypeName;
    std::int32_t nSize = -1;   // the declared length of a character column; -1 otherwise
    bool bPrimaryKey = false;  // one of the primary key's columns
    // The columns of other tables it refers to ("customers.id"; several
    // joined with ", "); empty when it refers to none.
    std::string strReferences;
};

// One index: its rows (which stand together) taken as one.
struct CIndexEntry {
    std::string strQualifier;
    std::string strName;
    std::string strType;
    std::string strColumns;  // joined with "+", in the driver's order
    bool bUnique = false;
    bool bPrimaryKey = false;  // the index of the table's primary key
};

class COpenTable {
public:
    COpenTable() = default;
    // A table: its recordset over "select * from <table>" and what the
    // catalog says of it (the columns are taken from the recordset).
    COpenTable(CTableName table, std::string strStatement,
               std::shared_ptr<CGenRecordset> pRecordset, CTableCatalog catalog);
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
    // The table's column names in order: as the catalog lists them (SQLColumns:
    // SQLite's driver describes "t.x" as "x"), else as the recordset described them.
    std::vector<std::string> GetColumnNames() const;
    // A column as the Fields page lists it; nPos must be a column's position.
    CFieldEntry GetField(int nPos) const;

    const CPrimaryKey& GetPrimaryKey() const { return m_catalog.primaryKey; }
    const std::vector<CForeignKeyColumn>& GetForeignKeys() const { return m_catalog.foreignKeys; }
    // "customers.id": the column a foreign key's column refers to, its table
    // qualified where it is not in the table's own schema and catalog.
    std::string ReferenceText(const CForeignKeyColumn& key) const;

    const std::vector<CIndexInfo>& GetIndexRows() const { return m_catalog.indexRows; }
    void SetIndexRows(std::vector<CIndexInfo> rows) { m_catalog.indexRows = std::move(rows); }
    // The data source's own type name of each column (a table's only).
    const std::vector<CColumnTypeName>& GetTypeNames() const { return m_catalog.typeNames; }
    // The indices: the runs of rows of one name, in catalog order.
    std::vector<CIndexEntry> GetIndices() const;
    // The first index row of that name (any case), or nullptr.
    const CIndexInfo* FindIndexRow(const std::string& strIndex) const;
    // The index that starts at an index row.
    CIndexEntry IndexAt(std::size_t nRow) const;
    // The index rows at which an index starts.
    std::vector<std::size_t> IndexStarts() const;
    // The index row at which the primary key's index starts: the index of the
    // key's name, else (a driver that names no key) the first unique index of
    // exactly the key's columns in key order; nothing when there is none.
    std::optional<std::size_t> PrimaryKeyIndexStart() const;

private:
    void TakeColumns();
    // The field with what the keys say of its column.
    CFieldEntry FieldKeys(const CODBCFieldInfo& info, CFieldEntry field) const;

    CTableName m_table;
    std::string m_strStatement;
    std::shared_ptr<CGenRecordset> m_pRecordset;
    bool m_bTable = false;
    std::vector<CODBCFieldInfo> m_aColumns;
    CTableCatalog m_catalog;
};

}  // namespace kestrel
