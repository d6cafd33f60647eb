#include "db/CPageAhead.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "db/CGenRecordset.h"
#include "db/CKeyPages.h"
#include "framework/odbc/CConnection.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

std::atomic<bool> g_bEnabled{true};

// How often a listing waiting for its next page looks whether it is stopped.
constexpr auto kStopPoll = std::chrono::milliseconds(20);
// How long a stop waits for a cancelled page before it cancels again.
constexpr auto kCancelAgain = std::chrono::milliseconds(200);

}  // namespace

struct CPageAhead::CState {
    std::shared_ptr<const CKeyPages> pPages;
    std::shared_ptr<CConnection> pMain;
    std::shared_ptr<CConnection> pSecond;
    std::vector<std::string> after;  // the key the next page begins after
    // Where the first page read here ends, found when the reading started.
    std::optional<std::vector<std::string>> firstEnd;

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<CPage> ready;  // read, not yet taken
    std::exception_ptr error;    // reading failed: the listing hears it next
    bool bStop = false;
    bool bDone = false;  // the reading has ended: neither connection is used
};

bool CPageAhead::SetEnabled(bool bEnabled) {
    return g_bEnabled.exchange(bEnabled);
}

std::shared_ptr<CPageAhead> CPageAhead::Start(std::shared_ptr<const CKeyPages> pPages,
                                              std::shared_ptr<CConnection> pMain,
                                              std::vector<std::string> lastKey) {
    if (!g_bEnabled || !pPages || !pPages->HasRanges() || !pMain || pMain->GetInfo().IsSqlite()) {
        return nullptr;
    }
    std::shared_ptr<CConnection> pSecond;
    try {
        pSecond = pMain->MakeAnother(CDatabase::GetLoginTimeout());
    } catch (...) {
        // No second connection (the server's limit, say): one page after the other.
        return nullptr;
    }
    if (!pSecond || pSecond->GetWorker() == nullptr) {
        return nullptr;
    }
    // The first page's end, on the second connection before anything else
    // uses it: where that connection cannot read the table (another default
    // database, say), the pages come one after the other.
    std::vector<std::string> firstEnd;
    try {
        firstEnd = PageEnd(*pPages, pSecond, lastKey);
    } catch (...) {
        return nullptr;
    }
    std::shared_ptr<CPageAhead> pAhead(new CPageAhead);
    pAhead->m_pState = std::make_shared<CState>();
    CState& state = *pAhead->m_pState;
    state.pPages = std::move(pPages);
    state.pMain = std::move(pMain);
    state.pSecond = std::move(pSecond);
    state.after = std::move(lastKey);
    state.firstEnd = std::move(firstEnd);
    state.pSecond->GetWorker()->Post([pState = pAhead->m_pState] { Read(pState); });
    return pAhead;
}

std::vector<std::string> CPageAhead::PageEnd(const CKeyPages& pages,
                                             const std::shared_ptr<CConnection>& pConnection,
                                             const std::vector<std::string>& after) {
    std::vector<std::string> end;
    CGenRecordset bound(pConnection);
    bound.SetFillHolders(false);
    bound.SetParams(pages.AfterKeyParams(after));
    bound.Open(CRecordset::forwardOnly, pages.GetBoundSql().c_str(), CRecordset::none);
    if (!bound.IsEOF()) {
        for (std::size_t k = 0; k < pages.GetKeyColumns().size(); ++k) {
            end.emplace_back(bound.GetFieldText(static_cast<short>(k)));
        }
    }
    bound.Close();
    return end;
}

CPageAhead::~CPageAhead() {
    Stop();
}

void CPageAhead::Read(const std::shared_ptr<CState>& pState) {
    CState& state = *pState;
    const CKeyPages& pages = *state.pPages;
    // Page 2 (the first read here) goes on the second connection, page 3 on
    // the listing's own, and so on.
    bool bSecond = true;
    try {
        while (true) {
            {
                // The page before the last one taken used this connection: it
                // is let go of once the last one is taken.
                std::unique_lock lock(state.mutex);
                state.changed.wait(lock, [&] { return state.bStop || !state.ready; });
                if (state.bStop) {
                    break;
                }
            }
            const std::shared_ptr<CConnection>& pConnection = bSecond ? state.pSecond : state.pMain;
            bSecond = !bSecond;
            // Where the page ends: its rows-th key, or nothing for the last page.
            std::vector<std::string> end;
            if (state.firstEnd) {
                end = std::move(*state.firstEnd);
                state.firstEnd.reset();
            } else {
                end = PageEnd(pages, pConnection, state.after);
            }
            const bool bLast = end.empty();
            {
                const std::lock_guard lock(state.mutex);
                if (state.bStop) {
                    break;
                }
            }
            auto pPage = std::make_shared<CGenRecordset>(pConnection);
            pPage->SetFillHolders(false);
            std::vector<CSqlParam> params = pages.AfterKeyParams(state.after);
            if (!bLast) {
                std::vector<CSqlParam> upTo = pages.AfterKeyParams(end);
                params.insert(params.end(), upTo.begin(), upTo.end());
            }
            pPage->SetParams(std::move(params));
            pPage->Open(CRecordset::forwardOnly,
                        (bLast ? pages.GetRestSql() : pages.GetRangeSql()).c_str(),
                        CRecordset::none);
            {
                const std::lock_guard lock(state.mutex);
                state.ready = CPage{std::move(pPage), bLast};
            }
            state.changed.notify_all();
            if (bLast) {
                break;
            }
            state.after = std::move(end);
        }
    } catch (...) {
        const std::lock_guard lock(state.mutex);
        state.error = std::current_exception();
    }
    {
        const std::lock_guard lock(state.mutex);
        state.bDone = true;
    }
    state.changed.notify_all();
}

std::optional<CPageAhead::CPage> CPageAhead::Next(const std::function<bool()>& isStopping) {
    CState& state = *m_pState;
    std::unique_lock lock(state.mutex);
    while (!state.ready && !state.error && !state.bDone) {
        if (isStopping()) {
            return std::nullopt;
        }
        state.changed.wait_for(lock, kStopPoll);
    }
    if (state.ready) {
        std::optional<CPage> page = std::move(state.ready);
        state.ready.reset();
        lock.unlock();
        state.changed.notify_all();
        return page;
    }
    if (state.error) {
        std::rethrow_exception(state.error);
    }
    // Ended without a page: only after a stop.
    return std::nullopt;
}

void CPageAhead::Stop() {
    if (!m_pState) {
        return;
    }
    CState& state = *m_pState;
    std::unique_lock lock(state.mutex);
    if (!state.bDone) {
        state.bStop = true;
        lock.unlock();
        state.changed.notify_all();
        // A page's statement that waits on the data source is cancelled (again
        // while it has not ended: one may have begun just after a cancel); the
        // reading notices the stop before its next statement.
        lock.lock();
        while (!state.bDone) {
            lock.unlock();
            CancelStatements(state.pSecond->GetHandle());
            CancelStatements(state.pMain->GetHandle());
            lock.lock();
            state.changed.wait_for(lock, kCancelAgain, [&] { return state.bDone; });
        }
    }
    // A page read and not taken goes here, with no statement of either
    // connection running.
    std::optional<CPage> unused = std::move(state.ready);
    state.ready.reset();
    lock.unlock();
    unused.reset();
}

}  // namespace kestrel
