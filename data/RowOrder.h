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
#include <string_view>
#include <vector>

#include "data/CRowStore.h"

namespace kestrel {

// How the values of a column compare when the rows are sorted.
enum class SortKind { Text, Decimal, Float };

SortKind SortKindOf(SQLSMALLINT nSQLType);

// True when texts that begin in ASCII may be compared as folded bytes: the
// locale's encoding is UTF-8 and it folds the ASCII letters plainly.
bool AsciiFoldsPlainly();

// Two values of a column (neither NULL) as the sort orders them: <0, 0 or >0;
// 0 only for the same text, or numbers of the same value. bAsciiFast: what
// AsciiFoldsPlainly says.
int CompareSortValues(SortKind kind, std::string_view a, std::string_view b, bool bAsciiFast);

// A sort that was cancelled leaves by this exception, from inside std::stable_sort.
struct CSortCancelled {};

// The order of the first nRows stored rows sorted by a column. Throws
// CSortCancelled as soon as *pCancel is set.
std::vector<std::uint32_t> MakeOrder(const CRowStore& store, std::size_t nRows, int nColumn,
                                     SortKind kind, bool bDescending,
                                     const std::atomic<bool>* pCancel);
// The same for some of the stored rows (in their listing order): the rows
// given, sorted.
std::vector<std::uint32_t> MakeOrder(const CRowStore& store, std::vector<std::uint32_t> rows,
                                     int nColumn, SortKind kind, bool bDescending,
                                     const std::atomic<bool>* pCancel);

}  // namespace kestrel
