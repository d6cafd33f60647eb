// Waiting for the data source without freezing: the window's event loop runs
// while a statement waits, Cancel stops it with the driver's words, a data
// source that stops answering gives control back and answers later, input
// made meanwhile is not replayed, and the time limits hold.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "data/CDataPage.h"
#include "db/CMODBC.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/DriverWork.h"
#include "framework/ui/CQtDriverWait.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/ConnectedTest.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/ListedTable.h"
#include "tests/common/ScopedPolicy.h"
#include "tests/common/SmallKeyPages.h"
#include "tests/common/StallingProxy.h"
#include "tests/common/TestDatabase.h"
#include "tests/common/UiTestSupport.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;
using namespace std::chrono_literals;

namespace {

// The wait's policy for the length of a test.
using ScopedWaitPolicy = ScopedPolicy<CQtDriverWait::CPolicy, &CQtDriverWait::SetPolicy>;

// A policy whose dialog comes soon and whose Cancel is pressed a little later.
CQtDriverWait::CPolicy CancelSoon(std::chrono::milliseconds grace = 3000ms) {
    CQtDriverWait::CPolicy policy;
    policy.delay = 100ms;
    policy.grace = grace;
    policy.onShown = [](QProgressDialog& dialog) {
        QTimer::singleShot(300, &dialog, [&dialog] { dialog.findChild<QPushButton*>()->click(); });
    };
    return policy;
}

// Counts the ticks of a timer: the window's event loop ran.
struct CTicks {
    CTicks() {
        QObject::connect(&timer, &QTimer::timeout, [this] { ++n; });
        timer.start(20);
    }
    QTimer timer;
    int n = 0;
};

class DriverWait : public ConnectedTest<CMODBC> {
protected:
    // A statement that waits: on a server a sleep, on SQLite a write lock that
    // another connection holds.
    std::string WaitingStatement() {
        switch (GetEngine()) {
            case Engine::PostgreSQL:
                return "SELECT pg_sleep(30)";
            case Engine::MariaDB:
                return "SELECT SLEEP(30)";
            case Engine::SQLite:
                Raw().Exec("CREATE TABLE IF NOT EXISTS locked (x INTEGER)");
                Raw().Exec("BEGIN EXCLUSIVE");
                m_bLocked = true;
                return "DELETE FROM locked";
        }
        return {};
    }
    void Unlock() {
        if (m_bLocked) {
            Raw().Exec("COMMIT");
            m_bLocked = false;
        }
    }

    bool m_bLocked = false;
};

// What needs a server between Kestrel and the data: the relay that stalls,
// and a connection through it.
class DriverWaitServers : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const std::string& connect = Db().ConnectString();
        m_pProxy = std::make_unique<CStallingProxy>(*ConnectValue(connect, "Server"),
                                                    std::stoi(*ConnectValue(connect, "Port")));
    }
    void Connect(CDatabase& db) {
        ASSERT_TRUE(
            db.OpenEx(m_pProxy->Through(Db().ConnectString()).c_str(), CDatabase::noOdbcDialog));
    }

    // Connects db through the relay, lists a one-row table "small" in the page,
    // then starts a long listing (a cross join of 300 rows three times) and
    // waits for its first rows.
    void StartLongListing(CMODBC& db, CDataPage& page) {
        Connect(db);
        db.ExecuteSQL("CREATE TABLE n (i INTEGER)");
        std::string insert = "INSERT INTO n VALUES (1)";
        for (int i = 2; i <= 300; ++i) {
            insert += ", (" + std::to_string(i) + ")";
        }
        db.ExecuteSQL(insert);
        db.ExecuteSQL("CREATE TABLE small (x INTEGER)");
        db.ExecuteSQL("INSERT INTO small VALUES (1)");
        page.Refresh(&db, db.OpenTable(ListedTable(db, "small")));
        WaitListed(page);
        SetWindowText(page.GetDlgItem(IDC_SELECT), "SELECT a.i, b.i, c.i FROM n a, n b, n c");
        const ScopedSlowFetch slow(100us);  // PostgreSQL's driver reads ahead: keep it busy
        page.OnApply();
        ASSERT_TRUE(WaitUntil([&] { return page.GetRowModel().GetRowCount() > 0; }));
    }

    std::unique_ptr<CStallingProxy> m_pProxy;
};

}  // namespace

// The servers stop the statement at once; SQLite's driver cannot stop a wait
// for another connection's lock, so the window stops waiting a second later
// and the statement ends when the lock goes.
TEST_P(DriverWait, TheWindowRunsWhileAStatementWaitsAndCancelStopsIt) {
    const std::string statement = WaitingStatement();
    const ScopedWaitPolicy policy(CancelSoon(1000ms));
    const CTicks ticks;
    QElapsedTimer elapsed;
    elapsed.start();
    std::string message;
    bool bAbandoned = false;
    try {
        m_db.ExecuteSQL(statement);
        ADD_FAILURE() << "the statement was not cancelled";
    } catch (const CAbandonedException& e) {
        bAbandoned = true;
        message = e.GetMessageText();
    } catch (const CDBException& e) {
        message = e.GetMessageText();
    }
    EXPECT_LT(elapsed.elapsed(), 4000);
    EXPECT_GT(ticks.n, 5) << "the event loop stood still";
    if (GetEngine() == Engine::SQLite) {
        EXPECT_TRUE(bAbandoned) << message;
    } else {
        // The driver's own words for a cancelled statement.
        EXPECT_FALSE(bAbandoned) << message;
        EXPECT_TRUE(message.find("cancel") != std::string::npos ||
                    message.find("interrupt") != std::string::npos)
            << message;
    }
    Unlock();
    // The connection stays usable.
    EXPECT_EQ(m_db.QueryValue("SELECT 1").value_or(""), "1");
}

// Input made while the window waits is dropped, not replayed afterwards: a
// click on a button of the window, a key that would be the progress dialog's
// Escape once it is the active window.
TEST_P(DriverWait, InputMadeWhileWaitingIsNotReplayed) {
    QWidget window;
    QPushButton button(&window);
    int nClicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++nClicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    CQtDriverWait::CPolicy policy;
    policy.delay = 50ms;
    bool bShown = false;
    policy.onShown = [&](QProgressDialog& dialog) {
        bShown = true;
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::keyClick(&window, Qt::Key_Escape);
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.wasCanceled());
    };
    const ScopedWaitPolicy scoped(policy);
    // About a second of work, not cancelled by the Escape typed meanwhile.
    const char* statement = GetEngine() == Engine::PostgreSQL ? "SELECT pg_sleep(1)"
                            : GetEngine() == Engine::MariaDB
                                ? "SELECT SLEEP(1)"
                                : "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                  "FROM g WHERE x < 2000000) SELECT count(*) FROM g";
    EXPECT_NO_THROW(m_db.QueryValue(statement));
    QCoreApplication::processEvents();
    EXPECT_TRUE(bShown);
    EXPECT_EQ(nClicks, 0);
}

TEST_P(DriverWaitServers, QueryTimeoutEndsAStatementThatTakesTooLong) {
    SetQueryTimeout(1);
    CMODBC db;
    ASSERT_TRUE(db.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THROW(db.ExecuteSQL(GetEngine() == Engine::PostgreSQL ? "SELECT pg_sleep(20)"
                                                                 : "SELECT SLEEP(20)"),
                 CDBException);
    SetQueryTimeout(0);
    EXPECT_LT(elapsed.elapsed(), 8000);
    EXPECT_EQ(db.QueryValue("SELECT 1").value_or(""), "1");
}

// The server stops answering while Kestrel waits for a DELETE: Cancel gives
// control back within about a second although the data source answers
// nothing; once it answers again, the next command works.
TEST_P(DriverWaitServers, ADataSourceThatStopsAnsweringGivesControlBack) {
    CMODBC db;
    Connect(db);
    db.ExecuteSQL("CREATE TABLE t (id INTEGER)");
    db.ExecuteSQL("INSERT INTO t VALUES (1), (2)");

    m_pProxy->Stall();
    const ScopedWaitPolicy policy(CancelSoon(1000ms));
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THROW(db.ExecuteSQL("DELETE FROM t WHERE id = 1"), CAbandonedException);
    EXPECT_LT(elapsed.elapsed(), 4000);

    m_pProxy->Resume();
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM t").value_or(""), "1");
}

// The same during a listing: Stop gives the page back at once, and after the
// data source answers again another table lists.
TEST_P(DriverWaitServers, AListingOfADataSourceThatStopsAnsweringStops) {
    CMODBC db;
    QWidget host;
    CDataPage page;
    page.Create(&host);
    ASSERT_NO_FATAL_FAILURE(StartLongListing(db, page));
    m_pProxy->Stall();
    QElapsedTimer elapsed;
    elapsed.start();
    page.OnStopListing();
    EXPECT_LT(elapsed.elapsed(), 1000);
    const int nRows = page.GetRowModel().GetRowCount();
    EXPECT_GT(nRows, 0);

    m_pProxy->Resume();
    WaitListed(page);
    EXPECT_TRUE(page.WasListingStopped());
    page.Refresh(&db, db.OpenTable(ListedTable(db, "small")));
    WaitListed(page);
    EXPECT_EQ(page.GetRowModel().GetRowCount(), 1);
}

// The same for a table listed by key with its next page read ahead on a
// second connection through the relay: Stop gives the page back at once; once
// the server answers, the reading ahead has let go of the listing's
// connection and the next table lists.
TEST_P(DriverWaitServers, AListingReadingAheadOfADataSourceThatStopsAnsweringStops) {
    const ScopedKeyPolicy keyed(CKeyPages::Policy::Always);
    const SmallPages smallPages(2, 3);
    CMODBC db;
    QWidget host;
    CDataPage page;
    page.Create(&host);
    Connect(db);
    db.ExecuteSQL("CREATE TABLE keyed (i INTEGER NOT NULL PRIMARY KEY)");
    std::string insert = "INSERT INTO keyed VALUES (1)";
    for (int i = 2; i <= 3000; ++i) {
        insert += ", (" + std::to_string(i) + ")";
    }
    db.ExecuteSQL(insert);
    db.ExecuteSQL("CREATE TABLE small (x INTEGER)");
    db.ExecuteSQL("INSERT INTO small VALUES (1)");
    {
        const ScopedSlowFetch slow(200us);
        page.Refresh(&db, db.OpenTable(ListedTable(db, "keyed")));
        ASSERT_TRUE(WaitUntil([&] { return page.GetRowModel().GetRowCount() > 20; }));
        ASSERT_TRUE(page.IsListing());
        m_pProxy->Stall();
        // While the next page is waited for, the count says what the list shows.
        EXPECT_TRUE(WaitUntil(
            [&] {
                return page.GetListingStatus() ==
                       "Listing... " + std::to_string(page.GetRowModel().GetRowCount()) + " rows";
            },
            2000));
        QElapsedTimer elapsed;
        elapsed.start();
        page.OnStopListing();
        EXPECT_LT(elapsed.elapsed(), 1000);
        QTest::qWait(300);
        m_pProxy->Resume();
        WaitListed(page);
    }
    EXPECT_TRUE(page.WasListingStopped());
    EXPECT_LT(page.GetRowModel().GetRowCount(), 3000);
    page.Refresh(&db, db.OpenTable(ListedTable(db, "small")));
    WaitListed(page);
    EXPECT_EQ(page.GetRowModel().GetRowCount(), 1);
}

// A server that stops answering during a long listing (as one stopped with
// SIGSTOP): Stop gives the page back within about a second, saying where the
// listing stopped, while the server still does not answer (its cancel request
// hangs too); the next command waits for the listing left running, with
// progress and Cancel; once the server answers, the connection works again.
TEST_P(DriverWaitServers, StopEndsAListingWhoseDataSourceDoesNotAnswer) {
    CMODBC db;
    QWidget host;
    CDataPage page;
    page.Create(&host);
    ASSERT_NO_FATAL_FAILURE(StartLongListing(db, page));
    m_pProxy->Stall();
    // Should the page not let go, the server answers again later, so the test ends.
    std::atomic<bool> bDone{false};
    std::atomic<bool> bResumedBySafety{false};
    std::thread safety([&] {
        for (int i = 0; i < 200 && !bDone; ++i) {
            std::this_thread::sleep_for(100ms);
        }
        bResumedBySafety = !bDone;
        m_pProxy->Resume();
    });

    page.OnStopListing();
    EXPECT_TRUE(WaitUntil([&] { return !page.IsListing(); }, 5000)) << "Stop did not end it";
    EXPECT_FALSE(bResumedBySafety) << "the data source had to answer first";
    const int nRows = page.GetRowModel().GetRowCount();
    EXPECT_GT(nRows, 0);
    EXPECT_EQ(page.GetListingStatus(), "Listing stopped after " + std::to_string(nRows) + " rows.");
    {
        const ScopedWaitPolicy policy(CancelSoon(1000ms));
        EXPECT_THROW(db.QueryValue("SELECT 1"), CAbandonedException);
    }

    m_pProxy->Resume();
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM n").value_or(""), "300");
    bDone = true;
    safety.join();
}

// Cancel pressed by the user on the Data page's own statement: no error box,
// the page says it was cancelled, and the statement box and the list agree
// (the statement stays, no rows of another are listed); the connection stays
// usable.
TEST_P(DriverWaitServers, ACancelledStatementSaysSoWithoutAnErrorBox) {
    CMODBC db;
    ASSERT_TRUE(db.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    db.ExecuteSQL("CREATE TABLE small (x INTEGER)");
    db.ExecuteSQL("INSERT INTO small VALUES (1)");
    QWidget host;
    CDataPage page;
    page.Create(&host);
    page.Refresh(&db, db.OpenTable(ListedTable(db, "small")));
    WaitListed(page);

    const std::string statement =
        GetEngine() == Engine::PostgreSQL ? "SELECT pg_sleep(30)" : "SELECT SLEEP(30)";
    SetWindowText(page.GetDlgItem(IDC_SELECT), statement);
    {
        const ScopedWaitPolicy policy(CancelSoon());
        const CScriptedMessages boxes;
        page.OnApply();
        EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
    }
    EXPECT_EQ(page.GetListingStatus(), "Cancelled; no rows listed.");
    EXPECT_EQ(GetWindowText(page.GetDlgItem(IDC_SELECT)), statement);
    EXPECT_EQ(page.GetRowModel().columnCount(), 0);
    EXPECT_EQ(page.GetRowModel().GetRowCount(), 0);

    SetWindowText(page.GetDlgItem(IDC_SELECT), "small");
    page.OnApply();
    WaitListed(page);
    EXPECT_EQ(page.GetRowModel().GetRowCount(), 1);
}

// Cancel pressed by the user on a command of the main window (Empty on a
// table another session has locked): the status bar says it was cancelled,
// and no box but the question before it shows.
TEST_P(DriverWaitServers, ACancelledCommandSaysSoInTheStatusBar) {
    Db().Raw().Exec("CREATE TABLE locked (x INTEGER)");
    Db().Raw().Exec("INSERT INTO locked VALUES (1)");
    const std::string dsn = UniqueSourceName(std::string("Cancel ") + EngineName(GetEngine()));
    CKestrel kestrel({EngineSource(dsn, Db(), true)});
    ASSERT_TRUE(Choose(kestrel.Sources(), dsn));
    ASSERT_TRUE(Choose(kestrel.Tables(), "locked"));
    WaitListed(kestrel.View().GetDataPage());

    RawConnection other(Db().ConnectString());
    if (GetEngine() == Engine::PostgreSQL) {
        other.Exec("BEGIN");
        other.Exec("LOCK TABLE locked IN ACCESS EXCLUSIVE MODE");
    } else {
        other.Exec("LOCK TABLES locked WRITE");
    }
    {
        const ScopedWaitPolicy policy(CancelSoon());
        CScriptedMessages boxes;
        boxes.Answer(MsgResult::Yes);  // empty it
        static_cast<QPushButton*>(kestrel.View().GetDlgItem(IDC_EMPTY_TABLE))->click();
        EXPECT_EQ(boxes.Count(), 1u) << boxes.Last().text;
    }
    const QString status = kestrel.Frame().statusBar()->currentMessage();
    EXPECT_TRUE(status.contains(QStringLiteral("cancelled"))) << status.toStdString();
    other.Exec(GetEngine() == Engine::PostgreSQL ? "COMMIT" : "UNLOCK TABLES");
    EXPECT_EQ(Db().Raw().Count("locked"), 1);
}

// A server that takes the connection but never answers it: the attempt ends
// after the login timeout (MariaDB's driver ignores the standard one and gets
// its own), not after a minute or more.
TEST_P(DriverWaitServers, ConnectingToAServerThatDoesNotAnswerEndsInTime) {
    m_pProxy->Stall();
    CDatabase::SetLoginTimeout(2);
    CQtDriverWait::CPolicy policy;
    policy.delay = 10s;  // no Cancel: the timeout alone ends it
    const ScopedWaitPolicy scoped(policy);
    QElapsedTimer elapsed;
    elapsed.start();
    CDatabase db;
    EXPECT_THROW(
        db.OpenEx(m_pProxy->Through(Db().ConnectString()).c_str(), CDatabase::noOdbcDialog),
        CDBException);
    CDatabase::SetLoginTimeout(15);
    EXPECT_LT(elapsed.elapsed(), 8000);
    EXPECT_FALSE(db.IsOpen());
}

KESTREL_INSTANTIATE_ENGINES(DriverWait);
INSTANTIATE_TEST_SUITE_P(Servers, DriverWaitServers,
                         ::testing::Values(Engine::PostgreSQL, Engine::MariaDB), EngineParamName());
