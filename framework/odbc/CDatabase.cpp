#include "framework/odbc/CDatabase.h"

#include <vector>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/ConnectionPrompt.h"
#include "framework/odbc/OdbcData.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

IConnectionPrompt* g_pPrompt = nullptr;

// The driver turned the login down (wrong or missing user or password).
bool IsLoginRefused(const CDBException& e) {
    for (const CDiagRecord& record : e.m_records) {
        if (record.m_strSQLState.rfind("28", 0) == 0) {
            return true;
        }
        for (const char* words :
             {"password authentication failed", "no password supplied", "Access denied for user"}) {
            if (record.m_strMessage.find(words) != std::string::npos) {
                return true;
            }
        }
    }
    return false;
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

IConnectionPrompt* SetConnectionPrompt(IConnectionPrompt* prompt) {
    IConnectionPrompt* previous = g_pPrompt;
    g_pPrompt = prompt;
    return previous;
}

IConnectionPrompt* GetConnectionPrompt() {
    return g_pPrompt;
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

    CEnvHandle env;
    SQLRETURN rc = env.Allocate(SQL_NULL_HANDLE);
    if (!SQL_SUCCEEDED(rc)) {
        throw CDBException(rc, "The ODBC driver manager could not be initialised.");
    }
    rc = SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
    if (!SQL_SUCCEEDED(rc)) {
        ThrowDBException(rc, SQL_HANDLE_ENV, env.Get());
    }

    while (true) {
        CDbcHandle dbc;
        rc = dbc.Allocate(env.Get());
        if (!SQL_SUCCEEDED(rc)) {
            ThrowDBException(rc, SQL_HANDLE_ENV, env.Get());
        }
        SQLSetConnectAttr(dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(15)), 0);
        std::vector<SQLCHAR> out(4096);
        SQLSMALLINT outLength = 0;
        // unixODBC reads a non-null window handle as its own structure: never pass one.
        rc =
            SQLDriverConnect(dbc.Get(), nullptr, SqlText(connect), SQL_NTS, out.data(),
                             static_cast<SQLSMALLINT>(out.size()), &outLength, SQL_DRIVER_NOPROMPT);
        if (rc == SQL_NO_DATA) {
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) {
            CDBException error(rc, SQL_HANDLE_DBC, dbc.Get());
            if (prompt == nullptr || !IsLoginRefused(error)) {
                throw error;
            }
            std::string target = ConnectValue(connect, "DSN").value_or("");
            if (target.empty()) {
                target = ConnectValue(connect, "DRIVER").value_or("");
            }
            std::optional<LoginAnswer> login = prompt->AskLogin(
                target, ConnectValue(connect, "UID").value_or(""), error.m_strError);
            if (!login) {
                return false;
            }
            connect = WithConnectValue(connect, "UID", login->user);
            connect = WithConnectValue(connect, "PWD", login->password);
            continue;
        }
        if (dwOptions & openReadOnly) {
            SQLSetConnectAttr(
                dbc.Get(), SQL_ATTR_ACCESS_MODE,
                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_MODE_READ_ONLY)), 0);
        }
        m_env = std::move(env);
        m_hdbc = dbc.Release();
        m_strConnect = "ODBC;";
        m_strConnect.append(reinterpret_cast<const char*>(out.data()));
        ReadDataSourceInfo();
        return true;
    }
}

void CDatabase::ReadDataSourceInfo() {
    m_strIdentifierQuote = GetInfoText(m_hdbc, SQL_IDENTIFIER_QUOTE_CHAR);
    if (m_strIdentifierQuote.empty() || m_strIdentifierQuote == " ") {
        // assign(), not = "\"": GCC 12 at -O3 warns (-Wrestrict) about the inlined copy.
        m_strIdentifierQuote.assign(1, '"');
    }
    SQLUSMALLINT identifierCase = SQL_IC_SENSITIVE;
    if (SQL_SUCCEEDED(SQLGetInfo(m_hdbc, SQL_IDENTIFIER_CASE, &identifierCase, 0, nullptr))) {
        switch (identifierCase) {
            case SQL_IC_UPPER:
                m_eIdentifierCase = IdentifierCase::Upper;
                break;
            case SQL_IC_LOWER:
                m_eIdentifierCase = IdentifierCase::Lower;
                break;
            case SQL_IC_MIXED:
                m_eIdentifierCase = IdentifierCase::Mixed;
                break;
            default:
                m_eIdentifierCase = IdentifierCase::Sensitive;
                break;
        }
    }
    m_strDbmsName = GetInfoText(m_hdbc, SQL_DBMS_NAME);
    m_nGetDataExtensions = 0;
    SQLGetInfo(m_hdbc, SQL_GETDATA_EXTENSIONS, &m_nGetDataExtensions, 0, nullptr);
}

void CDatabase::Close() {
    Disconnect();
}

void CDatabase::Disconnect() noexcept {
    if (m_hdbc != SQL_NULL_HDBC) {
        SQLDisconnect(m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        m_hdbc = SQL_NULL_HDBC;
    }
    m_env.Free();
    m_strConnect.clear();
}

void CDatabase::ExecuteSQL(const std::string& sql) {
    if (!IsOpen()) {
        throw CDBException(SQL_ERROR, "The connection is not open.");
    }
    CStmtHandle stmt;
    SQLRETURN rc = stmt.Allocate(m_hdbc);
    if (!SQL_SUCCEEDED(rc)) {
        ThrowDBException(rc, SQL_HANDLE_DBC, m_hdbc);
    }
    rc = SQLExecDirect(stmt.Get(), SqlText(sql), static_cast<SQLINTEGER>(sql.size()));
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        ThrowDBException(rc, SQL_HANDLE_STMT, stmt.Get());
    }
}

std::string CDatabase::SqlName(std::string_view name) const {
    return kestrel::SqlName(name, m_strIdentifierQuote);
}

std::string CDatabase::ExactSqlName(std::string_view name) const {
    // WouldFold is false where the data source keeps the case as written.
    if (IsPlainIdentifier(name) && !WouldFold(name, m_eIdentifierCase)) {
        return std::string(name);
    }
    return QuoteIdentifier(name, m_strIdentifierQuote);
}

}  // namespace kestrel
