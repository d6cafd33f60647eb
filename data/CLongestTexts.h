#pragma once
// The longest texts (in bytes) of each column among the rows stored so far: a
// few candidates for a column's widest, to measure instead of every row.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrel {

class CRowStore;

class CLongestTexts {
public:
    // How many of the longest texts of a column are kept.
    static constexpr std::size_t kKept = 4;

    // Forgets every text; nColumns columns to come.
    void Reset(std::size_t nColumns) { m_longest.assign(nColumns, {}); }
    // Notes the texts of the rows stored from nFirst on (nColumns of them; the
    // texts noted before are forgotten when that number changed).
    void Note(const CRowStore& store, std::size_t nColumns, std::size_t nFirst);
    // A column's longest texts noted, as stored.
    std::vector<std::string_view> Get(const CRowStore& store, int nColumn) const;

private:
    // For each column, the longest texts so far: (bytes, stored row), shortest first.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> m_longest;
};

}  // namespace kestrel
