#include "data/CListing.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "db/CGenRecordset.h"
#include "db/CKeyPages.h"

namespace kestrel {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kErrorText = "*Error*";
// The first batch goes as soon as it has a screenful, later ones when they
// have grown or some time has passed, whichever comes first.
constexpr std::size_t kFirstBatchRows = 64;
constexpr std::size_t kBatchRows = 16384;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
constexpr auto kFirstBatchTime = std::chrono::milliseconds(30);
constexpr auto kBatchTime = std::chrono::milliseconds(150);
// What a row costs the store beyond its cells: its place in the index.
constexpr std::uint64_t kRowOverhead = 8;

std::atomic<std::uint64_t> g_nBudget{0};

std::uint64_t DefaultBudget() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) {
        return std::uint64_t{1} << 30;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4;
}

}  // namespace

void CListing::SetMemoryBudget(std::uint64_t nBytes) {
    g_nBudget = nBytes;
}

std::uint64_t CListing::GetMemoryBudget() {
    const std::uint64_t nBudget = g_nBudget;
    return nBudget != 0 ? nBudget : DefaultBudget();
}

CListing::CListing(std::shared_ptr<CGenRecordset> pRecordset)
    : m_pRecordset(std::move(pRecordset)) {}

void CListing::SetSink(CSink sink) {
    const std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
}

void CListing::Detach() {
    const std::lock_guard lock(m_mutex);
    m_sink = CSink();
}

bool CListing::WaitForEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_endedCondition.wait_for(lock, timeout, [this] { return m_bEnded.load(); });
}

void CListing::Hand(std::shared_ptr<CRowBatch> pBatch) {
    const std::lock_guard lock(m_mutex);
    if (m_sink.batch) {
        m_sink.batch(std::move(pBatch));
    }
}

void CListing::Run() {
    // The rows come from the recordset opened for the listing, and, for a
    // table listed by key, from each next page (a recordset of its own).
    std::shared_ptr<CGenRecordset> pPage = m_pRecordset;
    const std::shared_ptr<const CKeyPages> pKeyPages = m_pRecordset->GetKeyPages();
    const short nColumns = m_pRecordset->GetODBCFieldCount();
    const std::uint64_t nBudget = GetMemoryBudget();
    CEnd end;
    std::uint64_t nUsed = 0;  // what the rows handed on take
    auto pBatch = std::make_shared<CRowBatch>();
    std::size_t nBatchRows = kFirstBatchRows;
    auto batchTime = kFirstBatchTime;
    Clock::time_point batchStart = Clock::now();
    const auto hand = [&] {
        if (pBatch->GetRowCount() == 0) {
            return;
        }
        nUsed += pBatch->GetBytes() + pBatch->GetRowCount() * kRowOverhead;
        Hand(std::exchange(pBatch, std::make_shared<CRowBatch>()));
        nBatchRows = kBatchRows;
        batchTime = kBatchTime;
        batchStart = Clock::now();
    };
    // The page's rows: a full page has a next one, which begins after its last key.
    std::size_t nPageRows = pKeyPages ? pKeyPages->GetFirstPageRows() : 0;
    std::size_t nInPage = 0;
    std::vector<std::string> lastKey;
    try {
        while (true) {
            CGenRecordset& rs = *pPage;
            if (rs.IsEOF()) {
                if (!pKeyPages || nInPage < nPageRows) {
                    break;  // the last row
                }
                if (m_bStop) {
                    end.bStopped = true;
                    break;
                }
                rs.CloseCursor();
                auto pNext = std::make_shared<CGenRecordset>(rs.GetConnection());
                pNext->SetFillHolders(false);
                pPage = pNext;  // the one before goes (its statement freed here, on the worker)
                pKeyPages->OpenNextPage(*pNext, lastKey);
                nPageRows = pKeyPages->GetPageRows();
                nInPage = 0;
                continue;
            }
            if (m_bStop) {
                end.bStopped = true;
                break;
            }
            for (short c = 0; c < nColumns; ++c) {
                try {
                    bool bNull = false;
                    const std::string_view text = rs.GetFieldText(c, bNull);
                    if (bNull) {
                        pBatch->AddNullCell();
                    } else {
                        pBatch->AddCell(text);
                    }
                } catch (...) {
                    // A cell that cannot be read never shows another's text.
                    pBatch->AddCell(kErrorText);
                }
            }
            // A row that would pass the budget is not listed.
            if (nUsed + pBatch->GetBytes() + (pBatch->GetRowCount() + 1) * kRowOverhead > nBudget) {
                pBatch->DropUnendedRow();
                end.bStopped = true;
                end.bBudget = true;
                break;
            }
            pBatch->EndRow();
            ++end.nRows;
            // The last row of a full page: the next page begins after its key.
            if (pKeyPages && ++nInPage == nPageRows) {
                lastKey.clear();
                for (const short nKey : pKeyPages->GetKeyColumns()) {
                    lastKey.emplace_back(rs.GetFieldText(nKey));
                }
            }
            if (pBatch->GetRowCount() >= nBatchRows || pBatch->GetBytes() >= kBatchBytes ||
                ((end.nRows & 31) == 0 && Clock::now() - batchStart >= batchTime)) {
                hand();
            }
            rs.MoveNext();
        }
    } catch (...) {
        // A stop that cancelled the fetch is a stop, not a failure.
        if (m_bStop) {
            end.bStopped = true;
        } else {
            end.error = std::current_exception();
        }
    }
    hand();
    // The connection is free for the next statement, and the recordset is let
    // go here, on the worker, where its statement may be freed.
    // (Pages by key: those before the last were closed as the next one opened.)
    try {
        pPage->CloseCursor();
    } catch (...) {
        // A listing that read to its end and cannot let go of its result says so.
        if (!end.error && !end.bStopped) {
            end.error = std::current_exception();
        }
    }
    pPage.reset();
    m_pRecordset.reset();
    {
        const std::lock_guard lock(m_mutex);
        if (m_sink.ended) {
            m_sink.ended(end);
        }
        m_bEnded = true;
    }
    m_endedCondition.notify_all();
}

}  // namespace kestrel
