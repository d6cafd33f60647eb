// The Data page's listing in the background: rows shown and usable before the
// last one is read, Stop, another table chosen meanwhile, the memory budget,
// a failing fetch.

#include <gtest/gtest.h>

#include "data/CListing.h"
#include "framework/ui/CScriptedMessages.h"
#include "tests/common/FaultInjection.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

constexpr const char* kMillion = "SELECT a.i AS a, b.i AS b FROM n a CROSS JOIN n b";

class Listing : public DataPageTest {
protected:
    void SetUp() override {
        DataPageTest::SetUp();
        // 1000 rows: their cross join is a million.
        Raw().Exec("CREATE TABLE n (i INTEGER)");
        std::string insert = "INSERT INTO n VALUES (1)";
        for (int i = 2; i <= 1000; ++i) {
            insert += ", (" + std::to_string(i) + ")";
        }
        Raw().Exec(insert);
        Raw().Exec("CREATE TABLE small (x INTEGER)");
        Raw().Exec("INSERT INTO small VALUES (7), (8)");
        Choose("small");
    }
    // Starts listing a million rows, read slowly, and returns once the first ones show.
    void StartMillion() {
        m_pSlow = std::make_unique<ScopedSlowFetch>(std::chrono::microseconds(200));
        SetBox(kMillion);
        m_page.OnApply();
        ASSERT_TRUE(WaitUntil([&] { return ShownRows() > 0 || !m_page.IsListing(); }));
        ASSERT_TRUE(m_page.IsListing()) << "a million rows listed at once";
    }
    int ShownRows() const { return m_page.GetRowModel().GetRowCount(); }

    std::unique_ptr<ScopedSlowFetch> m_pSlow;
};

}  // namespace

TEST_P(Listing, RowsShowAsTheyArriveAndStopKeepsThem) {
    StartMillion();
    // Usable meanwhile: the rows read, their selection, the status.
    EXPECT_EQ(m_page.GetRowModel().GetCellText(0, 0), "1");
    m_page.GetRowList().SetRowSelected(0, true);
    EXPECT_TRUE(m_page.GetDlgItem(IDC_DELETE)->isEnabled());
    EXPECT_EQ(m_page.GetListingStatus().rfind("Listing... ", 0), 0u) << m_page.GetListingStatus();

    m_page.OnStopListing();
    const int nRows = RowCount();  // waits for the end
    EXPECT_GT(nRows, 0);
    EXPECT_LT(nRows, 1000000);
    EXPECT_TRUE(m_page.WasListingStopped());
    EXPECT_EQ(m_page.GetListingNote(), "Listing stopped after " + std::to_string(nRows) + " rows.");

    // The connection is free for the next command.
    SetBox("");
    m_page.OnApply();
    EXPECT_EQ(RowCount(), 2);
    EXPECT_FALSE(m_page.WasListingStopped());
    EXPECT_EQ(m_page.GetListingStatus(), "2 rows");
}

TEST_P(Listing, AnotherTableChosenMeanwhileStopsTheListing) {
    StartMillion();
    CScriptedMessages messages;
    Choose("small");
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Cell(1, 0), "8");
    EXPECT_EQ(m_page.GetRowModel().columnCount(), 1);
    EXPECT_EQ(messages.Count(), 0u);
}

TEST_P(Listing, TheMemoryBudgetStopsAListingWithAMessage) {
    CListing::SetMemoryBudget(64 * 1024);
    CScriptedMessages messages;
    SetBox(kMillion);
    m_page.OnApply();
    const int nRows = RowCount();
    CListing::SetMemoryBudget(0);
    EXPECT_GT(nRows, 1000);
    EXPECT_LT(nRows, 20000);
    EXPECT_TRUE(m_page.WasListingStopped());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text.rfind("Listing stopped after " + std::to_string(nRows) +
                                             " rows: the rows listed reached the memory",
                                         0),
              0u)
        << messages.Last().text;
    EXPECT_LE(m_page.GetRowModel().GetStore().GetMemoryBytes(), 2 * 64 * 1024 + 1024 * 1024);
}

TEST_P(Listing, AFailingFetchKeepsTheRowsReadSoFarAndSaysWhy) {
    CScriptedMessages messages;
    {
        // The third fetch of the listing fails (the first came with the open).
        SetBox("SELECT i FROM n ORDER BY i");
        const ScopedFault fault("SQLFetch", SQL_ERROR, {.skip = 3});
        m_page.OnApply();
        EXPECT_EQ(RowCount(), 3);
    }
    EXPECT_EQ(Cell(2, 0), "3");
    EXPECT_TRUE(m_page.WasListingStopped());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().icon, MsgIcon::Exclamation);
}

KESTREL_INSTANTIATE_ENGINES(Listing);
