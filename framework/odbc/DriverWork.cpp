#include "framework/odbc/DriverWork.h"

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <unordered_map>
#include <vector>

namespace kestrel {

// ------------------------------------------------------------------ the task

CDriverTask::CDriverTask(std::string strWhat, std::function<void()> cancel)
    : m_strWhat(std::move(strWhat)), m_cancel(std::move(cancel)) {}

bool CDriverTask::IsDone() const {
    const std::lock_guard lock(m_mutex);
    return m_bDone;
}

bool CDriverTask::WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, timeout, [this] { return m_bDone; });
}

void CDriverTask::SetWake(std::function<void()> wake) {
    std::unique_lock lock(m_mutex);
    if (m_bDone) {
        lock.unlock();
        wake();
        return;
    }
    m_wake = std::move(wake);
}

void CDriverTask::ClearWake() {
    const std::lock_guard lock(m_mutex);
    m_wake = nullptr;
}

void CDriverTask::Cancel() {
    if (m_bCancelled.exchange(true) || !m_cancel) {
        return;
    }
    // A data source that does not answer may hold the cancel request too.
    std::thread(m_cancel).detach();
}

CDriverTask::CProgress CDriverTask::GetProgress() const {
    const std::lock_guard lock(m_mutex);
    return m_progress;
}

void CDriverTask::SetProgress(std::uint64_t nDone, std::uint64_t nTotal,
                              std::string strText) const {
    const std::lock_guard lock(m_mutex);
    m_progress.nDone = nDone;
    m_progress.nTotal = nTotal;
    m_progress.strText = std::move(strText);
    ++m_progress.nSerial;
}

void CDriverTask::Finish() {
    std::function<void()> wake;
    {
        const std::lock_guard lock(m_mutex);
        m_bDone = true;
        wake = std::move(m_wake);
        m_wake = nullptr;
    }
    m_done.notify_all();
    if (wake) {
        wake();
    }
}

// ---------------------------------------------------------------- the waiter

namespace {
std::atomic<IDriverWait*> g_pWait{nullptr};
}  // namespace

IDriverWait* SetDriverWait(IDriverWait* wait) {
    return g_pWait.exchange(wait);
}

IDriverWait* GetDriverWait() {
    return g_pWait.load();
}

CAbandonedException::CAbandonedException(const std::string& what)
    : CDBException(SQL_ERROR,
                   what +
                       ": the data source did not answer, so Kestrel stopped waiting for it. "
                       "What was asked of it goes on there until it answers; the next command "
                       "on this data source waits for that.") {}

void ThrowAbandoned(const std::string& what) {
    throw CAbandonedException(what);
}

CCancelledException::CCancelledException(const std::string& what)
    : CDBException(SQL_ERROR, what + ": cancelled.") {
    m_strSQLState = "HY008";
}

bool IsCancelFailure(const CDBException& e) {
    const auto isCancelState = [](const std::string& state) {
        // MariaDB's driver reports the interrupted statement (1317) as HY018.
        return state == "HY008" || state == "57014" || state == "70100" || state == "HY018";
    };
    if (isCancelState(e.m_strSQLState)) {
        return true;
    }
    for (const CDiagRecord& record : e.m_records) {
        if (isCancelState(record.m_strSQLState)) {
            return true;
        }
    }
    return false;
}

namespace {
thread_local const CDriverTask* t_pCurrentTask = nullptr;
}  // namespace

CCurrentWork::CCurrentWork(const CDriverTask* pTask) : m_pPrevious(t_pCurrentTask) {
    t_pCurrentTask = pTask;
}

CCurrentWork::~CCurrentWork() {
    t_pCurrentTask = m_pPrevious;
}

bool IsCurrentWorkCancelled() {
    return t_pCurrentTask != nullptr && t_pCurrentTask->WasCancelled();
}

void ReportWorkProgress(std::uint64_t nDone, std::uint64_t nTotal, std::string strText) {
    if (t_pCurrentTask != nullptr) {
        t_pCurrentTask->SetProgress(nDone, nTotal, std::move(strText));
    }
}

std::exception_ptr CurrentWorkFailure() {
    const std::exception_ptr failure = std::current_exception();
    try {
        throw;
    } catch (const CDBException& e) {
        if (IsCurrentWorkCancelled() && IsCancelFailure(e)) {
            return std::make_exception_ptr(CCancelledException(t_pCurrentTask->GetWhat()));
        }
        return failure;
    } catch (...) {
        return failure;
    }
}

// ---------------------------------------------------------------- the worker

struct CDriverWorker::CShared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool bRunning = false;  // a job is being run
    bool bEnding = false;   // the owner let go: end when the queue is empty
};

namespace {

// The worker threads still running, so that the program waits for them (a
// closing connection frees its handles there) before it ends.
struct CLiveWorkers {
    std::mutex mutex;
    std::condition_variable changed;
    int nThreads = 0;
};

CLiveWorkers& LiveWorkers() {
    static CLiveWorkers* live = new CLiveWorkers;  // outlives every worker at exit
    return *live;
}

}  // namespace

bool WaitForDriverWorkers(std::chrono::milliseconds timeout) {
    CLiveWorkers& live = LiveWorkers();
    std::unique_lock lock(live.mutex);
    return live.changed.wait_for(lock, timeout, [&] { return live.nThreads == 0; });
}

CDriverWorker::CDriverWorker() : m_pShared(std::make_shared<CShared>()) {
    {
        const std::lock_guard lock(LiveWorkers().mutex);
        ++LiveWorkers().nThreads;
    }
    std::thread thread(&CDriverWorker::Loop, m_pShared);
    m_id = thread.get_id();
    thread.detach();
}

CDriverWorker::~CDriverWorker() {
    // The work posted so far still runs (a closing connection frees its handles
    // there); a worker held by a data source that does not answer ends when it does.
    const std::lock_guard lock(m_pShared->mutex);
    m_pShared->bEnding = true;
    m_pShared->wake.notify_all();
}

void CDriverWorker::Post(std::function<void()> job) {
    const std::lock_guard lock(m_pShared->mutex);
    m_pShared->jobs.push_back(std::move(job));
    m_pShared->wake.notify_all();
}

bool CDriverWorker::IsBusy() const {
    const std::lock_guard lock(m_pShared->mutex);
    return m_pShared->bRunning || !m_pShared->jobs.empty();
}

void CDriverWorker::Loop(const std::shared_ptr<CShared>& shared) {
    std::unique_lock lock(shared->mutex);
    while (true) {
        shared->wake.wait(lock, [&] { return !shared->jobs.empty() || shared->bEnding; });
        if (shared->jobs.empty()) {
            break;
        }
        std::function<void()> job = std::move(shared->jobs.front());
        shared->jobs.pop_front();
        shared->bRunning = true;
        lock.unlock();
        job();
        job = nullptr;  // what the job held goes here, on the worker
        lock.lock();
        shared->bRunning = false;
    }
    lock.unlock();
    CLiveWorkers& live = LiveWorkers();
    const std::lock_guard liveLock(live.mutex);
    --live.nThreads;
    live.changed.notify_all();
}

// ------------------------------------------------------- statement registry

namespace {

struct CStatementEntry {
    void* hdbc = nullptr;     // its connection
    bool bExecuting = false;  // inside a call that may wait
    int nCancelling = 0;      // cancel requests on their way to it
};

// The registry's lock is never held while the driver is called: a cancel
// request that a data source holds (one that does not answer) holds up only
// the statement it is for.
struct CRegistry {
    std::mutex mutex;
    std::condition_variable cancelled;  // a cancel request is through
    std::unordered_map<void*, CStatementEntry> statements;

    // Waits until no cancel request is on its way to the statement.
    void WaitForCancels(std::unique_lock<std::mutex>& lock, void* hstmt) {
        cancelled.wait(lock, [&] {
            const auto it = statements.find(hstmt);
            return it == statements.end() || it->second.nCancelling == 0;
        });
    }
};

CRegistry& Registry() {
    static CRegistry* registry = new CRegistry;  // outlives every worker at exit
    return *registry;
}

std::atomic<unsigned long> g_nQueryTimeout{0};

}  // namespace

void RegisterStatement(void* hdbc, void* hstmt) {
    if (const unsigned long nTimeout = g_nQueryTimeout.load()) {
        SQLSetStmtAttr(hstmt, SQL_ATTR_QUERY_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(nTimeout)), 0);
    }
    CRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    registry.statements[hstmt] = CStatementEntry{hdbc, false, 0};
}

void FreeStatement(void* hstmt) {
    CRegistry& registry = Registry();
    {
        std::unique_lock lock(registry.mutex);
        registry.WaitForCancels(lock, hstmt);
        registry.statements.erase(hstmt);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
}

void CancelStatements(void* hdbc) {
    CRegistry& registry = Registry();
    std::vector<void*> targets;
    {
        const std::lock_guard lock(registry.mutex);
        for (auto& [hstmt, entry] : registry.statements) {
            if (entry.hdbc == hdbc && entry.bExecuting) {
                ++entry.nCancelling;
                targets.push_back(hstmt);
            }
        }
    }
    for (void* hstmt : targets) {
        SQLCancel(hstmt);
    }
    {
        const std::lock_guard lock(registry.mutex);
        for (void* hstmt : targets) {
            const auto it = registry.statements.find(hstmt);
            if (it != registry.statements.end()) {
                --it->second.nCancelling;
            }
        }
    }
    registry.cancelled.notify_all();
}

void CancelStatementsLater(void* hdbc) {
    // A data source that does not answer holds the request: never the caller.
    std::thread([hdbc] { CancelStatements(hdbc); }).detach();
}

CCancelScope::CCancelScope(void* hstmt) : m_hstmt(hstmt) {
    CRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.statements.find(hstmt);
    if (it != registry.statements.end()) {
        it->second.bExecuting = true;
    }
}

CCancelScope::~CCancelScope() {
    CRegistry& registry = Registry();
    std::unique_lock lock(registry.mutex);
    registry.WaitForCancels(lock, m_hstmt);
    const auto it = registry.statements.find(m_hstmt);
    if (it != registry.statements.end()) {
        it->second.bExecuting = false;
    }
}

bool IsKnownStatement(void* hstmt) {
    CRegistry& registry = Registry();
    const std::lock_guard lock(registry.mutex);
    return registry.statements.count(hstmt) > 0;
}

void SetQueryTimeout(unsigned long nSeconds) {
    g_nQueryTimeout = nSeconds;
}

unsigned long GetQueryTimeout() {
    return g_nQueryTimeout.load();
}

}  // namespace kestrel
