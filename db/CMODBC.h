#pragma once
// The one object through which Kestrel reaches a data source: the connection,
// the open table (a recordset over a table or the user's SELECT) with its index
// rows, the data source's type list, the catalog listings and the schema
// statements. Calls made in a state that does not allow them throw
// CMODBCException; a failed catalog call is shown at once by CheckReturn.

#include <sql.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/CGenRecordset.h"
#include "db/CIndexInfo.h"
#include "db/CTableName.h"
#include "db/CTypeInfo.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/ListTarget.h"

namespace kestrel {

class CMODBC : public CDatabase {
public:
    CMODBC();
    ~CMODBC() override;

    // Connection. Open and OpenEx close first; without a data-source name or
    // connect string they use m_strDSN. After connecting, the type list is read.
    bool Open(const char* lpszDSN, bool bExclusive = false, bool bReadonly = false,
              const char* lpszConnect = "ODBC;", bool bUseCursorLib = true) override;
    bool OpenEx(const char* lpszConnectString, unsigned dwOptions = 0) override;
    // Closes the table and the connection, forgets the index rows and types.
    void Close() override;

    // Lists. The target must be a list or combo box (else CNotSupportedException).
    void FillDataSourceList(IListTarget& control);
    // Lists the tables of the connection; each entry carries its position in
    // m_aTables, the identity of the table it shows. A failing catalog call is
    // shown by CheckReturn; the entries read until then stay.
    void FillTableList(IListTarget& control);
    // The listed table at a position of m_aTables, or the one shown as a text;
    // nullptr when there is none.
    const CTableName* GetListedTable(std::intptr_t nPos) const;
    const CTableName* FindListedTable(const std::string& strShown) const;

    // The open table. A table (listed or typed) becomes the chosen table, whose
    // index rows are read before its recordset opens and whose columns are kept
    // for the structure commands.
    void OpenTable(const CTableName& table);
    // A text that runs as the user's own statement (IsStatementText) replaces
    // only the open recordset: the chosen table, its columns and its index
    // rows stay. Any other text is a typed table name.
    void OpenTable(const std::string& strTable);
    void CloseTable() noexcept;
    // The open table's rows will not be read (it was opened again for its
    // columns and index rows): its cursor is closed, so the connection holds no
    // transaction open for it (psqlODBC reads through a cursor in one).
    void EndTableReading();
    // The chosen table: what the structure commands act on.
    const CTableName& GetTable() const { return m_table; }
    // True when the open recordset is the chosen table itself (not a statement).
    bool IsChosenTableOpen() const { return m_pRecordset != nullptr && m_bTableOpen; }
    // The columns of the chosen table as its last opening described them.
    const std::vector<CODBCFieldInfo>& GetTableColumns() const { return m_aColumns; }
    int GetFieldCount();
    void GetTableField(int nPos, std::string& strName, std::string& strTypeName,
                       std::int32_t& nSize);
    int GetIndexCount();
    bool GetTableIndex(const std::string& strName, std::string& strQualifier,
                       std::string& strIndexName, std::string& strType, std::string& strColumns,
                       bool& bUnique);
    bool GetTableIndex(int nPos, std::string& strQualifier, std::string& strIndexName,
                       std::string& strType, std::string& strColumns, bool& bUnique);

    // Schema statements.
    void DropTable(const CTableName& table);
    void DropTable(const std::string& strTable);
    void DropIndex(const std::string& strIndex);
    // Deletes every row; nullptr means the open table's text. An open table
    // that is emptied is opened again afterwards.
    void EmptyTable(const char* lpszTable = nullptr);
    void EmptyTable(const CTableName& table);

    // The primary key's columns of a table in key order (empty when it has none
    // or the driver cannot tell), and its index rows.
    std::vector<std::string> GetPrimaryKey(const CTableName& table);
    std::vector<CIndexInfo> GetIndexRows(const CTableName& table);
    // The data source's own type name of each column of a table (TYPE_NAME of
    // SQLColumns): column and type, in column order; empty when it cannot tell.
    std::vector<std::pair<std::string, std::string>> GetColumnTypeNames(const CTableName& table);

    // The type list of the connected data source.
    void LoadTypeInfo();
    int GetTypeCount();
    void GetTypeInfo(int nPos, CTypeInfo& info);
    std::int32_t GetTypeSize(int nPos);
    std::int32_t GetTypeSize(const std::string& strName);  // -1 when no type matches
    std::string GetTypeCreateParams(const std::string& strName);
    // The type takes a size (it has create parameters): the size field shows.
    bool TypeNeedsSize(const std::string& strName);
    // The size must be given (TypeRequiresSize of db/TypeRules.h); false when no type matches.
    bool TypeRequiresSize(const std::string& strName);
    // Whether the data source compares values of a type with "=" (SEARCHABLE
    // of its type list is SQL_PRED_BASIC or SQL_SEARCHABLE). The name is a
    // column's type as SQLColumns gives it; a declared size ("VARCHAR(20)") is
    // ignored. Nothing when the type list does not name the type.
    std::optional<bool> IsTypeComparable(const std::string& strTypeName) const;
    // TYPE_NAME of the type shown under strName; empty when none is.
    const std::string& GetCreateTypeName(const std::string& strName);
    // Fills the target (always as a combo box) with the shown names of the
    // types a field can be made of: each name once, as its first row gives
    // it, and no value-list types (ENUM, SET).
    void FillTypeList(IListTarget& combo);

    // A typed table name as it goes into a statement: by the quoting rule, and
    // quoted when the data source would fold the case of a table the catalog
    // lists (the last such table is remembered until DropTable or Close).
    std::string TableForSql(const std::string& strTable);
    // A table as it goes into a statement: a listed one quoted as one
    // identifier, qualified by its schema; a typed one by TableForSql.
    std::string TableForSql(const CTableName& table);
    // Throws CDBException with a plain message when a name is longer than the
    // data source takes (SQLGetInfo), before any call is made with it.
    void CheckNameLength(const CTableName& table) const;
    // True when OpenTable runs the text as the user's own statement: it begins
    // with a keyword of a statement that returns rows (SELECT, WITH, VALUES,
    // SHOW, ...) followed by a blank or the end; anything else is a table name.
    static bool IsStatementText(std::string_view text);

    std::string m_strTable;                       // the text last opened (a listed table: as shown)
    std::string m_strDSN;                         // the data source used when Open/OpenEx get none
    SQLSMALLINT m_nRetCode = SQL_SUCCESS;         // the last call of FillDataSourceList
    std::shared_ptr<CGenRecordset> m_pRecordset;  // the open table, when not null
    std::vector<CIndexInfo> m_aIndices;           // index rows of the last OpenTable
    std::vector<CTypeInfo> m_aTypes;              // the data source's types
    std::vector<CTableName> m_aTables;            // the tables FillTableList listed

protected:
    // Reads the index rows of a table (nullptr: into m_aIndices). A failure is
    // shown by CheckReturn and ends the reading with the rows read so far.
    void LoadIndices(const CTableName& table, std::vector<CIndexInfo>* pIndices);
    // Reads the index that starts at a row: its columns joined with "+".
    void CollectIndex(std::size_t nRow, std::string& strQualifier, std::string& strIndexName,
                      std::string& strType, std::string& strColumns, bool& bUnique);

    // One column of the current row of a catalog result; NULL reads as empty or 0.
    void GetDataText(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::string& strValue);
    void GetDataShort(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int16_t& nValue);
    void GetDataLong(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int32_t& nValue);

    // A failed call (anything but SQL_SUCCESS or SQL_SUCCESS_WITH_INFO) is shown
    // in a message box titled lpszTitle ("" for the application's title), then
    // thrown as CDBException carrying only the return code. A null statement
    // means the call was made on the connection (a statement allocation). When
    // the driver left no diagnostic, the text names lpszCall (by default the
    // title, or "An ODBC call" without one).
    void CheckReturn(SQLHSTMT hstmt, SQLRETURN nRetCode, const char* lpszTitle,
                     const char* lpszCall = nullptr);

private:
    // True when the catalog lists an object of exactly this name.
    bool CatalogHasTable(const std::string& strTable);
    const CIndexInfo* FindIndexRow(const std::string& strIndex) const;
    // The first row of each index in m_aIndices.
    std::vector<std::size_t> IndexStarts() const;
    const CTypeInfo* FindTypeByName(const std::string& strName) const;
    void CheckOpen() const;

    // The chosen table (empty before the first table, and after Close), its
    // columns as its recordset described them.
    CTableName m_table;
    std::vector<CODBCFieldInfo> m_aColumns;
    // The data source's own type name of each column (TYPE_NAME of SQLColumns).
    std::vector<std::pair<std::string, std::string>> m_aColumnTypeNames;
    bool m_bTableOpen = false;  // the last OpenTable was of a table
    // The last table name TableForSql found listed by the catalog ("" for none).
    std::string m_strListedTable;
};

}  // namespace kestrel
