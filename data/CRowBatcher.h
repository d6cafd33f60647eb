#pragma once
// How a listing hands its rows on: gathered into batches, the first as soon
// as it has a screenful, later ones when they have grown or some time has
// passed, whichever comes first; and the memory budget the rows handed on are
// counted against, so that a row that would pass it is not listed. The Data
// page's listing and the SQL page's run fill their batches by the same rule.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "data/CRowStore.h"

namespace kestrel {

class CRowBatcher {
public:
    // What a cell that cannot be read shows (never another cell's text).
    static constexpr const char* kErrorText = "*Error*";

    explicit CRowBatcher(std::uint64_t nBudget);

    // The batch being filled (another one after each HandOn).
    CRowBatch& Batch() { return *m_pBatch; }
    // True when the row being filled, once ended, still fits the budget
    // beside the rows handed on.
    bool RowFits() const;
    // After a row has ended, nRows listed in all: true when the batch is to go now.
    bool IsDue(long long nRows) const;
    // Hands the batch on (nothing when it has no row), counted against the
    // budget; the next one goes by the measures of the later batches, its
    // time counted from now.
    template <class F>
    void HandOn(F&& hand) {
        if (m_pBatch->GetRowCount() == 0) {
            return;
        }
        hand(TakeCounted());
        BeginLaterBatch();
    }

private:
    using Clock = std::chrono::steady_clock;

    std::shared_ptr<CRowBatch> TakeCounted();
    void BeginLaterBatch();

    std::uint64_t m_nBudget;
    std::uint64_t m_nUsed = 0;  // what the rows handed on take
    std::shared_ptr<CRowBatch> m_pBatch;
    std::size_t m_nBatchRows;
    Clock::duration m_batchTime;
    Clock::time_point m_batchStart;
};

}  // namespace kestrel
