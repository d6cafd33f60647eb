#pragma once
// One listing of the Data page: the rows of an open recordset, read on the
// connection's worker in the background and handed to the page in batches as
// they arrive, so the first rows show at once and the window stays usable.
// The listing ends at the last row, when it is stopped (the page's Stop, or any
// command that needs the connection), when a row read fails, or when the rows
// listed would pass the memory budget. Its cursor is closed at the end, so the
// connection is free for the next statement.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "data/CBackgroundWork.h"
#include "data/CRowStore.h"

namespace kestrel {

class CGenRecordset;

// How a listing ended (CListing::CEnd).
struct CListingEnd {
    long nRows = 0;
    bool bStopped = false;     // stopped before the last row
    bool bBudget = false;      // ... because of the memory budget
    std::exception_ptr error;  // a row that could not be read
};
// Where the batches and the end go (CListing::CSink); called on the worker,
// so a sink hands them on to the user interface's thread.
struct CListingSink {
    std::function<void(std::shared_ptr<CRowBatch>)> batch;
    std::function<void(const CListingEnd&)> ended;
};

// Stop asks the listing to stop after the row it reads; Detach forgets the
// sink (the page is going); SetSink before Run (CBackgroundWork).
class CListing : public CBackgroundWork<CListingSink> {
public:
    using CEnd = CListingEnd;
    using CSink = CListingSink;

    // The bytes the rows of one listing may take (default: a quarter of the
    // physical memory); 0 restores the default.
    static void SetMemoryBudget(std::uint64_t nBytes);
    static std::uint64_t GetMemoryBudget();

    explicit CListing(std::shared_ptr<CGenRecordset> pRecordset);

    // The work: reads until the end, the stop or the budget (on the worker).
    void Run();

private:
    std::shared_ptr<CGenRecordset> m_pRecordset;
};

}  // namespace kestrel
