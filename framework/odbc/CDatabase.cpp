/*
 * Opens a connection to a data source, runs statements and transactions on it, and closes it. Open
 * and OpenEx both end in Connect, which makes the connection on a temporary worker; later
 * statements go through RunOnConnection, which stops background work and waits for the
 * connection's own worker. The shared pointer m_pConnection is the whole open state: work in
 * progress holds its own copy, so closing here only gives up this object's share.
 */
#include "framework/odbc/CDatabase.h"

#include <atomic>

#include "framework/odbc/CRecordset.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/ConnectionPrompt.h"
#include "framework/odbc/PendingReports.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Not owned: whoever sets a prompt keeps it alive while it is set, and can put back the previous
// one that SetConnectionPrompt returns.
IConnectionPrompt* g_pPrompt = nullptr;

// Seconds a connection attempt may take (SQL_ATTR_LOGIN_TIMEOUT; drivers that
// ignore it get their own option, DriverOptions).
std::atomic<unsigned long> g_nLoginTimeout{15};

// Callers get a reference, so the defaults shown while closed need an object that outlives the
// call.
const CDataSourceInfo& NoDataSourceInfo() {
    static const CDataSourceInfo info;
    return info;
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
    // Zero restores the default of 15 seconds and is never passed on as a timeout.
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
    // A null connect text becomes an empty one, which then fails the prefix test and returns
    // false.
    const std::string_view connect = lpszConnect ? lpszConnect : "";
    if (!StartsWithNoCase(connect, "ODBC;")) {
        return false;
    }
    // The 5 characters of "ODBC;" are dropped and the DSN goes at the end: "ODBC;UID=ann" with a
    // DSN becomes "UID=ann;DSN=" and the name.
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
    // The old connection goes before the new attempt, so a failed or cancelled attempt leaves the
    // database closed, not on its former data source.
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
    // noOdbcDialog wins over forceOdbcDialog: with a null prompt the data source is not asked for
    // here, and CConnection::Make gets no prompt for the login either.
    IConnectionPrompt* prompt = (dwOptions & noOdbcDialog) ? nullptr : GetConnectionPrompt();
    if (prompt != nullptr && ((dwOptions & forceOdbcDialog) || !NamesDataSource(connect))) {
        std::optional<std::string> chosen = prompt->SelectDataSource(connect);
        if (!chosen) {
            return false;
        }
        connect = std::move(*chosen);
    }

    const std::string target = ConnectTarget(connect, "the data source");
    const bool bReadOnly = (dwOptions & openReadOnly) != 0;
    const bool bWorker = GetDriverWait() != nullptr;
    // Read once on this thread; the attempt then works with its own copy, whatever SetLoginTimeout
    // does meanwhile.
    const unsigned long nLoginTimeout = g_nLoginTimeout;
    try {
        // A thread of its own: a connection attempt cannot be cancelled, so one
        // the user gives up waiting for is left to end there (and its
        // connection closed when it returns).
        CDriverWorker attempt;
        // The lambda captures copies and never this object, because an abandoned attempt may still
        // be running after Connect has returned.
        m_pConnection = RunOnWorker(&attempt, "Connecting to " + target, nullptr,
                                    [connect, bReadOnly, nLoginTimeout, prompt, bWorker] {
                                        return CConnection::Make(connect, bReadOnly, nLoginTimeout,
                                                                 prompt, bWorker);
                                    });
    } catch (const CAbandonedException&) {
        return false;
    }
    return m_pConnection != nullptr;
}

void CDatabase::Close() {
    Disconnect();
}

void CDatabase::Disconnect() noexcept {
    // Must come before the reset, while the connection that the background work runs on is still
    // held here.
    StopBackgroundWork();
    // The last holder closes it, on its worker after the work queued there.
    m_pConnection.reset();
}

const std::string& CDatabase::GetConnect() const {
    static const std::string s_strNone;
    return m_pConnection ? m_pConnection->GetConnect() : s_strNone;
}

const CDataSourceInfo& CDatabase::GetInfo() const {
    return m_pConnection ? m_pConnection->GetInfo() : NoDataSourceInfo();
}

// Holding the returned function does not keep the connection open. Called after the connection is
// gone, it does nothing.
std::function<void()> CDatabase::Canceller() const {
    // The connection the work runs on, if it is still there: never another
    // one made meanwhile at the same address.
    return [weak = std::weak_ptr<CConnection>(m_pConnection)] {
        if (const std::shared_ptr<CConnection> pConnection = weak.lock()) {
            CancelStatementsLater(pConnection->GetHandle());
        }
    };
}

// At most one background work is registered at a time: a new one stops the one before. When the
// work runs at once, stop is not stored, since nothing is left to stop once work() returns.
void CDatabase::PostBackgroundWork(std::function<void()> work, std::function<void()> stop) {
    StopBackgroundWork();
    CDriverWorker* pWorker = m_pConnection ? m_pConnection->GetWorker() : nullptr;
    if (pWorker == nullptr || GetDriverWait() == nullptr) {
        work();
        return;
    }
    m_stopBackground = std::move(stop);
    pWorker->Post(std::move(work));
}

void CDatabase::StopBackgroundWork() {
    // The member is emptied before stop runs, so each stop is called once, even if stop itself
    // leads back here.
    if (std::function<void()> stop = std::exchange(m_stopBackground, nullptr)) {
        stop();
    }
}

// Only this reference is given up on the worker; the object is destroyed there if no one else
// holds it. Without a worker the reference ends with the parameter, on the thread of the call.
void CDatabase::DisposeOnWorker(std::shared_ptr<void> pObject) {
    CDriverWorker* pWorker = m_pConnection ? m_pConnection->GetWorker() : nullptr;
    if (pWorker != nullptr && pObject) {
        pWorker->Post([pObject = std::move(pObject)]() mutable { pObject.reset(); });
    }
}

void CDatabase::CloseOnWorker(std::shared_ptr<CRecordset> pRecordset) {
    if (!pRecordset) {
        return;
    }
    CDriverWorker* pWorker = m_pConnection ? m_pConnection->GetWorker() : nullptr;
    if (pWorker == nullptr || GetDriverWait() == nullptr) {
        pRecordset->Close();
        return;
    }
    // Close is called explicitly because another holder may keep the recordset alive; its
    // statement must end in this place in the queue all the same.
    pWorker->Post([pRecordset = std::move(pRecordset)]() mutable {
        pRecordset->Close();
        pRecordset.reset();
    });
}

void CDatabase::ExecuteSQL(const std::string& sql) {
    RunStatement("Running the statement", sql);
}

void CDatabase::RunStatement(std::string what, const std::string& sql) {
    // The statement text is copied into the work, which must not depend on the caller's string.
    RunOnConnection(std::move(what), [sql](SQLHDBC hdbc) { ExecuteDirect(hdbc, sql); });
}

SQLLEN CDatabase::ExecuteSQL(const std::string& sql, const std::vector<CSqlParam>& params) {
    return RunOnConnection("Running the statement", [sql, params](SQLHDBC hdbc) {
        return ExecuteDirect(hdbc, sql, params);
    });
}

std::optional<std::string> CDatabase::QueryValue(const std::string& sql,
                                                 const std::vector<CSqlParam>& params) {
    return RunOnConnection("Running the query",
                           [sql, params](SQLHDBC hdbc) { return QueryDirect(hdbc, sql, params); });
}

bool CDatabase::BeginTrans() {
    // A closed database reports default info, so a missing transaction flag can also mean that
    // there is no connection. That case throws, and false is left to mean that the data source has
    // no transactions.
    if (!GetInfo().bTransactions) {
        if (!IsOpen()) {
            throw CDBException(SQL_ERROR, "The connection is not open.");
        }
        return false;
    }
    RunOnConnection("Starting a transaction", [](SQLHDBC hdbc) { SetAutocommit(hdbc, false); });
    return true;
}

void CDatabase::CommitTrans() {
    RunOnConnection("Committing", [](SQLHDBC hdbc) { EndTransaction(hdbc, SQL_COMMIT); });
}

void CDatabase::Rollback() noexcept {
    // RunOnConnection would throw on a closed database; here there is nothing to roll back, so the
    // call simply returns.
    if (!IsOpen()) {
        return;
    }
    try {
        RunOnConnection("Rolling back", [](SQLHDBC hdbc) { EndTransaction(hdbc, SQL_ROLLBACK); });
    } catch (const CDBException& e) {
        // The connection is broken: nothing was committed. The user hears why.
        ReportPartialFailure(e);
    } catch (const std::exception& e) {
        AddPendingReport({CPendingReport::Kind::Failure, {}, e.what()});
    }
}

}  // namespace kestrel
