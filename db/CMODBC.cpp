#include "db/CMODBC.h"

#include <sqlext.h>

#include <climits>
#include <new>

#include "db/CMODBCException.h"
#include "db/SQLTypeName.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/CNotSupportedException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/MessageSink.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcDiag.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

constexpr SQLSMALLINT kTextBytes = 1024;  // catalog texts (longer ones are cut to 1023 bytes)
constexpr SQLSMALLINT kNameBytes = 128;   // data-source names

SQLSMALLINT SqlLength(const std::string& text) {
    return text.size() > static_cast<std::size_t>(SHRT_MAX) ? SQL_NTS
                                                            : static_cast<SQLSMALLINT>(text.size());
}

void CheckListKind(const IListTarget& control) {
    if (control.GetKind() == IListTarget::Kind::Other) {
        throw CNotSupportedException();
    }
}

bool IsMySqlFamily(const std::string& strDbms) {
    return EqualsNoCase(strDbms, "MySQL") || EqualsNoCase(strDbms, "MariaDB");
}

}  // namespace

CMODBC::CMODBC() = default;

CMODBC::~CMODBC() {
    CloseTable();
}

void CMODBC::CheckOpen() const {
    if (!IsOpen()) {
        throw CMODBCException(CMODBCException::kDatabaseNotOpen);
    }
}

// ---------------------------------------------------------------- connection

bool CMODBC::Open(const char* lpszDSN, bool bExclusive, bool bReadonly, const char* lpszConnect,
                  bool bUseCursorLib) {
    Close();
    const std::string dsn = lpszDSN != nullptr ? std::string(lpszDSN) : m_strDSN;
    return CDatabase::Open(dsn.c_str(), bExclusive, bReadonly, lpszConnect, bUseCursorLib);
}

bool CMODBC::OpenEx(const char* lpszConnectString, unsigned dwOptions) {
    Close();
    std::string connect;
    if (lpszConnectString != nullptr) {
        connect = lpszConnectString;
    } else if (!m_strDSN.empty()) {
        // Braced when needed, so the name cannot add keywords of its own.
        connect = FormatText("ODBC;DSN=%s", {ConnectValueText(m_strDSN)});
    } else {
        connect = "ODBC;";
    }
    const bool bOpened = CDatabase::OpenEx(connect.c_str(), dwOptions);
    if (bOpened) {
        LoadTypeInfo();
    }
    return bOpened;
}

void CMODBC::Close() {
    CloseTable();
    CDatabase::Close();
    m_aIndices.clear();
    m_aTypes.clear();
    m_strIndexTableName.clear();
    m_strListedTable.clear();
}

// ---------------------------------------------------------------------- lists

void CMODBC::FillDataSourceList(IListTarget& control) {
    CEnvHandle env;
    m_nRetCode = env.Allocate(SQL_NULL_HANDLE);
    if (m_nRetCode == SQL_SUCCESS) {
        m_nRetCode = SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION,
                                   reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)),
                                   SQL_IS_INTEGER);
    }
    if (m_nRetCode != SQL_SUCCESS) {
        throw CDBException(m_nRetCode);
    }
    CheckListKind(control);
    control.ResetContent();

    SQLCHAR name[kNameBytes];
    SQLCHAR description[kNameBytes];
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (true) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        m_nRetCode = SQLDataSources(env.Get(), direction, name, sizeof name, &nameLength,
                                    description, sizeof description, &descriptionLength);
        if (!SQL_SUCCEEDED(m_nRetCode)) {
            break;
        }
        control.AddString(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
}

void CMODBC::FillTableList(IListTarget& control) {
    CheckOpen();
    CheckListKind(control);
    control.ResetContent();

    CStmtHandle stmt;
    stmt.Allocate(m_hdbc);
    if (!stmt) {
        return;
    }
    if (!SQL_SUCCEEDED(SQLTables(stmt.Get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0))) {
        return;
    }
    // Some drivers list the tables of every database on the server; only those
    // of the connected one can be opened by their bare name. Names are read in
    // full: a cut name would name another table. NULL or a failure reads as what
    // was read so far.
    const std::string current = CurrentCatalog();
    std::vector<char> scratch;
    std::string catalog;
    std::string name;
    std::string type;
    while (SQLFetch(stmt.Get()) == SQL_SUCCESS) {
        GetDataInFull(stmt.Get(), 1, SQL_C_CHAR, catalog, scratch);
        GetDataInFull(stmt.Get(), 3, SQL_C_CHAR, name, scratch);
        GetDataInFull(stmt.Get(), 4, SQL_C_CHAR, type, scratch);
        if (type == "TABLE" && (current.empty() || catalog.empty() || catalog == current)) {
            control.AddString(name);
        }
    }
}

std::string CMODBC::CurrentCatalog() const {
    char buffer[256] = {};
    SQLINTEGER length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetConnectAttr(m_hdbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length))) {
        return {};
    }
    return buffer;
}

// ----------------------------------------------------------------- open table

void CMODBC::OpenTable(const std::string& strTable) {
    CheckOpen();
    CloseTable();
    m_pRecordset = std::make_unique<CGenRecordset>(this);

    // The user's own statement runs as typed; anything else is a table name.
    const bool bStatement = IsStatementText(strTable);
    const std::string sql =
        bStatement ? strTable : FormatText("select * from %s", {TableForSql(strTable)});
    m_strTable = strTable;

    const std::string bareName = bStatement ? strTable : BareName(strTable, GetIdentifierQuote());
    LoadIndices(bareName, nullptr);
    m_strIndexTableName = bStatement ? std::string() : bareName;

    m_pRecordset->Open(CRecordset::forwardOnly, sql.c_str(), CRecordset::none);
}

bool CMODBC::IsStatementText(std::string_view text) {
    return StartsWithNoCase(text, "SELECT ");
}

void CMODBC::CloseTable() noexcept {
    m_pRecordset.reset();
}

int CMODBC::GetFieldCount() {
    if (!m_pRecordset) {
        throw CMODBCException(CMODBCException::kTableNotOpen);
    }
    return m_pRecordset->GetODBCFieldCount();
}

void CMODBC::GetTableField(int nPos, std::string& strName, std::string& strTypeName,
                           std::int32_t& nSize) {
    if (!m_pRecordset) {
        throw CMODBCException(CMODBCException::kFieldWithoutTable);
    }
    if (nPos < 0 || nPos >= m_pRecordset->GetODBCFieldCount()) {
        throw CMODBCException(CMODBCException::kInvalidIndex);
    }
    const CODBCFieldInfo& info = m_pRecordset->GetFieldInfo(static_cast<short>(nPos));
    nSize = -1;
    strName = info.m_strName;
    strTypeName = GetSQLTypeName(info.m_nSQLType);
    switch (info.m_nSQLType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            nSize = static_cast<std::int32_t>(info.m_nPrecision);
            break;
        default:
            break;
    }
}

std::vector<std::size_t> CMODBC::IndexStarts() const {
    // Rows of one index stand together; a row with another name starts an index.
    std::vector<std::size_t> starts;
    std::string_view previous;
    for (std::size_t i = 0; i < m_aIndices.size(); ++i) {
        if (m_aIndices[i].m_strName != previous) {
            starts.push_back(i);
            previous = m_aIndices[i].m_strName;
        }
    }
    return starts;
}

int CMODBC::GetIndexCount() {
    if (!m_pRecordset) {
        throw CMODBCException(CMODBCException::kTableNotOpen);
    }
    return static_cast<int>(IndexStarts().size());
}

bool CMODBC::GetTableIndex(int nPos, std::string& strQualifier, std::string& strIndexName,
                           std::string& strType, std::string& strColumns, bool& bUnique) {
    if (!m_pRecordset) {
        throw CMODBCException(CMODBCException::kIndexWithoutTable);
    }
    if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_aIndices.size()) {
        throw CMODBCException(CMODBCException::kInvalidIndex);
    }
    const std::vector<std::size_t> starts = IndexStarts();
    if (static_cast<std::size_t>(nPos) < starts.size()) {
        CollectIndex(starts[static_cast<std::size_t>(nPos)], strQualifier, strIndexName, strType,
                     strColumns, bUnique);
        return true;
    }
    strIndexName.clear();
    strType.clear();
    strColumns.clear();
    bUnique = false;
    return false;
}

bool CMODBC::GetTableIndex(const std::string& strName, std::string& strQualifier,
                           std::string& strIndexName, std::string& strType, std::string& strColumns,
                           bool& bUnique) {
    if (!m_pRecordset) {
        throw CMODBCException(CMODBCException::kIndexWithoutTable);
    }
    const CIndexInfo* pRow = FindIndexRow(strName);
    if (pRow == nullptr) {
        return false;
    }
    CollectIndex(static_cast<std::size_t>(pRow - m_aIndices.data()), strQualifier, strIndexName,
                 strType, strColumns, bUnique);
    return true;
}

void CMODBC::CollectIndex(std::size_t nRow, std::string& strQualifier, std::string& strIndexName,
                          std::string& strType, std::string& strColumns, bool& bUnique) {
    const CIndexInfo& first = m_aIndices[nRow];
    const std::string name = first.m_strName;  // the outputs may be the caller's arguments
    strQualifier = first.m_strQualifier;
    strType = first.m_strType;
    bUnique = first.m_strUnique == "Y";
    strIndexName = name;
    strColumns.clear();
    for (std::size_t i = nRow; i < m_aIndices.size() && m_aIndices[i].m_strName == name; ++i) {
        if (!strColumns.empty()) {
            strColumns += '+';
        }
        strColumns += m_aIndices[i].m_strColumn;
    }
}

void CMODBC::LoadIndices(const std::string& strTable, std::vector<CIndexInfo>* pIndices) {
    std::vector<CIndexInfo>& rows = pIndices != nullptr ? *pIndices : m_aIndices;
    rows.clear();
    CStmtHandle stmt;
    try {
        CheckReturn(SQL_NULL_HSTMT, stmt.Allocate(m_hdbc), "SQLAllocHandle");
        const SQLHSTMT hstmt = stmt.Get();
        CheckReturn(hstmt,
                    SQLStatistics(hstmt, nullptr, 0, nullptr, 0, SqlText(strTable),
                                  SqlLength(strTable), SQL_INDEX_ALL, SQL_ENSURE),
                    "SQLStatistics");
        SQLRETURN rc;
        while (SQL_SUCCEEDED(rc = SQLFetch(hstmt))) {
            CIndexInfo info;
            std::int16_t nNonUnique = 0;
            std::int16_t nType = 0;
            GetDataText(hstmt, 1, info.m_strCatalog);
            GetDataText(hstmt, 2, info.m_strSchema);
            GetDataShort(hstmt, 4, nNonUnique);
            GetDataText(hstmt, 5, info.m_strQualifier);
            GetDataText(hstmt, 6, info.m_strName);
            GetDataShort(hstmt, 7, nType);
            if (nType == SQL_TABLE_STAT) {
                continue;
            }
            info.m_strType = nType == SQL_INDEX_CLUSTERED ? "Clustered"
                             : nType == SQL_INDEX_HASHED  ? "Hashed"
                                                          : "Other";
            std::int16_t nOrdinal = 0;
            GetDataShort(hstmt, 8, nOrdinal);
            info.m_strOrdinal = std::to_string(nOrdinal);
            GetDataText(hstmt, 9, info.m_strColumn);
            // assign(), not = "N": GCC 12 at -O3 warns (-Wrestrict) about the inlined copy.
            info.m_strUnique.assign(1, nNonUnique == 1 ? 'N' : 'Y');
            rows.push_back(std::move(info));
        }
        // A fetch that fails ends the rows as well, but not in silence.
        if (rc != SQL_NO_DATA) {
            CheckReturn(hstmt, rc, "SQLFetch");
        }
    } catch (const CException&) {
        // Shown by CheckReturn already; the rows read so far stay.
    } catch (const std::bad_alloc&) {
    }
}

// ------------------------------------------------------------- column readers

void CMODBC::GetDataText(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::string& strValue) {
    char buffer[kTextBytes];
    buffer[0] = '\0';
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(hstmt, nColumn, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    CheckReturn(hstmt, rc, nullptr, "SQLGetData");
    if (indicator == SQL_NULL_DATA) {
        buffer[0] = '\0';
    }
    buffer[sizeof buffer - 1] = '\0';
    strValue.assign(buffer);
}

void CMODBC::GetDataShort(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int16_t& nValue) {
    SQLSMALLINT value = 0;
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(hstmt, nColumn, SQL_C_SSHORT, &value, sizeof value, &indicator);
    CheckReturn(hstmt, rc, nullptr, "SQLGetData");
    nValue = indicator == SQL_NULL_DATA ? 0 : value;
}

void CMODBC::GetDataLong(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int32_t& nValue) {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(hstmt, nColumn, SQL_C_SLONG, &value, sizeof value, &indicator);
    CheckReturn(hstmt, rc, nullptr, "SQLGetData");
    nValue = indicator == SQL_NULL_DATA ? 0 : value;
}

void CMODBC::CheckReturn(SQLHSTMT hstmt, SQLRETURN nRetCode, const char* lpszTitle,
                         const char* lpszCall) {
    if (nRetCode == SQL_SUCCESS || nRetCode == SQL_SUCCESS_WITH_INFO) {
        return;
    }
    if (lpszCall == nullptr) {
        lpszCall = lpszTitle != nullptr && *lpszTitle != '\0' ? lpszTitle : "An ODBC call";
    }
    // Without a statement the call was made on the connection (allocating one).
    const std::vector<CDiagRecord> records = hstmt != SQL_NULL_HSTMT
                                                 ? ReadDiagRecords(SQL_HANDLE_STMT, hstmt)
                                                 : ReadDiagRecords(SQL_HANDLE_DBC, m_hdbc);
    std::string text;
    if (!records.empty()) {
        const CDiagRecord& first = records.front();
        text = FormatText("%s %s: %s", {std::to_string(first.m_nNativeError), first.m_strSQLState,
                                        first.m_strMessage});
    } else {
        text = FormatText("%s failed with return code %s; the driver gave no diagnostic.",
                          {lpszCall, std::to_string(nRetCode)});
    }
    ShowMessage(text, lpszTitle != nullptr ? lpszTitle : "", MsgButtons::Ok, MsgIcon::None);
    throw CDBException(nRetCode);
}

// ----------------------------------------------------------- schema statements

void CMODBC::DropTable(const std::string& strTable) {
    CheckOpen();
    const std::string sql = FormatText(" DROP TABLE %s", {TableForSql(strTable)});
    m_strListedTable.clear();
    ExecuteSQL(sql);
}

void CMODBC::DropIndex(const std::string& strIndex) {
    CheckOpen();
    const CIndexInfo* pRow = FindIndexRow(strIndex);
    const std::string qualifier = pRow != nullptr ? pRow->m_strQualifier : std::string();
    // The catalog's own name is exact; a name in another case goes by the quoting rule.
    const std::string index =
        pRow != nullptr && pRow->m_strName == strIndex ? ExactSqlName(strIndex) : SqlName(strIndex);
    std::string sql;
    if (IsMySqlFamily(GetDbmsName()) && !m_strIndexTableName.empty()) {
        // MySQL and MariaDB give no qualifier but want the index's table.
        sql = FormatText("DROP INDEX %s on %s", {index, TableForSql(m_strIndexTableName)});
    } else if (qualifier.empty()) {
        sql = FormatText("DROP INDEX %s", {index});
    } else if (EqualsNoCase(qualifier, m_strIndexTableName)) {
        sql = FormatText("DROP INDEX %s on %s", {index, ExactSqlName(qualifier)});
    } else {
        // The qualifier of the standard (a schema, for PostgreSQL) qualifies the index.
        sql = FormatText("DROP INDEX %s.%s", {ExactSqlName(qualifier), index});
    }
    ExecuteSQL(sql);
}

void CMODBC::EmptyTable(const char* lpszTable) {
    CheckOpen();
    const std::string table = m_strTable;
    bool bReopen = false;
    if (m_pRecordset && (lpszTable == nullptr || EqualsNoCase(lpszTable, m_strTable))) {
        m_pRecordset->Close();
        bReopen = true;
    }
    const std::string name = lpszTable != nullptr ? std::string(lpszTable) : m_strTable;
    ExecuteSQL(FormatText("DELETE FROM %s", {TableForSql(name)}));
    if (bReopen) {
        OpenTable(table);
    }
}

std::string CMODBC::TableForSql(const std::string& strTable) {
    // "Orders" as the catalog lists it would reach "orders" unquoted on PostgreSQL.
    if (!WouldFold(strTable, GetIdentifierCase())) {
        return SqlName(strTable);
    }
    // The open table's statements ask again and again: the catalog is asked once.
    // A name it does not list is not remembered: the table may be created yet.
    if (strTable == m_strListedTable || CatalogHasTable(strTable)) {
        m_strListedTable = strTable;
        return QuoteIdentifier(strTable, GetIdentifierQuote());
    }
    return SqlName(strTable);
}

bool CMODBC::CatalogHasTable(const std::string& strTable) {
    CStmtHandle stmt;
    if (!SQL_SUCCEEDED(stmt.Allocate(m_hdbc))) {
        return false;
    }
    // The name is a search pattern here ('_' matches any character): compare exactly.
    if (!SQL_SUCCEEDED(SQLTables(stmt.Get(), nullptr, 0, nullptr, 0, SqlText(strTable),
                                 SqlLength(strTable), nullptr, 0))) {
        return false;
    }
    // The name is read in full: a cut name could match another table's.
    std::vector<char> scratch;
    std::string name;
    while (SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
        GetDataInFull(stmt.Get(), 3, SQL_C_CHAR, name, scratch);
        if (name == strTable) {
            return true;
        }
    }
    return false;
}

const CIndexInfo* CMODBC::FindIndexRow(const std::string& strIndex) const {
    for (const CIndexInfo& row : m_aIndices) {
        if (EqualsNoCase(row.m_strName, strIndex)) {
            return &row;
        }
    }
    return nullptr;
}

// ------------------------------------------------------------------ type list

void CMODBC::LoadTypeInfo() {
    CheckOpen();
    m_aTypes.clear();
    CStmtHandle stmt;
    try {
        CheckReturn(SQL_NULL_HSTMT, stmt.Allocate(m_hdbc), "SQLAllocHandle");
        const SQLHSTMT hstmt = stmt.Get();
        CheckReturn(hstmt, SQLGetTypeInfo(hstmt, SQL_ALL_TYPES), "SQLGetTypeInfo");
        SQLRETURN rc;
        while (SQL_SUCCEEDED(rc = SQLFetch(hstmt))) {
            CTypeInfo info;  // a fresh record: a NULL column reads as 0, never as the last row's
            GetDataText(hstmt, 1, info.m_strTypeName);
            GetDataShort(hstmt, 2, info.m_nDataType);
            GetDataLong(hstmt, 3, info.m_nColumnSize);
            GetDataText(hstmt, 4, info.m_strLiteralPrefix);
            GetDataText(hstmt, 5, info.m_strLiteralSuffix);
            GetDataText(hstmt, 6, info.m_strCreateParams);
            GetDataShort(hstmt, 7, info.m_nNullable);
            GetDataShort(hstmt, 8, info.m_nCaseSensitive);
            GetDataShort(hstmt, 9, info.m_nSearchable);
            GetDataShort(hstmt, 10, info.m_nUnsignedAttribute);
            GetDataShort(hstmt, 11, info.m_nFixedPrecScale);
            GetDataShort(hstmt, 12, info.m_nAutoUniqueValue);
            GetDataText(hstmt, 13, info.m_strLocalTypeName);
            GetDataShort(hstmt, 14, info.m_nMinimumScale);
            GetDataShort(hstmt, 15, info.m_nMaximumScale);
            if (info.m_strLocalTypeName.empty()) {
                info.m_strLocalTypeName = info.m_strTypeName;
            }
            m_aTypes.push_back(std::move(info));
        }
        if (rc != SQL_NO_DATA) {
            CheckReturn(hstmt, rc, "SQLFetch");
        }
    } catch (const CException&) {
        // Shown by CheckReturn already; the types read so far stay.
    } catch (const std::bad_alloc&) {
    }
}

int CMODBC::GetTypeCount() {
    CheckOpen();
    return static_cast<int>(m_aTypes.size());
}

void CMODBC::GetTypeInfo(int nPos, CTypeInfo& info) {
    CheckOpen();
    if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_aTypes.size()) {
        throw CMODBCException(CMODBCException::kInvalidIndex);
    }
    info = m_aTypes[static_cast<std::size_t>(nPos)];
}

std::int32_t CMODBC::GetTypeSize(int nPos) {
    CheckOpen();
    if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_aTypes.size()) {
        throw CMODBCException(CMODBCException::kInvalidIndex);
    }
    return m_aTypes[static_cast<std::size_t>(nPos)].m_nColumnSize;
}

const CTypeInfo* CMODBC::FindTypeByName(const std::string& strName) const {
    for (const CTypeInfo& type : m_aTypes) {
        if (EqualsNoCase(type.m_strTypeName, strName) ||
            EqualsNoCase(type.m_strLocalTypeName, strName)) {
            return &type;
        }
    }
    return nullptr;
}

std::int32_t CMODBC::GetTypeSize(const std::string& strName) {
    CheckOpen();
    const CTypeInfo* pType = FindTypeByName(strName);
    return pType != nullptr ? pType->m_nColumnSize : -1;
}

std::string CMODBC::GetTypeCreateParams(const std::string& strName) {
    CheckOpen();
    const CTypeInfo* pType = FindTypeByName(strName);
    return pType != nullptr ? pType->m_strCreateParams : std::string();
}

bool CMODBC::TypeNeedsSize(const std::string& strName) {
    return !GetTypeCreateParams(strName).empty();
}

const std::string& CMODBC::GetCreateTypeName(const std::string& strName) {
    static std::string s_strNoType;
    CheckOpen();
    s_strNoType.clear();
    for (const CTypeInfo& type : m_aTypes) {
        if (EqualsNoCase(type.m_strLocalTypeName, strName)) {
            return type.m_strTypeName;
        }
    }
    return s_strNoType;
}

void CMODBC::FillTypeList(IListTarget& combo) {
    CheckOpen();
    combo.ResetContent();
    CTypeInfo info;
    for (int i = 0; i < GetTypeCount(); ++i) {
        GetTypeInfo(i, info);
        combo.AddString(info.m_strLocalTypeName);
    }
}

}  // namespace kestrel
