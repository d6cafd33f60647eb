#pragma once
// Listing by key in tests: the policy for a scope, and small pages, so that a
// few rows cross many of them (both restored when the scope ends).

#include <cstddef>

#include "db/CKeyPages.h"
#include "tests/common/ScopedPolicy.h"

namespace kestrel::test {

using ScopedKeyPolicy = ScopedPolicy<CKeyPages::Policy, &CKeyPages::SetPolicy>;

class SmallPages {
public:
    SmallPages(std::size_t nFirst, std::size_t nNext) { CKeyPages::SetPageRows(nFirst, nNext); }
    ~SmallPages() { CKeyPages::SetPageRows(0, 0); }
    SmallPages(const SmallPages&) = delete;
    SmallPages& operator=(const SmallPages&) = delete;
};

}  // namespace kestrel::test
