#include "db/CMODBC.h"

#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <new>
#include <unordered_map>
#include <utility>

#include "data/CKeyPages.h"
#include "db/CMODBCException.h"
#include "db/SQLTypeName.h"
#include "db/TypeRules.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/CNotSupportedException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/MessageSink.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcDiag.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/StatementLog.h"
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

// The readers of catalog results. They run as driver work, on the worker:
// they use only what they are given and return what they read.

// A failed call (anything but SQL_SUCCESS or SQL_SUCCESS_WITH_INFO) is shown
// in a message box titled lpszTitle, then thrown as CDBException carrying only
// the return code. A null statement means the call was made on the connection.
void CheckCall(SQLHDBC hdbc, SQLHSTMT hstmt, SQLRETURN nRetCode, const char* lpszTitle,
               const char* lpszCall = nullptr) {
    if (nRetCode == SQL_SUCCESS || nRetCode == SQL_SUCCESS_WITH_INFO) {
        return;
    }
    if (lpszCall == nullptr) {
        lpszCall = lpszTitle != nullptr && *lpszTitle != '\0' ? lpszTitle : "An ODBC call";
    }
    const std::vector<CDiagRecord> records = hstmt != SQL_NULL_HSTMT
                                                 ? ReadDiagRecords(SQL_HANDLE_STMT, hstmt)
                                                 : ReadDiagRecords(SQL_HANDLE_DBC, hdbc);
    std::string text;
    if (!records.empty()) {
        const CDiagRecord& first = records.front();
        text = FormatText("%s %s: %s", {std::to_string(first.m_nNativeError), first.m_strSQLState,
                                        first.m_strMessage});
    } else {
        text = FormatText("%s failed with return code %s; the driver gave no diagnostic.",
                          {lpszCall, std::to_string(nRetCode)});
    }
    // No text of its own (the box shows it); the diagnostics go along for the statement log.
    CDBException error(nRetCode);
    error.m_records = records;
    if (!records.empty()) {
        error.m_strSQLState = records.front().m_strSQLState;
    }
    // A call the user cancelled failed because of it: nothing to report.
    if (!IsCurrentWorkCancelled() || !IsCancelFailure(error)) {
        ShowMessage(text, lpszTitle != nullptr ? lpszTitle : "", MsgButtons::Ok, MsgIcon::None);
    }
    throw error;
}

// A catalog call as the statement log shows it: the function and its text
// arguments as SQL literals, NULL where none is given.
std::string CatalogCallText(std::string_view function,
                            std::initializer_list<const std::string*> args) {
    std::string text(function);
    text += '(';
    const char* separator = "";
    for (const std::string* pArg : args) {
        text += separator;
        separator = ", ";
        if (pArg == nullptr) {
            text += "NULL";
            continue;
        }
        text += '\'';
        for (const char c : *pArg) {
            text += c;
            if (c == '\'') {
                text += '\'';
            }
        }
        text += '\'';
    }
    text += ')';
    return text;
}

void ReadText(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::string& strValue) {
    char buffer[kTextBytes];
    buffer[0] = '\0';
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(hstmt, nColumn, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
    CheckCall(SQL_NULL_HDBC, hstmt, rc, nullptr, "SQLGetData");
    if (indicator == SQL_NULL_DATA) {
        buffer[0] = '\0';
    }
    buffer[sizeof buffer - 1] = '\0';
    strValue.assign(buffer);
}

void ReadShort(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int16_t& nValue) {
    SQLSMALLINT value = 0;
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(hstmt, nColumn, SQL_C_SSHORT, &value, sizeof value, &indicator);
    CheckCall(SQL_NULL_HDBC, hstmt, rc, nullptr, "SQLGetData");
    nValue = indicator == SQL_NULL_DATA ? 0 : value;
}

void ReadLong(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int32_t& nValue) {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(hstmt, nColumn, SQL_C_SLONG, &value, sizeof value, &indicator);
    CheckCall(SQL_NULL_HDBC, hstmt, rc, nullptr, "SQLGetData");
    nValue = indicator == SQL_NULL_DATA ? 0 : value;
}

// The connection's current database, as the catalog names it ("" when unknown).
std::string CurrentCatalogOf(SQLHDBC hdbc) {
    char buffer[256] = {};
    SQLINTEGER length = 0;
    if (!SQL_SUCCEEDED(
            SQLGetConnectAttr(hdbc, SQL_ATTR_CURRENT_CATALOG, buffer, sizeof buffer, &length))) {
        return {};
    }
    return buffer;
}

// The catalog arguments of a table: listed ones as listed, a typed one by its bare name.
struct CCatalogArgs {
    std::string catalog, schema, name;
    bool bCatalog = false, bSchema = false;
};

CCatalogArgs CatalogArgsOf(const CTableName& table, const std::string& quote) {
    CCatalogArgs args;
    args.name = table.BareName(quote);
    if (table.m_bListed) {
        args.catalog = table.m_strCatalog;
        args.schema = table.m_strSchema;
        args.bCatalog = !args.catalog.empty();
        args.bSchema = !args.schema.empty();
    }
    return args;
}

// A catalog call about one table as the statement log shows it.
std::string CatalogCallText(std::string_view function, const CCatalogArgs& args) {
    return CatalogCallText(function, {args.bCatalog ? &args.catalog : nullptr,
                                      args.bSchema ? &args.schema : nullptr, &args.name});
}

// The catalog, schema and table arguments of a catalog call: null where there is none.
#define KESTREL_CATALOG_ARGS(a)                                                               \
    (a).bCatalog ? SqlText((a).catalog) : nullptr, (a).bCatalog ? SqlLength((a).catalog) : 0, \
        (a).bSchema ? SqlText((a).schema) : nullptr, (a).bSchema ? SqlLength((a).schema) : 0, \
        SqlText((a).name), SqlLength((a).name)

// The tables of type "TABLE" of the connected database. A failure is shown and
// ends the reading with the tables read so far.
std::vector<CTableName> ReadTables(SQLHDBC hdbc) {
    std::vector<CTableName> tables;
    CLoggedCall log(CatalogCallText("SQLTables", {nullptr, nullptr, nullptr, nullptr}));
    CStmtHandle stmt;
    try {
        CheckCall(hdbc, SQL_NULL_HSTMT, stmt.Allocate(hdbc), "SQLAllocHandle");
        const SQLHSTMT hstmt = stmt.Get();
        CheckCall(hdbc, hstmt, SQLTables(hstmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0),
                  "SQLTables");
        // Some drivers list the tables of every database on the server; only
        // those of the connected one are listed. Names are read in full: a cut
        // name would name another table.
        const std::string current = CurrentCatalogOf(hdbc);
        std::vector<char> scratch;
        std::string type;
        SQLRETURN rc;
        while (SQL_SUCCEEDED(rc = SQLFetch(hstmt))) {
            CTableName table;
            table.m_bListed = true;
            for (const auto& [nColumn, pText] :
                 {std::pair{1, &table.m_strCatalog}, std::pair{2, &table.m_strSchema},
                  std::pair{3, &table.m_strName}, std::pair{4, &type}}) {
                CheckCall(hdbc, hstmt,
                          GetDataInFull(hstmt, static_cast<SQLUSMALLINT>(nColumn), SQL_C_CHAR,
                                        *pText, scratch),
                          nullptr, "SQLGetData");
            }
            if (type == "TABLE" && !table.m_strName.empty() &&
                (current.empty() || table.m_strCatalog.empty() || table.m_strCatalog == current)) {
                tables.push_back(std::move(table));
            }
        }
        // A listing that fails says so instead of passing for a short list.
        if (rc != SQL_NO_DATA) {
            CheckCall(hdbc, hstmt, rc, "SQLFetch");
        }
        log.Succeeded(std::to_string(tables.size()) + (tables.size() == 1 ? " table" : " tables"));
    } catch (const CDBException& e) {
        // Shown by CheckCall already; the tables read so far are listed.
        log.Failed(e);
    } catch (const CException&) {
    }
    return tables;
}

// The index rows of a table; a failure is shown and ends the reading with the
// rows read so far.
std::vector<CIndexInfo> ReadIndexRows(SQLHDBC hdbc, const CCatalogArgs& args) {
    std::vector<CIndexInfo> rows;
    CLoggedCall log(CatalogCallText("SQLStatistics", args));
    CStmtHandle stmt;
    try {
        CheckCall(hdbc, SQL_NULL_HSTMT, stmt.Allocate(hdbc), "SQLAllocHandle");
        const SQLHSTMT hstmt = stmt.Get();
        CheckCall(hdbc, hstmt,
                  SQLStatistics(hstmt, KESTREL_CATALOG_ARGS(args), SQL_INDEX_ALL, SQL_ENSURE),
                  "SQLStatistics");
        SQLRETURN rc;
        while (SQL_SUCCEEDED(rc = SQLFetch(hstmt))) {
            CIndexInfo info;
            std::int16_t nNonUnique = 0;
            std::int16_t nType = 0;
            ReadText(hstmt, 1, info.m_strCatalog);
            ReadText(hstmt, 2, info.m_strSchema);
            ReadShort(hstmt, 4, nNonUnique);
            ReadText(hstmt, 5, info.m_strQualifier);
            ReadText(hstmt, 6, info.m_strName);
            ReadShort(hstmt, 7, nType);
            if (nType == SQL_TABLE_STAT) {
                continue;
            }
            info.m_strType = nType == SQL_INDEX_CLUSTERED ? "Clustered"
                             : nType == SQL_INDEX_HASHED  ? "Hashed"
                                                          : "Other";
            std::int16_t nOrdinal = 0;
            ReadShort(hstmt, 8, nOrdinal);
            info.m_strOrdinal = std::to_string(nOrdinal);
            ReadText(hstmt, 9, info.m_strColumn);
            // assign(), not = "N": GCC 12 at -O3 warns (-Wrestrict) about the inlined copy.
            info.m_strUnique.assign(1, nNonUnique == 1 ? 'N' : 'Y');
            rows.push_back(std::move(info));
        }
        // A fetch that fails ends the rows as well, but not in silence.
        if (rc != SQL_NO_DATA) {
            CheckCall(hdbc, hstmt, rc, "SQLFetch");
        }
        log.RowsRead(rows.size());
    } catch (const CDBException& e) {
        // Shown by CheckCall already; the rows read so far stay.
        log.Failed(e);
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    return rows;
}

// The data source's own type name of each column of a table (TYPE_NAME of
// SQLColumns), in column order. The table argument is a search pattern there,
// so only rows of exactly the table count. A failure is logged, not shown: the
// names only stand in where the type table has none.
std::vector<std::pair<std::string, std::string>> ReadColumnTypeNames(SQLHDBC hdbc,
                                                                     const CCatalogArgs& args) {
    std::vector<std::pair<std::string, std::string>> names;
    CLoggedCall log(CatalogCallText("SQLColumns",
                                    {args.bCatalog ? &args.catalog : nullptr,
                                     args.bSchema ? &args.schema : nullptr, &args.name, nullptr}));
    CStmtHandle stmt;
    SQLRETURN rc = stmt.Allocate(hdbc);
    if (!SQL_SUCCEEDED(rc)) {
        log.Failed(CDBException(rc, SQL_HANDLE_DBC, hdbc));
        return names;
    }
    rc = SQLColumns(stmt.Get(), KESTREL_CATALOG_ARGS(args), nullptr, 0);
    if (!SQL_SUCCEEDED(rc)) {
        log.Failed(CDBException(rc, SQL_HANDLE_STMT, stmt.Get()));
        return names;
    }
    // A typed name names no database: that of the connection (some drivers
    // answer with the tables of every database on the server).
    const std::string current = args.bCatalog ? args.catalog : CurrentCatalogOf(hdbc);
    std::vector<char> scratch;
    std::string catalog, schema, table, column, type;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt.Get()))) {
        for (const auto& [nColumn, pText] :
             {std::pair{1, &catalog}, std::pair{2, &schema}, std::pair{3, &table},
              std::pair{4, &column}, std::pair{6, &type}}) {
            rc = GetDataInFull(stmt.Get(), static_cast<SQLUSMALLINT>(nColumn), SQL_C_CHAR, *pText,
                               scratch);
            if (!SQL_SUCCEEDED(rc)) {
                log.Failed(CDBException(rc, SQL_HANDLE_STMT, stmt.Get()));
                return names;
            }
        }
        if (table == args.name && (!args.bSchema || schema == args.schema) &&
            (current.empty() || catalog.empty() || catalog == current)) {
            names.emplace_back(column, type);
        }
    }
    if (rc != SQL_NO_DATA) {
        log.Failed(CDBException(rc, SQL_HANDLE_STMT, stmt.Get()));
        return names;
    }
    log.RowsRead(names.size());
    return names;
}

// The data source's types; a failure is shown and ends the reading.
std::vector<CTypeInfo> ReadTypes(SQLHDBC hdbc) {
    std::vector<CTypeInfo> types;
    CLoggedCall log("SQLGetTypeInfo(SQL_ALL_TYPES)");
    CStmtHandle stmt;
    try {
        CheckCall(hdbc, SQL_NULL_HSTMT, stmt.Allocate(hdbc), "SQLAllocHandle");
        const SQLHSTMT hstmt = stmt.Get();
        CheckCall(hdbc, hstmt, SQLGetTypeInfo(hstmt, SQL_ALL_TYPES), "SQLGetTypeInfo");
        SQLRETURN rc;
        while (SQL_SUCCEEDED(rc = SQLFetch(hstmt))) {
            CTypeInfo info;  // a fresh record: a NULL column reads as 0, never as the last row's
            ReadText(hstmt, 1, info.m_strTypeName);
            ReadShort(hstmt, 2, info.m_nDataType);
            ReadLong(hstmt, 3, info.m_nColumnSize);
            ReadText(hstmt, 4, info.m_strLiteralPrefix);
            ReadText(hstmt, 5, info.m_strLiteralSuffix);
            ReadText(hstmt, 6, info.m_strCreateParams);
            ReadShort(hstmt, 7, info.m_nNullable);
            ReadShort(hstmt, 8, info.m_nCaseSensitive);
            ReadShort(hstmt, 9, info.m_nSearchable);
            ReadShort(hstmt, 10, info.m_nUnsignedAttribute);
            ReadShort(hstmt, 11, info.m_nFixedPrecScale);
            ReadShort(hstmt, 12, info.m_nAutoUniqueValue);
            ReadText(hstmt, 13, info.m_strLocalTypeName);
            ReadShort(hstmt, 14, info.m_nMinimumScale);
            ReadShort(hstmt, 15, info.m_nMaximumScale);
            if (info.m_strLocalTypeName.empty()) {
                info.m_strLocalTypeName = info.m_strTypeName;
            }
            types.push_back(std::move(info));
        }
        if (rc != SQL_NO_DATA) {
            CheckCall(hdbc, hstmt, rc, "SQLFetch");
        }
        log.RowsRead(types.size());
    } catch (const CDBException& e) {
        // Shown by CheckCall already; the types read so far stay.
        log.Failed(e);
    } catch (const CException&) {
    } catch (const std::bad_alloc&) {
    }
    return types;
}

// The primary key's columns in key order; empty when the driver cannot tell.
std::vector<std::string> ReadPrimaryKey(SQLHDBC hdbc, const CCatalogArgs& args) {
    CLoggedCall log(CatalogCallText("SQLPrimaryKeys", args));
    CStmtHandle stmt;
    SQLRETURN rc = stmt.Allocate(hdbc);
    if (!SQL_SUCCEEDED(rc)) {
        log.Failed(CDBException(rc, SQL_HANDLE_DBC, hdbc));
        return {};  // the row is told apart otherwise
    }
    rc = SQLPrimaryKeys(stmt.Get(), KESTREL_CATALOG_ARGS(args));
    if (!SQL_SUCCEEDED(rc)) {
        log.Failed(CDBException(rc, SQL_HANDLE_STMT, stmt.Get()));
        return {};
    }
    std::vector<std::pair<std::int16_t, std::string>> columns;
    std::vector<char> scratch;
    std::string column;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt.Get()))) {
        std::int16_t nSeq = 0;
        SQLLEN indicator = 0;
        if (!SQL_SUCCEEDED(rc = GetDataInFull(stmt.Get(), 4, SQL_C_CHAR, column, scratch)) ||
            !SQL_SUCCEEDED(
                rc = SQLGetData(stmt.Get(), 5, SQL_C_SSHORT, &nSeq, sizeof nSeq, &indicator))) {
            log.Failed(CDBException(rc, SQL_HANDLE_STMT, stmt.Get()));
            return {};
        }
        columns.emplace_back(nSeq, column);
    }
    if (rc != SQL_NO_DATA) {
        log.Failed(CDBException(rc, SQL_HANDLE_STMT, stmt.Get()));
        return {};  // a key read in part is no key
    }
    log.RowsRead(columns.size());
    std::stable_sort(columns.begin(), columns.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (auto& entry : columns) {
        names.push_back(std::move(entry.second));
    }
    return names;
}

// True when the catalog lists an object of exactly this name.
bool HasTable(SQLHDBC hdbc, const std::string& strTable) {
    CLoggedCall log(CatalogCallText("SQLTables", {nullptr, nullptr, &strTable, nullptr}));
    CStmtHandle stmt;
    SQLRETURN rc = stmt.Allocate(hdbc);
    if (!SQL_SUCCEEDED(rc)) {
        log.Failed(CDBException(rc, SQL_HANDLE_DBC, hdbc));
        return false;
    }
    // The name is a search pattern here ('_' matches any character): compare exactly.
    rc = SQLTables(stmt.Get(), nullptr, 0, nullptr, 0, SqlText(strTable), SqlLength(strTable),
                   nullptr, 0);
    if (!SQL_SUCCEEDED(rc)) {
        log.Failed(CDBException(rc, SQL_HANDLE_STMT, stmt.Get()));
        return false;
    }
    // The name is read in full: a cut name could match another table's.
    std::vector<char> scratch;
    std::string name;
    std::size_t nRows = 0;
    bool bFound = false;
    while (!bFound && SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
        ++nRows;
        GetDataInFull(stmt.Get(), 3, SQL_C_CHAR, name, scratch);
        bFound = name == strTable;
    }
    log.RowsRead(nRows);
    return bFound;
}

#undef KESTREL_CATALOG_ARGS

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
    // The listed tables stay with the list that shows them, until it is filled again.
    m_table = CTableName();
    m_aColumns.clear();
    m_aColumnTypeNames.clear();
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
    m_aTables.clear();

    std::vector<CTableName> tables =
        RunDriverWork("Listing the tables", [hdbc = m_hdbc] { return ReadTables(hdbc); });

    // A name listed under several schemas shows its schema.
    std::unordered_map<std::string, int> nameCount;
    for (const CTableName& table : tables) {
        ++nameCount[table.m_strName];
    }
    for (CTableName& table : tables) {
        if (nameCount[table.m_strName] > 1 && !table.m_strSchema.empty()) {
            table.m_strShown = table.m_strName + " (" + table.m_strSchema + ")";
        }
    }
    m_aTables = std::move(tables);
    for (std::size_t i = 0; i < m_aTables.size(); ++i) {
        control.AddItem(m_aTables[i].GetShown(), static_cast<std::intptr_t>(i));
    }
}

const CTableName* CMODBC::GetListedTable(std::intptr_t nPos) const {
    if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_aTables.size()) {
        return nullptr;
    }
    return &m_aTables[static_cast<std::size_t>(nPos)];
}

const CTableName* CMODBC::FindListedTable(const std::string& strShown) const {
    for (const CTableName& table : m_aTables) {
        if (table.GetShown() == strShown) {
            return &table;
        }
    }
    return nullptr;
}

// ----------------------------------------------------------------- open table

void CMODBC::OpenTable(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    CloseTable();
    const std::string sql = FormatText("select * from %s", {TableForSql(table)});
    m_strTable = table.GetShown();
    m_table = table;
    m_bTableOpen = true;
    m_aColumns.clear();
    m_aIndices.clear();
    m_aColumnTypeNames.clear();
    // The index rows are read before the recordset opens.
    auto pRecordset = std::make_shared<CGenRecordset>(this);
    pRecordset->m_bFillHolders = false;  // the listing reads the values themselves
    struct COpened {
        std::vector<CIndexInfo> indices;
        std::vector<std::pair<std::string, std::string>> typeNames;
        std::exception_ptr error;
    };
    COpened opened = RunDriverWork(
        "Opening " + table.GetShown(),
        [hdbc = m_hdbc, args = CatalogArgsOf(table, GetIdentifierQuote()), pRecordset, sql] {
            COpened result;
            result.indices = ReadIndexRows(hdbc, args);
            result.typeNames = ReadColumnTypeNames(hdbc, args);
            try {
                // By key, a page at a time, where the driver would hold the whole result.
                CKeyPages::OpenTableRows(*pRecordset, sql, hdbc,
                                         {args.bCatalog ? &args.catalog : nullptr,
                                          args.bSchema ? &args.schema : nullptr, args.name},
                                         result.indices,
                                         [&] { return ReadPrimaryKey(hdbc, args); });
            } catch (...) {
                result.error = CurrentWorkFailure();
            }
            return result;
        });
    m_aIndices = std::move(opened.indices);
    m_aColumnTypeNames = std::move(opened.typeNames);
    // A recordset that failed to open stays the open table, not open.
    m_pRecordset = pRecordset;
    if (opened.error) {
        std::rethrow_exception(opened.error);
    }
    for (short i = 0; i < m_pRecordset->GetODBCFieldCount(); ++i) {
        m_aColumns.push_back(m_pRecordset->GetFieldInfo(i));
    }
}

void CMODBC::OpenTable(const std::string& strTable) {
    if (!IsStatementText(strTable)) {
        OpenTable(CTableName::Typed(strTable));
        return;
    }
    // The user's own statement runs as typed. It is no table: no catalog call
    // is made with it, and the chosen table keeps its columns and index rows.
    CheckOpen();
    CloseTable();
    m_strTable = strTable;
    m_bTableOpen = false;
    auto pRecordset = std::make_shared<CGenRecordset>(this);
    pRecordset->m_bFillHolders = false;
    // Kestrel's own "SELECT * FROM <the chosen table>" is that table's listing (by key where that
    // pays).
    const bool bChosen = !m_table.IsEmpty() && strTable.rfind("SELECT * FROM ", 0) == 0 &&
                         strTable == "SELECT * FROM " + TableForSql(m_table);
    const std::exception_ptr error = RunDriverWork(
        "Running the statement",
        [pRecordset, strTable, bChosen, hdbc = m_hdbc, indices = m_aIndices,
         args = CatalogArgsOf(m_table, GetIdentifierQuote())]() -> std::exception_ptr {
            try {
                if (bChosen) {
                    CKeyPages::OpenTableRows(*pRecordset, strTable, hdbc,
                                             {args.bCatalog ? &args.catalog : nullptr,
                                              args.bSchema ? &args.schema : nullptr, args.name},
                                             indices, [&] { return ReadPrimaryKey(hdbc, args); });
                } else {
                    pRecordset->Open(CRecordset::forwardOnly, strTable.c_str(), CRecordset::none);
                }
            } catch (...) {
                return CurrentWorkFailure();
            }
            return nullptr;
        });
    m_pRecordset = pRecordset;
    if (error) {
        std::rethrow_exception(error);
    }
}

bool CMODBC::IsStatementText(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t i = 0;
    while (i < text.size() && (isBlank(text[i]) || text[i] == '(')) {
        ++i;
    }
    const std::string_view rest = text.substr(i);
    for (const std::string_view keyword :
         {"SELECT", "WITH", "VALUES", "SHOW", "EXPLAIN", "DESCRIBE", "PRAGMA"}) {
        // The keyword, then a blank, "(" or "*" ("SELECT*").
        if (rest.size() > keyword.size() && EqualsNoCase(rest.substr(0, keyword.size()), keyword)) {
            const char next = rest[keyword.size()];
            if (isBlank(next) || next == '(' || next == '*') {
                return true;
            }
        }
    }
    return false;
}

void CMODBC::CloseTable() noexcept {
    StopBackgroundWork();
    // Its statement is freed on the worker, after the work queued there.
    DisposeOnWorker(std::move(m_pRecordset));
    m_pRecordset.reset();
}

void CMODBC::EndTableReading() {
    if (m_pRecordset && m_pRecordset->IsOpen()) {
        RunDriverWork("Closing " + m_strTable,
                      [pRecordset = m_pRecordset] { pRecordset->CloseCursor(); });
    }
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
    // Where the type table has no entry (dates, times, ...), the data source
    // names the type itself.
    if (strTypeName == "Unknown" && m_bTableOpen) {
        const auto it =
            std::find_if(m_aColumnTypeNames.begin(), m_aColumnTypeNames.end(),
                         [&](const auto& entry) { return entry.first == info.m_strName; });
        if (it != m_aColumnTypeNames.end() && !it->second.empty()) {
            strTypeName = it->second;
        }
    }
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

void CMODBC::LoadIndices(const CTableName& table, std::vector<CIndexInfo>* pIndices) {
    std::vector<CIndexInfo> rows =
        RunDriverWork("Reading the indices of " + table.GetShown(),
                      [hdbc = m_hdbc, args = CatalogArgsOf(table, GetIdentifierQuote())] {
                          return ReadIndexRows(hdbc, args);
                      });
    (pIndices != nullptr ? *pIndices : m_aIndices) = std::move(rows);
}

// ------------------------------------------------------------- column readers

void CMODBC::GetDataText(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::string& strValue) {
    ReadText(hstmt, nColumn, strValue);
}

void CMODBC::GetDataShort(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int16_t& nValue) {
    ReadShort(hstmt, nColumn, nValue);
}

void CMODBC::GetDataLong(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int32_t& nValue) {
    ReadLong(hstmt, nColumn, nValue);
}

void CMODBC::CheckReturn(SQLHSTMT hstmt, SQLRETURN nRetCode, const char* lpszTitle,
                         const char* lpszCall) {
    CheckCall(m_hdbc, hstmt, nRetCode, lpszTitle, lpszCall);
}

// ----------------------------------------------------------- schema statements

void CMODBC::DropTable(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    const std::string sql = FormatText(" DROP TABLE %s", {TableForSql(table)});
    m_strListedTable.clear();
    RunStatement("Deleting " + table.GetShown(), sql);
}

void CMODBC::DropTable(const std::string& strTable) {
    DropTable(CTableName::Typed(strTable));
}

void CMODBC::DropIndex(const std::string& strIndex) {
    CheckOpen();
    const CIndexInfo* pRow = FindIndexRow(strIndex);
    const std::string qualifier = pRow != nullptr ? pRow->m_strQualifier : std::string();
    // The catalog's own name is exact; a name in another case goes by the quoting rule.
    const std::string index =
        pRow != nullptr && pRow->m_strName == strIndex ? ExactSqlName(strIndex) : SqlName(strIndex);
    // The index rows are those of the chosen table.
    const std::string tableName = m_table.BareName(GetIdentifierQuote());
    std::string sql;
    if (IsMySqlFamily() && !m_table.IsEmpty()) {
        // MySQL and MariaDB give no qualifier but want the index's table.
        sql = FormatText("DROP INDEX %s on %s", {index, TableForSql(m_table)});
    } else if (qualifier.empty()) {
        sql = FormatText("DROP INDEX %s", {index});
    } else if (!tableName.empty() && EqualsNoCase(qualifier, tableName)) {
        sql = FormatText("DROP INDEX %s on %s", {index, ExactSqlName(qualifier)});
    } else {
        // The qualifier of the standard (a schema, for PostgreSQL) qualifies the index.
        sql = FormatText("DROP INDEX %s.%s", {ExactSqlName(qualifier), index});
    }
    RunStatement("Deleting the index " + strIndex, sql);
}

void CMODBC::EmptyTable(const char* lpszTable) {
    CheckOpen();
    if (lpszTable == nullptr) {
        EmptyTable(m_table);
        return;
    }
    EmptyTable(CTableName::Typed(lpszTable));
}

void CMODBC::EmptyTable(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    // An open recordset over the table is closed for the statement and opened again.
    const bool bReopen = m_pRecordset != nullptr && !m_table.IsEmpty() &&
                         (table == m_table || (!table.m_bListed && !m_table.m_bListed &&
                                               EqualsNoCase(table.m_strName, m_table.m_strName)));
    const CTableName reopen = m_table;
    if (bReopen) {
        // Closed, not gone: a DELETE that fails leaves the open table closed.
        RunDriverWork("Closing " + reopen.GetShown(),
                      [pRecordset = m_pRecordset] { pRecordset->Close(); });
    }
    RunStatement("Emptying " + table.GetShown(),
                 FormatText("DELETE FROM %s", {TableForSql(table)}));
    if (bReopen) {
        OpenTable(reopen);
        EndTableReading();
    }
}

std::string CMODBC::TableForSql(const std::string& strTable) {
    // "Orders" as the catalog lists it would reach "orders" unquoted on PostgreSQL.
    // A name longer than the data source takes is never handed to the catalog.
    const SQLUSMALLINT nMax = GetMaxTableNameLength();
    if (!WouldFold(strTable, GetIdentifierCase()) || (nMax > 0 && CharCount(strTable) > nMax)) {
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

std::string CMODBC::TableForSql(const CTableName& table) {
    if (!table.m_bListed) {
        return TableForSql(table.m_strName);
    }
    const std::string& quote = GetIdentifierQuote();
    std::string sql;
    if (!table.m_strSchema.empty()) {
        sql = QuoteIdentifier(table.m_strSchema, quote) + ".";
    }
    return sql + QuoteIdentifier(table.m_strName, quote);
}

void CMODBC::CheckNameLength(const CTableName& table) const {
    const auto check = [](const char* what, const std::string& name, SQLUSMALLINT nMax) {
        if (nMax > 0 && CharCount(name) > nMax) {
            throw CDBException(
                SQL_ERROR,
                FormatText("The %s name is longer than the %s characters this data "
                           "source allows for a name, so it is not sent:\n%s",
                           {what, std::to_string(nMax), std::string(LeftChars(name, 80))}));
        }
    };
    check("table", table.BareName(GetIdentifierQuote()), GetMaxTableNameLength());
    if (table.m_bListed) {
        check("schema", table.m_strSchema, GetMaxSchemaNameLength());
    }
}

std::vector<std::string> CMODBC::GetPrimaryKey(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    return RunDriverWork("Reading the key of " + table.GetShown(),
                         [hdbc = m_hdbc, args = CatalogArgsOf(table, GetIdentifierQuote())] {
                             return ReadPrimaryKey(hdbc, args);
                         });
}

std::vector<CIndexInfo> CMODBC::GetIndexRows(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    std::vector<CIndexInfo> rows;
    LoadIndices(table, &rows);
    return rows;
}

std::vector<std::pair<std::string, std::string>> CMODBC::GetColumnTypeNames(
    const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    return RunDriverWork("Reading the columns of " + table.GetShown(),
                         [hdbc = m_hdbc, args = CatalogArgsOf(table, GetIdentifierQuote())] {
                             return ReadColumnTypeNames(hdbc, args);
                         });
}

bool CMODBC::CatalogHasTable(const std::string& strTable) {
    return RunDriverWork("Looking for " + strTable,
                         [hdbc = m_hdbc, strTable] { return HasTable(hdbc, strTable); });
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
    m_aTypes = RunDriverWork("Reading the data types", [hdbc = m_hdbc] { return ReadTypes(hdbc); });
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

std::optional<bool> CMODBC::IsTypeComparable(const std::string& strTypeName) const {
    // SQLite's driver gives the declared type, size and all.
    std::string name = strTypeName.substr(0, strTypeName.find('('));
    TrimRight(name);
    const CTypeInfo* pType = name.empty() ? nullptr : FindTypeByName(name);
    if (pType == nullptr) {
        return std::nullopt;
    }
    return pType->m_nSearchable == SQL_PRED_BASIC || pType->m_nSearchable == SQL_SEARCHABLE;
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

bool CMODBC::TypeRequiresSize(const std::string& strName) {
    CheckOpen();
    const CTypeInfo* pType = FindTypeByName(strName);
    return pType != nullptr && kestrel::TypeRequiresSize(*pType);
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
    // Drivers list one name under several SQL types (psqlODBC: varchar as
    // VARCHAR and WVARCHAR, date as DATE and TYPE_DATE). Lookups answer from
    // the first row of a name, so the first row decides whether it is listed.
    std::vector<const std::string*> shown;
    for (const CTypeInfo& type : m_aTypes) {
        const std::string& name = type.m_strLocalTypeName;
        if (std::any_of(shown.begin(), shown.end(),
                        [&](const std::string* p) { return EqualsNoCase(*p, name); })) {
            continue;
        }
        shown.push_back(&name);
        if (!IsValueListType(type)) {
            combo.AddString(name);
        }
    }
}

}  // namespace kestrel
