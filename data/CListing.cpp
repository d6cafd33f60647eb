#include "data/CListing.h"

#include <unistd.h>

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/CRowBatcher.h"
#include "db/CGenRecordset.h"
#include "db/CKeyPages.h"
#include "db/CPageAhead.h"

namespace kestrel {

namespace {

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

void CListing::Run() {
    // The rows come from the recordset opened for the listing, and, for a
    // table listed by key, from each next page (a recordset of its own).
    std::shared_ptr<CGenRecordset> pPage = m_pRecordset;
    const std::shared_ptr<const CKeyPages> pKeyPages = m_pRecordset->GetKeyPages();
    const short nColumns = m_pRecordset->GetODBCFieldCount();
    CEnd end;
    CRowBatcher batcher(GetMemoryBudget());
    const auto hand = [&] {
        batcher.HandOn([this](std::shared_ptr<CRowBatch> pBatch) {
            WithSink([&](const CSink& sink) {
                if (sink.batch) {
                    sink.batch(std::move(pBatch));
                }
            });
        });
    };
    // The page's rows: a full page has a next one, which begins after its last key.
    std::size_t nPageRows = pKeyPages ? pKeyPages->GetFirstPageRows() : 0;
    std::size_t nInPage = 0;
    std::vector<std::string> lastKey;
    // After the first page, the pages read one ahead where that can be done
    // (each then says whether it is the last).
    std::shared_ptr<CPageAhead> pAhead;
    bool bAheadTried = false;
    bool bLastPage = false;
    try {
        while (true) {
            CGenRecordset& rs = *pPage;
            if (rs.IsEOF()) {
                if (!pKeyPages || (pAhead ? bLastPage : nInPage < nPageRows)) {
                    break;  // the last row
                }
                if (IsStopping()) {
                    end.bStopped = true;
                    break;
                }
                rs.CloseCursor();
                // The rows read so far show while the next page is waited for.
                hand();
                if (!bAheadTried) {
                    bAheadTried = true;
                    pAhead = CPageAhead::Start(pKeyPages, rs.GetConnection(), lastKey);
                }
                if (pAhead) {
                    // This page goes before the next is taken: its connection is
                    // then free for the page after.
                    pPage.reset();
                    std::optional<CPageAhead::CPage> next =
                        pAhead->Next([this] { return IsStopping(); });
                    if (!next) {
                        end.bStopped = true;
                        break;
                    }
                    pPage = std::move(next->pRecordset);
                    bLastPage = next->bLast;
                    nPageRows = 0;  // no key to note: the reading ahead knows where pages end
                    nInPage = 0;
                    continue;
                }
                auto pNext = std::make_shared<CGenRecordset>(rs.GetConnection());
                pNext->SetFillHolders(false);
                pPage = pNext;  // the one before goes (its statement freed here, on the worker)
                pKeyPages->OpenNextPage(*pNext, lastKey);
                nPageRows = pKeyPages->GetPageRows();
                nInPage = 0;
                continue;
            }
            if (IsStopping()) {
                end.bStopped = true;
                break;
            }
            CRowBatch& batch = batcher.Batch();
            for (short c = 0; c < nColumns; ++c) {
                try {
                    bool bNull = false;
                    const std::string_view text = rs.GetFieldText(c, bNull);
                    if (bNull) {
                        batch.AddNullCell();
                    } else {
                        batch.AddCell(text);
                    }
                } catch (...) {
                    // A cell that cannot be read never shows another's text.
                    batch.AddCell(CRowBatcher::kErrorText);
                }
            }
            // A row that would pass the budget is not listed.
            if (!batcher.RowFits()) {
                batch.DropUnendedRow();
                end.bStopped = true;
                end.bBudget = true;
                break;
            }
            batch.EndRow();
            ++end.nRows;
            // The last row of a full page: the next page begins after its key.
            if (pKeyPages && !pAhead && ++nInPage == nPageRows) {
                lastKey.clear();
                for (const short nKey : pKeyPages->GetKeyColumns()) {
                    lastKey.emplace_back(rs.GetFieldText(nKey));
                }
            }
            if (batcher.IsDue(end.nRows)) {
                hand();
            }
            rs.MoveNext();
        }
    } catch (...) {
        // A stop that cancelled the fetch is a stop, not a failure.
        if (IsStopping()) {
            end.bStopped = true;
        } else {
            end.error = std::current_exception();
        }
    }
    hand();
    // No page is read ahead any more, on either connection.
    pAhead.reset();
    // The connection is free for the next statement, and the recordset is let
    // go here, on the worker, where its statement may be freed.
    // (Pages by key: those before the last were closed as the next one opened.)
    try {
        if (pPage) {
            pPage->CloseCursor();
        }
    } catch (...) {
        // A listing that read to its end and cannot let go of its result says so.
        if (!end.error && !end.bStopped) {
            end.error = std::current_exception();
        }
    }
    pPage.reset();
    m_pRecordset.reset();
    EndWithSink([&](const CSink& sink) {
        if (sink.ended) {
            sink.ended(end);
        }
    });
}

}  // namespace kestrel
