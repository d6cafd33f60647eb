// A PostgreSQL server killed in the middle of a listing, at random points and
// many times, in the main window as the user drives it: each time the listing
// ends with the driver's words about the lost connection (never a crash), the
// window stays usable, and once the server is back, choosing the data source
// again connects and lists the table in full.

#include <gtest/gtest.h>

#include <random>

#include "app/CKestrelView.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CScriptedMessages.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/PrivatePostgres.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

constexpr int kRows = 200000;
constexpr int kRuns = 12;

}  // namespace

TEST(ServerLoss, APostgreSQLServerKilledWhileListingEndsInAMessage) {
    CPrivatePostgres server;
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(
        server.Psql("CREATE TABLE big AS SELECT g AS id, md5(g::text) AS t, g * 2 AS x "
                    "FROM generate_series(1, " +
                    std::to_string(kRows) + ") g"));
    // On disk, so that each crash finds it again.
    ASSERT_TRUE(server.Psql("CHECKPOINT"));
    const std::string dsn = UniqueSourceName("Server loss");
    CKestrel kestrel({{dsn, "PostgreSQL Unicode", server.SourceKeys()}});
    ASSERT_TRUE(kestrel.Started());
    const CDataPage& page = kestrel.View().GetDataPage();

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Where the server dies: before the first rows, or after some of them.
    std::uniform_int_distribution<int> killAt(0, kRows * 3 / 4);
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const int nKillAt = run == 0 ? 0 : killAt(random);
        CScriptedMessages boxes;
        ASSERT_TRUE(Choose(kestrel.Sources(), dsn));
        ASSERT_TRUE(kestrel.View().GetDatabase().IsOpen())
            << (boxes.Count() > 0 ? boxes.Last().text : "");
        ASSERT_TRUE(Choose(kestrel.Tables(), "big"));
        ASSERT_TRUE(WaitUntil(
            [&] { return page.GetRowModel().GetRowCount() >= nKillAt || !page.IsListing(); }));
        const bool bKilledWhileListing = page.IsListing();
        server.Kill();
        ASSERT_TRUE(WaitUntil([&] { return !page.IsListing(); }));
        if (bKilledWhileListing && page.GetRowModel().GetRowCount() < kRows) {
            // The listing ends in the driver's words about the connection.
            EXPECT_TRUE(page.WasListingStopped());
            ASSERT_GE(boxes.Count(), 1u);
            const std::string& text = boxes.Last().text;
            EXPECT_TRUE(text.find("connection") != std::string::npos ||
                        text.find("terminat") != std::string::npos)
                << text;
        }
        // The window stays usable: the data sources can be chosen again.
        EXPECT_TRUE(kestrel.Sources().isEnabled());
        ASSERT_TRUE(server.Start());
    }

    // The server is back: choosing the data source again connects and lists.
    CScriptedMessages boxes;
    ASSERT_TRUE(Choose(kestrel.Sources(), dsn));
    ASSERT_TRUE(Choose(kestrel.Tables(), "big"));
    WaitListed(page);
    EXPECT_EQ(page.GetRowModel().GetRowCount(), kRows);
    EXPECT_FALSE(page.WasListingStopped());
    EXPECT_EQ(boxes.Count(), 0u);
}
