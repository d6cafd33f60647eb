#pragma once
// A forward-only result of one statement. Columns are bound at run time by the
// derived class's DoFieldExchange; rows are fetched into bound buffers, and a
// value longer than its buffer is completed with SQLGetData, so nothing is cut.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/odbc/CFieldExchange.h"
#include "framework/odbc/CODBCFieldInfo.h"
#include "framework/odbc/OdbcExec.h"
#include "framework/odbc/OdbcHandle.h"

namespace kestrel {

class CConnection;
class CDatabase;
class CLongBinary;

class CRecordset {
public:
    enum OpenType : unsigned { dynaset = 0, snapshot = 1, forwardOnly = 2, dynamic = 3 };
    static constexpr unsigned useDefaultType = 0xFFFFFFFFu;
    enum : unsigned { none = 0 };

    // The recordset works on the connection the database has open now (none:
    // Open throws), whatever becomes of the database object later.
    explicit CRecordset(CDatabase* pDatabase);
    // A recordset on that connection (a next page of the same listing, say).
    explicit CRecordset(std::shared_ptr<CConnection> pConnection);
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;
    virtual ~CRecordset();

    // Runs the statement (GetDefaultSQL when none is given), learns its result
    // columns, calls PreBindFields, binds through DoFieldExchange and fetches the
    // first row. Throws CDBException (and is closed) when the driver fails.
    virtual bool Open(unsigned nOpenType = useDefaultType, const char* lpszSQL = nullptr,
                      unsigned dwOptions = none);
    virtual void Close();
    bool IsOpen() const { return m_stmt.Get() != nullptr; }
    // Ends reading: the cursor is closed (the connection is free for other
    // statements), the column descriptions stay, and IsEOF is true.
    void CloseCursor();

    bool IsEOF() const { return m_bEOF; }
    void MoveNext();

    short GetODBCFieldCount() const { return static_cast<short>(m_columns.size()); }
    void GetODBCFieldInfo(short nIndex, CODBCFieldInfo& fieldInfo) const;
    // The description without a copy.
    const CODBCFieldInfo& GetFieldInfo(short nIndex) const;

    // The column of the current row as the driver's text: NULL as empty text,
    // long values in full, binary values as hexadecimal digits.
    void GetFieldValue(short nIndex, std::string& strValue);
    // The same text without a copy; valid until the next move or read of the column.
    std::string_view GetFieldText(short nIndex);
    // True when the column's value in the current row is NULL.
    bool IsFieldNull(short nIndex);
    // The text and whether it is NULL, in one reading (the listing's way).
    std::string_view GetFieldText(short nIndex, bool& bNull);

    // Add mode: AddNew starts a new row, Update inserts the changed fields as
    // bound parameters into the insert table (see SetInsertTable), else into
    // the table of the statement's FROM clause.
    void AddNew();
    bool Update();
    void CancelUpdate();
    void SetFieldDirty(void* pv, bool bDirty = true);
    // The table new rows go into, as it stands in a statement (a table the
    // caller knows exactly, rather than what the FROM clause reads as).
    void SetInsertTable(std::string strTableSql) { m_strInsertTable = std::move(strTableSql); }

    virtual std::string GetDefaultConnect();
    virtual std::string GetDefaultSQL();
    virtual void DoFieldExchange(CFieldExchange* pFX);
    virtual void PreBindFields();

    // The holders get each fetched row's values (a listing that reads the
    // values with GetFieldText needs no copy of them). On by default.
    void SetFillHolders(bool bFill) { m_bFillHolders = bFill; }
    unsigned GetFieldCount() const { return m_nFields; }
    bool HasLongBinaryColumns() const { return m_bLongBinaryColumns; }
    unsigned GetDefaultType() const { return m_nDefaultType; }
    // The identifier quote of the recordset's data source.
    const std::string& GetIdentifierQuote() const;
    // The connection the recordset was made on (nullptr: none was open).
    const std::shared_ptr<CConnection>& GetConnection() const { return m_pConnection; }
    // Values bound to the statement's parameter markers (one per '?') when
    // Open runs it; none by default.
    void SetParams(std::vector<CSqlParam> params) { m_aParams = std::move(params); }

protected:
    // Sizes the per-field status storage for m_nFields fields.
    void AllocStatusArrays();

    unsigned m_nFields = 0;             // fields exchanged by DoFieldExchange
    bool m_bLongBinaryColumns = false;  // some column is long (LONGVARCHAR/LONGVARBINARY)
    unsigned m_nDefaultType = snapshot;

private:
    friend void RFX_Text(CFieldExchange*, const char*, std::string&, int, int, short);
    friend void RFX_LongBinary(CFieldExchange*, const char*, CLongBinary&);

    // What is known of one result column of the current row.
    struct CColumn {
        CODBCFieldInfo info;
        SQLLEN displaySize = 0;
        bool binary = false;       // bytes, shown as hexadecimal digits
        bool bound = false;        // fetched into `buffer`
        std::vector<char> buffer;  // bound buffer
        SQLLEN indicator = 0;
        bool read = false;  // the row's value is known
        bool null = true;
        bool usesText = false;  // the value is in `text`, not in `buffer`
        std::string text;
        std::string hex;  // a binary value as text, made on request
    };
    // One exchanged field.
    struct CField {
        std::string* pText = nullptr;
        CLongBinary* pLong = nullptr;
        bool dirty = false;
    };

    // Runs the INSERT of Update with the collected columns bound.
    void InsertRow(const std::string& sql);
    void DescribeColumns();
    void BindColumns();
    void Fetch();
    // Kestrel's own cursor (CDatabase::ReadsThroughOwnCursor): the statement
    // is declared as a cursor and read a block of rows at a time. False when
    // it cannot stand in a cursor (SELECT ... INTO, a data-modifying WITH,
    // ...): it is then run as it is.
    bool OpenCursor();
    // Runs the FETCH of the next block; throws on failure.
    void FetchBlock();
    // Closes the cursor; errors are ignored (the connection may be gone).
    void EndCursor() noexcept;
    void ReadRow();
    void ReadInFull(short nIndex);
    // nIndex as a position in m_columns; CDBException for an index outside the result.
    std::size_t CheckedIndex(short nIndex) const;
    CColumn& Column(short nIndex) { return m_columns[CheckedIndex(nIndex)]; }
    const CColumn& Column(short nIndex) const { return m_columns[CheckedIndex(nIndex)]; }
    // The raw value of a read column (bytes for binary columns).
    const char* ColumnValue(const CColumn& column, std::size_t& length) const;
    // The value as text: binary columns in hexadecimal.
    void ColumnText(const CColumn& column, std::string& text) const;

    std::shared_ptr<CConnection> m_pConnection;  // the connection it was made on
    bool m_bFillHolders = true;
    CStmtHandle m_stmt;
    std::string m_strSQL;
    std::string m_strInsertTable;
    std::vector<CSqlParam> m_aParams;        // bound when Open runs the statement
    std::vector<SQLLEN> m_aParamIndicators;  // theirs, as long as the statement holds them
    std::vector<CColumn> m_columns;
    std::vector<CField> m_fields;
    bool m_bEOF = true;
    bool m_bAddMode = false;
    std::vector<SQLUSMALLINT> m_insertColumns;  // collected by CollectForInsert
    std::vector<char> m_chunk;                  // scratch for values read in chunks
    std::string m_strCursor;                    // Kestrel's own cursor, while open
    SQLULEN m_nBlockRows = 0;                   // rows fetched of the cursor's last block
};

}  // namespace kestrel
