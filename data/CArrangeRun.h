#pragma once
// Which of the rows stored show, and in which order: those that pass a filter
// (every row without one), in the listing's order or sorted by a column. Made
// where it is asked for (Make), or on a thread of its own (a run): what a run
// arranges is fixed when it starts (the store's first rows, the columns'
// types, the values changed since the listing as they were then), and the
// store is not written until it has ended (whatever would, cancels it first).

#include <sql.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/RowFilter.h"

namespace kestrel {

class CRowStore;

// A listed column: its name and SQL type as the driver described it.
struct CRowColumn {
    std::string strName;
    SQLSMALLINT nSQLType = SQL_UNKNOWN_TYPE;
};

// A filter (nullptr: none) and the column sorted by (-1: none).
struct CRowArrangement {
    std::shared_ptr<const CRowFilter> pFilter;
    int nSortColumn = -1;
    bool bDescending = false;
};

class CArrangeRun {
public:
    // The stored rows of the first nRows that the arrangement shows, in its
    // order; empty without a filter or sort. pChanged: the values of rows that
    // show other than stored, for the filter. CSortCancelled as soon as
    // *pCancel is set.
    static std::vector<std::uint32_t> Make(const CRowStore& store,
                                           const std::vector<CRowColumn>& columns,
                                           const CChangedValues* pChanged,
                                           const CRowArrangement& arrangement, std::size_t nRows,
                                           const std::atomic<bool>* pCancel);

    // What runs on the run's thread when it has made the order (bDone), or
    // could not for want of memory; never after Cancel.
    using CEnded = std::function<void(bool bDone, std::vector<std::uint32_t> order)>;

    // done: what the one who starts it wants once the rows show so (CallDone).
    CArrangeRun(CRowArrangement arrangement, std::function<void(bool bDone)> done);

    const CRowArrangement& GetArrangement() const { return m_arrangement; }
    // Starts the thread over the store's first nRows.
    void Start(const CRowStore& store, std::vector<CRowColumn> columns,
               std::shared_ptr<const CChangedValues> pChanged, std::size_t nRows, CEnded ended);
    // Cancels the run and waits for its thread (it ends at once).
    void Cancel();
    // Waits for the thread.
    void Join();
    // Calls done, if there is one.
    void CallDone(bool bDone) const;

private:
    CRowArrangement m_arrangement;
    std::function<void(bool bDone)> m_done;
    std::atomic<bool> m_bCancel{false};
    std::thread m_thread;
};

}  // namespace kestrel
