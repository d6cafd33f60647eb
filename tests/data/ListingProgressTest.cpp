// Feedback while listing a large table: the progress dialog after a delay,
// Cancel keeping the rows listed so far. The clock and the pace are the
// test's, so no real time passes.

#include <gtest/gtest.h>

#include <QPushButton>

#include "framework/ui/CScriptedMessages.h"
#include "tests/common/ScopedListingPolicy.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace std::chrono_literals;

namespace {

constexpr int kRows = 20000;

class ListingProgress : public DataPageTest {
protected:
    void SetUp() override {
        DataPageTest::SetUp();
        Raw().Exec("CREATE TABLE big (n INTEGER, label VARCHAR(20))");
        Raw().Exec("WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < " +
                   std::to_string(kRows) + ") INSERT INTO big SELECT x, 'row ' || x FROM g");
        ASSERT_EQ(Raw().Count("big"), kRows);
    }
};

}  // namespace

TEST_P(ListingProgress, CancelKeepsTheRowsListedSoFar) {
    long nCancelledAt = -1;
    std::vector<long> updates;
    CListingProgress::CPolicy policy;
    policy.delay = 0ms;
    policy.nStepRows = 1000;
    policy.interval = 0ms;
    policy.now = [] { return CListingProgress::Clock::time_point{}; };  // time stands still
    policy.onUpdate = [&](QProgressDialog& dialog, long nRows) {
        updates.push_back(nRows);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        EXPECT_NE(dialog.labelText().toStdString().find(std::to_string(nRows)), std::string::npos);
        // The rows read so far are in the list under the dialog.
        EXPECT_EQ(RowCount(), nRows);
        if (nRows >= 5000) {
            nCancelledAt = nRows;
            dialog.findChild<QPushButton*>()->click();  // the user presses Cancel
        }
    };
    const ScopedListingPolicy scoped(policy);

    Choose("big");
    ASSERT_GT(nCancelledAt, 0);
    EXPECT_GE(updates.size(), 5u);
    EXPECT_TRUE(m_page.WasListingStopped());
    ASSERT_EQ(RowCount(), nCancelledAt);
    EXPECT_EQ(Cell(0, 0), "1");
    EXPECT_EQ(Cell(static_cast<int>(nCancelledAt) - 1, 1), "row " + std::to_string(nCancelledAt));
    EXPECT_EQ(m_page.GetListingNote(),
              "Listing stopped after " + std::to_string(nCancelledAt) + " rows.");

    // Apply lists everything again (Cancel left for later runs only).
    policy.onUpdate = nullptr;
    const ScopedListingPolicy uninterrupted(policy);
    CScriptedMessages messages;
    m_page.OnApply();
    EXPECT_EQ(RowCount(), kRows);
    EXPECT_FALSE(m_page.WasListingStopped());
    EXPECT_EQ(m_page.GetListingNote(), "");
    EXPECT_EQ(Cell(kRows - 1, 0), std::to_string(kRows));
}

TEST_P(ListingProgress, TheDialogWaitsForTheDelay) {
    // A clock that never moves: a quick listing shows no dialog.
    std::vector<long> updates;
    CListingProgress::CPolicy policy;
    policy.now = [] { return CListingProgress::Clock::time_point{}; };
    policy.onUpdate = [&](QProgressDialog&, long nRows) { updates.push_back(nRows); };
    {
        const ScopedListingPolicy scoped(policy);
        Choose("big");
    }
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(RowCount(), kRows);

    // 10 ms pass at each look at the clock (every 64 rows): the dialog comes
    // once half a second has passed, at row 64 * 50.
    auto now = std::make_shared<CListingProgress::Clock::time_point>();
    policy.now = [now] { return *now += 10ms; };
    {
        const ScopedListingPolicy scoped(policy);
        Choose("big");
    }
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.front(), 64 * 50);
    EXPECT_EQ(RowCount(), kRows);
    EXPECT_FALSE(m_page.WasListingStopped());
}

INSTANTIATE_TEST_SUITE_P(Engines, ListingProgress,
                         ::testing::Values(Engine::SQLite, Engine::PostgreSQL), EngineParamName());
