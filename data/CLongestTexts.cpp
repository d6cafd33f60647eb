/*
 * Keeps the byte lengths and row numbers of each column's longest cells as rows arrive, and reads
 * the texts back by row number on request, so both calls need the same store with its rows
 * unmoved.
 */
#include "data/CLongestTexts.h"

#include <algorithm>
#include <memory>

#include "data/CRowStore.h"

namespace kestrel {

void CLongestTexts::Note(const CRowStore& store, std::size_t nColumns, std::size_t nFirst) {
    // An equal count keeps the old entries, so another listing of the same width needs Reset
    // first.
    if (m_longest.size() != nColumns) {
        Reset(nColumns);
    }
    std::vector<std::string_view> cells(nColumns);
    std::unique_ptr<bool[]> nulls(new bool[nColumns]);
    // A row noted twice could take two of the kept places.
    for (std::size_t r = nFirst; r < store.GetRowCount(); ++r) {
        store.GetRowCells(r, cells.data(), nulls.get());
        for (std::size_t c = 0; c < nColumns; ++c) {
            auto& longest = m_longest[c];
            const std::size_t n = cells[c].size();
            // With lengths 3, 5, 5, 9 kept, another 3 is skipped, while a 6 goes in before the 9
            // and pushes out the 3.
            if (longest.size() == kKept && n <= longest.front().first) {
                continue;
            }
            // Kept shortest first; the shortest goes when a longer one comes.
            const auto at = std::upper_bound(
                longest.begin(), longest.end(), n,
                [](std::size_t value, const auto& entry) { return value < entry.first; });
            longest.insert(at, {n, r});
            if (longest.size() > kKept) {
                longest.erase(longest.begin());
            }
        }
    }
}

std::vector<std::string_view> CLongestTexts::Get(const CRowStore& store, int nColumn) const {
    std::vector<std::string_view> texts;
    if (nColumn >= 0 && static_cast<std::size_t>(nColumn) < m_longest.size()) {
        for (const auto& [n, row] : m_longest[static_cast<std::size_t>(nColumn)]) {
            texts.push_back(store.GetCell(row, nColumn));
        }
    }
    return texts;
}

}  // namespace kestrel
