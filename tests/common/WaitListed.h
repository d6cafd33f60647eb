#pragma once
// The Data page reads its rows in the background: tests that look at what is
// listed wait for the listing to end first.

#include <gtest/gtest.h>

#include "data/CDataPage.h"
#include "tests/common/UiTestSupport.h"

namespace kestrel::test {

inline void WaitListed(const CDataPage& page) {
    EXPECT_TRUE(WaitUntil([&] { return !page.IsListing(); })) << "the listing did not end";
}

}  // namespace kestrel::test
