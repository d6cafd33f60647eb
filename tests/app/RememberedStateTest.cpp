// What Kestrel remembers from one run to the next (in the test's private
// settings folder): the window's geometry, the toolbar's place and the bars,
// the data source, table and tab chosen when the window closed. Gone sources
// and tables are not chosen, a login is asked for again, and no connect
// string or password is ever written.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/odbc/ConnectString.h"
#include "framework/ui/CAppSettings.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

void Close(CKestrel& kestrel) {
    kestrel.Exit();
    ASSERT_EQ(kestrel.App().GetMainFrame(), nullptr);
}

void ChooseTab(CKestrelView& view, int nTab) {
    view.GetTabs()->SetCurSel(nTab);
    emit view.GetTabs()->selChange();
}

std::string Chosen(const CComboBox& combo) {
    return combo.GetCurSel() < 0 ? std::string() : combo.GetLBText(combo.GetCurSel());
}

// Every text the settings hold, "key=value" a line (the window's geometry and
// toolbar state are Qt's binary records of sizes and places).
std::string SettingsText() {
    const auto settings = CAppSettings::Open();
    std::string text;
    for (const QString& key : settings->allKeys()) {
        if (!key.startsWith(QLatin1String(CKestrelApp::kWindowSection) + QLatin1Char('/'))) {
            text += FromQ(key) + "=" + FromQ(settings->value(key).toString()) + "\n";
        }
    }
    return text;
}

bool Contains(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

}  // namespace

TEST(RememberedState, WindowToolbarSourceTableAndTabComeBackAtTheNextStart) {
    CSqliteSource source("Remembered",
                         {"CREATE TABLE alpha (id INTEGER)",
                          "CREATE TABLE beta (id INTEGER PRIMARY KEY, name VARCHAR(20))"});
    QRect geometry;
    {
        CKestrel kestrel({source.Describe()});
        ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
        ASSERT_TRUE(Choose(kestrel.Tables(), "beta"));
        ChooseTab(kestrel.View(), 2);
        CMainFrame& frame = kestrel.Frame();
        frame.addToolBar(Qt::LeftToolBarArea, frame.GetToolBar());  // where the user dragged it
        frame.GetCommandAction(ID_VIEW_STATUS_BAR)->trigger();
        frame.setGeometry(QRect(QPoint(40, 30), frame.size() + QSize(60, 40)));
        geometry = frame.geometry();
        Close(kestrel);
    }
    // Names only: neither the connect string nor the database's file.
    const std::string written = SettingsText();
    EXPECT_TRUE(Contains(written, source.name)) << written;
    for (const std::string& secret :
         {std::string("DSN="), std::string("Database="), std::string("Driver"), source.db.Name()}) {
        EXPECT_FALSE(Contains(written, secret)) << secret << " in\n" << written;
    }

    CScriptedMessages messages;
    CKestrel kestrel({source.Describe()});
    ASSERT_TRUE(kestrel.Started());
    CKestrelView& view = kestrel.View();
    EXPECT_EQ(Chosen(kestrel.Sources()), source.name);
    EXPECT_TRUE(view.GetDatabase().IsOpen());
    EXPECT_EQ(Chosen(kestrel.Tables()), "beta");
    EXPECT_TRUE(view.GetTabs()->isEnabled());  // the table is shown
    EXPECT_EQ(view.GetTabs()->GetCurSel(), 2);
    EXPECT_EQ(view.GetCurrentPage(), &view.GetDataPage());
    EXPECT_TRUE(view.GetDataPage().isVisibleTo(&view));
    EXPECT_EQ(messages.Count(), 0U);

    CMainFrame& frame = kestrel.Frame();
    EXPECT_EQ(frame.geometry(), geometry);
    EXPECT_EQ(frame.toolBarArea(frame.GetToolBar()), Qt::LeftToolBarArea);
    EXPECT_FALSE(frame.GetToolBar()->isHidden());
    EXPECT_TRUE(frame.GetStatusBarWindow()->isHidden());
    EXPECT_FALSE(frame.GetCommandAction(ID_VIEW_STATUS_BAR)->isChecked());
}

TEST(RememberedState, ASourceOrTableThatIsGoneIsSimplyNotChosen) {
    CSqliteSource source("Gone",
                         {"CREATE TABLE keep (id INTEGER)", "CREATE TABLE lost (id INTEGER)"});
    {
        CKestrel kestrel({source.Describe()});
        ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
        ASSERT_TRUE(Choose(kestrel.Tables(), "lost"));
        Close(kestrel);
    }
    source.db.Raw().Exec("DROP TABLE lost");

    struct Case {
        const char* what;
        bool bSourceListed;
    };
    for (const Case& c : {Case{"the table is gone", true}, Case{"the source is gone", false}}) {
        SCOPED_TRACE(c.what);
        CScriptedMessages messages;
        const std::vector<PrivateOdbcIni::Source> sources =
            c.bSourceListed ? std::vector<PrivateOdbcIni::Source>{source.Describe()}
                            : std::vector<PrivateOdbcIni::Source>{};
        CKestrel kestrel(sources);
        ASSERT_TRUE(kestrel.Started());
        CKestrelView& view = kestrel.View();
        EXPECT_EQ(messages.Count(), 0U);  // nothing to say: it is simply not chosen
        EXPECT_EQ(Chosen(kestrel.Sources()), c.bSourceListed ? source.name : "");
        EXPECT_EQ(view.GetDatabase().IsOpen(), c.bSourceListed);
        EXPECT_EQ(kestrel.Tables().isEnabled(), c.bSourceListed);
        EXPECT_EQ(kestrel.Tables().GetCurSel(), -1);
        // No table's pages; the tabs (for the SQL page) with the data source.
        EXPECT_FALSE(view.IsTableChosen());
        EXPECT_EQ(view.GetTabs()->isEnabled(), c.bSourceListed);
    }
}

TEST(RememberedState, NamesOnTheCommandLineWinAndMayDifferInCase) {
    CSqliteSource last("Last Time", {"CREATE TABLE old_one (id INTEGER)"});
    CSqliteSource named("Named Now", {"CREATE TABLE Orders (id INTEGER)"});
    {
        CKestrel kestrel({last.Describe(), named.Describe()});
        ASSERT_TRUE(Choose(kestrel.Sources(), last.name));
        ASSERT_TRUE(Choose(kestrel.Tables(), "old_one"));
        Close(kestrel);
    }
    QString typed = ToQ(named.name).toUpper();
    CKestrel kestrel({last.Describe(), named.Describe()},
                     {"--data-source", FromQ(typed), "--table", "orders"});
    EXPECT_EQ(Chosen(kestrel.Sources()), named.name);
    EXPECT_EQ(Chosen(kestrel.Tables()), "Orders");
    EXPECT_TRUE(kestrel.View().GetTabs()->isEnabled());
}

// --read-only opens the named source read-only, and the choice is remembered
// for it: the next start opens it read-only too; a tick taken away is as well.
TEST(RememberedState, ReadOnlyFromTheCommandLineIsRememberedForTheSource) {
    CSqliteSource source("Read Only", {"CREATE TABLE t (id INTEGER)"});
    {
        CKestrel kestrel({source.Describe()}, {"--data-source", source.name, "--read-only"});
        ASSERT_TRUE(kestrel.View().GetDatabase().IsOpen());
        EXPECT_TRUE(kestrel.View().GetDatabase().IsReadOnly());
        EXPECT_EQ(kestrel.Frame().windowTitle(), QStringLiteral("Kestrel"));
        EXPECT_TRUE(kestrel.View().Item<QCheckBox>(IDC_READ_ONLY)->isChecked());
        Close(kestrel);
    }
    {
        CKestrel kestrel({source.Describe()});
        EXPECT_TRUE(kestrel.View().GetDatabase().IsReadOnly());
        // Unticked: the source opens again for changes, and stays so.
        kestrel.View().Item<QCheckBox>(IDC_READ_ONLY)->click();
        EXPECT_FALSE(kestrel.View().GetDatabase().IsReadOnly());
        Close(kestrel);
    }
    CKestrel kestrel({source.Describe()});
    ASSERT_TRUE(kestrel.View().GetDatabase().IsOpen());
    EXPECT_FALSE(kestrel.View().GetDatabase().IsReadOnly());
}

// A view is named on the command line by its name alone.
TEST(RememberedState, AViewNamedOnTheCommandLine) {
    CSqliteSource source("Named View", {"CREATE TABLE orders (id INTEGER)",
                                        "CREATE VIEW open_orders AS SELECT id FROM orders"});
    CKestrel kestrel({source.Describe()}, {"--data-source", source.name, "--table", "open_orders"});
    EXPECT_EQ(Chosen(kestrel.Tables()), "open_orders (view)");
    EXPECT_TRUE(kestrel.View().GetTabs()->isEnabled());
}

TEST(RememberedState, ASourceThatAsksForALoginAsksAgainAndNoSecretIsWritten) {
    const std::string server = ServerConnectString(Engine::PostgreSQL);
    const std::string user = ConnectValue(server, "Uid").value_or("");
    const std::string password = ConnectValue(server, "Pwd").value_or("");
    ASSERT_FALSE(password.empty());
    // The data source names the server and the user but no password.
    const PrivateOdbcIni::Source source{
        UniqueSourceName("Remembered Login"),
        "PostgreSQL Unicode",
        {{"Servername", ConnectValue(server, "Server").value_or("")},
         {"Port", ConnectValue(server, "Port").value_or("")},
         {"Database", ConnectValue(server, "Database").value_or("")},
         {"Username", user}}};
    CScriptedPrompt prompt;
    prompt.AnswerLogin(LoginAnswer{user, password});
    {
        CKestrel kestrel({source});
        ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
        ASSERT_TRUE(kestrel.View().GetDatabase().IsOpen());
        EXPECT_EQ(prompt.m_nLoginCalls, 1);
        Close(kestrel);
    }
    const std::string written = SettingsText();
    EXPECT_TRUE(Contains(written, source.name)) << written;
    for (const std::string& secret : {password, std::string("Pwd"), std::string("PWD"),
                                      std::string("Uid"), std::string("UID")}) {
        EXPECT_FALSE(Contains(written, secret)) << secret << " in\n" << written;
    }

    // The next start chooses the source again, and so asks for the login again.
    prompt.AnswerLogin(LoginAnswer{user, password});
    CKestrel kestrel({source});
    EXPECT_EQ(prompt.m_nLoginCalls, 2);
    EXPECT_EQ(Chosen(kestrel.Sources()), source.name);
    EXPECT_TRUE(kestrel.View().GetDatabase().IsOpen());
}

// The first start (nothing remembered) chooses the sample data source that
// scripts/run registers, when it is listed; without it, the empty window says
// how to begin. Neither a source named on the command line nor one
// remembered is overridden, nor is a start after a window closed with nothing
// chosen.
TEST(RememberedState, TheFirstStartChoosesTheSampleOrSaysHowToBegin) {
    // One data source of that name for the whole process (unixODBC keeps its keys).
    CSqliteSource sample("Sample", {"CREATE TABLE customers (id INTEGER PRIMARY KEY)"});
    PrivateOdbcIni::Source sampleSource = sample.Describe();
    sampleSource.name = CKestrelApp::kSampleDataSource;
    CSqliteSource other("Other", {"CREATE TABLE other (id INTEGER)"});

    {
        SCOPED_TRACE("first start, the sample listed");
        CScriptedMessages messages;
        CKestrel kestrel({other.Describe(), sampleSource});
        EXPECT_EQ(Chosen(kestrel.Sources()), CKestrelApp::kSampleDataSource);
        EXPECT_TRUE(kestrel.View().GetDatabase().IsOpen());
        EXPECT_EQ(Chosen(kestrel.Tables()), "");  // its tables offered, none chosen
        EXPECT_EQ(kestrel.View().GetHint(),
                  "Choose a table to see its fields, indices and rows, or press Create... to make "
                  "a new one.");
        ASSERT_TRUE(Choose(kestrel.Tables(), "customers"));
        EXPECT_EQ(kestrel.View().GetHint(), "");
        EXPECT_EQ(messages.Count(), 0U);
    }
    CAppSettings::Open()->clear();
    {
        SCOPED_TRACE("first start, no sample: the empty window says how to begin");
        CKestrel kestrel({other.Describe()});
        EXPECT_EQ(Chosen(kestrel.Sources()), "");
        EXPECT_FALSE(kestrel.View().GetDatabase().IsOpen());
        EXPECT_EQ(kestrel.View().GetHint(),
                  "Choose an ODBC data source above to begin, or press \"...\" to connect through "
                  "a driver or to make a new data source.");
        EXPECT_TRUE(kestrel.View().findChild<QLabel*>(QStringLiteral("kestrelHint"))->isVisible());
        Close(kestrel);
    }
    {
        SCOPED_TRACE("the window closed with nothing chosen: not a first start");
        CKestrel kestrel({other.Describe(), sampleSource});
        EXPECT_EQ(Chosen(kestrel.Sources()), "");
        EXPECT_FALSE(kestrel.View().GetHint().empty());
    }
    CAppSettings::Open()->clear();
    {
        SCOPED_TRACE("first start, a source named on the command line");
        CKestrel kestrel({other.Describe(), sampleSource}, {"--data-source", other.name});
        EXPECT_EQ(Chosen(kestrel.Sources()), other.name);
        ASSERT_TRUE(Choose(kestrel.Tables(), "other"));
        Close(kestrel);
    }
    {
        SCOPED_TRACE("a source remembered");
        CKestrel kestrel({other.Describe(), sampleSource});
        EXPECT_EQ(Chosen(kestrel.Sources()), other.name);
        EXPECT_EQ(Chosen(kestrel.Tables()), "other");
    }
    CAppSettings::Open()->clear();
    {
        SCOPED_TRACE("no data source at all");
        CKestrel kestrel({});
        EXPECT_EQ(kestrel.View().GetHint(),
                  "There is no ODBC data source yet. Press \"...\" to connect through a driver or "
                  "to make a new data source.");
    }
}
