#pragma once
// Driver work off the window's thread. A call that can wait on a server or a
// lock runs on its connection's one worker thread, one piece of work at a time,
// while the caller waits through the installed IDriverWait: the user interface
// keeps painting, shows progress and offers Cancel. Without a waiter (tools and
// the tests of the Qt-free layers) work runs on the caller's thread.
//
// Work the user gave up waiting for (Cancel, and the data source did not
// answer) goes on to its end on the worker. So work owns what it touches: it
// captures values and shared pointers, never references to the caller's
// locals, and it hands its result back instead of changing the caller's state.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/PendingReports.h"

namespace kestrel {

// One piece of work as its waiter sees it.
class CDriverTask {
public:
    CDriverTask(std::string strWhat, std::function<void()> cancel);
    virtual ~CDriverTask() = default;
    CDriverTask(const CDriverTask&) = delete;
    CDriverTask& operator=(const CDriverTask&) = delete;

    // What the work does, for the progress dialog ("Opening orders").
    const std::string& GetWhat() const { return m_strWhat; }
    bool IsDone() const;
    // Waits up to the time given for the work to end; true when it has.
    bool WaitFor(std::chrono::milliseconds timeout) const;
    // Calls wake (on the worker's thread) once the work is done, or at once
    // when it is; ClearWake forgets it (the waiter is gone).
    void SetWake(std::function<void()> wake);
    void ClearWake();
    // Asks the data source to stop the work. Returns at once: the request goes
    // out on a thread of its own, since a data source that does not answer may
    // hold it.
    void Cancel();
    bool WasCancelled() const { return m_bCancelled; }
    // False for work that cannot be cancelled (connecting): it can only be left.
    bool CanCancel() const { return static_cast<bool>(m_cancel); }

    // How far the work has come, where it says so (ReportWorkProgress): done
    // of total (total 0: not known) and what the progress dialog says then;
    // nSerial counts the reports (0: none yet).
    struct CProgress {
        std::uint64_t nDone = 0;
        std::uint64_t nTotal = 0;
        std::string strText;
        std::uint64_t nSerial = 0;
    };
    CProgress GetProgress() const;
    void SetProgress(std::uint64_t nDone, std::uint64_t nTotal, std::string strText) const;

protected:
    // Marks the work done and wakes the waiter.
    void Finish();

private:
    std::string m_strWhat;
    std::function<void()> m_cancel;
    std::atomic<bool> m_bCancelled{false};
    mutable std::mutex m_mutex;
    mutable CProgress m_progress;  // under m_mutex
    mutable std::condition_variable m_done;
    bool m_bDone = false;
    std::function<void()> m_wake;
};

// The exception being handled, as work hands it back (call it in a catch
// block): a failure the user's cancel caused becomes CCancelledException.
std::exception_ptr CurrentWorkFailure();

// A task with a result of type R (void: none) or the exception the work threw.
template <class R>
class CResultTask final : public CDriverTask {
public:
    using CDriverTask::CDriverTask;

    template <class F>
    void Run(F& work) {
        // Only what this work reports goes back with it.
        TakePendingReports();
        try {
            if constexpr (std::is_void_v<R>) {
                work();
            } else {
                m_result.emplace(work());
            }
        } catch (...) {
            m_error = CurrentWorkFailure();
        }
        m_reports = TakePendingReports();
        Finish();
    }

    // What the work reported on its way (PendingReports.h), for the caller's thread.
    std::vector<CPendingReport> TakeReports() { return std::exchange(m_reports, {}); }

    R Take() {
        // The failure goes to the caller whole: the exception is let go on the
        // thread that handles it, never later on the worker with the task (the
        // C++ library counts an exception's holders where the thread sanitizer
        // does not see it).
        if (std::exception_ptr error = std::exchange(m_error, nullptr)) {
            std::rethrow_exception(error);
        }
        if constexpr (!std::is_void_v<R>) {
            return std::move(*m_result);
        }
    }

private:
    struct CNone {};
    std::optional<std::conditional_t<std::is_void_v<R>, CNone, R>> m_result;
    std::exception_ptr m_error;
    std::vector<CPendingReport> m_reports;
};

// How the caller waits while work runs on a worker.
class IDriverWait {
public:
    virtual ~IDriverWait() = default;
    // Returns true once the task is done, false when the user gave up waiting
    // (the task goes on).
    virtual bool Wait(CDriverTask& task) = 0;
};

// The process-wide waiter (nullptr: work runs on the caller's thread).
// Returns the previous one.
IDriverWait* SetDriverWait(IDriverWait* wait);
IDriverWait* GetDriverWait();

// The thread that runs one connection's work in the order it is posted. It
// ends when its owner lets it go and the work posted until then is done.
class CDriverWorker {
public:
    CDriverWorker();
    ~CDriverWorker();
    CDriverWorker(const CDriverWorker&) = delete;
    CDriverWorker& operator=(const CDriverWorker&) = delete;

    void Post(std::function<void()> job);
    bool IsCurrentThread() const { return std::this_thread::get_id() == m_id; }
    // True while work is queued or running.
    bool IsBusy() const;

private:
    struct CShared;
    static void Loop(const std::shared_ptr<CShared>& shared);

    std::shared_ptr<CShared> m_pShared;
    std::thread::id m_id;
};

// Waits until every worker has ended (or the time is up); true when they have.
// The program calls it before it ends.
bool WaitForDriverWorkers(std::chrono::milliseconds timeout);

// The failure when the user stopped waiting for the data source: the work
// goes on there, and the next command on the connection waits for it.
class CAbandonedException : public CDBException {
public:
    explicit CAbandonedException(const std::string& what);
};
[[noreturn]] void ThrowAbandoned(const std::string& what);

// The failure of work the user cancelled (Cancel in the progress window) and
// the data source stopped: nothing to report beyond saying it was cancelled.
class CCancelledException : public CDBException {
public:
    explicit CCancelledException(const std::string& what);
};

// True for the driver's answer to a cancel request (SQLSTATE HY008, or the
// server's own: PostgreSQL 57014, MariaDB 70100, which MariaDB's driver
// reports as HY018).
bool IsCancelFailure(const CDBException& e);
// True on a worker while it runs work the user cancelled (so that nothing
// there reports the failure the cancel causes).
bool IsCurrentWorkCancelled();
// Work that knows how far it has come says so, for the progress dialog of the
// window waiting for it (nothing happens where no one waits).
void ReportWorkProgress(std::uint64_t nDone, std::uint64_t nTotal, std::string strText);

// While alive, the calling thread runs the task's work.
class CCurrentWork {
public:
    explicit CCurrentWork(const CDriverTask* pTask);
    ~CCurrentWork();
    CCurrentWork(const CCurrentWork&) = delete;
    CCurrentWork& operator=(const CCurrentWork&) = delete;

private:
    const CDriverTask* m_pPrevious;
};

// Runs work on the worker (when there is one and a waiter is installed) and
// hands back its result or rethrows its exception on the caller's thread.
// Throws CAbandonedException when the user gave up waiting, and
// CCancelledException when the user cancelled and the data source stopped
// (work that hands its failure back as a value makes it with CurrentWorkFailure).
template <class F>
auto RunOnWorker(CDriverWorker* pWorker, std::string what, std::function<void()> cancel, F work)
    -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    IDriverWait* pWait = GetDriverWait();
    if (pWait == nullptr || pWorker == nullptr || pWorker->IsCurrentThread()) {
        return work();
    }
    auto task = std::make_shared<CResultTask<R>>(std::move(what), std::move(cancel));
    pWorker->Post([task, work = std::move(work)]() mutable {
        const CCurrentWork current(task.get());
        task->Run(work);
    });
    if (!pWait->Wait(*task)) {
        ThrowAbandoned(task->GetWhat());
    }
    for (CPendingReport& report : task->TakeReports()) {
        AddPendingReport(std::move(report));
    }
    return task->Take();
}

// Statements of a connection, known so that Cancel can reach the one that
// runs. Every statement handle is registered while it lives (OdbcHandle).
void RegisterStatement(void* hdbc, void* hstmt);
// Frees a statement (SQLFreeHandle) once no cancel request can reach it.
void FreeStatement(void* hstmt);
// SQLCancel on the statements of the connection that are inside a call that
// may wait (see CCancelScope). Statements between calls are left alone: some
// drivers close the cursor of a statement that runs nothing, which would race
// with the worker's own next call.
void CancelStatements(void* hdbc);
// The same on a thread of its own: returns at once.
void CancelStatementsLater(void* hdbc);

// While alive, the statement is inside a call that may wait, and Cancel may
// reach it. A cancel request in progress holds the scope's end until it is
// through, so no call on the statement races with it.
class CCancelScope {
public:
    explicit CCancelScope(void* hstmt);
    ~CCancelScope();
    CCancelScope(const CCancelScope&) = delete;
    CCancelScope& operator=(const CCancelScope&) = delete;

private:
    void* m_hstmt;
};
// True for a statement of Kestrel's own (for checks that no such statement is
// used on the window's thread).
bool IsKnownStatement(void* hstmt);

// The query timeout of every new statement in seconds (0: none).
void SetQueryTimeout(unsigned long nSeconds);
unsigned long GetQueryTimeout();

}  // namespace kestrel
