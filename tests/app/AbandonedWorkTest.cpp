// Work the user gave up waiting for goes on on the worker of the connection it
// was made on. In the main window, a table whose server stops answering while
// it opens is given up with Cancel; another data source is chosen and one of
// its tables listed; when the server answers again, the open ends on its own
// connection (its statement never reaches the data source chosen after it)
// and the window goes on as it was. Then the same, and the window is closed
// while the open still waits: it ends when the server answers, touching
// nothing of the window, and every connection closes.

#include <gtest/gtest.h>

#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/CKestrelView.h"
#include "data/CDataPage.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/DriverWork.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CQtDriverWait.h"
#include "framework/ui/CScriptedMessages.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/ScopedPolicy.h"
#include "tests/common/StallingProxy.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace std::chrono_literals;

namespace {

using ScopedWaitPolicy = ScopedPolicy<CQtDriverWait::CPolicy, &CQtDriverWait::SetPolicy>;

// The progress window comes soon; the user presses its Cancel a little later,
// and the window gives up waiting a second after that.
CQtDriverWait::CPolicy UserCancels() {
    CQtDriverWait::CPolicy policy;
    policy.delay = 100ms;
    policy.grace = 1000ms;
    policy.onShown = [](QProgressDialog& dialog) {
        QTimer::singleShot(300, &dialog, [&dialog] { dialog.findChild<QPushButton*>()->click(); });
    };
    return policy;
}

bool Mentions(const std::vector<std::string>& statements, const std::string& name) {
    return std::any_of(statements.begin(), statements.end(),
                       [&](const std::string& s) { return s.find(name) != std::string::npos; });
}

class AbandonedWork : public EngineTest {};

}  // namespace

TEST_P(AbandonedWork, AnOpenGivenUpForKeepsToItsConnectionWhateverTheWindowDoes) {
    Raw().Exec("CREATE TABLE old_rows (id INTEGER)");
    Raw().Exec("INSERT INTO old_rows VALUES (1)");
    TestDatabase other(GetEngine());
    other.Raw().Exec("CREATE TABLE new_rows (id INTEGER)");
    other.Raw().Exec("INSERT INTO new_rows VALUES (7)");

    // The first data source reaches its server through the relay that can stall.
    const std::string& connect = Db().ConnectString();
    CStallingProxy proxy(*ConnectValue(connect, "Server"),
                         std::stoi(*ConnectValue(connect, "Port")));
    const std::string oldDsn = UniqueSourceName("Abandoned old");
    const std::string newDsn = UniqueSourceName("Abandoned new");
    PrivateOdbcIni::Source oldSource = EngineSource(oldDsn, Db(), true);
    for (auto& [key, value] : oldSource.keys) {
        if (key == "Server" || key == "Servername") {
            value = "127.0.0.1";
        } else if (key == "Port") {
            value = std::to_string(proxy.Port());
        }
    }

    ScopedStatementLog log;
    std::optional<CKestrel> kestrel;
    kestrel.emplace(
        std::vector<PrivateOdbcIni::Source>{oldSource, EngineSource(newDsn, other, true)});
    ASSERT_TRUE(kestrel->Started());
    ASSERT_TRUE(Choose(kestrel->Sources(), oldDsn));
    std::weak_ptr<CConnection> oldConnection = kestrel->View().GetDatabase().GetConnection();
    ASSERT_FALSE(oldConnection.expired());
    const void* hOld = oldConnection.lock()->GetHandle();

    // The server stops answering while the table opens: the user gives up.
    const auto giveUpOpening = [&] {
        proxy.Stall();
        const ScopedWaitPolicy policy(UserCancels());
        CScriptedMessages boxes;
        ASSERT_TRUE(Choose(kestrel->Tables(), "old_rows"));
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_NE(boxes.Last().text.find("did not answer"), std::string::npos) << boxes.Last().text;
        const std::shared_ptr<CConnection> pConnection = oldConnection.lock();
        ASSERT_TRUE(pConnection && pConnection->GetWorker()->IsBusy())
            << "the open given up for has ended already";
    };
    ASSERT_NO_FATAL_FAILURE(giveUpOpening());

    // Another data source and a table of it; then the server answers again,
    // and the open given up for ends on its own connection.
    {
        CScriptedMessages boxes;
        ASSERT_TRUE(Choose(kestrel->Sources(), newDsn));
        ASSERT_TRUE(Choose(kestrel->Tables(), "new_rows"));
        WaitListed(kestrel->View().GetDataPage());
        const void* hNew = kestrel->View().GetDatabase().GetConnection()->GetHandle();
        ASSERT_NE(hNew, hOld);
        proxy.Resume();
        EXPECT_TRUE(WaitUntil([&] { return oldConnection.expired(); }))
            << "the open given up for did not end";
        EXPECT_TRUE(Mentions(log.StatementsOn(hOld), "old_rows"))
            << "the open did not go on when the server answered";
        EXPECT_FALSE(Mentions(log.StatementsOn(hNew), "old_rows"))
            << "the old table's statement ran on the new connection";
        EXPECT_TRUE(Mentions(log.StatementsOn(hNew), "new_rows"));
        EXPECT_EQ(kestrel->View().GetDataPage().GetRowModel().GetRowCount(), 1);
        EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
    }

    // The same again, and the window closes while the open still waits.
    ASSERT_TRUE(Choose(kestrel->Sources(), oldDsn));
    oldConnection = kestrel->View().GetDatabase().GetConnection();
    ASSERT_FALSE(oldConnection.expired());
    hOld = oldConnection.lock()->GetHandle();
    ASSERT_NO_FATAL_FAILURE(giveUpOpening());
    kestrel->Exit();
    kestrel.reset();
    proxy.Resume();
    // The open ends on its connection, and every connection closes.
    EXPECT_TRUE(WaitForDriverWorkers(std::chrono::seconds(30))) << "a worker did not end";
    EXPECT_TRUE(oldConnection.expired());
    EXPECT_TRUE(Mentions(log.StatementsOn(hOld), "old_rows"))
        << "the open did not go on when the server answered";
}

INSTANTIATE_TEST_SUITE_P(Servers, AbandonedWork,
                         ::testing::Values(Engine::PostgreSQL, Engine::MariaDB), EngineParamName());
