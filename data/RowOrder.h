#pragma once
// The order a sort gives the rows of a row store by one column: numbers (the
// exact and floating types) by value, texts by the locale's letters (case
// ignored first, then bytes; compared as folded bytes while both are ASCII
// where the locale folds ASCII plainly), NULL first ascending and last
// descending, equal values in their listing order. Qt-free: a sort runs on a
// thread of its own and can be cancelled at any comparison.

#include <sql.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/CRowStore.h"

namespace kestrel {

// How the values of a column compare when the rows are sorted.
enum class SortKind { Text, Decimal, Float };

SortKind SortKindOf(SQLSMALLINT nSQLType);

// A sort that was cancelled leaves by this exception, from inside std::stable_sort.
struct CSortCancelled {};

// The order of the first nRows stored rows sorted by a column. Throws
// CSortCancelled as soon as *pCancel is set.
std::vector<std::uint32_t> MakeOrder(const CRowStore& store, std::size_t nRows, int nColumn,
                                     SortKind kind, bool bDescending,
                                     const std::atomic<bool>* pCancel);

}  // namespace kestrel
