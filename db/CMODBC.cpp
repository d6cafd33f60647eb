/*
 * Does a database connection's table work: it lists data sources and tables, opens a table or a
 * typed statement as a recordset, describes its fields, indices and data types, and drops or
 * empties tables. Driver calls on the connection are passed as closures to RunOnConnection or
 * RunDriverWork. Two records carry the state: m_open is what is being read now, while m_table is
 * the last real table opened and keeps its index rows and key when a statement takes its place in
 * m_open. OpenEx must succeed before the rest is useful, since it also loads the type list that
 * OpenTable uses to complete the column types. CloseTable empties m_open alone; Close also drops
 * m_table and the types.
 */
#include "db/CMODBC.h"

#include <sqlext.h>

#include <utility>

#include "db/CGenRecordset.h"
#include "db/CKeyPages.h"
#include "db/CMODBCException.h"
#include "db/CatalogReads.h"
#include "db/ColumnSql.h"
#include "db/TypeRules.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/CNotSupportedException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Sizes the description buffer too. The terminating null is counted, so at most 127 bytes of text
// fit in either.
constexpr SQLSMALLINT kNameBytes = 128;  // data-source names

// Called before ResetContent, so that a control of the wrong kind is refused with its content
// untouched.
void CheckListKind(const IListTarget& control) {
    if (control.GetKind() == IListTarget::Kind::Other) {
        throw CNotSupportedException();
    }
}

}  // namespace

CMODBC::CMODBC() = default;

CMODBC::~CMODBC() {
    // Must happen here: CDatabase's destructor runs after this one, and the recordset has to be
    // closed while the connection's members still exist.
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
    // The old connection ends first, even when the new one then fails to open.
    Close();
    // Only a null pointer falls back to m_strDSN; an empty string is passed on as given.
    const std::string dsn = lpszDSN != nullptr ? std::string(lpszDSN) : m_strDSN;
    return CDatabase::Open(dsn.c_str(), bExclusive, bReadonly, lpszConnect, bUseCursorLib);
}

bool CMODBC::OpenEx(const char* lpszConnectString, unsigned dwOptions) {
    Close();
    // A string from the caller wins and is used unchanged. Otherwise the stored name is used:
    // "Sales", which needs no braces, gives "ODBC;DSN=Sales".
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
    // LoadTypeInfo throws without an open connection, so it is called only after success. After a
    // failure the type list stays as Close left it, empty.
    if (bOpened) {
        LoadTypeInfo();
    }
    return bOpened;
}

void CMODBC::Close() {
    // The recordset goes before the connection it reads from. CloseTable leaves m_table alone, so
    // it is reset separately below: its index rows and key mean nothing on another data source.
    CloseTable();
    CDatabase::Close();
    m_table = COpenTable();
    m_types.Clear();
    // The listed tables stay with the list that shows them, until it is filled again.
    m_strListedTable.clear();
}

// ---------------------------------------------------------------------- lists

void CMODBC::FillDataSourceList(IListTarget& control) {
    // An environment of its own, so the data sources can be listed while no database is open.
    CEnvHandle env;
    m_nRetCode = env.Allocate(SQL_NULL_HANDLE);
    // With no handle there are no diagnostics to read, hence the fixed text; the next failure can
    // already ask the environment for its reason.
    if (m_nRetCode != SQL_SUCCESS) {
        throw CDBException(m_nRetCode, "The ODBC driver manager could not be initialised.");
    }
    // ODBC wants the version declared before the environment is used for anything else;
    // SQLDataSources would otherwise fail with a sequence error. The number itself travels in the
    // pointer argument, not an address.
    m_nRetCode = SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)),
                               SQL_IS_INTEGER);
    if (m_nRetCode != SQL_SUCCESS) {
        throw CDBException(m_nRetCode, SQL_HANDLE_ENV, env.Get(), "SQLSetEnvAttr");
    }
    CheckListKind(control);
    control.ResetContent();

    SQLCHAR name[kNameBytes];
    SQLCHAR description[kNameBytes];
    // The first call starts the enumeration and the later ones continue it. Leaving this at
    // SQL_FETCH_FIRST would return the first name for ever.
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (true) {
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT descriptionLength = 0;
        m_nRetCode = SQLDataSources(env.Get(), direction, name, sizeof name, &nameLength,
                                    description, sizeof description, &descriptionLength);
        // The normal end of the list, so it is tested before the return code is checked for
        // errors. With no data sources the first call ends here and the control stays empty.
        if (m_nRetCode == SQL_NO_DATA) {
            break;
        }
        // A driver manager that cannot read its lists says why.
        CheckOdbc(m_nRetCode, SQL_HANDLE_ENV, env.Get(), "SQLDataSources");
        control.AddString(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
}

void CMODBC::FillTableList(IListTarget& control) {
    CheckOpen();
    CheckListKind(control);
    control.ResetContent();
    // The control's items are positions in m_tables, so both are emptied together. If the catalog
    // read below throws, no item is left pointing at a table of the old list.
    m_tables.Clear();

    std::vector<CTableName> tables =
        RunOnConnection("Listing the tables", [bSqlite = GetInfo().IsSqlite()](SQLHDBC hdbc) {
            return Reported(CCatalogReader(hdbc).Tables(bSqlite));
        });

    m_tables.Assign(std::move(tables));
    const std::vector<CTableName>& listed = m_tables.GetTables();
    // Each item carries its position as its value, the third table 2, whatever text is shown.
    // GetListedTable turns that value back into the table.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        control.AddItem(listed[i].GetShown(), static_cast<std::intptr_t>(i));
    }
}

// Expects the value FillTableList stored with the item. The table belongs to m_tables, so the
// pointer should not be kept across the next filling of the list.
const CTableName* CMODBC::GetListedTable(std::intptr_t nPos) const {
    return m_tables.At(nPos);
}

const CTableName* CMODBC::FindListedTable(const std::string& strShown) const {
    return m_tables.Find(strShown);
}

// ----------------------------------------------------------------- open table

COpenTable CMODBC::OpenTable(const CTableName& table) {
    CheckOpen();
    // Checked before CloseTable, so a name that is too long leaves the present table open.
    CheckNameLength(table);
    CloseTable();
    const std::string sql = FormatText("select * from %s", {TableForSql(table)});
    m_strTable = table.GetShown();
    // The catalog is read before the recordset opens: the index rows, the
    // columns' own types and the keys of a table; a view has only columns.
    auto pRecordset = std::make_shared<CGenRecordset>(this);
    pRecordset->SetFillHolders(false);  // the listing reads the values themselves
    // Brings the catalog and the opening's failure back together, so that an error in opening the
    // rows does not lose the catalog already read.
    struct COpened {
        CTableCatalog catalog;
        std::exception_ptr error;
    };
    COpened opened = RunOnConnection(
        "Opening " + table.GetShown(), [args = CCatalogArgs::Of(table, GetIdentifierQuote()),
                                        bView = table.IsView(), pRecordset, sql](SQLHDBC hdbc) {
            COpened result;
            result.catalog = ReadTableCatalog(CCatalogReader(hdbc), args, bView);
            // Only the opening of the rows is caught here. A failure of the catalog read above
            // leaves the closure instead, and then m_open stays empty and m_table keeps the
            // previous table.
            try {
                // By key, a page at a time, where the driver would hold the whole result.
                CKeyPages::OpenTableRows(
                    *pRecordset, sql, result.catalog.indexRows,
                    [&result] { return result.catalog.primaryKey.columns; },
                    [&result] { return result.catalog.typeNames; });
            } catch (...) {
                result.error = CurrentWorkFailure();
            }
            return result;
        });
    // Completes the catalog's columns from the connection's type list. A type the list does not
    // know gets bServerType false and keeps its nLengthType.
    for (CColumnTypeName& typeName : opened.catalog.typeNames) {
        const CTypeInfo* pType = m_types.FindColumnType(typeName.strType);
        // The namespace is spelled out because the member TypeRequiresSize, which takes a name,
        // would otherwise hide the free function.
        if (pType != nullptr && kestrel::TypeRequiresSize(*pType)) {
            typeName.nLengthType = pType->m_nDataType;
        }
        typeName.bServerType = pType != nullptr && pType->m_bServerType;
    }
    // A recordset that failed to open stays the open table, not open.
    m_open = COpenTable(table, sql, pRecordset, std::move(opened.catalog));
    // Set before the error is thrown again, so a caller that catches it still finds the table's
    // index rows, key and columns here.
    m_table = m_open;
    if (opened.error) {
        std::rethrow_exception(opened.error);
    }
    return m_open;
}

COpenTable CMODBC::OpenTable(const std::string& strTable, std::vector<CSqlParam> params) {
    // Anything that does not start like a query is taken as a table name, and params play no part
    // then.
    if (!IsStatementText(strTable)) {
        return OpenTable(CTableName::Typed(strTable));
    }
    // The user's own statement runs as typed. It is no table: no catalog call
    // is made with it, and the last table keeps its index rows. Kestrel's own
    // "SELECT * FROM <the last table>" (Apply of the page's statement, F5, the
    // listing after Delete record) is that table's listing, by key where that
    // pays.
    CheckOpen();
    CloseTable();
    m_strTable = strTable;
    auto pRecordset = std::make_shared<CGenRecordset>(this);
    pRecordset->SetFillHolders(false);
    // Still valid after CloseTable, which resets m_open and not m_table.
    const CTableName& last = m_table.GetTable();
    // The comparison is exact: "select * from Orders" in small letters, an added WHERE or a
    // trailing blank makes it an ordinary statement. The prefix is tested first because
    // TableForSql may have to ask the catalog, which other statements are thus spared.
    const bool bTableListing = !m_table.IsEmpty() && params.empty() &&
                               strTable.rfind("SELECT * FROM ", 0) == 0 &&
                               strTable == "SELECT * FROM " + TableForSql(last);
    // The table's listing chooses its key from what the table's opening read.
    std::optional<CTableCatalog> catalog;
    // The closure gets its own copies, so the worker does not read m_table. An empty optional
    // means the statement is run as typed.
    if (bTableListing) {
        catalog = CTableCatalog{};
        catalog->indexRows = m_table.GetIndexRows();
        catalog->primaryKey = m_table.GetPrimaryKey();
        catalog->typeNames = m_table.GetTypeNames();
    }
    // The failure comes back as a value instead of being thrown, so that m_open can take the new
    // recordset before the caller sees the error.
    const std::exception_ptr error = RunOnConnection(
        "Running the statement",
        [pRecordset, strTable, params = std::move(params),
         catalog = std::move(catalog)](SQLHDBC) -> std::exception_ptr {
            try {
                if (catalog) {
                    CKeyPages::OpenTableRows(
                        *pRecordset, strTable, catalog->indexRows,
                        [&] { return catalog->primaryKey.columns; },
                        [&] { return catalog->typeNames; });
                } else {
                    // The parameters have to be in place before Open executes the statement.
                    pRecordset->SetParams(params);
                    pRecordset->Open(CRecordset::forwardOnly, strTable.c_str(), CRecordset::none);
                }
            } catch (...) {
                return CurrentWorkFailure();
            }
            return nullptr;
        });
    // m_table is deliberately not assigned: the index methods go on answering for the last table
    // while a statement's rows are shown.
    m_open = COpenTable(strTable, pRecordset);
    if (error) {
        std::rethrow_exception(error);
    }
    return m_open;
}

bool CMODBC::IsStatementText(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    std::size_t i = 0;
    // Skips opening brackets as well as blanks, so "((SELECT 1) UNION (SELECT 2))" counts as a
    // statement.
    while (i < text.size() && (isBlank(text[i]) || text[i] == '(')) {
        ++i;
    }
    const std::string_view rest = text.substr(i);
    for (const std::string_view keyword :
         {"SELECT", "WITH", "VALUES", "SHOW", "EXPLAIN", "DESCRIBE", "PRAGMA"}) {
        // The keyword, then a blank, "(" or "*" ("SELECT*").
        if (rest.size() > keyword.size() && EqualsNoCase(rest.substr(0, keyword.size()), keyword)) {
            // This character exists because the text is longer than the keyword. It keeps a table
            // called "SELECTED" a table name: the character after "SELECT" is "E". The bare word
            // "SELECT" is no statement either.
            const char next = rest[keyword.size()];
            if (isBlank(next) || next == '(' || next == '*') {
                return true;
            }
        }
    }
    return false;
}

void CMODBC::CloseTable() noexcept {
    // Comes first, before the recordset that such work may be reading is given up for closing.
    StopBackgroundWork();
    // Closed on the worker, after the work queued there (the listing that
    // reads it ends first); a page that still holds it holds a closed one.
    if (std::shared_ptr<CGenRecordset> pRecordset = m_open.GetRecordset()) {
        CloseOnWorker(std::move(pRecordset));
    }
    m_open = COpenTable();
}

// Ends the reading but keeps the recordset in m_open, unlike CloseTable. Does nothing when no
// recordset is open.
void CMODBC::EndTableReading() {
    const std::shared_ptr<CGenRecordset>& pRecordset = m_open.GetRecordset();
    if (pRecordset && pRecordset->IsOpen()) {
        RunDriverWork("Closing " + m_strTable, [pRecordset] { pRecordset->CloseCursor(); });
    }
}

int CMODBC::GetFieldCount() {
    if (!IsTableOpen()) {
        throw CMODBCException(CMODBCException::kTableNotOpen);
    }
    return m_open.GetFieldCount();
}

void CMODBC::GetTableField(int nPos, std::string& strName, std::string& strTypeName,
                           std::int32_t& nSize) {
    if (!IsTableOpen()) {
        throw CMODBCException(CMODBCException::kFieldWithoutTable);
    }
    if (nPos < 0 || nPos >= m_open.GetFieldCount()) {
        throw CMODBCException(CMODBCException::kInvalidIndex);
    }
    // The outputs are written only once the table and position have been checked, so a throw
    // leaves the caller's variables as they were.
    CFieldEntry field = m_open.GetField(nPos);
    strName = std::move(field.strName);
    strTypeName = std::move(field.strTypeName);
    nSize = field.nSize;
}

int CMODBC::GetIndexCount() {
    if (!IsTableOpen()) {
        throw CMODBCException(CMODBCException::kTableNotOpen);
    }
    // Counts indices, not rows: an index over several columns has a row for each, and IndexStarts
    // gives the row where each index begins.
    return static_cast<int>(m_table.IndexStarts().size());
}

bool CMODBC::GetTableIndex(int nPos, std::string& strQualifier, std::string& strIndexName,
                           std::string& strType, std::string& strColumns, bool& bUnique) {
    if (!IsTableOpen()) {
        throw CMODBCException(CMODBCException::kIndexWithoutTable);
    }
    // The limit is the number of index rows, while the positions that name an index end earlier.
    // With rows 0 and 1 for one index and row 2 for another, positions 0 and 1 return an index, 2
    // returns false and 3 throws.
    if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_table.GetIndexRows().size()) {
        throw CMODBCException(CMODBCException::kInvalidIndex);
    }
    const std::vector<std::size_t> starts = m_table.IndexStarts();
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
    if (!IsTableOpen()) {
        throw CMODBCException(CMODBCException::kIndexWithoutTable);
    }
    const CIndexInfo* pRow = m_table.FindIndexRow(strName);
    if (pRow == nullptr) {
        return false;
    }
    // FindIndexRow's pointer lies in the vector of index rows, so the difference is the row number
    // that CollectIndex takes.
    CollectIndex(static_cast<std::size_t>(pRow - m_table.GetIndexRows().data()), strQualifier,
                 strIndexName, strType, strColumns, bUnique);
    return true;
}

// nRow is a row of the index list, not the index's position; callers translate first.
void CMODBC::CollectIndex(std::size_t nRow, std::string& strQualifier, std::string& strIndexName,
                          std::string& strType, std::string& strColumns, bool& bUnique) {
    CIndexEntry index = m_table.IndexAt(nRow);
    strQualifier = std::move(index.strQualifier);
    strIndexName = std::move(index.strName);
    strType = std::move(index.strType);
    strColumns = std::move(index.strColumns);
    bUnique = index.bUnique;
}

void CMODBC::LoadIndices(const CTableName& table, std::vector<CIndexInfo>* pIndices) {
    // Read before anything is replaced, so a failure leaves the old rows in place. With a null
    // pIndices the rows go into m_table, whichever table was named.
    std::vector<CIndexInfo> rows = GetIndexRows(table);
    if (pIndices != nullptr) {
        *pIndices = std::move(rows);
    } else {
        m_table.SetIndexRows(std::move(rows));
    }
}

// ------------------------------------------------------------- column readers

void CMODBC::GetDataText(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::string& strValue) {
    strValue = CCatalogRow(hstmt).Text(nColumn);
}

void CMODBC::GetDataShort(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int16_t& nValue) {
    nValue = CCatalogRow(hstmt).Short(nColumn);
}

void CMODBC::GetDataLong(SQLHSTMT hstmt, SQLUSMALLINT nColumn, std::int32_t& nValue) {
    nValue = CCatalogRow(hstmt).Long(nColumn);
}

void CMODBC::CheckReturn(SQLHSTMT hstmt, SQLRETURN nRetCode, const char* lpszTitle) {
    const std::shared_ptr<CConnection>& pConnection = GetConnection();
    // ODBC keeps diagnostics on the handle that failed: the statement's if there is one, else the
    // connection's.
    if (hstmt != SQL_NULL_HSTMT) {
        CheckOdbc(nRetCode, SQL_HANDLE_STMT, hstmt, lpszTitle);
    } else {
        CheckOdbc(nRetCode, SQL_HANDLE_DBC, pConnection ? pConnection->GetHandle() : nullptr,
                  lpszTitle);
    }
}

// ----------------------------------------------------------- schema statements

void CMODBC::DropTable(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    const std::string sql = FormatText(" DROP TABLE %s", {TableForSql(table)});
    // Must follow TableForSql, which may just have remembered this very name. It is forgotten even
    // if the drop fails, at the cost of one more catalog lookup.
    m_strListedTable.clear();
    // SQLite refuses DROP TABLE ("database table is locked") while a result of
    // the connection is being read, whichever table it reads: the open table's
    // reading ends first (its rows are not read on after a structure command).
    EndTableReading();
    RunStatement("Deleting " + table.GetShown(), sql);
}

void CMODBC::DropTable(const std::string& strTable) {
    DropTable(CTableName::Typed(strTable));
}

void CMODBC::DropIndex(const std::string& strIndex) {
    // Uses m_table, so an index of the last table can be dropped while a statement's result is
    // open.
    DropIndex(m_table, strIndex);
}

void CMODBC::DropIndex(const COpenTable& open, const std::string& strIndex) {
    CheckOpen();
    const std::string sql = DropIndexSql(*this, open, strIndex);
    // As for DROP TABLE: SQLite refuses it while a result is being read.
    EndTableReading();
    RunStatement("Deleting the index " + strIndex, sql);
}

void CMODBC::EmptyTable(const char* lpszTable) {
    CheckOpen();
    // A null name means the last table opened, not a statement's result.
    if (lpszTable == nullptr) {
        EmptyTable(m_table.GetTable());
        return;
    }
    EmptyTable(CTableName::Typed(lpszTable));
}

void CMODBC::EmptyTable(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    // An open recordset over the table is closed for the statement and opened again.
    const CTableName& last = m_table.GetTable();
    // A statement's result is never reopened. Listed names must match exactly; if both names were
    // typed, case is ignored, so "orders" matches an open "Orders".
    const bool bReopen = IsTableOpen() && m_open.IsTable() && !last.IsEmpty() &&
                         (table == last || (!table.m_bListed && !last.m_bListed &&
                                            EqualsNoCase(table.m_strName, last.m_strName)));
    // A copy, because last refers into m_table, which OpenTable assigns.
    const CTableName reopen = last;
    if (bReopen) {
        // Closed, not gone: a DELETE that fails leaves the open table closed.
        RunDriverWork("Closing " + reopen.GetShown(),
                      [pRecordset = m_open.GetRecordset()] { pRecordset->Close(); });
    }
    RunStatement("Emptying " + table.GetShown(),
                 FormatText("DELETE FROM %s", {TableForSql(table)}));
    // Not reached when the DELETE throws. The table is opened afresh and its cursor closed at
    // once, so no pending result stands in the way of a later structure command.
    if (bReopen) {
        OpenTable(reopen);
        EndTableReading();
    }
}

std::string CMODBC::TableForSql(const std::string& strTable) {
    // "Orders" as the catalog lists it would reach "orders" unquoted on PostgreSQL.
    // A name longer than the data source takes is never handed to the catalog.
    const SQLUSMALLINT nMax = GetMaxTableNameLength();
    // A name that would not fold needs no lookup: on PostgreSQL "orders" reaches the same table
    // unquoted, "Orders" does not. An nMax of 0 means that no limit is known.
    if (!WouldFold(strTable, GetIdentifierCase()) || (nMax > 0 && CharCount(strTable) > nMax)) {
        return SqlName(strTable);
    }
    // The open table's statements ask again and again: the catalog is asked once.
    // A name it does not list is not remembered: the table may be created yet.
    if (strTable == m_strListedTable ||
        RunOnConnection("Looking for " + strTable, [strTable](SQLHDBC hdbc) {
            return CCatalogReader(hdbc).HasTable(strTable);
        })) {
        // Only one name is remembered; the next listed table replaces it, and Close and DropTable
        // clear it.
        m_strListedTable = strTable;
        return QuoteIdentifier(strTable, GetIdentifierQuote());
    }
    return SqlName(strTable);
}

std::string CMODBC::TableForSql(const CTableName& table) {
    // A typed name may need the catalog to settle its case. A listed one is already spelled as the
    // catalog has it and is quoted directly, so schema sales and table Orders give
    // "sales"."Orders" where the quote is a double quote.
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
        // A limit of 0 switches the check off. The message shows at most the first 80 characters
        // of the name.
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
    // The arguments are built before the work is handed over, so the closure needs neither this
    // object nor the caller's table. The two readers below do the same.
    return RunOnConnection("Reading the key of " + table.GetShown(),
                           [args = CCatalogArgs::Of(table, GetIdentifierQuote())](SQLHDBC hdbc) {
                               return Reported(CCatalogReader(hdbc).PrimaryKey(args));
                           });
}

std::vector<CIndexInfo> CMODBC::GetIndexRows(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    return RunOnConnection("Reading the indices of " + table.GetShown(),
                           [args = CCatalogArgs::Of(table, GetIdentifierQuote())](SQLHDBC hdbc) {
                               return Reported(CCatalogReader(hdbc).IndexRows(args));
                           });
}

std::vector<CColumnTypeName> CMODBC::GetColumnTypeNames(const CTableName& table) {
    CheckOpen();
    CheckNameLength(table);
    return RunOnConnection("Reading the columns of " + table.GetShown(),
                           [args = CCatalogArgs::Of(table, GetIdentifierQuote())](SQLHDBC hdbc) {
                               return Reported(CCatalogReader(hdbc).ColumnTypeNames(args));
                           });
}

// ------------------------------------------------------------------ type list

void CMODBC::LoadTypeInfo() {
    CheckOpen();
    // Emptied before the read, so a failure leaves no types rather than those of an earlier read.
    m_types.Clear();
    m_types.Assign(RunOnConnection("Reading the data types",
                                   [dbms = GetDbmsName(), bMySql = IsMySqlFamily()](SQLHDBC hdbc) {
                                       return ReadTypeList(hdbc, dbms, bMySql);
                                   }));
}

int CMODBC::GetTypeCount() {
    CheckOpen();
    return static_cast<int>(m_types.GetTypes().size());
}

void CMODBC::GetTypeInfo(int nPos, CTypeInfo& info) {
    CheckOpen();
    if (nPos < 0 || static_cast<std::size_t>(nPos) >= m_types.GetTypes().size()) {
        throw CMODBCException(CMODBCException::kInvalidIndex);
    }
    info = m_types.GetTypes()[static_cast<std::size_t>(nPos)];
}

std::int32_t CMODBC::GetTypeSize(int nPos) {
    CTypeInfo info;
    GetTypeInfo(nPos, info);
    return info.m_nColumnSize;
}

// Answers from m_types alone and, unlike its neighbours, does not insist on an open connection.
std::optional<bool> CMODBC::IsTypeComparable(const std::string& strTypeName) const {
    return m_types.IsComparable(strTypeName);
}

std::int32_t CMODBC::GetTypeSize(const std::string& strName) {
    CheckOpen();
    return m_types.GetSize(strName);
}

std::string CMODBC::GetTypeCreateParams(const std::string& strName) {
    CheckOpen();
    return m_types.GetCreateParams(strName);
}

bool CMODBC::TypeNeedsSize(const std::string& strName) {
    // The driver names the parameters a type takes, such as a length or a precision and scale; no
    // text means it takes none. TypeRequiresSize is a separate question, answered by the type
    // list.
    return !GetTypeCreateParams(strName).empty();
}

bool CMODBC::TypeRequiresSize(const std::string& strName) {
    CheckOpen();
    return m_types.RequiresSize(strName);
}

const std::string& CMODBC::GetCreateTypeName(const std::string& strName) {
    // Gives the returned reference something lasting to refer to when the type is unknown.
    // Otherwise it refers into m_types, so copy the name before the types are loaded again or the
    // connection is closed.
    static const std::string s_strNoType;
    CheckOpen();
    const std::string* pName = m_types.FindCreateTypeName(strName);
    return pName != nullptr ? *pName : s_strNoType;
}

void CMODBC::FillTypeList(IListTarget& combo) {
    CheckOpen();
    // Comes after CheckOpen, so the list keeps its content when no database is open.
    combo.ResetContent();
    for (const std::string& name : m_types.ShownNames()) {
        combo.AddString(name);
    }
}

}  // namespace kestrel
