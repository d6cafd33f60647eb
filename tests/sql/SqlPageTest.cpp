// The SQL page in the main window, on every engine: a script and its results,
// an error in the middle, Stop while the data source works (and the Data page
// lists meanwhile), transactions, the table list after CREATE and DROP, the
// history across a restart, and the script as the document.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <fstream>
#include <map>
#include <sstream>

#include "app/CKestrelDoc.h"
#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "data/CDataPage.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "sql/CSqlEditor.h"
#include "sql/CSqlPage.h"
#include "sql/CSqlResultGrid.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/WaitListed.h"

namespace kestrel::test {
namespace {

constexpr int kSqlTab = 3;

class SqlPage : public MainWindowTest {
protected:
    SqlPage() : MainWindowTest("SQL page", true) {}

    void SetUp() override {
        // No history of an earlier test.
        QFile::remove(ToQ(CSqlPage::HistoryPath()));
        MainWindowTest::SetUp();
    }

    CSqlPage& Page() { return View().GetSqlPage(); }
    void ShowPage() {
        View().GetTabs()->SetCurSel(kSqlTab);
        emit View().GetTabs()->selChange();
    }
    // Runs the whole script as Run does, and waits for its end.
    void RunScript(const std::string& script) {
        Page().SetText(script);
        Start([&] { Page().OnRun(); });
        WaitEnded();
    }
    void Start(const std::function<void()>& run) {
        run();
        ASSERT_TRUE(Page().IsRunning() || !Page().GetStatus().empty());
    }
    void WaitEnded(int nTimeoutMs = 30000) {
        if (Page().IsRunning()) {
            QSignalSpy ended(&Page(), &CSqlPage::runEnded);
            ASSERT_TRUE(ended.wait(nTimeoutMs)) << "the run did not end";
        }
    }
    // The Messages list: each row's result.
    std::vector<std::string> MessageResults() { return Column(Page().GetMessages(), 3); }
    static std::vector<std::string> Cells(const CSqlResultGrid& grid, int nColumn) {
        std::vector<std::string> cells;
        for (int r = 0; r < grid.GetModel().GetRowCount(); ++r) {
            bool bNull = false;
            const std::string_view cell = grid.GetModel().GetCellView(r, nColumn, &bNull);
            cells.push_back(bNull ? "NULL" : std::string(cell));
        }
        return cells;
    }
    // A statement that waits on the data source for a long time, and one of
    // a million rows, in the engine's own words.
    std::string LongStatement() const {
        switch (GetEngine()) {
            case Engine::PostgreSQL:
                return "SELECT pg_sleep(30)";
            case Engine::MariaDB:
                return "SELECT SLEEP(30)";
            case Engine::SQLite:
                break;
        }
        return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 300000000) "
               "SELECT count(*) FROM c";
    }
    std::string MillionRows() const {
        switch (GetEngine()) {
            case Engine::PostgreSQL:
                return "SELECT g, 'row ' || g AS label FROM generate_series(1, 1000000) g";
            case Engine::MariaDB:
                return "SELECT seq, CONCAT('row ', seq) AS label FROM seq_1_to_1000000";
            case Engine::SQLite:
                break;
        }
        return "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1000000) "
               "SELECT x, 'row ' || x AS label FROM c";
    }
};

// The fourth page: reached by its tab and Ctrl+Tab, usable once a data source
// is chosen, with no table chosen; the table's pages wait for a table.
TEST_P(SqlPage, AFourthPageThatNeedsNoTable) {
    ASSERT_EQ(View().GetTabs()->GetItemCount(), 4);
    EXPECT_EQ(View().GetTabs()->GetItemText(kSqlTab), "SQL");
    EXPECT_FALSE(View().GetTabs()->isEnabled());
    Connect();
    EXPECT_TRUE(View().GetTabs()->isEnabled());
    EXPECT_FALSE(View().GetFieldsPage().isEnabled());
    View().GetTabs()->SetCurSel(2);
    emit View().GetTabs()->selChange();
    View().OnNextTab(1);
    EXPECT_EQ(View().GetCurrentPage(), &Page());
    EXPECT_TRUE(Page().isEnabled());
    EXPECT_TRUE(View().GetHint().empty()) << View().GetHint();
    EXPECT_EQ(QApplication::focusWidget() == &Page().GetEditor() || !Frame().isActiveWindow(),
              true);
    // Every button and label shown has an access key of its own.
    std::map<QChar, QString> keys;
    QList<QWidget*> shown;
    for (QAbstractButton* pButton : View().findChildren<QAbstractButton*>()) {
        shown.append(pButton);
    }
    for (QLabel* pLabel : View().findChildren<QLabel*>()) {
        shown.append(pLabel);
    }
    for (QWidget* pWidget : shown) {
        const auto* pButton = qobject_cast<QAbstractButton*>(pWidget);
        const QString text =
            pButton != nullptr ? pButton->text() : qobject_cast<QLabel*>(pWidget)->text();
        const qsizetype amp = text.indexOf(u'&');
        if (!pWidget->isVisible() || amp < 0 || amp + 1 >= text.size()) {
            continue;
        }
        const auto [it, bNew] = keys.emplace(text[amp + 1].toLower(), text);
        EXPECT_TRUE(bNew) << FromQ(text) << " and " << FromQ(it->second);
    }
    EXPECT_GE(keys.size(), 10u);
    View().OnNextTab(1);
    EXPECT_EQ(View().GetCurrentPage(), &View().GetFieldsPage());
    View().OnNextTab(-1);
    EXPECT_EQ(View().GetCurrentPage(), &Page());
}

// A script of DDL, DML and SELECT with ';' in strings and comments (and on
// PostgreSQL in a function's body): every statement's result under the
// editor, the statement log has them, and the table list follows CREATE and DROP.
TEST_P(SqlPage, AScriptWithItsResultsAndTheTableListAfter) {
    Raw().Exec("CREATE TABLE keep (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    Raw().Exec("INSERT INTO keep VALUES (1, 'one')");
    Connect();
    ASSERT_TRUE(ChooseTable("keep"));
    ShowPage();
    const std::uint64_t nLogged = CStatementLog::Instance().GetLastSeq();
    std::string script =
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, body VARCHAR(40)); -- made here;\n"
        "INSERT INTO notes VALUES (1, 'a; b'), (2, NULL);\n"
        "/* counted; */ UPDATE notes SET body = 'c;d' WHERE id = 2;\n";
    if (GetEngine() == Engine::PostgreSQL) {
        script +=
            "CREATE FUNCTION shout(t text) RETURNS text AS $$ BEGIN RETURN upper(t) || ';'; "
            "END; $$ LANGUAGE plpgsql;\n"
            "SELECT id, shout(body) AS body FROM notes ORDER BY id;\n";
    } else {
        script += "SELECT id, body FROM notes ORDER BY id;\n";
    }
    script += "SELECT name FROM keep;";
    RunScript(script);

    const std::vector<CSqlResultGrid*> grids = Page().GetResults();
    ASSERT_EQ(grids.size(), 2u);
    // The first rows show; File > Export rows... exports them, not the Data page's.
    EXPECT_EQ(Page().CurrentResult(), grids[0]);
    EXPECT_TRUE(Frame().GetCommandAction(ID_FILE_EXPORT_ROWS)->isEnabled());
    Page().GetResultTabs().setCurrentIndex(0);  // Messages
    EXPECT_FALSE(Frame().GetCommandAction(ID_FILE_EXPORT_ROWS)->isEnabled());
    EXPECT_EQ(&View().CurrentList(), static_cast<const QTableView*>(&Page().GetMessages()));
    EXPECT_EQ(grids[0]->GetLine(), GetEngine() == Engine::PostgreSQL ? 5 : 4);
    EXPECT_EQ(Cells(*grids[0], 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Cells(*grids[0], 1), GetEngine() == Engine::PostgreSQL
                                       ? (std::vector<std::string>{"A; B;", "C;D;"})
                                       : (std::vector<std::string>{"a; b", "c;d"}));
    EXPECT_EQ(Cells(*grids[1], 0), (std::vector<std::string>{"one"}));
    const std::vector<std::string> results = MessageResults();
    ASSERT_GE(results.size(), 5u);
    EXPECT_EQ(results[0], "Done");
    EXPECT_EQ(results[1], "2 rows affected");
    EXPECT_EQ(results[2], "1 row affected");
    EXPECT_EQ(Column(Page().GetMessages(), 0)[1], "2");  // the INSERT's line
    EXPECT_NE(Page().GetStatus().find("statements run in"), std::string::npos)
        << Page().GetStatus();
    // The statement log shows them like every other statement.
    bool bLogged = false;
    for (const auto& pEntry : CStatementLog::Instance().EntriesAfter(nLogged)) {
        bLogged = bLogged || pEntry->strText == "INSERT INTO notes VALUES (1, 'a; b'), (2, NULL)";
    }
    EXPECT_TRUE(bLogged);

    // CREATE: the list has the new table, and the chosen one stays chosen.
    const std::vector<std::string> tables = Entries(Tables());
    EXPECT_NE(std::find(tables.begin(), tables.end(), "notes"), tables.end());
    EXPECT_EQ(ChosenTable(), "keep");
    // ALTER of the chosen table: its pages are read again.
    RunScript("ALTER TABLE keep ADD COLUMN note VARCHAR(10)");
    EXPECT_EQ(Column(Fields(), 0), (std::vector<std::string>{"id", "name", "note"}));
    // DROP of the chosen table: it is no longer listed, nor shown.
    RunScript("DROP TABLE notes; DROP TABLE keep");
    EXPECT_TRUE(Entries(Tables()).empty());
    EXPECT_FALSE(View().IsTableChosen());
    EXPECT_EQ(Fields().GetItemCount(), 0);
}

// An error stops the script and names the statement and its line; the
// results before it stay; no message box.
TEST_P(SqlPage, AnErrorInTheMiddle) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    Connect();
    ShowPage();
    CScriptedMessages messages;
    RunScript(
        "INSERT INTO t VALUES (1);\n"
        "SELECT a FROM t;\n"
        "\n"
        "INSERT INTO missing_table VALUES (2);\n"
        "INSERT INTO t VALUES (3);");
    EXPECT_EQ(messages.Count(), 0u);
    ASSERT_EQ(Page().GetResults().size(), 1u);
    EXPECT_EQ(Cells(*Page().GetResults()[0], 0), (std::vector<std::string>{"1"}));
    const std::vector<std::string> results = MessageResults();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0], "1 row affected");
    EXPECT_EQ(results[1], "1 row");
    EXPECT_EQ(results[2].rfind("Error: ", 0), 0u) << results[2];
    EXPECT_NE(results[2].find("missing_table"), std::string::npos) << results[2];
    EXPECT_EQ(Column(Page().GetMessages(), 0)[2], "4");
    EXPECT_NE(results[3].find("was not run"), std::string::npos) << results[3];
    EXPECT_EQ(Page().GetStatus().rfind("Statement 3 (line 4) failed: ", 0), 0u)
        << Page().GetStatus();
    EXPECT_EQ(FromQ(Page().GetEditor().textCursor().selectedText()),
              "INSERT INTO missing_table VALUES (2)");
    EXPECT_EQ(Raw().Count("t"), 1);
    // The history has each statement run, the failure too.
    ASSERT_EQ(Page().GetHistory().GetEntries().size(), 3u);
    EXPECT_TRUE(Page().GetHistory().GetEntries()[2].bFailed);
}

// Stop while the data source works on a long statement: the Data page lists
// meanwhile on its own connection, and Stop gives the page back at once.
TEST_P(SqlPage, StopALongStatementWhileTheDataPageLists) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    Raw().Exec("INSERT INTO t VALUES (1), (2), (3)");
    Connect();
    ASSERT_TRUE(ChooseTable("t"));
    ShowPage();
    Page().SetText(LongStatement());
    Page().OnRunStatement();
    ASSERT_TRUE(Page().IsRunning());
    QTest::qWait(300);
    // The Data page's own statement runs and lists while the SQL page's waits.
    CDataPage& data = View().GetDataPage();
    data.OnRefresh();
    WaitListed(data);
    EXPECT_EQ(data.GetRowModel().GetRowCount(), 3);
    EXPECT_TRUE(Page().IsRunning());

    const auto start = std::chrono::steady_clock::now();
    Page().OnStop();
    WaitEnded(5000);
    EXPECT_FALSE(Page().IsRunning());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The connection works on.
    RunScript("SELECT a FROM t WHERE a = 2");
    ASSERT_EQ(Page().GetResults().size(), 1u);
    EXPECT_EQ(Cells(*Page().GetResults()[0], 0), (std::vector<std::string>{"2"}));
}

// Stop during a listing of a million rows, the Data page listing meanwhile:
// the rows read so far stay.
TEST_P(SqlPage, StopDuringAMillionRows) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    Raw().Exec("INSERT INTO t VALUES (1), (2)");
    Connect();
    ASSERT_TRUE(ChooseTable("t"));
    ShowPage();
    Page().SetText(MillionRows());
    Page().OnRun();
    ASSERT_TRUE(Page().IsRunning());
    // The first rows show while the rest are read.
    const auto rowsShown = [&] {
        return Page().GetResults().empty() ? 0 : Page().GetResults()[0]->GetModel().GetRowCount();
    };
    WaitUntil([&] { return !Page().IsRunning() || rowsShown() > 0; });
    CDataPage& data = View().GetDataPage();
    data.OnRefresh();
    WaitListed(data);
    EXPECT_EQ(data.GetRowModel().GetRowCount(), 2);
    ASSERT_TRUE(Page().IsRunning()) << "the listing ended before Stop";
    const auto start = std::chrono::steady_clock::now();
    Page().OnStop();
    WaitEnded(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_GT(rowsShown(), 0);
    EXPECT_LT(rowsShown(), 1000000);
    EXPECT_NE(Page().GetStatus().find("Stopped"), std::string::npos) << Page().GetStatus();
    EXPECT_EQ(MessageResults().front().rfind("Stopped after ", 0), 0u) << MessageResults().front();
}

// Statements in a transaction: the mark shows until Commit or Rollback;
// rolled back, nothing changed; leaving with one open asks first.
TEST_P(SqlPage, ATransactionRolledBackLeavesNoChange) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    Connect();
    ShowPage();
    Page().GetTransactionSwitch().setChecked(true);
    RunScript("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)");
    EXPECT_TRUE(Page().IsTransactionOpen());
    EXPECT_FALSE(Page().GetTransactionMark().isHidden());
    Page().OnRollback();
    EXPECT_FALSE(Page().IsTransactionOpen());
    EXPECT_TRUE(Page().GetTransactionMark().isHidden());
    EXPECT_EQ(Raw().Count("t"), 0);

    // Leaving the data source asks: Cancel keeps it and the transaction.
    RunScript("INSERT INTO t VALUES (3)");
    ASSERT_TRUE(Page().IsTransactionOpen());
    CScriptedMessages messages;
    messages.Answer(MsgResult::Cancel);
    ASSERT_TRUE(Choose(m_pKestrel->Sources(), m_dsn));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().title, "Transaction open");
    EXPECT_EQ(messages.Last().buttons, MsgButtons::CommitRollbackCancel);
    EXPECT_TRUE(Page().IsTransactionOpen());
    EXPECT_TRUE(Page().IsConnected());
    // Closing the window asks too: Cancel keeps it open, Commit commits.
    messages.Answer(MsgResult::Cancel);
    Frame().close();
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_TRUE(Page().IsTransactionOpen());
    messages.Answer(MsgResult::Yes);
    m_pKestrel->Exit();
    EXPECT_EQ(messages.Count(), 3u);
    EXPECT_EQ(Raw().Count("t"), 1);
}

// A data source opened read-only is read-only on the SQL page's connection too.
TEST_P(SqlPage, AReadOnlyDataSourceRefusesChangesHereToo) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    View().Item<QCheckBox>(IDC_READ_ONLY)->setChecked(true);
    Connect();
    ASSERT_TRUE(View().GetDatabase().IsReadOnly());
    ShowPage();
    RunScript("SELECT COUNT(*) FROM t;\nINSERT INTO t VALUES (1)");
    ASSERT_TRUE(Page().GetConnection().IsReadOnly());
    ASSERT_EQ(Page().GetResults().size(), 1u);
    const std::vector<std::string> results = MessageResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].rfind("Error: ", 0), 0u) << results[1];
    EXPECT_EQ(Raw().Count("t"), 0);
}

// Connected through "..." with a connect string of a driver (no data-source
// name, the password in it): the SQL page connects without asking, and neither
// its history nor a printout names the connection by its string.
TEST_P(SqlPage, AConnectionWithoutANameShowsNoConnectString) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    {
        CScriptedPrompt prompt;
        prompt.AnswerSelect(Db().ConnectString());
        View().OnBrowseDataSource();
        ASSERT_TRUE(View().GetDatabase().IsOpen());
        EXPECT_EQ(prompt.m_nLoginCalls, 0);
    }
    ShowPage();
    RunScript("SELECT a FROM t");
    ASSERT_EQ(Page().GetResults().size(), 1u);
    ASSERT_EQ(Page().GetHistory().GetEntries().size(), 1u);
    const std::string source = Page().GetHistory().GetEntries()[0].strSource;
    EXPECT_FALSE(source.empty());
    EXPECT_EQ(source.find('='), std::string::npos) << source;
    const std::string title = FromQ(View().PrintHeader().strTitle);
    EXPECT_EQ(title.find("PWD"), std::string::npos) << title;
    EXPECT_EQ(title.find("Pwd"), std::string::npos) << title;
    if (!Password().empty()) {
        EXPECT_EQ(title.find(Password()), std::string::npos);
        std::ifstream file(CSqlPage::HistoryPath());
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_EQ(text.str().find(Password()), std::string::npos);
    }
}

KESTREL_INSTANTIATE_ENGINES(SqlPage);

// The history: kept across a restart in a file of the user's alone,
// searchable, reopened into the editor, stepped through with Ctrl+Up and
// Ctrl+Down, cleared.
class SqlPageSqlite : public SqlPage {};

TEST_P(SqlPageSqlite, TheHistoryAcrossARestart) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    Connect();
    ShowPage();
    RunScript("INSERT INTO t VALUES (7);\nSELECT a FROM t");
    struct stat info {};
    ASSERT_EQ(::stat(CSqlPage::HistoryPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    m_pKestrel->Exit();
    m_pKestrel.reset();
    m_pKestrel = std::make_unique<CKestrel>(
        std::vector<PrivateOdbcIni::Source>{EngineSource(m_dsn, Db(), true)});
    Connect();
    ShowPage();
    CListCtrl& list = Page().GetHistoryList();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetItemText(0, 4), "SELECT a FROM t");  // newest first
    EXPECT_EQ(list.GetItemText(1, 4), "INSERT INTO t VALUES (7)");
    EXPECT_EQ(list.GetItemText(0, 3), "1 row");
    EXPECT_EQ(list.GetItemText(0, 2), m_dsn);

    Page().GetHistorySearch().setText(QStringLiteral("insert"));
    EXPECT_TRUE(list.isRowHidden(0));
    EXPECT_FALSE(list.isRowHidden(1));
    list.SetItemSelected(1, true);
    Page().OnOpenHistoryEntry();
    EXPECT_EQ(Page().GetText(), "INSERT INTO t VALUES (7)");

    // Ctrl+Up and Ctrl+Down in the editor; past the newest, the text before.
    Page().SetText("SELECT 42");
    CSqlEditor& editor = Page().GetEditor();
    QTest::keyClick(&editor, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Page().GetText(), "SELECT a FROM t");
    QTest::keyClick(&editor, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Page().GetText(), "INSERT INTO t VALUES (7)");
    QTest::keyClick(&editor, Qt::Key_Up, Qt::ControlModifier);  // the oldest stays
    EXPECT_EQ(Page().GetText(), "INSERT INTO t VALUES (7)");
    QTest::keyClick(&editor, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&editor, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Page().GetText(), "SELECT 42");

    CScriptedMessages messages;
    messages.Answer(MsgResult::Yes);
    Page().OnClearHistory();
    EXPECT_EQ(list.GetItemCount(), 0);
    CSqlHistory written(CSqlPage::HistoryPath());
    ASSERT_TRUE(written.Load());
    EXPECT_TRUE(written.GetEntries().empty());
}

// The document is the page's script: Save writes it, Open reads it, the
// recent files list it, and a changed script asks before it is replaced.
TEST_P(SqlPageSqlite, TheScriptIsTheDocument) {
    CTempFolder folder;
    const std::string path = folder.File("report.sql");
    Connect();
    ShowPage();
    Page().GetEditor().setPlainText(QStringLiteral("SELECT 1;\n"));
    Page().SetModified(true);

    CModalScript script;
    script.Then([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        files.selectFile(ToQ(path));
        dialog.accept();
        return int(QDialog::Accepted);
    });
    Frame().GetCommandAction(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(script.Runs(), 1u);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "SELECT 1;\n");
    EXPECT_FALSE(Page().IsModified());

    // Changed: New asks; Cancel keeps the script, No lets it go.
    Page().GetEditor().appendPlainText(QStringLiteral("SELECT 2;"));
    EXPECT_TRUE(Page().IsModified());
    CScriptedMessages messages;
    messages.Answer(MsgResult::Cancel);
    Frame().GetCommandAction(ID_FILE_NEW)->trigger();
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_NE(Page().GetText().find("SELECT 2"), std::string::npos);
    messages.Answer(MsgResult::No);
    Frame().GetCommandAction(ID_FILE_NEW)->trigger();
    EXPECT_EQ(Page().GetText(), "");
    EXPECT_TRUE(m_pKestrel->App().GetDocument()->GetPathName().empty());
    // The data source stays chosen for the new script.
    EXPECT_TRUE(Page().isEnabled());

    // Open through the recent files: the script is read into the editor.
    m_pKestrel->App().AddToRecentFileList(path);
    QMenu* pFile = nullptr;
    for (QAction* pPopup : Frame().menuBar()->actions()) {
        if (pPopup->text() == QStringLiteral("&File")) {
            pFile = pPopup->menu();
        }
    }
    ASSERT_NE(pFile, nullptr);
    emit pFile->aboutToShow();
    const std::vector<QAction*> recent = Frame().GetRecentFileActions();
    ASSERT_FALSE(recent.empty());
    EXPECT_TRUE(recent.front()->text().endsWith(ToQ(path)));
    recent.front()->trigger();
    EXPECT_EQ(Page().GetText(), "SELECT 1;\n");
    EXPECT_FALSE(Page().IsModified());
    EXPECT_EQ(m_pKestrel->App().GetDocument()->GetPathName(), path);

    // A file that holds no text is not opened.
    {
        std::ofstream binary(folder.File("data.bin"), std::ios::binary);
        binary.write("\x00\x01\x02", 3);
    }
    EXPECT_FALSE(m_pKestrel->App().OpenDocumentFile(folder.File("data.bin")));
    EXPECT_EQ(Page().GetText(), "SELECT 1;\n");
}

// Ctrl+Enter runs the statement at the cursor; Ctrl+Shift+Enter the
// selection, else the whole script.
TEST_P(SqlPageSqlite, TheKeysThatRun) {
    Connect();
    ShowPage();
    CSqlEditor& editor = Page().GetEditor();
    Page().SetText("SELECT 1 AS a;\nSELECT 2 AS b;\nSELECT 3 AS c");
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(static_cast<int>(editor.toPlainText().indexOf(QStringLiteral("2 AS"))));
    editor.setTextCursor(cursor);
    const auto resultNames = [&] {
        std::vector<std::string> names;
        for (const CSqlResultGrid* pGrid : Page().GetResults()) {
            names.push_back(pGrid->GetModel().GetColumns().front().strName);
        }
        return names;
    };
    QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier);
    WaitEnded();
    EXPECT_EQ(resultNames(), std::vector<std::string>{"b"});
    EXPECT_EQ(Column(Page().GetMessages(), 0), std::vector<std::string>{"2"});  // its line

    QTest::keyClick(&editor, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    WaitEnded();
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"a", "b", "c"}));

    cursor.setPosition(static_cast<int>(editor.toPlainText().indexOf(QStringLiteral("SELECT 2"))));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier);
    WaitEnded();
    EXPECT_EQ(resultNames(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(Column(Page().GetMessages(), 0), (std::vector<std::string>{"2", "3"}));
}

// What the page leaves behind as a user goes on: the table list after a CREATE
// keeps the table on show (and Read-only reopens that one), completion has the
// columns once the page's connection is there, and leaving while a statement
// runs cancels it rather than giving up on it.
TEST_P(SqlPageSqlite, WhatTheWindowShowsAfterARun) {
    Raw().Exec("CREATE TABLE qq (x INTEGER)");
    Raw().Exec("CREATE TABLE zz (colname_unique_xyz INTEGER)");
    Connect();
    ASSERT_TRUE(ChooseTable("qq"));
    ShowPage();
    RunScript("CREATE TABLE aa (x INTEGER)");
    EXPECT_EQ(ChosenTable(), "qq");
    auto* pReadOnly = View().Item<QCheckBox>(IDC_READ_ONLY);
    pReadOnly->setChecked(true);
    View().OnReadOnlyChanged();
    EXPECT_EQ(ChosenTable(), "qq");
    pReadOnly->setChecked(false);
    View().OnReadOnlyChanged();

    ShowPage();
    RunScript("SELECT 1");
    QAbstractItemModel* pModel = Page().GetEditor().GetCompleter()->model();
    ASSERT_TRUE(WaitUntil([&] {
        for (int i = 0; i < pModel->rowCount(); ++i) {
            if (pModel->index(i, 0).data().toString() == "colname_unique_xyz") {
                return true;
            }
        }
        return false;
    }));

    Page().SetText(LongStatement());
    Page().OnRun();
    ASSERT_TRUE(WaitUntil([&] { return Page().IsRunning(); }));
    EXPECT_TRUE(View().CanClose());
    for (const std::string& message : MessageResults()) {
        EXPECT_EQ(message.find("Stopped waiting"), std::string::npos) << message;
    }
}

KESTREL_INSTANTIATE_SQLITE(SqlPageSqlite);

}  // namespace
}  // namespace kestrel::test
