// The main view against real SQLite data sources: start-up state, choosing a
// data source (from the list and through the prompt), choosing a table, the
// table commands with their confirmations, initial updates and the layout.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <filesystem>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Later checks count on these contents: three rows in t_alpha, two in t_beta, and names already in
// sorted order.
const std::vector<std::string> kTwoTables = {
    "CREATE TABLE t_alpha (id INTEGER PRIMARY KEY, name VARCHAR(20))",
    "INSERT INTO t_alpha VALUES (1, 'one'), (2, 'two'), (3, 'three')",
    "CREATE TABLE t_beta (code VARCHAR(10) PRIMARY KEY)",
    "INSERT INTO t_beta VALUES ('x'), ('y')",
};

// The state of the two control groups, {table combo, Create, the tabs (for
// the SQL page)} and {the table's pages, Delete, Empty}; the data-source list
// and "..." are never disabled.
void ExpectGroups(CKestrelView& view, bool bSelection, bool bCommands) {
    for (const int nID : {IDC_TABLE, IDC_CREATE_TABLE, IDC_TABS}) {
        EXPECT_EQ(Enabled(view.GetDlgItem(nID)), bSelection) << nID;
    }
    for (const int nID : {IDC_DELETE, IDC_EMPTY_TABLE}) {
        EXPECT_EQ(Enabled(view.GetDlgItem(nID)), bCommands) << nID;
    }
    EXPECT_EQ(view.GetFieldsPage().isEnabled(), bCommands);
    EXPECT_EQ(view.GetDataPage().isEnabled(), bCommands);
    EXPECT_TRUE(Enabled(view.GetDlgItem(IDC_DATASOURCE)));
    EXPECT_TRUE(Enabled(view.GetDlgItem(IDC_BROWSE)));
}

int VisiblePage(CKestrelView& view) {
    int nShown = 0;
    int nPage = -1;
    CFormWindow* pages[] = {&view.GetFieldsPage(), &view.GetIndicesPage(), &view.GetDataPage()};
    for (int i = 0; i < 3; ++i) {
        if (Shown(pages[i])) {
            ++nShown;
            nPage = i;
        }
    }
    return nShown == 1 ? nPage : -1;
}

void ChooseTab(CKestrelView& view, int nTab) {
    view.GetTabs()->SetCurSel(nTab);
    emit view.GetTabs()->selChange();
}

// Asks SQLite's own catalogue through the test's database object, so the answer does not depend on
// what the view lists or believes.
bool TableExists(TestDatabase& db, const std::string& table) {
    return db.Raw().Scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" +
                           table + "'") == "1";
}

}  // namespace

TEST(MainView, StartsWithSourcesListedAndTheTableGroupDisabled) {
    const std::string first = UniqueSourceName("View Start B");
    const std::string second = UniqueSourceName("View Start A");
    CKestrel kestrel({{first, "SQLite3", {{"Database", "/nonexistent/start.db"}}},
                      {second, "SQLite3", {{"Database", "/nonexistent/start.db"}}}});
    ASSERT_TRUE(kestrel.Started());
    CKestrelView& view = kestrel.View();

    // Listed sorted, nothing chosen, nothing connected.
    EXPECT_EQ(Entries(kestrel.Sources()), (std::vector<std::string>{second, first}));
    EXPECT_EQ(kestrel.Sources().GetCurSel(), -1);
    EXPECT_FALSE(view.GetDatabase().IsOpen());
    ExpectGroups(view, false, false);

    // Four tabs, the Fields page alone shown, every page inside the tab control.
    ASSERT_NE(view.GetTabs(), nullptr);
    ASSERT_EQ(view.GetTabs()->GetItemCount(), 4);
    EXPECT_EQ(view.GetTabs()->GetItemText(0), "Fields");
    EXPECT_EQ(view.GetTabs()->GetItemText(1), "Indices");
    EXPECT_EQ(view.GetTabs()->GetItemText(2), "Data");
    EXPECT_EQ(view.GetTabs()->GetItemText(3), "SQL");
    EXPECT_EQ(view.GetTabs()->GetCurSel(), 0);
    EXPECT_EQ(VisiblePage(view), 0);
    EXPECT_EQ(view.GetCurrentPage(), &view.GetFieldsPage());
    const QRect r = view.GetTabs()->GetItemRect(0);
    for (CFormWindow* pPage : {static_cast<CFormWindow*>(&view.GetFieldsPage()),
                               static_cast<CFormWindow*>(&view.GetIndicesPage()),
                               static_cast<CFormWindow*>(&view.GetDataPage()),
                               static_cast<CFormWindow*>(&view.GetSqlPage())}) {
        EXPECT_EQ(pPage->parentWidget(), view.GetTabs());
        EXPECT_EQ(pPage->pos(), QPoint(r.left() + 2, r.bottom() + 2));
    }

    // The frame was shrunk to the form (the default frame is larger), never enlarged.
    const QSize client = kestrel.Frame().GetViewArea()->maximumViewportSize();
    const QSize form = view.GetTemplateSize();
    EXPECT_LE(client.width(), form.width());
    EXPECT_LE(client.height(), form.height());
}

TEST(MainView, ChoosingASourceThenATableEnablesEachGroupInTurn) {
    CSqliteSource source("View Choose", kTwoTables);
    CKestrel kestrel({source.Describe()});
    CKestrelView& view = kestrel.View();
    CScriptedMessages messages;

    // An entry with empty text does nothing at all.
    kestrel.Sources().AddString("");
    ASSERT_TRUE(Choose(kestrel.Sources(), ""));
    EXPECT_FALSE(view.GetDatabase().IsOpen());
    EXPECT_TRUE(view.GetDatabase().GetDSN().empty());

    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    EXPECT_EQ(messages.Count(), 0U);
    EXPECT_TRUE(view.GetDatabase().IsOpen());
    EXPECT_EQ(view.GetDatabase().GetDSN(), source.name);
    EXPECT_EQ(Entries(kestrel.Tables()), (std::vector<std::string>{"t_alpha", "t_beta"}));
    EXPECT_EQ(kestrel.Tables().GetCurSel(), -1);
    ExpectGroups(view, true, false);

    ASSERT_TRUE(Choose(kestrel.Tables(), "t_alpha"));
    EXPECT_EQ(messages.Count(), 0U);
    ExpectGroups(view, true, true);
    EXPECT_EQ(view.GetDatabase().GetTableText(), "t_alpha");
    EXPECT_NE(view.GetOpenTable().GetRecordset(), nullptr);

    // Switching tabs shows exactly the page of the tab, back and forth.
    for (const int nTab : {2, 1, 0, 2}) {
        ChooseTab(view, nTab);
        EXPECT_EQ(VisiblePage(view), nTab);
    }

    // The same source again: reconnected, the list refilled without a choice.
    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    EXPECT_TRUE(view.GetDatabase().IsOpen());
    EXPECT_EQ(view.GetOpenTable().GetRecordset(), nullptr);
    EXPECT_EQ(kestrel.Tables().GetCount(), 2);
    EXPECT_EQ(kestrel.Tables().GetCurSel(), -1);
    ExpectGroups(view, true, false);
}

TEST(MainView, AConnectionThatFailsShowsTheWarningBox) {
    CSqliteSource good("View Good", kTwoTables);
    const std::string bad = UniqueSourceName("View Broken");
    CKestrel kestrel({good.Describe(), {bad, "Kestrel No Such Driver", {}}});
    CKestrelView& view = kestrel.View();
    ASSERT_TRUE(Choose(kestrel.Sources(), good.name));
    ASSERT_TRUE(Choose(kestrel.Tables(), "t_beta"));

    CScriptedMessages messages;
    ASSERT_TRUE(Choose(kestrel.Sources(), bad));
    ASSERT_EQ(messages.Count(), 1U);
    ExpectDatabaseError(messages);
    EXPECT_EQ(messages.Last().buttons, MsgButtons::Ok);
    EXPECT_FALSE(view.GetDatabase().IsOpen());
    // Neither the table list nor the table shown before can be used now.
    ExpectGroups(view, false, false);
}

// A data source whose file is gone says so and makes no empty file in its
// place; one whose entry asks for a new file (NoCreat=0) still gets it.
TEST(MainView, ASourceWhoseFileIsGoneSaysSoAndMakesNoFile) {
    CSqliteSource gone("View Gone");
    CSqliteSource made("View Made");
    PrivateOdbcIni::Source asks = made.Describe();
    asks.keys.emplace_back("NoCreat", "0");
    CKestrel kestrel({gone.Describe(), asks});
    CKestrelView& view = kestrel.View();
    std::filesystem::remove(gone.db.Name());
    std::filesystem::remove(made.db.Name());

    CScriptedMessages messages;
    ASSERT_TRUE(Choose(kestrel.Sources(), gone.name));
    ASSERT_EQ(messages.Count(), 1U);
    ExpectDatabaseError(messages);
    EXPECT_NE(messages.Last().text.find("The database file " + gone.db.Name() + " does not exist"),
              std::string::npos)
        << messages.Last().text;
    EXPECT_FALSE(std::filesystem::exists(gone.db.Name()));
    EXPECT_FALSE(view.GetDatabase().IsOpen());
    EXPECT_EQ(kestrel.Tables().GetCount(), 0);
    ExpectGroups(view, false, false);

    messages.Clear();
    ASSERT_TRUE(Choose(kestrel.Sources(), made.name));
    EXPECT_EQ(messages.Count(), 0U);
    EXPECT_TRUE(view.GetDatabase().IsOpen());
    EXPECT_TRUE(std::filesystem::exists(made.db.Name()));
    ExpectGroups(view, true, false);
}

// The table list of a file another program holds locked says the database
// is locked (SQLite's driver answers SQLTables with no rows and no word), and
// lists the tables once the lock has gone.
TEST(MainView, TheTablesOfALockedFileSayTheDatabaseIsLocked) {
    CSqliteSource source("View Locked", kTwoTables);
    CKestrel kestrel({source.Describe()});
    CKestrelView& view = kestrel.View();
    CScriptedMessages messages;
    for (const std::vector<std::string>& lock :
         {std::vector<std::string>{"PRAGMA locking_mode=EXCLUSIVE",
                                   "INSERT INTO t_beta VALUES ('z')"},
          std::vector<std::string>{"BEGIN EXCLUSIVE"}}) {
        SCOPED_TRACE(lock.front());
        messages.Clear();
        {
            RawConnection other(source.db.ConnectString());
            for (const std::string& sql : lock) {
                other.Exec(sql);
            }
            ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
            ASSERT_EQ(messages.Count(), 1U);
            EXPECT_NE(messages.Last().text.find("database is locked"), std::string::npos)
                << messages.Last().text;
            EXPECT_EQ(kestrel.Tables().GetCount(), 0);
        }
        ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
        EXPECT_EQ(messages.Count(), 1U);
        EXPECT_EQ(Entries(kestrel.Tables()), (std::vector<std::string>{"t_alpha", "t_beta"}));
        EXPECT_TRUE(view.GetDatabase().IsOpen());
    }
}

TEST(MainView, BrowseSelectsTheSourceOfTheCompletedStringWithoutASecondConnection) {
    CSqliteSource sales("View Sales", kTwoTables);
    CSqliteSource other("View Sales Other", {"CREATE TABLE t_other (id INTEGER)"});
    CKestrel kestrel({other.Describe(), sales.Describe()});
    CKestrelView& view = kestrel.View();
    CScriptedMessages messages;
    CScriptedPrompt prompt;

    // A source chosen in the prompt.
    prompt.AnswerSelect("DSN=" + sales.name + ";");
    view.Item<QPushButton>(IDC_BROWSE)->click();
    EXPECT_EQ(prompt.m_nSelectCalls, 1);
    EXPECT_EQ(prompt.m_nLoginCalls, 0);
    EXPECT_EQ(messages.Count(), 0U);
    ASSERT_TRUE(view.GetDatabase().IsOpen());
    EXPECT_EQ(kestrel.Sources().GetCurSel(), kestrel.Sources().FindStringExact(-1, sales.name));
    // The choice raised no notification: the stored name is still unset.
    EXPECT_TRUE(view.GetDatabase().GetDSN().empty());
    EXPECT_EQ(Entries(kestrel.Tables()), (std::vector<std::string>{"t_alpha", "t_beta"}));
    ExpectGroups(view, true, false);
    ASSERT_TRUE(Choose(kestrel.Tables(), "t_alpha"));

    // A driver chosen without a data source: no entry, the tables still listed.
    prompt.AnswerSelect("DRIVER={SQLite3};Database=" + other.db.Name() + ";");
    view.Item<QPushButton>(IDC_BROWSE)->click();
    ASSERT_TRUE(view.GetDatabase().IsOpen());
    EXPECT_EQ(kestrel.Sources().GetCurSel(), -1);
    EXPECT_EQ(Entries(kestrel.Tables()), (std::vector<std::string>{"t_other"}));

    // Cancelled: no connection, the source list as it was, the table group disabled.
    ASSERT_TRUE(Choose(kestrel.Sources(), sales.name));
    ASSERT_TRUE(Choose(kestrel.Tables(), "t_beta"));
    const int nChosen = kestrel.Sources().GetCurSel();
    prompt.AnswerSelect(std::nullopt);
    view.Item<QPushButton>(IDC_BROWSE)->click();
    EXPECT_EQ(prompt.m_nSelectCalls, 3);
    EXPECT_EQ(messages.Count(), 0U);
    EXPECT_FALSE(view.GetDatabase().IsOpen());
    EXPECT_EQ(kestrel.Sources().GetCurSel(), nChosen);
    EXPECT_EQ(kestrel.Sources().GetCount(), 2);
    ExpectGroups(view, false, false);
}

TEST(MainView, DataSourceNameOfACompletedConnectString) {
    // The key is matched without regard to case and as a whole, so FILEDSN is passed over. Braces
    // protect a semicolon, and a doubled closing brace stands for one: in {Odd;Name}}} the first
    // two give a brace and the third ends the value, leaving Odd;Name}. Without a DSN the whole
    // string comes back unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ODBC;DSN=Sales;UID=admin", "Sales"},
        {"ODBC;DSN=Sales", "Sales"},
        {"ODBC;dsn=Sales;", "Sales"},
        {"ODBC;FILEDSN=/tmp/a.dsn;DSN=Real;", "Real"},
        {"ODBC;DSN={My;Source};UID=a", "My;Source"},
        {"ODBC;DSN={Odd;Name}}};UID=a", "Odd;Name}"},
        {"ODBC;DRIVER={SQLite3};Database=/tmp/x.db", "ODBC;DRIVER={SQLite3};Database=/tmp/x.db"},
    };
    for (const auto& [connect, expected] : cases) {
        EXPECT_EQ(CKestrelView::DataSourceFromConnect(connect), expected) << connect;
    }
}

TEST(MainView, DeleteAndEmptyAskFirstAndActOnlyOnYes) {
    CSqliteSource source("View Drop", kTwoTables);
    CKestrel kestrel({source.Describe()});
    CKestrelView& view = kestrel.View();
    auto* pDelete = view.Item<QPushButton>(IDC_DELETE);
    auto* pEmpty = view.Item<QPushButton>(IDC_EMPTY_TABLE);
    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    CScriptedMessages messages;

    // Delete: No changes nothing, Yes drops.
    ASSERT_TRUE(Choose(kestrel.Tables(), "t_beta"));
    messages.Answer(MsgResult::No);
    pDelete->click();
    ASSERT_EQ(messages.Count(), 1U);
    EXPECT_EQ(messages.Last().title, "Confirmation");
    EXPECT_EQ(messages.Last().text, "Are you sure you want to delete (not empty) table 't_beta'?");
    EXPECT_EQ(messages.Last().icon, MsgIcon::Question);
    EXPECT_EQ(messages.Last().buttons, MsgButtons::YesNo);
    EXPECT_TRUE(TableExists(source.db, "t_beta"));
    EXPECT_EQ(kestrel.Tables().GetLBText(kestrel.Tables().GetCurSel()), "t_beta");

    messages.Answer(MsgResult::Yes);
    pDelete->click();
    EXPECT_EQ(messages.Count(), 2U);
    EXPECT_FALSE(TableExists(source.db, "t_beta"));
    EXPECT_EQ(Entries(kestrel.Tables()), (std::vector<std::string>{"t_alpha"}));
    EXPECT_EQ(kestrel.Tables().GetCurSel(), -1);
    ExpectGroups(view, true, false);

    // With no table chosen, neither asks anything.
    view.OnDeleteTable();
    view.OnEmptyTable();
    EXPECT_EQ(messages.Count(), 2U);

    // Empty: No keeps the rows, Yes removes them and keeps the table open and chosen.
    ASSERT_TRUE(Choose(kestrel.Tables(), "t_alpha"));
    messages.Answer(MsgResult::No);
    pEmpty->click();
    ASSERT_EQ(messages.Count(), 3U);
    EXPECT_EQ(messages.Last().title, "Confirmation");
    EXPECT_EQ(messages.Last().text,
              "Are you sure you want to empty (remove all data) table 't_alpha'?");
    EXPECT_EQ(messages.Last().icon, MsgIcon::Question);
    EXPECT_EQ(source.db.Raw().Count("t_alpha"), 3);

    messages.Answer(MsgResult::Yes);
    pEmpty->click();
    EXPECT_EQ(messages.Count(), 4U);
    EXPECT_EQ(messages.Unanswered(), 0U);
    EXPECT_EQ(source.db.Raw().Count("t_alpha"), 0);
    EXPECT_TRUE(TableExists(source.db, "t_alpha"));
    EXPECT_EQ(kestrel.Tables().GetLBText(kestrel.Tables().GetCurSel()), "t_alpha");
    EXPECT_NE(view.GetOpenTable().GetRecordset(), nullptr);
    EXPECT_EQ(view.GetDatabase().GetTableText(), "t_alpha");
    ExpectGroups(view, true, true);
}

// Every question whose Yes loses data has No as its default button: drop a
// field, drop an index, delete a record, empty and delete the table. No keeps
// everything.
TEST(MainView, EveryQuestionThatLosesDataDefaultsToNo) {
    CSqliteSource source("View Loss", {"CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))",
                                       "CREATE INDEX t_name ON t (name)",
                                       "INSERT INTO t VALUES (1, 'one'), (2, 'two')"});
    CKestrel kestrel({source.Describe()});
    CKestrelView& view = kestrel.View();
    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    ASSERT_TRUE(Choose(kestrel.Tables(), "t"));
    CScriptedMessages messages;
    const auto ask = [&](const char* what, QWidget& page, CListCtrl* pList, int nRow, int nButton) {
        SCOPED_TRACE(what);
        if (pList != nullptr) {
            pList->SetItemSelected(nRow, true);
        }
        messages.Answer(MsgResult::No);
        const std::size_t nBefore = messages.Count();
        dynamic_cast<CFormWindow&>(page).Item<QPushButton>(nButton)->click();
        ASSERT_EQ(messages.Count(), nBefore + 1);
        EXPECT_EQ(messages.Last().buttons, MsgButtons::YesNo);
        EXPECT_TRUE(messages.Last().lastButtonDefault) << messages.Last().text;
    };
    ask("drop a field", view.GetFieldsPage(), view.GetFieldsPage().Item<CListCtrl>(IDC_FIELD_LIST),
        1, IDC_DELETE);
    ask("drop an index", view.GetIndicesPage(),
        view.GetIndicesPage().Item<CListCtrl>(IDC_INDEX_LIST), 0, IDC_DELETE);
    WaitListed(view.GetDataPage());
    view.GetDataPage().GetRowList().SetRowSelected(0, true);
    ask("delete a record", view.GetDataPage(), nullptr, 0, IDC_DELETE);
    ask("empty the table", view, nullptr, 0, IDC_EMPTY_TABLE);
    ask("delete the table", view, nullptr, 0, IDC_DELETE);
    EXPECT_EQ(messages.Unanswered(), 0U);
    EXPECT_EQ(source.db.Raw().Count("t"), 2);
    EXPECT_EQ(source.db.Raw().Query("SELECT name FROM t ORDER BY id"), (Rows{{"one"}, {"two"}}));
    EXPECT_EQ(source.db.Raw().Scalar("SELECT count(*) FROM sqlite_master WHERE name = 't_name'"),
              "1");
}

TEST(MainView, AnExceptionLeavingAButtonHandlerReachesTheTopLevelReport) {
    CSqliteSource source("View Report", kTwoTables);
    CKestrel kestrel({source.Describe()});
    CKestrelView& view = kestrel.View();
    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    ASSERT_TRUE(Choose(kestrel.Tables(), "t_alpha"));

    // The connection is gone while the table is still chosen: Empty fails
    // inside the database object, and the handler ends there.
    view.GetDatabase().Close();
    CScriptedMessages messages;
    messages.Answer(MsgResult::Yes);
    view.Item<QPushButton>(IDC_EMPTY_TABLE)->click();
    ASSERT_EQ(messages.Count(), 2U);
    EXPECT_EQ(messages.Last().text, "Database not open");
    EXPECT_EQ(messages.Last().title, "Kestrel");
    EXPECT_EQ(messages.Last().icon, MsgIcon::Stop);
    EXPECT_EQ(source.db.Raw().Count("t_alpha"), 3);
}

// A new document (a new script) is for the data source connected: the
// initial update keeps the source, its table and both groups as they are.
TEST(MainView, ASecondInitialUpdateKeepsTheConnectionAndItsTable) {
    CSqliteSource source("View Again", kTwoTables);
    CKestrel kestrel({source.Describe()});
    CKestrelView& view = kestrel.View();
    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    ASSERT_TRUE(Choose(kestrel.Tables(), "t_alpha"));
    ChooseTab(view, 1);
    const int nSource = kestrel.Sources().GetCurSel();

    // A new document (Ctrl+N's command).
    kestrel.Frame().GetCommandAction(ID_FILE_NEW)->trigger();

    EXPECT_EQ(view.GetTabs()->GetItemCount(), 4);
    EXPECT_EQ(view.GetTabs()->GetCurSel(), 1);
    EXPECT_EQ(VisiblePage(view), 1);
    EXPECT_EQ(view.GetFieldsPage().parentWidget(), view.GetTabs());
    EXPECT_TRUE(view.GetDatabase().IsOpen());
    EXPECT_NE(view.GetOpenTable().GetRecordset(), nullptr);
    EXPECT_EQ(kestrel.Sources().GetCurSel(), nSource);
    EXPECT_EQ(kestrel.Tables().GetCount(), 2);
    EXPECT_EQ(kestrel.Tables().GetLBText(kestrel.Tables().GetCurSel()), "t_alpha");
    ExpectGroups(view, true, true);
}

TEST(MainView, AfterAnyResizeTheTabControlKeepsItsMarginAndThePagesFollow) {
    CKestrel kestrel({});
    CKestrelView& view = kestrel.View();
    CMainFrame& frame = kestrel.Frame();
    const QSize form = view.GetTemplateSize();
    const int m = view.GetTabs()->x();
    EXPECT_GT(m, 0);

    for (const QSize delta : {QSize(180, 120), QSize(-60, -40), QSize(-200, -150)}) {
        frame.resize(frame.size() + delta);
        QCoreApplication::processEvents();
        const QRect t = view.GetTabs()->geometry();
        // Below the form's size the view keeps the form's size and scrolls.
        EXPECT_GE(view.width(), form.width());
        EXPECT_GE(view.height(), form.height());
        EXPECT_EQ(t.left(), m);
        EXPECT_EQ(view.width() - (t.x() + t.width()), m) << delta.width();
        EXPECT_EQ(view.height() - (t.y() + t.height()), m) << delta.height();
        for (CFormWindow* pPage : {static_cast<CFormWindow*>(&view.GetFieldsPage()),
                                   static_cast<CFormWindow*>(&view.GetIndicesPage()),
                                   static_cast<CFormWindow*>(&view.GetDataPage())}) {
            EXPECT_EQ(pPage->size(), QSize(t.width() - 2 * m, t.height() - 8 * m));
        }
    }
}

// Another data source chosen: nothing of the first one's stays on show,
// greyed or not: the Data page's headings, rows and statement, the Fields
// page's rows, the table list; whether the new connection is made or fails.
TEST(MainView, ChoosingAnotherSourceForgetsWhatTheFirstOneShowed) {
    CSqliteSource first("View First", kTwoTables);
    CSqliteSource second("View Second", {"CREATE TABLE t_other (id INTEGER)"});
    const std::string bad = UniqueSourceName("View Gone");
    CKestrel kestrel({first.Describe(), second.Describe(), {bad, "Kestrel No Such Driver", {}}});
    CKestrelView& view = kestrel.View();
    for (const std::string& next : {second.name, bad}) {
        SCOPED_TRACE(next);
        CScriptedMessages messages;
        ASSERT_TRUE(Choose(kestrel.Sources(), first.name));
        ASSERT_TRUE(Choose(kestrel.Tables(), "t_alpha"));
        WaitListed(view.GetDataPage());
        ASSERT_EQ(view.GetDataPage().GetRowModel().GetRowCount(), 3);

        ASSERT_TRUE(Choose(kestrel.Sources(), next));
        EXPECT_EQ(view.GetDataPage().GetRowModel().columnCount(), 0);
        EXPECT_EQ(view.GetDataPage().GetRowModel().GetRowCount(), 0);
        EXPECT_EQ(GetWindowText(view.GetDataPage().GetDlgItem(IDC_SELECT)), "");
        EXPECT_EQ(view.GetFieldsPage().Item<CListCtrl>(IDC_FIELD_LIST)->GetItemCount(), 0);
        const std::vector<std::string> tables = Entries(kestrel.Tables());
        EXPECT_EQ(std::count(tables.begin(), tables.end(), "t_alpha"), 0);
    }
}
