#include "data/CRowBatcher.h"

#include <algorithm>
#include <utility>

namespace kestrel {

namespace {

constexpr std::size_t kFirstBatchRows = 64;
constexpr std::size_t kBatchRows = 16384;
constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
// Room beyond a batch's size for the row that makes it due.
constexpr std::size_t kBatchSlack = 4096;
constexpr auto kFirstBatchTime = std::chrono::milliseconds(30);
constexpr auto kBatchTime = std::chrono::milliseconds(150);
// What a row costs the store beyond its cells: its place in the index.
constexpr std::uint64_t kRowOverhead = 8;

}  // namespace

CRowBatcher::CRowBatcher(std::uint64_t nBudget)
    : m_nBudget(nBudget),
      m_pBatch(std::make_shared<CRowBatch>()),
      m_nBatchRows(kFirstBatchRows),
      m_batchTime(kFirstBatchTime),
      m_batchStart(Clock::now()) {}

bool CRowBatcher::RowFits() const {
    return m_nUsed + m_pBatch->GetBytes() + (m_pBatch->GetRowCount() + 1) * kRowOverhead <=
           m_nBudget;
}

bool CRowBatcher::IsDue(long long nRows) const {
    return m_pBatch->GetRowCount() >= m_nBatchRows || m_pBatch->GetBytes() >= kBatchBytes ||
           ((nRows & 31) == 0 && Clock::now() - m_batchStart >= m_batchTime);
}

std::shared_ptr<CRowBatch> CRowBatcher::TakeCounted() {
    m_nUsed += m_pBatch->GetBytes() + m_pBatch->GetRowCount() * kRowOverhead;
    // The next batch is sized as this one was (within the limits of one).
    auto pNext = std::make_shared<CRowBatch>();
    pNext->Reserve(std::min(m_pBatch->GetBytes(), kBatchBytes) + kBatchSlack,
                   std::min(m_pBatch->GetRowCount(), kBatchRows) + 1);
    return std::exchange(m_pBatch, std::move(pNext));
}

void CRowBatcher::BeginLaterBatch() {
    m_nBatchRows = kBatchRows;
    m_batchTime = kBatchTime;
    m_batchStart = Clock::now();
}

}  // namespace kestrel
