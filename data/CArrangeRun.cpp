/*
 * Works out which stored rows show and in what order, filtering first and then sorting what is
 * left, either in the caller's thread or on one that the run owns. Start gives the worker its
 * inputs; the worker calls Make and hands the order to ended on that same thread. Cancel or Join
 * gets the thread back, and one of them must have run before a started run is destroyed, since
 * destroying a joinable std::thread ends the program.
 */
#include "data/CArrangeRun.h"

#include <new>

#include "data/CRowStore.h"
#include "data/RowOrder.h"

namespace kestrel {

std::vector<std::uint32_t> CArrangeRun::Make(const CRowStore& store,
                                             const std::vector<CRowColumn>& columns,
                                             const CChangedValues* pChanged,
                                             const CRowArrangement& arrangement, std::size_t nRows,
                                             const std::atomic<bool>* pCancel) {
    // A column number outside the list, such as -1 or one past the end, means no sort, so columns
    // is never indexed out of range.
    const bool bSort =
        arrangement.nSortColumn >= 0 && arrangement.nSortColumn < static_cast<int>(columns.size());
    const SortKind kind =
        bSort ? SortKindOf(columns[static_cast<std::size_t>(arrangement.nSortColumn)].nSQLType)
              : SortKind::Text;
    // With neither filter nor sort the empty result means the stored order, while with a filter it
    // means that no row matched: the caller has to look at the arrangement to tell them apart.
    if (!arrangement.pFilter) {
        return bSort ? MakeOrder(store, nRows, arrangement.nSortColumn, kind,
                                 arrangement.bDescending, pCancel)
                     : std::vector<std::uint32_t>();
    }
    std::vector<std::uint32_t> rows =
        MatchRows(store, nRows, *arrangement.pFilter, pChanged, pCancel);
    return bSort ? MakeOrder(store, std::move(rows), arrangement.nSortColumn, kind,
                             arrangement.bDescending, pCancel)
                 : rows;
}

CArrangeRun::CArrangeRun(CRowArrangement arrangement, std::function<void(bool)> done)
    : m_arrangement(std::move(arrangement)), m_done(std::move(done)) {}

void CArrangeRun::Start(const CRowStore& store, std::vector<CRowColumn> columns,
                        std::shared_ptr<const CChangedValues> pChanged, std::size_t nRows,
                        CEnded ended) {
    // The worker holds bare pointers to this run and to the store, so both must outlive the
    // thread; the columns and the changed values it owns itself.
    m_thread = std::thread([this, pStore = &store, nRows, columns = std::move(columns),
                            pChanged = std::move(pChanged), ended = std::move(ended)] {
        std::vector<std::uint32_t> order;
        bool bDone = false;
        try {
            order = Make(*pStore, columns, pChanged.get(), m_arrangement, nRows, &m_bCancel);
            bDone = true;
        } catch (const CSortCancelled&) {
            return;  // whoever cancelled waits for this thread and wants nothing more
        } catch (const std::bad_alloc&) {
            bDone = false;  // the one who asked says there was not enough memory
        }
        // After a failed allocation the order is still empty, as the assignment never took place.
        ended(bDone, std::move(order));
    });
}

void CArrangeRun::Cancel() {
    // Nothing sets the flag back, so a run serves once. If the order was already made, ended still
    // runs before the join returns, so it must not wait for the thread that cancels.
    m_bCancel = true;
    Join();
}

void CArrangeRun::Join() {
    // False when the run was never started or has been joined already, so Cancel and Join may both
    // be called.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CArrangeRun::CallDone(bool bDone) const {
    if (m_done) {
        m_done(bDone);
    }
}

}  // namespace kestrel
