#include "framework/odbc/CDatabase.h"

#include <odbcinst.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/ConnectionPrompt.h"
#include "framework/odbc/DriverOptions.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcDiag.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

IConnectionPrompt* g_pPrompt = nullptr;

// Seconds a connection attempt may take (SQL_ATTR_LOGIN_TIMEOUT; drivers that
// ignore it get their own option, DriverOptions).
std::atomic<unsigned long> g_nLoginTimeout{15};

// The driver turned the login down (wrong or missing user or password).
bool IsLoginRefused(const CDBException& e) {
    for (const CDiagRecord& record : e.m_records) {
        if (record.m_strSQLState.rfind("28", 0) == 0) {
            return true;
        }
        for (const char* words : {"password authentication failed", "no password supplied",
                                  "Access denied for user", "no pg_hba.conf entry"}) {
            if (record.m_strMessage.find(words) != std::string::npos) {
                return true;
            }
        }
        // PostgreSQL's answer for a user it does not know.
        const std::size_t role = record.m_strMessage.find("role \"");
        if (role != std::string::npos &&
            record.m_strMessage.find("does not exist", role) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// What a connect string connects to, for the user: its data source, else its driver.
std::string ConnectTarget(const std::string& connect, const char* lpszNone) {
    std::string target = ConnectValue(connect, "DSN").value_or("");
    if (target.empty()) {
        target = ConnectValue(connect, "DRIVER").value_or(lpszNone);
    }
    return target;
}

// The user a connect string names, else the one its data source stores (the
// drivers name the key differently); empty when there is none.
std::string NamedUser(const std::string& connect) {
    if (std::optional<std::string> user = ConnectValue(connect, "UID"); user && !user->empty()) {
        return *user;
    }
    const std::string dsn = ConnectValue(connect, "DSN").value_or("");
    if (dsn.empty()) {
        return {};
    }
    for (const char* key : {"UID", "Username", "User"}) {
        char value[512] = {};
        if (SQLGetPrivateProfileString(dsn.c_str(), key, "", value, sizeof value, "ODBC.INI") > 0 &&
            value[0] != '\0') {
            return value;
        }
    }
    return {};
}

std::string GetInfoText(SQLHDBC hdbc, SQLUSMALLINT type) {
    std::vector<char> buffer(256);
    SQLSMALLINT length = 0;
    SQLRETURN rc =
        SQLGetInfo(hdbc, type, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(buffer.size())) {
        buffer.resize(static_cast<std::size_t>(length) + 1);
        rc =
            SQLGetInfo(hdbc, type, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    }
    return SQL_SUCCEEDED(rc) ? std::string(buffer.data()) : std::string();
}

}  // namespace

bool CDataSourceInfo::IsMySqlFamily() const {
    return EqualsNoCase(strDbmsName, "MySQL") || EqualsNoCase(strDbmsName, "MariaDB");
}

namespace {

CDataSourceInfo ReadDataSourceInfo(SQLHDBC hdbc) {
    CDataSourceInfo info;
    info.strIdentifierQuote = GetInfoText(hdbc, SQL_IDENTIFIER_QUOTE_CHAR);
    if (info.strIdentifierQuote.empty() || info.strIdentifierQuote == " ") {
        // assign(), not = "\"": GCC 12 at -O3 warns (-Wrestrict) about the inlined copy.
        info.strIdentifierQuote.assign(1, '"');
    }
    SQLUSMALLINT identifierCase = SQL_IC_SENSITIVE;
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_IDENTIFIER_CASE, &identifierCase, 0, nullptr))) {
        switch (identifierCase) {
            case SQL_IC_UPPER:
                info.eIdentifierCase = IdentifierCase::Upper;
                break;
            case SQL_IC_LOWER:
                info.eIdentifierCase = IdentifierCase::Lower;
                break;
            case SQL_IC_MIXED:
                info.eIdentifierCase = IdentifierCase::Mixed;
                break;
            default:
                info.eIdentifierCase = IdentifierCase::Sensitive;
                break;
        }
    }
    info.strDbmsName = GetInfoText(hdbc, SQL_DBMS_NAME);
    info.strDbmsVersion = GetInfoText(hdbc, SQL_DBMS_VER);
    SQLGetInfo(hdbc, SQL_GETDATA_EXTENSIONS, &info.nGetDataExtensions, 0, nullptr);
    SQLGetInfo(hdbc, SQL_MAX_TABLE_NAME_LEN, &info.nMaxTableName, 0, nullptr);
    SQLGetInfo(hdbc, SQL_MAX_SCHEMA_NAME_LEN, &info.nMaxSchemaName, 0, nullptr);
    SQLUSMALLINT nullCollation = 0;
    if (SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_NULL_COLLATION, &nullCollation, 0, nullptr))) {
        info.nNullCollation = nullCollation;
    }
    return info;
}

// The query timeout reaches every statement through SQL_ATTR_QUERY_TIMEOUT;
// MariaDB's driver ignores that attribute, so its server is told the limit of
// a statement's time for the session instead.
void ApplyQueryTimeout(SQLHDBC hdbc, const CDataSourceInfo& info) {
    const unsigned long nTimeout = GetQueryTimeout();
    if (nTimeout == 0 || !info.IsMySqlFamily()) {
        return;
    }
    try {
        ExecuteDirect(hdbc, "SET SESSION max_statement_time = " + std::to_string(nTimeout));
    } catch (const CDBException&) {
        // A server without the setting (MySQL) keeps no limit.
    }
}

// A connection made by an attempt; disconnected and freed unless CDatabase
// takes it (an attempt the user gave up waiting for ends here, on its thread).
struct CConnection {
    std::shared_ptr<CEnvHandle> pEnv = std::make_shared<CEnvHandle>();
    SQLHDBC hdbc = SQL_NULL_HDBC;
    std::string strConnect;  // "ODBC;" and the completed connect string
    CDataSourceInfo info;
    bool bMade = false;  // false: the user cancelled a prompt

    CConnection() = default;
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;
    ~CConnection() {
        if (hdbc != SQL_NULL_HDBC) {
            SQLDisconnect(hdbc);
            SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
        }
    }
};

// Connects, asking for a login again as long as the driver refuses it and the
// user answers.
std::shared_ptr<CConnection> Attempt(std::string connect, unsigned dwOptions,
                                     IConnectionPrompt* prompt) {
    auto connection = std::make_shared<CConnection>();
    CEnvHandle& env = *connection->pEnv;
    SQLRETURN rc = env.Allocate(SQL_NULL_HANDLE);
    if (!SQL_SUCCEEDED(rc)) {
        throw CDBException(rc, "The ODBC driver manager could not be initialised.");
    }
    rc = SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(rc)) {
        ThrowDBException(rc, SQL_HANDLE_ENV, env.Get());
    }
    const unsigned long nLoginTimeout = g_nLoginTimeout;
    connect = WithDriverOptions(connect, nLoginTimeout);

    while (true) {
        CDbcHandle dbc;
        rc = dbc.Allocate(env.Get());
        if (!SQL_SUCCEEDED(rc)) {
            ThrowDBException(rc, SQL_HANDLE_ENV, env.Get());
        }
        SQLSetConnectAttr(dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(nLoginTimeout)), 0);
        std::vector<SQLCHAR> out(4096);
        SQLSMALLINT outLength = 0;
        // unixODBC reads a non-null window handle as its own structure: never pass one.
        rc =
            SQLDriverConnect(dbc.Get(), nullptr, SqlText(connect), SQL_NTS, out.data(),
                             static_cast<SQLSMALLINT>(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
        if (rc == SQL_NO_DATA) {
            return connection;
        }
        if (!SQL_SUCCEEDED(rc)) {
            CDBException error(rc, SQL_HANDLE_DBC, dbc.Get());
            // SQLite's driver says only "connect failed" when the file is not there.
            if (std::optional<std::string> missing = MissingDatabaseText(connect)) {
                error.m_strError = std::move(*missing);
                throw error;
            }
            if (prompt == nullptr || !IsLoginRefused(error)) {
                throw error;
            }
            std::optional<LoginAnswer> login =
                prompt->AskLogin(ConnectTarget(connect, ""), NamedUser(connect), error.m_strError);
            if (!login) {
                return connection;
            }
            // An empty user leaves the user the data source stores in place.
            if (!login->user.empty()) {
                connect = WithConnectValue(connect, "UID", login->user);
            }
            connect = WithConnectValue(connect, "PWD", login->password);
            continue;
        }
        if (dwOptions & CDatabase::openReadOnly) {
            SQLSetConnectAttr(
                dbc.Get(), SQL_ATTR_ACCESS_MODE,
                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_MODE_READ_ONLY)), 0);
        }
        connection->hdbc = dbc.Release();
        connection->strConnect = "ODBC;";
        connection->strConnect.append(reinterpret_cast<const char*>(out.data()));
        connection->info = ReadDataSourceInfo(connection->hdbc);
        connection->info.bOwnCursor = ReadsThroughOwnCursor(connect);
        ApplyQueryTimeout(connection->hdbc, connection->info);
        connection->bMade = true;
        return connection;
    }
}

}  // namespace

IConnectionPrompt* SetConnectionPrompt(IConnectionPrompt* prompt) {
    IConnectionPrompt* previous = g_pPrompt;
    g_pPrompt = prompt;
    return previous;
}

IConnectionPrompt* GetConnectionPrompt() {
    return g_pPrompt;
}

void CDatabase::SetLoginTimeout(unsigned long nSeconds) {
    g_nLoginTimeout = nSeconds > 0 ? nSeconds : 15;
}

unsigned long CDatabase::GetLoginTimeout() {
    return g_nLoginTimeout;
}

CDatabase::CDatabase() = default;

CDatabase::~CDatabase() {
    Disconnect();
}

bool CDatabase::Open(const char* lpszDSN, bool bExclusive, bool bReadonly, const char* lpszConnect,
                     bool bUseCursorLib) {
    const std::string_view connect = lpszConnect ? lpszConnect : "";
    if (!StartsWithNoCase(connect, "ODBC;")) {
        return false;
    }
    std::string connectString(connect.substr(5));
    if (lpszDSN != nullptr && *lpszDSN != '\0') {
        connectString += ";DSN=";
        connectString += ConnectValueText(lpszDSN);
    }
    unsigned options = 0;
    if (bExclusive) {
        options |= openExclusive;
    }
    if (bReadonly) {
        options |= openReadOnly;
    }
    if (bUseCursorLib) {
        options |= useCursorLib;
    }
    return OpenEx(connectString.c_str(), options);
}

bool CDatabase::OpenEx(const char* lpszConnectString, unsigned dwOptions) {
    if (IsOpen()) {
        Disconnect();
    }
    std::string connect = lpszConnectString ? lpszConnectString : "";
    if (StartsWithNoCase(connect, "ODBC;")) {
        connect.erase(0, 5);
    }
    return Connect(std::move(connect), dwOptions);
}

bool CDatabase::Connect(std::string connect, unsigned dwOptions) {
    IConnectionPrompt* prompt = (dwOptions & noOdbcDialog) ? nullptr : GetConnectionPrompt();
    if (prompt != nullptr && ((dwOptions & forceOdbcDialog) || !NamesDataSource(connect))) {
        std::optional<std::string> chosen = prompt->SelectDataSource(connect);
        if (!chosen) {
            return false;
        }
        connect = std::move(*chosen);
    }

    const std::string target = ConnectTarget(connect, "the data source");
    std::shared_ptr<CConnection> connection;
    try {
        // A thread of its own: a connection attempt cannot be cancelled, so one
        // the user gives up waiting for is left to end there.
        CDriverWorker attempt;
        connection = RunOnWorker(
            &attempt, "Connecting to " + target, nullptr,
            [connect, dwOptions, prompt] { return Attempt(connect, dwOptions, prompt); });
    } catch (const CAbandonedException&) {
        return false;
    }
    if (!connection->bMade) {
        return false;
    }
    m_pEnv = connection->pEnv;
    m_hdbc = std::exchange(connection->hdbc, SQLHDBC{SQL_NULL_HDBC});
    m_strConnect = std::move(connection->strConnect);
    m_info = connection->info;
    if (GetDriverWait() != nullptr) {
        m_pWorker = std::make_unique<CDriverWorker>();
    }
    return true;
}

void CDatabase::Close() {
    Disconnect();
}

void CDatabase::Disconnect() noexcept {
    StopBackgroundWork();
    if (m_hdbc != SQL_NULL_HDBC) {
        // On the worker, after what is queued there; never waited for.
        const auto disconnect = [hdbc = m_hdbc, pEnv = m_pEnv] {
            SQLDisconnect(hdbc);
            SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
        };
        if (m_pWorker) {
            m_pWorker->Post(disconnect);
        } else {
            disconnect();
        }
        m_hdbc = SQL_NULL_HDBC;
    }
    m_pWorker.reset();
    m_pEnv.reset();
    m_strConnect.clear();
}

std::function<void()> CDatabase::Canceller() const {
    return [hdbc = m_hdbc] { CancelStatementsLater(hdbc); };
}

void CDatabase::PostBackgroundWork(std::function<void()> work, std::function<void()> stop) {
    StopBackgroundWork();
    if (!m_pWorker || GetDriverWait() == nullptr) {
        work();
        return;
    }
    m_stopBackground = std::move(stop);
    m_pWorker->Post(std::move(work));
}

void CDatabase::StopBackgroundWork() {
    if (std::function<void()> stop = std::exchange(m_stopBackground, nullptr)) {
        stop();
    }
}

void CDatabase::DisposeOnWorker(std::shared_ptr<void> pObject) {
    if (m_pWorker && pObject) {
        m_pWorker->Post([pObject = std::move(pObject)]() mutable { pObject.reset(); });
    }
}

void CDatabase::ExecuteSQL(const std::string& sql) {
    RunStatement("Running the statement", sql);
}

void CDatabase::RunStatement(std::string what, const std::string& sql) {
    if (!IsOpen()) {
        throw CDBException(SQL_ERROR, "The connection is not open.");
    }
    RunDriverWork(std::move(what), [hdbc = m_hdbc, sql] { ExecuteDirect(hdbc, sql); });
}

void BindParameters(SQLHSTMT hstmt, const std::vector<CSqlParam>& params,
                    std::vector<SQLLEN>& indicators) {
    indicators.assign(params.size(), 0);
    for (std::size_t k = 0; k < params.size(); ++k) {
        const CSqlParam& param = params[k];
        const std::string* pValue = param.value ? &*param.value : nullptr;
        indicators[k] = pValue != nullptr ? static_cast<SQLLEN>(pValue->size()) : SQL_NULL_DATA;
        SQLULEN columnSize = param.nColumnSize;
        if (columnSize == 0 && pValue != nullptr) {
            columnSize = std::max<SQLULEN>(pValue->size(), 1);
        }
        const SQLRETURN rc = SQLBindParameter(
            hstmt, static_cast<SQLUSMALLINT>(k + 1), SQL_PARAM_INPUT, SQL_C_CHAR, param.nSQLType,
            std::max<SQLULEN>(columnSize, 1), param.nDecimalDigits,
            pValue != nullptr ? const_cast<char*>(pValue->data()) : nullptr,
            pValue != nullptr ? static_cast<SQLLEN>(pValue->size()) : 0, &indicators[k]);
        if (!SQL_SUCCEEDED(rc)) {
            ThrowDBException(rc, SQL_HANDLE_STMT, hstmt);
        }
    }
}

namespace {

// Allocates a statement, binds the parameters and executes; throws on failure.
SQLRETURN ExecuteWithParams(SQLHDBC hdbc, CStmtHandle& stmt, const std::string& sql,
                            const std::vector<CSqlParam>& params, std::vector<SQLLEN>& indicators) {
    if (hdbc == SQL_NULL_HDBC) {
        throw CDBException(SQL_ERROR, "The connection is not open.");
    }
    SQLRETURN rc = stmt.Allocate(hdbc);
    if (!SQL_SUCCEEDED(rc)) {
        ThrowDBException(rc, SQL_HANDLE_DBC, hdbc);
    }
    BindParameters(stmt.Get(), params, indicators);
    {
        const CCancelScope cancellable(stmt.Get());
        rc = SQLExecDirect(stmt.Get(), SqlText(sql), static_cast<SQLINTEGER>(sql.size()));
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        ThrowDBException(rc, SQL_HANDLE_STMT, stmt.Get());
    }
    return rc;
}

}  // namespace

SQLLEN ExecuteDirect(SQLHDBC hdbc, const std::string& sql, const std::vector<CSqlParam>& params) {
    CLoggedCall log(sql);
    CStmtHandle stmt;
    std::vector<SQLLEN> indicators;
    SQLRETURN rc = SQL_ERROR;
    try {
        rc = ExecuteWithParams(hdbc, stmt, sql, params, indicators);
    } catch (const CDBException& e) {
        log.Failed(e);
        throw;
    }
    std::string notice;
    if (rc == SQL_SUCCESS_WITH_INFO) {
        const std::vector<CDiagRecord> records = ReadDiagRecords(SQL_HANDLE_STMT, stmt.Get());
        if (!records.empty()) {
            notice = "; notice: " + records.front().m_strMessage;
        }
        ShowDriverNotices(SQL_HANDLE_STMT, stmt.Get());
    }
    SQLLEN rows = 0;
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(SQLRowCount(stmt.Get(), &rows))) {
        rows = -1;
    }
    log.RowsAffected(rows, notice);
    return rows;
}

SQLLEN CDatabase::ExecuteSQL(const std::string& sql, const std::vector<CSqlParam>& params) {
    return RunDriverWork("Running the statement",
                         [hdbc = m_hdbc, sql, params] { return ExecuteDirect(hdbc, sql, params); });
}

std::optional<std::string> QueryDirect(SQLHDBC hdbc, const std::string& sql,
                                       const std::vector<CSqlParam>& params) {
    CLoggedCall log(sql);
    try {
        CStmtHandle stmt;
        std::vector<SQLLEN> indicators;
        SQLRETURN rc = ExecuteWithParams(hdbc, stmt, sql, params, indicators);
        if (rc == SQL_NO_DATA) {
            log.RowsRead(0);
            return std::nullopt;
        }
        {
            const CCancelScope cancellable(stmt.Get());
            rc = SQLFetch(stmt.Get());
        }
        if (rc == SQL_NO_DATA) {
            log.RowsRead(0);
            return std::nullopt;
        }
        if (!SQL_SUCCEEDED(rc)) {
            ThrowDBException(rc, SQL_HANDLE_STMT, stmt.Get());
        }
        std::string value;
        std::vector<char> scratch;
        bool bNull = false;
        rc = GetDataInFull(stmt.Get(), 1, SQL_C_CHAR, value, scratch, &bNull);
        if (!SQL_SUCCEEDED(rc)) {
            ThrowDBException(rc, SQL_HANDLE_STMT, stmt.Get());
        }
        log.Succeeded("value read");
        if (bNull) {
            return std::nullopt;
        }
        return value;
    } catch (const CDBException& e) {
        log.Failed(e);
        throw;
    }
}

std::optional<std::string> CDatabase::QueryValue(const std::string& sql,
                                                 const std::vector<CSqlParam>& params) {
    return RunDriverWork("Running the query",
                         [hdbc = m_hdbc, sql, params] { return QueryDirect(hdbc, sql, params); });
}

namespace {

void SetAutocommit(SQLHDBC hdbc, bool bOn) {
    CLoggedCall log(bOn ? "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_ON)"
                        : "SQLSetConnectAttr(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF)");
    const SQLRETURN rc = SQLSetConnectAttr(hdbc, SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(
                                               bOn ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                           SQL_IS_UINTEGER);
    if (!SQL_SUCCEEDED(rc)) {
        const CDBException error(rc, SQL_HANDLE_DBC, hdbc);
        log.Failed(error);
        throw error;
    }
    log.Succeeded("done");
}

void EndTransaction(SQLHDBC hdbc, SQLSMALLINT completion) {
    std::optional<CDBException> error;
    {
        CLoggedCall log(completion == SQL_COMMIT ? "SQLEndTran(SQL_COMMIT)"
                                                 : "SQLEndTran(SQL_ROLLBACK)");
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, hdbc, completion);
        if (SQL_SUCCEEDED(rc)) {
            log.Succeeded("done");
        } else {
            // Read now: turning automatic commit on replaces the diagnostics.
            error.emplace(rc, SQL_HANDLE_DBC, hdbc);
            log.Failed(*error);
        }
    }
    // Automatic commit comes back whatever the end was.
    if (error) {
        try {
            SetAutocommit(hdbc, true);
        } catch (...) {
        }
        throw *error;
    }
    SetAutocommit(hdbc, true);
}

}  // namespace

bool CDatabase::BeginTrans() {
    if (!IsOpen()) {
        throw CDBException(SQL_ERROR, "The connection is not open.");
    }
    return RunDriverWork("Starting a transaction", [hdbc = m_hdbc] {
        SQLUSMALLINT support = SQL_TC_NONE;
        SQLGetInfo(hdbc, SQL_TXN_CAPABLE, &support, 0, nullptr);
        if (support == SQL_TC_NONE) {
            return false;
        }
        SetAutocommit(hdbc, false);
        return true;
    });
}

void CDatabase::CommitTrans() {
    if (!IsOpen()) {
        throw CDBException(SQL_ERROR, "The connection is not open.");
    }
    RunDriverWork("Committing", [hdbc = m_hdbc] { EndTransaction(hdbc, SQL_COMMIT); });
}

void CDatabase::Rollback() noexcept {
    if (!IsOpen()) {
        return;
    }
    try {
        RunDriverWork("Rolling back", [hdbc = m_hdbc] { EndTransaction(hdbc, SQL_ROLLBACK); });
    } catch (...) {
        // The connection is broken: nothing was committed.
    }
}

std::string CDatabase::SqlName(std::string_view name) const {
    return kestrel::SqlName(name, m_info.strIdentifierQuote);
}

std::string CDatabase::ExactSqlName(std::string_view name) const {
    // WouldFold is false where the data source keeps the case as written.
    if (IsPlainIdentifier(name) && !WouldFold(name, m_info.eIdentifierCase)) {
        return std::string(name);
    }
    return QuoteIdentifier(name, m_info.strIdentifierQuote);
}

}  // namespace kestrel
