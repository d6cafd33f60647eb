#pragma once
// The Data page's listing policy replaced while alive, the previous one put back
// afterwards. Header only: for the test binaries and tools that link the Data page.

#include <utility>

#include "data/CListingProgress.h"

namespace kestrel::test {

class ScopedListingPolicy {
public:
    explicit ScopedListingPolicy(CListingProgress::CPolicy policy)
        : m_previous(CListingProgress::SetPolicy(std::move(policy))) {}
    ScopedListingPolicy(const ScopedListingPolicy&) = delete;
    ScopedListingPolicy& operator=(const ScopedListingPolicy&) = delete;
    ~ScopedListingPolicy() { CListingProgress::SetPolicy(std::move(m_previous)); }

private:
    CListingProgress::CPolicy m_previous;
};

}  // namespace kestrel::test
