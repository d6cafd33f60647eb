#pragma once
// The data source Kestrel works on: the connection, the table list, the open
// table, the data source's type list and the schema statements. Opening a
// table is one explicit step with a value result (COpenTable) that the view
// hands to the pages; the object keeps the last one only for its own thin
// queries (GetFieldCount, GetTableIndex, ...) and for CloseTable. Calls made in
// a state that does not allow them throw CMODBCException. A catalog read that
// fails while the command goes on with what it read (the table list, the
// index rows, the type list) is reported (PendingReports.h) for the handler.

#include <sql.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/CCatalogReader.h"
#include "db/CIndexInfo.h"
#include "db/COpenTable.h"
#include "db/CTableList.h"
#include "db/CTableName.h"
#include "db/CTypeInfo.h"
#include "db/CTypeList.h"
#include "db/TypeRules.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/ListTarget.h"
#include "framework/odbc/OdbcExec.h"

namespace kestrel {

class CMODBC : public CDatabase {
public:
    CMODBC();
    ~CMODBC() override;

    // Connection. Open and OpenEx close first; without a data-source name or
    // connect string they use the stored name (SetDSN). After connecting,
    // the type list is read.
    bool Open(const char* lpszDSN, bool bExclusive = false, bool bReadonly = false,
              const char* lpszConnect = "ODBC;", bool bUseCursorLib = true) override;
    bool OpenEx(const char* lpszConnectString, unsigned dwOptions = 0) override;
    // Closes the table and the connection, forgets the index rows and types.
    void Close() override;
    // The data source used when Open and OpenEx get none.
    void SetDSN(std::string strDSN) { m_strDSN = std::move(strDSN); }
    const std::string& GetDSN() const { return m_strDSN; }

    // Lists. The target must be a list or combo box (else CNotSupportedException).
    void FillDataSourceList(IListTarget& control);
    // Lists the tables of the connection, sorted by name, then its views
    // ("customer_orders (view)"); each entry carries its position in the
    // listed tables, the identity of the table it shows. A failing catalog
    // call is reported; the entries read until then stay.
    void FillTableList(IListTarget& control);
    // The listed table at a position, or the one shown as a text; nullptr when there is none.
    const CTableName* GetListedTable(std::intptr_t nPos) const;
    const CTableName* FindListedTable(const std::string& strShown) const;
    const std::vector<CTableName>& GetListedTables() const { return m_tables.GetTables(); }
    // The return code of the last call of FillDataSourceList.
    SQLSMALLINT GetLastRetCode() const { return m_nRetCode; }

    // Opens a table: its index rows, its columns' own type names, its primary
    // key and foreign keys are read (of a view only the types), then its
    // recordset opens on "select * from <table>". The open table before it is
    // closed. A failing catalog read is reported and the table still opens; a
    // recordset that cannot open throws.
    COpenTable OpenTable(const CTableName& table);
    // A text that runs as the user's own statement (IsStatementText) opens as
    // that statement (no catalog call is made with it); any other text is a
    // typed table name. A statement's parameter markers are bound to params
    // (a listing's filter values).
    COpenTable OpenTable(const std::string& strTable, std::vector<CSqlParam> params = {});
    // Closes the open table's recordset (on the worker, after the work queued
    // there): whoever still holds it holds a closed one. Its index rows stay.
    void CloseTable() noexcept;
    // The open table's rows will not be read (it was opened again for its
    // columns and index rows): its cursor is closed, so the connection holds no
    // transaction open for it (psqlODBC reads through a cursor in one).
    void EndTableReading();
    // The text last given to OpenTable (a listed table: as shown).
    const std::string& GetTableText() const { return m_strTable; }
    // True while an opening is open (also one whose recordset failed to open),
    // until CloseTable.
    bool IsTableOpen() const { return !m_open.IsEmpty(); }
    // The last opening as this object keeps it (what CloseTable closes).
    const COpenTable& LastOpened() const { return m_open; }

    // Over the last opening (a statement's columns, the last table's index rows).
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
    // Drops an index of the table, as its index rows name it.
    void DropIndex(const COpenTable& table, const std::string& strIndex);
    // The same for the table last opened.
    void DropIndex(const std::string& strIndex);
    // Deletes every row; nullptr means the last table opened. An open table
    // that is emptied is opened again afterwards.
    void EmptyTable(const char* lpszTable = nullptr);
    void EmptyTable(const CTableName& table);

    // The primary key's columns of a table in key order (empty when it has none,
    // or when the catalog could not tell: that failure is reported).
    std::vector<std::string> GetPrimaryKey(const CTableName& table);
    // The index rows of a table (a failure is reported, with the rows read).
    std::vector<CIndexInfo> GetIndexRows(const CTableName& table);
    // The data source's own type name of each column of a table (TYPE_NAME of
    // SQLColumns), in column order (a failure is reported, with the rows read).
    std::vector<CColumnTypeName> GetColumnTypeNames(const CTableName& table);

    // The type list of the connected data source: what its driver lists, with
    // what its server allows beyond that (CompleteTypeList, db/TypeRules.h).
    void LoadTypeInfo();
    const CTypeList& GetTypeList() const { return m_types; }
    // Puts another type list in place of the data source's (what another
    // driver would list; for tests and tools).
    void ReplaceTypes(std::vector<CTypeInfo> types) { m_types.Assign(std::move(types)); }
    int GetTypeCount();
    void GetTypeInfo(int nPos, CTypeInfo& info);
    std::int32_t GetTypeSize(int nPos);
    std::int32_t GetTypeSize(const std::string& strName);  // -1 when no type matches
    std::string GetTypeCreateParams(const std::string& strName);
    // The type takes a size (it has create parameters): the size field shows.
    bool TypeNeedsSize(const std::string& strName);
    // The size must be given (TypeRequiresSize of db/TypeRules.h); false when no type matches.
    bool TypeRequiresSize(const std::string& strName);
    // See CTypeList::IsComparable.
    std::optional<bool> IsTypeComparable(const std::string& strTypeName) const;
    // TYPE_NAME of the type shown under strName; empty when none is.
    const std::string& GetCreateTypeName(const std::string& strName);
    // Fills the target (always as a combo box) with the shown names of the
    // types a field can be made of (CTypeList::ShownNames).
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

protected:
    // Reads the index rows of a table into the array (nullptr: into the last
    // table opened's, which the Indices page and Drop index read).
    void LoadIndices(const CTableName& table, std::vector<CIndexInfo>* pIndices);
    // Reads the index that starts at an index row of the last table opened.
    void CollectIndex(std::size_t nRow, std::string& strQualifier, std::string& strIndexName,
                      std::string& strType, std::string& strColumns, bool& bUnique);

    // One column of the current row of a catalog result; NULL reads as empty or 0.
    void GetDataText(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::string& strValue);
    void GetDataShort(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int16_t& nValue);
    void GetDataLong(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int32_t& nValue);

    // A failed call (anything but SQL_SUCCESS, SQL_SUCCESS_WITH_INFO or
    // SQL_NO_DATA) throws CDBException naming lpszTitle as the call, with the
    // statement's diagnostics (a null statement: the connection's).
    void CheckReturn(SQLHSTMT hstmt, SQLRETURN nRetCode, const char* lpszTitle);

private:
    void CheckOpen() const;

    std::string m_strTable;                // the text last given to OpenTable
    std::string m_strDSN;                  // the data source used when Open/OpenEx get none
    SQLSMALLINT m_nRetCode = SQL_SUCCESS;  // the last call of FillDataSourceList
    COpenTable m_open;                     // the last opening, until CloseTable
    COpenTable m_table;                    // the last table opened: its index rows stay
    CTypeList m_types;                     // the data source's types
    CTableList m_tables;                   // the tables FillTableList listed
    // The last table name TableForSql found listed by the catalog ("" for none).
    std::string m_strListedTable;
};

}  // namespace kestrel
