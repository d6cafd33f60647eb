#pragma once
// The Data page reads its rows in the background, and sorts a statement's rows
// on a thread of their own: tests that look at what is listed wait for both
// to end first.

#include <gtest/gtest.h>

#include "data/CDataPage.h"
#include "tests/common/UiTestSupport.h"

namespace kestrel::test {

inline void WaitListed(const CDataPage& page) {
    EXPECT_TRUE(WaitUntil([&] { return !page.IsListing() && !page.IsSorting(); }))
        << "the listing (or the sort) did not end";
}

}  // namespace kestrel::test
