#include "framework/odbc/CRecordset.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <utility>

#include "framework/odbc/CConnection.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/CLongBinary.h"
#include "framework/odbc/CMemoryException.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcExec.h"
#include "framework/odbc/PendingReports.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/SqlTypes.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Rows read at a time through Kestrel's own cursor.
constexpr SQLULEN kCursorBlockRows = 10000;

// A text attribute of a result column; empty when the driver gives none.
std::string ColumnAttributeText(SQLHSTMT hstmt, SQLUSMALLINT nColumn, SQLUSMALLINT nField) {
    std::vector<char> buffer(256);
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLColAttribute(hstmt, nColumn, nField, buffer.data(),
                                   static_cast<SQLSMALLINT>(buffer.size()), &length, nullptr);
    // The reported length leaves out the terminating zero, so 256 or more means the text was cut:
    // a length of 300 asks again with 301 bytes.
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(buffer.size())) {
        buffer.resize(static_cast<std::size_t>(length) + 1);
        rc = SQLColAttribute(hstmt, nColumn, nField, buffer.data(),
                             static_cast<SQLSMALLINT>(buffer.size()), &length, nullptr);
    }
    return SQL_SUCCEEDED(rc) ? std::string(buffer.data()) : std::string();
}

// Runs a statement of Kestrel's own on a statement handle (the result of the
// one before is closed first).
SQLRETURN RunOwn(SQLHSTMT hstmt, const std::string& sql) {
    // SQL_CLOSE drops the open result but keeps the column bindings, so a block fetched in the
    // middle of reading fills the same buffers that BindColumns bound.
    SQLFreeStmt(hstmt, SQL_CLOSE);
    return SQLExecDirect(hstmt, SqlText(sql), static_cast<SQLINTEGER>(sql.size()));
}

// A name for a cursor no other recordset of the process uses.
std::string NextCursorName() {
    // Atomic, so two threads never get the same number. A held cursor lives on in its session, and
    // two open recordsets of one connection must not share a name.
    static std::atomic<unsigned long> nCursors{0};
    return "kestrel_cursor_" + std::to_string(++nCursors);
}

// True for a statement that a cursor can be declared for: a query (a WITH
// may hold data-modifying statements, which a cursor refuses: it runs as it is).
bool IsCursorQuery(const std::string& sql) {
    // Blanks and opening parentheses are skipped and the first run of letters is compared whole:
    // "(select 1)" gives "select" and passes, "SELECTED" is longer than the keyword and does not.
    // A leading comment gives an empty word, so such a query runs without a cursor.
    std::size_t i = sql.find_first_not_of(" \t\r\n(");
    if (i == std::string::npos) {
        return false;
    }
    std::size_t end = i;
    while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) {
        ++end;
    }
    const std::string_view word(sql.data() + i, end - i);
    for (const char* keyword : {"SELECT", "VALUES", "TABLE"}) {
        if (word.size() == std::strlen(keyword) &&
            std::equal(word.begin(), word.end(), keyword, [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            })) {
            return true;
        }
    }
    return false;
}

}  // namespace

CRecordset::CRecordset(CDatabase* pDatabase)
    : m_pConnection(pDatabase != nullptr ? pDatabase->GetConnection() : nullptr) {}

CRecordset::CRecordset(std::shared_ptr<CConnection> pConnection)
    : m_pConnection(std::move(pConnection)) {}

const std::string& CRecordset::GetIdentifierQuote() const {
    static const CDataSourceInfo s_none;
    return (m_pConnection ? m_pConnection->GetInfo() : s_none).strIdentifierQuote;
}

CRecordset::~CRecordset() {
    Close();
}

std::string CRecordset::GetDefaultConnect() {
    return "ODBC;";
}

std::string CRecordset::GetDefaultSQL() {
    return {};
}

void CRecordset::DoFieldExchange(CFieldExchange*) {}

// Called when the columns are described but m_fields is not yet sized. Close has set m_nFields to
// 0, so an override that exchanges fields can set it here from the actual result; at 0 nothing is
// bound.
void CRecordset::PreBindFields() {}

void CRecordset::AllocStatusArrays() {
    m_fields.resize(m_nFields);
}

bool CRecordset::Open(unsigned nOpenType, const char* lpszSQL, unsigned) {
    Close();
    if (nOpenType == useDefaultType) {
        nOpenType = m_nDefaultType;
    }
    m_strSQL = lpszSQL != nullptr ? std::string(lpszSQL) : GetDefaultSQL();
    if (!m_pConnection) {
        throw CDBException(SQL_ERROR, "The connection is not open.");
    }
    const SQLHDBC hdbc = m_pConnection->GetHandle();
    CLoggedCall log(m_strSQL);
    try {
        CheckOdbc(m_stmt.Allocate(hdbc), SQL_HANDLE_DBC, hdbc, "SQLAllocHandle");
        if (!m_pConnection->GetInfo().bOwnCursor || !OpenCursor()) {
            BindParameters(m_stmt.Get(), m_aParams, m_aParamIndicators);
            const CCancelScope cancellable(m_stmt.Get());
            CheckOdbc(SQLExecDirect(m_stmt.Get(), SqlText(m_strSQL),
                                    static_cast<SQLINTEGER>(m_strSQL.size())),
                      SQL_HANDLE_STMT, m_stmt.Get(), "SQLExecDirect");
        }
        DescribeColumns();
        PreBindFields();
        AllocStatusArrays();
        BindColumns();
        m_bEOF = m_columns.empty();
        if (!m_bEOF) {
            Fetch();
        }
        // The rows are read as they are listed; the log tells the result's shape.
        log.Succeeded(std::to_string(m_columns.size()) +
                      (m_columns.size() == 1 ? " column" : " columns"));
    } catch (const CDBException& e) {
        log.Failed(e);
        Close();
        throw;
    } catch (...) {
        Close();
        throw;
    }
    return true;
}

bool CRecordset::OpenCursor() {
    if (!IsCursorQuery(m_strSQL)) {
        return false;
    }
    // Inside a transaction the application runs, a failed DECLARE would spoil
    // it: the statement runs as it is then.
    SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
    const SQLHDBC hdbc = m_pConnection->GetHandle();
    CheckOdbc(SQLGetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr), SQL_HANDLE_DBC,
              hdbc, "SQLGetConnectAttr");
    if (autocommit != SQL_AUTOCOMMIT_ON) {
        return false;
    }
    // WITH HOLD: the cursor outlives the statement's own transaction, so what
    // other statements do meanwhile is committed at once, as psqlODBC's own
    // cursors (declared the same way) left it.
    const SQLHSTMT hstmt = m_stmt.Get();
    const std::string cursor = NextCursorName();
    SQLRETURN rc;
    {
        // The statement's parameters (a filter's values) go with its
        // declaration; the FETCHes take none.
        BindParameters(hstmt, m_aParams, m_aParamIndicators);
        const CCancelScope cancellable(hstmt);
        rc = RunOwn(hstmt, "DECLARE " + cursor + " NO SCROLL CURSOR WITH HOLD FOR " + m_strSQL);
    }
    // A statement a cursor cannot hold runs as it is; its own words come then.
    if (!IsCursorDeclared(rc, hstmt)) {
        return false;
    }
    m_strCursor = cursor;
    SQLFreeStmt(hstmt, SQL_RESET_PARAMS);
    FetchBlock();
    return true;
}

void CRecordset::FetchBlock() {
    const SQLHSTMT hstmt = m_stmt.Get();
    SQLRETURN rc;
    {
        const CCancelScope cancellable(hstmt);
        rc = RunOwn(hstmt,
                    "FETCH FORWARD " + std::to_string(kCursorBlockRows) + " FROM " + m_strCursor);
    }
    CheckOdbc(rc, SQL_HANDLE_STMT, hstmt, "SQLExecDirect");
    m_nBlockRows = 0;
}

// Without a cursor this does nothing, so it can run at the last row and again from Close. The
// outcome of CLOSE is not looked at: the name is forgotten either way.
void CRecordset::EndCursor() noexcept {
    if (m_strCursor.empty()) {
        return;
    }
    const SQLHSTMT hstmt = m_stmt.Get();
    RunOwn(hstmt, "CLOSE " + m_strCursor);
    SQLFreeStmt(hstmt, SQL_CLOSE);
    m_strCursor.clear();
}

void CRecordset::CloseCursor() {
    if (IsOpen()) {
        SQLFreeStmt(m_stmt.Get(), SQL_CLOSE);
        EndCursor();
        // SQLite's driver (0.9998) leaves a statement it steps through running
        // on SQL_CLOSE: until the statement is freed its read goes on, holding
        // the file's shared lock against other programs' writes and making
        // DROP TABLE on the connection fail ("database table is locked"). A
        // fresh handle takes its place there.
        if (m_pConnection && m_pConnection->GetInfo().IsSqlite()) {
            const SQLHDBC hdbc = m_pConnection->GetHandle();
            CStmtHandle fresh;
            CheckOdbc(fresh.Allocate(hdbc), SQL_HANDLE_DBC, hdbc, "SQLAllocHandle");
            m_stmt = std::move(fresh);
        }
    }
    m_bEOF = true;
}

void CRecordset::Close() {
    if (IsOpen()) {
        // The cursor's CLOSE runs on this statement handle, so it must come before Free.
        EndCursor();
    }
    m_stmt.Free();
    m_columns.clear();
    m_fields.clear();
    m_nFields = 0;
    m_bEOF = true;
    m_bAddMode = false;
}

void CRecordset::DescribeColumns() {
    SQLSMALLINT count = 0;
    CheckOdbc(SQLNumResultCols(m_stmt.Get(), &count), SQL_HANDLE_STMT, m_stmt.Get(),
              "SQLNumResultCols");
    m_columns.resize(static_cast<std::size_t>(count));
    std::vector<SQLCHAR> name(256);
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
        CColumn& column = m_columns[i - 1];
        SQLSMALLINT nameLength = 0;
        SQLRETURN rc =
            SQLDescribeCol(m_stmt.Get(), i, name.data(), static_cast<SQLSMALLINT>(name.size()),
                           &nameLength, &column.info.m_nSQLType, &column.info.m_nPrecision,
                           &column.info.m_nScale, &column.info.m_nNullability);
        if (SQL_SUCCEEDED(rc) && nameLength >= static_cast<SQLSMALLINT>(name.size())) {
            name.resize(static_cast<std::size_t>(nameLength) + 1);
            rc = SQLDescribeCol(m_stmt.Get(), i, name.data(), static_cast<SQLSMALLINT>(name.size()),
                                &nameLength, &column.info.m_nSQLType, &column.info.m_nPrecision,
                                &column.info.m_nScale, &column.info.m_nNullability);
        }
        CheckOdbc(rc, SQL_HANDLE_STMT, m_stmt.Get(), "SQLDescribeCol");
        column.info.m_strName.assign(reinterpret_cast<const char*>(name.data()));
        column.binary = IsBinaryType(column.info.m_nSQLType);
        // Without a display size the buffer is sized from the value's own length.
        if (!SQL_SUCCEEDED(SQLColAttribute(m_stmt.Get(), i, SQL_DESC_DISPLAY_SIZE, nullptr, 0,
                                           nullptr, &column.displaySize))) {
            column.displaySize = 0;
        }
        column.info.m_strBaseTable = ColumnAttributeText(m_stmt.Get(), i, SQL_DESC_BASE_TABLE_NAME);
        column.info.m_strBaseColumn =
            ColumnAttributeText(m_stmt.Get(), i, SQL_DESC_BASE_COLUMN_NAME);
    }
}

void CRecordset::BindColumns() {
    if (m_nFields == 0) {
        return;
    }
    CFieldExchange fx(CFieldExchange::BindFieldToColumn, this);
    DoFieldExchange(&fx);

    // Without SQLGetData on bound columns a value longer than its buffer could
    // not be completed: read every column with SQLGetData then.
    const SQLUINTEGER extensions = m_pConnection->GetInfo().nGetDataExtensions;
    bool unboundSeen = false;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        CColumn& column = m_columns[i];
        // Columns read with SQLGetData must come after the bound ones unless the
        // driver allows any order.
        if (column.bound &&
            (!(extensions & SQL_GD_BOUND) || (unboundSeen && !(extensions & SQL_GD_ANY_COLUMN)))) {
            column.bound = false;
            column.buffer.clear();
        }
        if (!column.bound) {
            unboundSeen = true;
            continue;
        }
        CheckOdbc(SQLBindCol(m_stmt.Get(), static_cast<SQLUSMALLINT>(i + 1),
                             column.binary ? SQL_C_BINARY : SQL_C_CHAR, column.buffer.data(),
                             static_cast<SQLLEN>(column.buffer.size()), &column.indicator),
                  SQL_HANDLE_STMT, m_stmt.Get(), "SQLBindCol");
    }
}

void CRecordset::MoveNext() {
    if (m_bEOF) {
        throw CDBException(SQL_ERROR, "Attempt to move past the last row.");
    }
    Fetch();
}

void CRecordset::Fetch() {
    SQLRETURN rc;
    {
        const CCancelScope cancellable(m_stmt.Get());
        rc = SQLFetch(m_stmt.Get());
    }
    // The block read, and the cursor has more: the next block.
    if (rc == SQL_NO_DATA && !m_strCursor.empty() && m_nBlockRows >= kCursorBlockRows) {
        FetchBlock();
        const CCancelScope cancellable(m_stmt.Get());
        rc = SQLFetch(m_stmt.Get());
    }
    if (rc == SQL_NO_DATA) {
        m_bEOF = true;
        // The last row read: the connection is free for other statements.
        EndCursor();
        return;
    }
    CheckOdbc(rc, SQL_HANDLE_STMT, m_stmt.Get(), "SQLFetch");
    ++m_nBlockRows;
    ReadRow();
    if (m_nFields > 0 && m_bFillHolders) {
        CFieldExchange fx(CFieldExchange::Fixup, this);
        DoFieldExchange(&fx);
    }
}

// Settles where each value of the new row lies: in the bound buffer, in column.text, or still with
// the driver. A column left unread is fetched by GetFieldText or IsFieldNull on first demand.
void CRecordset::ReadRow() {
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        CColumn& column = m_columns[i];
        column.read = false;
        column.usesText = false;
        if (column.bound) {
            if (column.indicator == SQL_NULL_DATA) {
                column.null = true;
                column.read = true;
            } else if (column.indicator == SQL_NO_TOTAL ||
                       column.indicator >
                           static_cast<SQLLEN>(column.buffer.size()) - (column.binary ? 0 : 1)) {
                // In a character buffer of 256 bytes a value of 255 fits beside its zero and one
                // of 256 does not; a binary buffer has no zero and uses all its bytes.
                // SQL_NO_TOTAL means the length is unknown, so the value is read again too.
                ReadInFull(static_cast<short>(i));  // did not fit
            } else {
                column.null = false;
                column.read = true;
            }
        } else if (i < m_fields.size() && m_bFillHolders) {
            // An exchanged column that is not bound (a long one, or any on a
            // driver that cannot complete bound values) is read now, so its
            // holder gets the row's value.
            ReadInFull(static_cast<short>(i));
        }
    }
}

void CRecordset::ReadInFull(short nIndex) {
    CColumn& column = m_columns[static_cast<std::size_t>(nIndex)];
    CheckOdbc(GetDataInFull(m_stmt.Get(), static_cast<SQLUSMALLINT>(nIndex + 1),
                            column.binary ? SQL_C_BINARY : SQL_C_CHAR, column.text, m_chunk,
                            &column.null),
              SQL_HANDLE_STMT, m_stmt.Get(), "SQLGetData");
    column.usesText = true;
    column.read = true;
}

std::size_t CRecordset::CheckedIndex(short nIndex) const {
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_columns.size()) {
        throw CDBException(SQL_ERROR, "Invalid column index.");
    }
    return static_cast<std::size_t>(nIndex);
}

const CODBCFieldInfo& CRecordset::GetFieldInfo(short nIndex) const {
    return Column(nIndex).info;
}

void CRecordset::GetODBCFieldInfo(short nIndex, CODBCFieldInfo& fieldInfo) const {
    fieldInfo = GetFieldInfo(nIndex);
}

const char* CRecordset::ColumnValue(const CColumn& column, std::size_t& length) const {
    // NULL is tested first: a bound NULL has the indicator SQL_NULL_DATA, a negative number that
    // would turn into a huge length below.
    if (column.null) {
        length = 0;
        return "";
    }
    if (column.usesText) {
        length = column.text.size();
        return column.text.data();
    }
    length = static_cast<std::size_t>(column.indicator);
    return column.buffer.data();
}

void CRecordset::GetFieldValue(short nIndex, std::string& strValue) {
    strValue.assign(GetFieldText(nIndex));
}

// The view points into the column's own storage, so it must be used or copied before the next
// fetch or Close; GetFieldValue makes such a copy. NULL gives an empty view, which the overload
// with bNull tells apart from empty text.
std::string_view CRecordset::GetFieldText(short nIndex) {
    CColumn& column = Column(nIndex);
    if (!IsOpen() || m_bEOF) {
        throw CDBException(SQL_ERROR, "There is no current row.");
    }
    if (!column.read) {
        ReadInFull(nIndex);
    }
    if (column.binary) {
        ColumnText(column, column.hex);
        return column.hex;
    }
    std::size_t length = 0;
    const char* value = ColumnValue(column, length);
    return {value, length};
}

std::string_view CRecordset::GetFieldText(short nIndex, bool& bNull) {
    const std::string_view text = GetFieldText(nIndex);
    // Read after the text, since an unbound column shows whether it is NULL only once it is read.
    // The index was checked by the call above.
    bNull = m_columns[static_cast<std::size_t>(nIndex)].null;
    return text;
}

bool CRecordset::IsFieldNull(short nIndex) {
    CColumn& column = Column(nIndex);
    if (!IsOpen() || m_bEOF) {
        throw CDBException(SQL_ERROR, "There is no current row.");
    }
    if (!column.read) {
        ReadInFull(nIndex);
    }
    return column.null;
}

void CRecordset::ColumnText(const CColumn& column, std::string& text) const {
    std::size_t length = 0;
    const char* value = ColumnValue(column, length);
    if (!column.binary) {
        text.assign(value, length);
        return;
    }
    // Binary values read as the standard character form: two hexadecimal digits a byte.
    ToHex(std::string_view(value, length), text);
}

void CRecordset::SetFieldDirty(void* pv, bool bDirty) {
    for (CField& field : m_fields) {
        if (field.pText == pv || field.pLong == pv) {
            field.dirty = bDirty;
            return;
        }
    }
}

void CRecordset::AddNew() {
    if (!IsOpen()) {
        throw CDBException(SQL_ERROR, "The recordset is not open, so no row can be added.");
    }
    if (m_strInsertTable.empty() && TableOfFromClause(m_strSQL, GetIdentifierQuote()).empty()) {
        throw CDBException(SQL_ERROR, "Rows cannot be added to this result: it names no table.");
    }
    CFieldExchange fx(CFieldExchange::MarkForAddNew, this);
    DoFieldExchange(&fx);
    m_bAddMode = true;
}

void CRecordset::CancelUpdate() {
    // The holders keep their present contents; the current row's values are not put back.
    m_bAddMode = false;
}

bool CRecordset::Update() {
    if (!m_bAddMode || !IsOpen()) {
        throw CDBException(SQL_ERROR, "No new row is being added.");
    }
    m_insertColumns.clear();
    CFieldExchange fx(CFieldExchange::CollectForInsert, this);
    DoFieldExchange(&fx);
    if (m_insertColumns.empty()) {
        return false;
    }

    const CDataSourceInfo& info = m_pConnection->GetInfo();
    const std::string& quote = info.strIdentifierQuote;
    std::string sql =
        "INSERT INTO " +
        (!m_strInsertTable.empty() ? m_strInsertTable : TableOfFromClause(m_strSQL, quote)) + " (";
    std::string markers;
    for (std::size_t k = 0; k < m_insertColumns.size(); ++k) {
        if (k > 0) {
            sql += ", ";
            markers += ", ";
        }
        // A column name as the driver described it is the column's exact name.
        sql += info.ExactSqlName(m_columns[m_insertColumns[k]].info.m_strName);
        markers += '?';
    }
    sql += ") VALUES (" + markers + ")";

    CLoggedCall log(sql);
    try {
        InsertRow(sql);
    } catch (const CDBException& e) {
        log.Failed(e);
        throw;
    }
    log.RowsAffected(1);
    m_bAddMode = false;
    return true;
}

void CRecordset::InsertRow(const std::string& sql) {
    CStmtHandle stmt;
    const SQLHDBC hdbc = m_pConnection->GetHandle();
    CheckOdbc(stmt.Allocate(hdbc), SQL_HANDLE_DBC, hdbc, "SQLAllocHandle");
    std::vector<SQLLEN> indicators(m_insertColumns.size());
    for (std::size_t k = 0; k < m_insertColumns.size(); ++k) {
        const CColumn& column = m_columns[m_insertColumns[k]];
        const CField& field = m_fields[m_insertColumns[k]];
        const void* data = nullptr;
        std::size_t length = 0;
        if (field.pLong != nullptr) {
            data = field.pLong->m_hData.get();
            length = field.pLong->m_hData ? field.pLong->m_dwDataLength : 0;
        } else if (field.pText != nullptr) {
            data = field.pText->data();
            length = field.pText->size();
        }
        // An empty value is NULL in the new row.
        indicators[k] = length == 0 ? SQL_NULL_DATA : static_cast<SQLLEN>(length);
        SQLSMALLINT sqlType = column.info.m_nSQLType;
        if (sqlType == SQL_UNKNOWN_TYPE) {
            sqlType = SQL_VARCHAR;
        }
        const SQLSMALLINT cType = sqlType == SQL_LONGVARBINARY ? SQL_C_BINARY : SQL_C_CHAR;
        SQLULEN columnSize = column.info.m_nPrecision;
        SQLSMALLINT digits = column.info.m_nScale;
        if (IsCharType(sqlType) || IsBinaryType(sqlType) || columnSize == 0) {
            columnSize = std::max<SQLULEN>(length, 1);
            digits = 0;
        }
        CheckOdbc(SQLBindParameter(stmt.Get(), static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT,
                                   cType, sqlType, columnSize, digits, const_cast<void*>(data),
                                   static_cast<SQLLEN>(length), &indicators[k]),
                  SQL_HANDLE_STMT, stmt.Get(), "SQLBindParameter");
    }
    SQLRETURN rc;
    {
        const CCancelScope cancellable(stmt.Get());
        rc = CheckOdbc(SQLExecDirect(stmt.Get(), SqlText(sql), static_cast<SQLINTEGER>(sql.size())),
                       SQL_HANDLE_STMT, stmt.Get(), "SQLExecDirect");
    }
    if (rc == SQL_SUCCESS_WITH_INFO) {
        ReportDriverNotices(SQL_HANDLE_STMT, stmt.Get());  // e.g. a value the data source cut
    }
}

}  // namespace kestrel
