#pragma once
// The Data page reads its rows in the background, and sorts a statement's rows
// on a thread of their own: tests that look at what is listed wait for both
// to end first, on the signals the page gives when they do.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "data/CDataPage.h"

namespace kestrel::test {

inline void WaitListed(const CDataPage& page, int nTimeoutMs = 30000) {
    auto& p = const_cast<CDataPage&>(page);
    while (p.IsListing() || p.IsSorting()) {
        const bool bListing = p.IsListing();
        QSignalSpy ended(&p, bListing ? &CDataPage::listingEnded : &CDataPage::sortEnded);
        if (!ended.wait(nTimeoutMs)) {
            ADD_FAILURE() << (bListing ? "the listing did not end" : "the sort did not end");
            return;
        }
    }
}

}  // namespace kestrel::test
