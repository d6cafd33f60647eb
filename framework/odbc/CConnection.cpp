#include "framework/odbc/CConnection.h"

#include <odbcinst.h>
#include <sqlext.h>

#include <optional>
#include <vector>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/ConnectionPrompt.h"
#include "framework/odbc/DriverOptions.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/OdbcExec.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

bool CDataSourceInfo::IsMySqlFamily() const {
    return EqualsNoCase(strDbmsName, "MySQL") || EqualsNoCase(strDbmsName, "MariaDB");
}

bool CDataSourceInfo::IsSqlite() const {
    return EqualsNoCase(strDbmsName, "SQLite");
}

std::string CDataSourceInfo::SqlName(std::string_view name) const {
    return kestrel::SqlName(name, strIdentifierQuote);
}

std::string CDataSourceInfo::ExactSqlName(std::string_view name) const {
    // WouldFold is false where the data source keeps the case as written; a
    // reserved word ("order") stands as a name only quoted.
    if (IsPlainIdentifier(name) && !WouldFold(name, eIdentifierCase) && !IsReservedWord(name)) {
        return std::string(name);
    }
    return QuoteIdentifier(name, strIdentifierQuote);
}

namespace {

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

// A text item of SQLGetInfo; nothing when the driver does not answer.
std::optional<std::string> GetInfoText(SQLHDBC hdbc, SQLUSMALLINT nType) {
    std::vector<char> buffer(256);
    SQLSMALLINT length = 0;
    SQLRETURN rc =
        SQLGetInfo(hdbc, nType, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()), &length);
    if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(buffer.size())) {
        buffer.resize(static_cast<std::size_t>(length) + 1);
        rc = SQLGetInfo(hdbc, nType, buffer.data(), static_cast<SQLSMALLINT>(buffer.size()),
                        &length);
    }
    if (!SQL_SUCCEEDED(rc)) {
        return std::nullopt;
    }
    return std::string(buffer.data());
}

// A number item of SQLGetInfo; the fallback when the driver does not answer.
template <class T>
T GetInfoValue(SQLHDBC hdbc, SQLUSMALLINT nType, T fallback) {
    T value{};
    return SQL_SUCCEEDED(SQLGetInfo(hdbc, nType, &value, sizeof value, nullptr)) ? value : fallback;
}

CDataSourceInfo ReadDataSourceInfo(SQLHDBC hdbc) {
    CDataSourceInfo info;
    // A driver that names none (or a blank: no quoting) gets the standard's.
    info.strIdentifierQuote = GetInfoText(hdbc, SQL_IDENTIFIER_QUOTE_CHAR).value_or("");
    if (info.strIdentifierQuote.empty() || info.strIdentifierQuote == " ") {
        // assign(), not = "\"": GCC 12 at -O3 warns (-Wrestrict) about the inlined copy.
        info.strIdentifierQuote.assign(1, '"');
    }
    switch (GetInfoValue<SQLUSMALLINT>(hdbc, SQL_IDENTIFIER_CASE, SQL_IC_SENSITIVE)) {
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
    info.strDbmsName = GetInfoText(hdbc, SQL_DBMS_NAME).value_or("");
    info.strDbmsVersion = GetInfoText(hdbc, SQL_DBMS_VER).value_or("");
    // Unknown: no SQLGetData on bound columns (every value is read with it),
    // no known name limit, NULL collation unknown, no transactions.
    info.nGetDataExtensions = GetInfoValue<SQLUINTEGER>(hdbc, SQL_GETDATA_EXTENSIONS, 0);
    info.nMaxTableName = GetInfoValue<SQLUSMALLINT>(hdbc, SQL_MAX_TABLE_NAME_LEN, 0);
    info.nMaxSchemaName = GetInfoValue<SQLUSMALLINT>(hdbc, SQL_MAX_SCHEMA_NAME_LEN, 0);
    info.nNullCollation = GetInfoValue<SQLUSMALLINT>(hdbc, SQL_NULL_COLLATION,
                                                     CDataSourceInfo::kNullCollationUnknown);
    info.bTransactions =
        GetInfoValue<SQLUSMALLINT>(hdbc, SQL_TXN_CAPABLE, SQL_TC_NONE) != SQL_TC_NONE;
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
    } catch (const CDBException& e) {
        // A server without the setting (MySQL) keeps no limit; the log says why.
        ReportPartialFailure(e);
    }
}

// A connection opened read-only: the access mode, and where the data source
// has a stronger means of its own, that too, so that the data source itself
// refuses every change whatever the driver lets through. Throws when neither
// holds: the connection would not be what the user chose.
void MakeReadOnly(SQLHDBC hdbc, const CDataSourceInfo& info) {
    const SQLRETURN rcMode = SQLSetConnectAttr(
        hdbc, SQL_ATTR_ACCESS_MODE,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_MODE_READ_ONLY)), 0);
    std::string sql;
    if (info.IsSqlite()) {
        sql = "PRAGMA query_only = 1";
    } else if (EqualsNoCase(info.strDbmsName, "PostgreSQL")) {
        sql = "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY";
    } else if (info.IsMySqlFamily()) {
        sql = "SET SESSION TRANSACTION READ ONLY";
    }
    if (sql.empty()) {
        CheckOdbc(rcMode, SQL_HANDLE_DBC, hdbc, "SQLSetConnectAttr");
        return;
    }
    ExecuteDirect(hdbc, sql);
}

}  // namespace

std::shared_ptr<CConnection> CConnection::Make(std::string connect, bool bReadOnly,
                                               unsigned long nLoginTimeout,
                                               IConnectionPrompt* pPrompt, bool bWorker) {
    auto pEnv = std::make_shared<CEnvHandle>();
    SQLRETURN rc = pEnv->Allocate(SQL_NULL_HANDLE);
    if (!SQL_SUCCEEDED(rc)) {
        throw CDBException(rc, "The ODBC driver manager could not be initialised.");
    }
    CheckOdbc(SQLSetEnvAttr(pEnv->Get(), SQL_ATTR_ODBC_VERSION,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0),
              SQL_HANDLE_ENV, pEnv->Get(), "SQLSetEnvAttr");
    connect = WithDriverOptions(connect, nLoginTimeout);

    while (true) {
        CDbcHandle dbc;
        CheckOdbc(dbc.Allocate(pEnv->Get()), SQL_HANDLE_ENV, pEnv->Get(), "SQLAllocHandle");
        // A driver without the attribute gets its own option (DriverOptions).
        SQLSetConnectAttr(dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(nLoginTimeout)), 0);
        std::vector<SQLCHAR> out(4096);
        SQLSMALLINT outLength = 0;
        // unixODBC reads a non-null window handle as its own structure: never pass one.
        rc =
            SQLDriverConnect(dbc.Get(), nullptr, SqlText(connect), SQL_NTS, out.data(),
                             static_cast<SQLSMALLINT>(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
        if (rc == SQL_NO_DATA) {
            return nullptr;
        }
        if (!SQL_SUCCEEDED(rc)) {
            CDBException error(rc, SQL_HANDLE_DBC, dbc.Get(), "SQLDriverConnect");
            // SQLite's driver says only "connect failed" when the file is not there.
            if (std::optional<std::string> missing = MissingDatabaseText(connect)) {
                error.m_strError = std::move(*missing);
                throw error;
            }
            if (pPrompt == nullptr || !IsLoginRefused(error)) {
                throw error;
            }
            std::optional<LoginAnswer> login =
                pPrompt->AskLogin(ConnectTarget(connect, ""), NamedUser(connect), error.m_strError);
            if (!login) {
                return nullptr;
            }
            // An empty user leaves the user the data source stores in place.
            if (!login->user.empty()) {
                connect = WithConnectValue(connect, "UID", login->user);
            }
            connect = WithConnectValue(connect, "PWD", login->password);
            continue;
        }
        std::shared_ptr<CConnection> pConnection(new CConnection);
        pConnection->m_pEnv = std::move(pEnv);
        pConnection->m_hdbc = dbc.Release();
        pConnection->m_strConnect = "ODBC;";
        std::string completed(reinterpret_cast<const char*>(out.data()));
        // A driver that leaves itself out of the completed string (SQLite's
        // answers "DSN=;Database=...") would make one that connects nowhere:
        // the driver it was given goes first, so the string connects again.
        if (!NamesDataSource(completed)) {
            if (const std::optional<std::string> driver = ConnectValue(connect, "DRIVER");
                driver && !driver->empty()) {
                completed.insert(0, "DRIVER=" + ConnectValueText(*driver) + ";");
            }
        }
        pConnection->m_strConnect.append(completed);
        pConnection->m_info = ReadDataSourceInfo(pConnection->m_hdbc);
        if (bReadOnly) {
            MakeReadOnly(pConnection->m_hdbc, pConnection->m_info);
        }
        pConnection->m_info.bOwnCursor = ReadsThroughOwnCursor(connect);
        pConnection->m_info.bHoldsWholeResults =
            pConnection->m_info.IsMySqlFamily() || DriverHoldsWholeResults(connect);
        pConnection->m_info.bReadOnly = bReadOnly;
        ApplyQueryTimeout(pConnection->m_hdbc, pConnection->m_info);
        if (bWorker) {
            pConnection->m_pWorker = std::make_unique<CDriverWorker>();
        }
        return pConnection;
    }
}

std::shared_ptr<CConnection> CConnection::MakeAnother(unsigned long nLoginTimeout) const {
    std::string connect = m_strConnect;
    if (StartsWithNoCase(connect, "ODBC;")) {
        connect.erase(0, 5);
    }
    return Make(std::move(connect), m_info.bReadOnly, nLoginTimeout, nullptr, true);
}

CConnection::~CConnection() {
    if (m_hdbc == SQL_NULL_HDBC) {
        return;
    }
    const auto disconnect = [hdbc = m_hdbc, pEnv = m_pEnv] {
        SQLDisconnect(hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
    };
    if (m_pWorker && !m_pWorker->IsCurrentThread()) {
        // After what is queued there; the worker ends once it has run.
        m_pWorker->Post(disconnect);
    } else {
        disconnect();
    }
}

}  // namespace kestrel
