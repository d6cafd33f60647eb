// What users of a database tool reach for, in the main window as the user
// drives it, on every engine: the statement log (what was sent, in order,
// with its results, never a password), the pages from the keyboard (tabs,
// F5, the Delete key), the table list after Create and Delete table, the
// data source's own type names on the Fields page, printing the Data tab
// (pages with headings, to a PDF file and in the preview; a long list with
// progress and Cancel) and exporting its rows onto a full disk.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "app/CStatementLogWnd.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CListPrinter.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CPreviewPages.h"
#include "framework/ui/CPrintPreviewDlg.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/ListPrinting.h"
#include "framework/ui/QtText.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"
#include "schema/CCreateTableDlg.h"
#include "sql/CSqlEditor.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/FileFaults.h"
#include "tests/common/FullFileSystem.h"
#include "tests/common/ScopedPolicy.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UserCommands : public MainWindowTest {
protected:
    // The server's data sources store the user but not the password: it is
    // typed at the login prompt.
    UserCommands() : MainWindowTest("Commands", false) {}

    // The window active and shown, so that its keys reach it as the user types them.
    void Activate() {
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    }
    // The shown name of a type of the data source with the SQL type given.
    std::string TypeOf(SQLSMALLINT nSQLType) {
        const auto& types = View().GetDatabase().GetTypeList().GetTypes();
        const auto it = std::find_if(types.begin(), types.end(), [&](const CTypeInfo& type) {
            return type.m_nDataType == nSQLType;
        });
        return it != types.end() ? it->m_strLocalTypeName : std::string();
    }
    // Runs Create table with the fields given (name, SQL type) and OK.
    void CreateTable(const std::string& name,
                     const std::vector<std::pair<std::string, SQLSMALLINT>>& fields) {
        CModalScript script;
        script.Then([&](QDialog& d) {
            auto& dlg = dynamic_cast<CCreateTableDlg&>(d);
            for (const auto& [field, nType] : fields) {
                SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), field);
                EXPECT_TRUE(Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), TypeOf(nType)));
                if (!GetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE)).empty() ||
                    dlg.GetDlgItem(IDC_FIELD_SIZE)->isVisible()) {
                    SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), "20");
                }
                dlg.Item<QPushButton>(IDC_ADD)->click();
            }
            SetWindowText(dlg.GetDlgItem(IDC_TABLE_NAME), name);
            EXPECT_TRUE(CModalScript::Press(d, IDOK));
            return IDOK;
        });
        View().Item<QPushButton>(IDC_CREATE_TABLE)->click();
        EXPECT_EQ(script.Runs(), 1u);
    }
};

class UserCommandsSQLite : public UserCommands {};

// The entries recorded after nAfter.
std::vector<std::shared_ptr<const CLogEntry>> LoggedAfter(std::uint64_t nAfter) {
    return CStatementLog::Instance().EntriesAfter(nAfter);
}

// The position of the first entry from nFrom on whose text begins with
// `start`; fails the test when there is none.
std::size_t FindEntry(const std::vector<std::shared_ptr<const CLogEntry>>& entries,
                      const std::string& start, std::size_t nFrom) {
    for (std::size_t i = nFrom; i < entries.size(); ++i) {
        if (entries[i]->strText.rfind(start, 0) == 0) {
            return i;
        }
    }
    ADD_FAILURE() << "nothing logged that begins with " << start;
    return entries.size();
}

}  // namespace

// Delete record and Create table, as the log tells them: every statement and
// catalog call in the order sent, each with its result; a statement the data
// source refuses with its message. The window shows the same and copies it;
// nothing in the log holds the password typed at the login.
TEST_P(UserCommands, TheStatementLogHoldsWhatWasSentInOrderWithNoPassword) {
    Raw().Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    Raw().Exec("INSERT INTO items VALUES (1, 'one')");
    Raw().Exec("INSERT INTO items VALUES (2, 'two')");
    const std::uint64_t nStart = CStatementLog::Instance().GetLastSeq();
    Connect();
    ASSERT_TRUE(ChooseTable("items"));
    ASSERT_EQ(DataRows(), 2);
    CScriptedMessages messages;

    // Delete record of the second row.
    std::uint64_t nBefore = CStatementLog::Instance().GetLastSeq();
    View().GetDataPage().GetRowList().SetRowSelected(1, true);
    messages.Answer(MsgResult::Yes);
    View().GetDataPage().Item<QPushButton>(IDC_DELETE)->click();
    ASSERT_EQ(DataRows(), 1);
    {
        const auto entries = LoggedAfter(nBefore);
        const std::string items = ListedSql("items");
        const std::size_t key = FindEntry(entries, "SQLPrimaryKeys(", 0);
        const std::size_t count = FindEntry(entries, "select count(*) from " + items, key);
        const std::size_t del = FindEntry(entries, "DELETE FROM " + items, count);
        const std::size_t commit = FindEntry(entries, "SQLEndTran(SQL_COMMIT)", del);
        const std::size_t list = FindEntry(entries, "SELECT * FROM " + items, commit);
        ASSERT_LT(list, entries.size());
        EXPECT_EQ(entries[key]->strResult, "1 row");
        EXPECT_EQ(entries[count]->strText, "select count(*) from " + items + "  where id = ?");
        EXPECT_EQ(entries[count]->strResult, "value read");
        EXPECT_EQ(entries[del]->strResult, "1 row affected");
        EXPECT_EQ(entries[commit]->strResult, "done");
        EXPECT_EQ(entries[list]->strResult, "2 columns");
        for (const auto& pEntry : entries) {
            EXPECT_FALSE(pEntry->bFailed) << pEntry->strText << ": " << pEntry->strResult;
            EXPECT_GE(pEntry->duration.count(), 0);
        }
    }

    // Create table: the statement, the table list, and the new table chosen.
    nBefore = CStatementLog::Instance().GetLastSeq();
    CreateTable("NewItems", {{"code", SQL_INTEGER}});
    {
        const auto entries = LoggedAfter(nBefore);
        const std::size_t create = FindEntry(entries, "CREATE TABLE NewItems( code ", 0);
        const std::size_t tables = FindEntry(entries, "SQLTables(NULL, NULL, NULL, NULL)", create);
        const std::size_t columns = FindEntry(entries, "SQLColumns(", tables);
        ASSERT_LT(columns, entries.size());
        EXPECT_FALSE(entries[create]->bFailed);
        EXPECT_TRUE(entries[tables]->strResult.find(" tables") != std::string::npos)
            << entries[tables]->strResult;
        QString text = ToQ(entries[columns]->strText);
        EXPECT_TRUE(text.contains(QStringLiteral("'NewItems'"), Qt::CaseInsensitive))
            << FromQ(text);
    }

    // A statement the data source refuses: logged with the driver's message.
    nBefore = CStatementLog::Instance().GetLastSeq();
    SetWindowText(View().GetDataPage().GetDlgItem(IDC_SELECT), "SELECT nothing_here FROM items");
    View().GetDataPage().Item<QPushButton>(IDC_APPLY)->click();
    WaitListed(View().GetDataPage());
    {
        const auto entries = LoggedAfter(nBefore);
        const std::size_t refused = FindEntry(entries, "SELECT nothing_here FROM items", 0);
        ASSERT_LT(refused, entries.size());
        EXPECT_TRUE(entries[refused]->bFailed);
        EXPECT_NE(entries[refused]->strResult.find("nothing_here"), std::string::npos)
            << entries[refused]->strResult;
    }

    // View > Statement log: the same entries, newest last; Copy all.
    Frame().GetCommandAction(ID_VIEW_STATEMENT_LOG)->trigger();
    CStatementLogWnd* pLog = Frame().GetStatementLogWindow();
    ASSERT_NE(pLog, nullptr);
    EXPECT_TRUE(pLog->isVisible());
    pLog->Refresh();
    const CStatementLogModel& model = pLog->GetModel();
    const auto all = CStatementLog::Instance().EntriesAfter(0);
    ASSERT_EQ(model.rowCount(), static_cast<int>(all.size()));
    EXPECT_EQ(model.GetEntry(model.rowCount() - 1).nSeq, all.back()->nSeq);
    EXPECT_EQ(
        model.data(model.index(model.rowCount() - 1, CStatementLogModel::colStatement)).toString(),
        ToQ(all.back()->strText));
    pLog->OnCopyAll();
    const std::string copied = FromQ(QApplication::clipboard()->text());
    EXPECT_EQ(copied.rfind("Time\tDuration\tStatement\tResult\n", 0), 0u);
    EXPECT_NE(copied.find("DELETE FROM "), std::string::npos);

    // Never the password, in the log or what it copies.
    const std::string password = Password();
    for (const auto& pEntry : LoggedAfter(nStart)) {
        for (const std::string* pText : {&pEntry->strText, &pEntry->strResult}) {
            EXPECT_FALSE(!password.empty() && pText->find(password) != std::string::npos);
            EXPECT_FALSE(StartsWithNoCase(*pText, "DRIVER=") ||
                         pText->find("PWD=") != std::string::npos ||
                         pText->find("Pwd=") != std::string::npos)
                << *pText;
        }
    }
    EXPECT_TRUE(password.empty() || copied.find(password) == std::string::npos);
}

// The pages from the keyboard: Tab reaches the tabs; Ctrl+Tab, Ctrl+PgDown,
// Ctrl+Shift+Tab and Ctrl+PgUp go round them; F5 lists the page again; the
// Delete key in the rows deletes the highlighted row after the question.
TEST_P(UserCommands, ThePagesFromTheKeyboard) {
    Raw().Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    Raw().Exec("INSERT INTO items VALUES (1, 'one')");
    Connect();
    ASSERT_TRUE(ChooseTable("items"));
    Activate();
    CTabCtrl& tabs = *View().GetTabs();

    // Tab from Empty reaches the tab bar; the arrow keys change the page there.
    QWidget* pEmpty = View().GetDlgItem(IDC_EMPTY_TABLE);
    pEmpty->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tabs.GetTabBar());
    QTest::keyClick(tabs.GetTabBar(), Qt::Key_Right);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_TRUE(View().GetIndicesPage().isVisible());

    // Ctrl+Tab and friends, wherever the focus is in the window (the SQL
    // page's editor too, which takes the focus on its page).
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int nTab;
    } keys[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 3},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 3},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
        {Qt::Key_PageDown, Qt::ControlModifier, 1},
    };
    View().GetIndicesPage().Item<CListCtrl>(IDC_INDEX_LIST)->setFocus();
    for (const auto& k : keys) {
        SCOPED_TRACE(k.nTab);
        QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
        EXPECT_EQ(tabs.GetCurSel(), k.nTab);
        CFormWindow* pages[] = {&View().GetFieldsPage(), &View().GetIndicesPage(),
                                &View().GetDataPage(), &View().GetSqlPage()};
        EXPECT_TRUE(pages[k.nTab]->isVisible());
        EXPECT_EQ(View().GetCurrentPage(), pages[k.nTab]);
        if (k.nTab == 3) {
            EXPECT_EQ(QApplication::focusWidget(),
                      static_cast<QWidget*>(&View().GetSqlPage().GetEditor()));
        }
    }

    // F5 on the Data page lists the rows again; on the Fields page, the fields.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(tabs.GetCurSel(), 2);
    EXPECT_EQ(QApplication::focusWidget(), &View().GetDataPage().GetRowList());
    Raw().Exec("INSERT INTO items VALUES (2, 'two')");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(DataRows(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(tabs.GetCurSel(), 0);
    Raw().Exec("ALTER TABLE items ADD note INTEGER");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    EXPECT_EQ(Column(Fields(), 0), (std::vector<std::string>{"id", "name", "note"}));

    // The Delete key in the rows: the question, then the row is gone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    ASSERT_EQ(tabs.GetCurSel(), 2);
    ASSERT_EQ(DataRows(), 2);
    CRowListView& rows = View().GetDataPage().GetRowList();
    rows.setFocus();
    rows.SetRowSelected(0, true);
    CScriptedMessages messages;
    messages.Answer(MsgResult::Yes);
    QTest::keyClick(&rows, Qt::Key_Delete);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().title, "Confirmation");
    EXPECT_EQ(DataRows(), 1);
    EXPECT_EQ(Raw().Query("SELECT id FROM items"), (Rows{{"2"}}));
    // Without a highlighted row the key does nothing.
    rows.clearSelection();
    QTest::keyClick(&rows, Qt::Key_Delete);
    EXPECT_EQ(messages.Count(), 1u);
}

// Delete record as a user does it in the window, answering slowly: the row
// of a table keyed by a unique index over an integer and a text column goes
// alone, after the one question; then ids 4, 3, 6 and 2 highlighted go
// together after one question naming how many. A victim table alike stays.
TEST_P(UserCommands, DeleteRecordTakesTheWholeIndexAndEveryHighlightedRow) {
    const std::string text = GetEngine() == Engine::MariaDB ? "LONGTEXT" : "TEXT";
    for (const char* table : {"uniq", "victim"}) {
        Raw().Exec(std::string("CREATE TABLE ") + table + " (a INTEGER NOT NULL, b " + text +
                   " NOT NULL, c " + text + ")");
        Raw().Exec(std::string("INSERT INTO ") + table +
                   " VALUES (1, 'p', 'same'), (1, 'q', 'same'), (2, 'p', 'other')");
    }
    Raw().Exec("CREATE UNIQUE INDEX uniq_ab ON uniq (a, b)");
    Raw().Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    for (int i = 1; i <= 6; ++i) {
        Raw().Exec("INSERT INTO items VALUES (" + std::to_string(i) + ", 'n" + std::to_string(i) +
                   "')");
    }
    Connect();
    Activate();
    CScriptedMessages messages;
    // The user reads the question longer than the progress window waits.
    const auto slowly = [](MsgResult answer) {
        return [answer] {
            QTest::qWait(700);
            return answer;
        };
    };
    CRowListView& rows = View().GetDataPage().GetRowList();
    const auto rowWith = [&](int nColumn, const std::string& value) {
        DataRows();
        const CRowModel& model = View().GetDataPage().GetRowModel();
        for (int r = 0; r < model.GetRowCount(); ++r) {
            if (model.GetCellText(r, nColumn) == value) {
                return r;
            }
        }
        ADD_FAILURE() << "no row with " << value;
        return 0;
    };

    ASSERT_TRUE(ChooseTable("uniq"));
    View().GetTabs()->SetCurSel(2);
    emit View().GetTabs()->selChange();
    rows.setFocus();
    rows.SetRowSelected(rowWith(1, "q"), true);
    messages.Answer(slowly(MsgResult::Yes));
    QTest::keyClick(&rows, Qt::Key_Delete);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, "Are you sure you want to delete the higlighted record?");
    EXPECT_EQ(Raw().Query("SELECT a, b FROM uniq ORDER BY a, b"), (Rows{{"1", "p"}, {"2", "p"}}));
    EXPECT_EQ(DataRows(), 2);
    EXPECT_EQ(Raw().Count("victim"), 3);

    ASSERT_TRUE(ChooseTable("items"));
    rows.setFocus();
    for (const char* id : {"4", "3", "6", "2"}) {
        rows.SetRowSelected(rowWith(0, id), true);
    }
    messages.Answer(slowly(MsgResult::Yes));
    QTest::keyClick(&rows, Qt::Key_Delete);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Last().text, "Are you sure you want to delete the 4 highlighted records?");
    EXPECT_TRUE(messages.Last().lastButtonDefault);
    EXPECT_EQ(Raw().Query("SELECT id FROM items ORDER BY id"), (Rows{{"1"}, {"5"}}));
    EXPECT_EQ(DataRows(), 2);
    EXPECT_EQ(messages.Unanswered(), 0u);
}

// After Create table the list is read again and the new table chosen (as the
// data source named it); after Delete table the list is read again. The
// Fields page names date and time types as the data source does.
TEST_P(UserCommands, TheTableListAfterCreateAndDeleteAndTheTypesNamed) {
    Raw().Exec("CREATE TABLE old_one (id INTEGER)");
    Connect();
    ASSERT_EQ(Entries(Tables()), (std::vector<std::string>{"old_one"}));

    CreateTable("NewItems", {{"code", SQL_INTEGER}, {"label", SQL_VARCHAR}});
    ASSERT_EQ(Entries(Tables()).size(), 2u);
    EXPECT_TRUE(EqualsNoCase(ChosenTable(), "NewItems")) << ChosenTable();
    EXPECT_TRUE(View().GetTabs()->isEnabled());
    EXPECT_EQ(Column(Fields(), 0), (std::vector<std::string>{"code", "label"}));

    CScriptedMessages messages;
    messages.Answer(MsgResult::Yes);
    View().Item<QPushButton>(IDC_DELETE)->click();
    EXPECT_EQ(Entries(Tables()), (std::vector<std::string>{"old_one"}));
    EXPECT_EQ(Tables().GetCurSel(), -1);

    // Date and time columns: the data source's own type names, not "Unknown".
    const std::string timestamp = GetEngine() == Engine::MariaDB ? "DATETIME" : "TIMESTAMP";
    Raw().Exec("CREATE TABLE times (d DATE, t TIME, ts " + timestamp + ", n INTEGER)");
    View().OnViewRefresh();  // no table chosen: F5 reads the table list again
    ASSERT_TRUE(ChooseTable("times"));
    const std::vector<std::string> types = Column(Fields(), 1);
    ASSERT_EQ(types.size(), 4u);
    EXPECT_TRUE(StartsWithNoCase(types[0], "date")) << types[0];
    EXPECT_TRUE(StartsWithNoCase(types[1], "time")) << types[1];
    EXPECT_TRUE(StartsWithNoCase(types[2], timestamp)) << types[2];
    EXPECT_EQ(types[3], "INTEGER");
    EXPECT_EQ(Column(Fields(), 2), (std::vector<std::string>(4, "N/A")));
}

// Print and Print preview of the Data tab: a table that takes three pages
// prints three pages, each with the headings; the preview shows them.
// What the about box promises: with the SQLite ODBC driver a database is made
// here, by connecting ("...") to a file that does not exist yet, and filled
// with Create table.
TEST_P(UserCommandsSQLite, TheAboutBoxsPromiseANewSQLiteDatabaseHolds) {
    CModalScript about;
    about.Then([](QDialog& d) {
        bool bPromised = false;
        for (const QLabel* pLabel : d.findChildren<QLabel*>()) {
            bPromised = bPromised || pLabel->text().contains(QStringLiteral(
                                         "If you have the SQLite ODBC driver, you can create "
                                         "databases with this program as well."));
            EXPECT_FALSE(pLabel->text().contains(QStringLiteral("Access")))
                << FromQ(pLabel->text());
        }
        EXPECT_TRUE(bPromised);
        return IDOK;
    });
    Frame().GetCommandAction(ID_APP_ABOUT)->trigger();
    EXPECT_EQ(about.Runs(), 1u);

    CTempFolder folder;
    const std::string file = folder.File("made here.db");
    ASSERT_FALSE(QFile::exists(ToQ(file)));
    CScriptedPrompt prompt;
    // As the prompt's Driver page answers for a file that is not there.
    prompt.AnswerSelect("DRIVER={SQLite3};Database=" + file + ";NoCreat=0;");
    View().Item<QPushButton>(IDC_BROWSE)->click();
    ASSERT_TRUE(View().GetDatabase().IsOpen());
    EXPECT_TRUE(QFile::exists(ToQ(file)));
    EXPECT_EQ(Tables().GetCount(), 0);
    CreateTable("first", {{"id", SQL_INTEGER}});
    EXPECT_EQ(ChosenTable(), "first");
    RawConnection made("DRIVER={SQLite3};Database=" + file + ";");
    EXPECT_EQ(made.Count("first"), 0);
}

TEST_P(UserCommandsSQLite, PrintingTheDataTabGivesPagesWithHeadings) {
    Raw().Exec("CREATE TABLE lines (id INTEGER PRIMARY KEY, text VARCHAR(40))");
    std::string insert = "INSERT INTO lines VALUES ";
    for (int i = 1; i <= 300; ++i) {
        insert += (i > 1 ? ", (" : "(") + std::to_string(i) + ", 'line " + std::to_string(i) + "')";
    }
    Raw().Exec(insert);
    Connect();
    ASSERT_TRUE(ChooseTable("lines"));
    View().GetTabs()->SetCurSel(2);
    emit View().GetTabs()->selChange();
    ASSERT_EQ(DataRows(), 300);

    CTempFolder folder;
    const QString pdf = ToQ(folder.File("lines.pdf"));
    QPrinter& printer = *CKestrelApp::GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(96);

    // As many rows as make two pages and a half.
    CListPrinter probe(View().GetDataPage().GetRowList(), View().PrintHeader());
    probe.Layout(printer);
    const int nPerPage = probe.GetPageRows(0).second;
    ASSERT_GT(nPerPage, 10);
    ASSERT_LT(nPerPage * 2 + nPerPage / 2, 300);
    Raw().Exec("DELETE FROM lines WHERE id > " + std::to_string(nPerPage * 2 + nPerPage / 2));
    View().OnViewRefresh();
    ASSERT_EQ(DataRows(), nPerPage * 2 + nPerPage / 2);

    // File > Print to the PDF file: three pages.
    {
        CModalScript script;
        script.Then([](QDialog& d) {
            EXPECT_NE(qobject_cast<QPrintDialog*>(&d), nullptr);
            return int(QDialog::Accepted);
        });
        Frame().GetCommandAction(ID_FILE_PRINT)->trigger();
        EXPECT_EQ(script.Runs(), 1u);
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(
        QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))),
        3)
        << "pages in the PDF file";

    // Each page drawn as the printer draws it: not blank, the headings on
    // their band, the header with the data source and table.
    CListPrinter pages(View().GetDataPage().GetRowList(), View().PrintHeader());
    QImage image(printer.width(), printer.height(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(96 / 0.0254));
    image.setDotsPerMeterY(qRound(96 / 0.0254));
    ASSERT_EQ(pages.Layout(image), 3);
    EXPECT_TRUE(View().PrintHeader().strTitle.contains(ToQ(m_dsn)));
    EXPECT_TRUE(View().PrintHeader().strTitle.contains(QStringLiteral("Table: lines")));
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        image.fill(Qt::white);
        QPainter painter(&image);
        pages.PrintPage(painter, p);
        painter.end();
        int nDark = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                nDark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        EXPECT_GT(nDark, 1000) << "a blank page";
        const int band = pages.GetHeadingTop() + pages.GetHeadingHeight() / 2;
        EXPECT_EQ(qGray(image.pixel(2, pages.GetHeadingTop() + 2)),
                  qGray(QColor(228, 228, 228).rgb()));
        int nHeadingText = 0;
        for (int x = 0; x < image.width() / 2; ++x) {
            nHeadingText += qGray(image.pixel(x, band)) < 128 ? 1 : 0;
        }
        EXPECT_GT(nHeadingText, 2) << "the headings' text";
    }

    // Print preview: the same three pages.
    {
        CModalScript script;
        int nPreviewPages = -1;
        script.Then([&](QDialog& d) {
            auto& preview = dynamic_cast<CPrintPreviewDlg&>(d);
            EXPECT_TRUE(WaitUntil([&] { return preview.IsLaidOut(); }));
            nPreviewPages = preview.GetPageCount();
            return int(QDialog::Rejected);
        });
        Frame().GetCommandAction(ID_FILE_PRINT_PREVIEW)->trigger();
        EXPECT_EQ(nPreviewPages, 3);
    }
}

// A long list printed and previewed: after the question (answered as slowly
// as a user does), the pages are laid out and printed with progress and
// Cancel; the preview lays them out while it shows how far it is, keeps only
// the pages in view, and remembers how many pages it showed side by side.
TEST_P(UserCommandsSQLite, ALongListPrintsAndPreviewsWithProgressAndCancel) {
    Raw().Exec("CREATE TABLE many (id INTEGER PRIMARY KEY, text VARCHAR(40))");
    Raw().Exec(
        "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < 12000) "
        "INSERT INTO many SELECT x, 'line ' || x FROM g");
    Connect();
    ASSERT_TRUE(ChooseTable("many"));
    View().GetTabs()->SetCurSel(2);
    emit View().GetTabs()->selChange();
    ASSERT_EQ(DataRows(), 12000);
    CTempFolder folder;
    QPrinter& printer = *CKestrelApp::GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(96);
    CListPrinter probe(View().GetDataPage().GetRowList(), View().PrintHeader());
    const int nPages = probe.Layout(printer);
    ASSERT_GT(nPages, 200);
    const auto slowYes = [] {
        QTest::qWait(600);
        return MsgResult::Yes;
    };

    // Print, cancelled while its pages print: the run is aborted.
    const QString cancelled = ToQ(folder.File("cancelled.pdf"));
    printer.setOutputFileName(cancelled);
    {
        int nUpdates = 0;
        QString lastText;
        ScopedPolicy<CPrintProgressPolicy, &SetPrintProgressPolicy> policy(
            {std::chrono::milliseconds(0), [&](QProgressDialog& progress) {
                 ++nUpdates;
                 EXPECT_TRUE(progress.isVisible());
                 lastText = progress.labelText();
                 if (lastText.startsWith(QStringLiteral("Printing page "))) {
                     QTest::mouseClick(progress.findChild<QPushButton*>(), Qt::LeftButton);
                 }
             }});
        CScriptedMessages messages;
        messages.Answer(slowYes);
        CModalScript script;
        script.Then([](QDialog&) { return int(QDialog::Accepted); });
        Frame().GetCommandAction(ID_FILE_PRINT)->trigger();
        EXPECT_EQ(messages.Count(), 1u);  // the question, no error
        EXPECT_GT(nUpdates, 2);
        // Laid out with progress first, then cancelled at the first pages.
        EXPECT_TRUE(lastText.startsWith(QStringLiteral("Printing page ")))
            << lastText.toStdString();
        EXPECT_FALSE(lastText.startsWith(QStringLiteral("Printing page %1 ").arg(nPages)));
        // Nothing of the file is left.
        EXPECT_TRUE(QDir(ToQ(folder.Path())).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_EQ(printer.outputFileName(), cancelled);
    }

    // Printed whole: every page in the PDF file.
    const QString pdf = ToQ(folder.File("many.pdf"));
    printer.setOutputFileName(pdf);
    {
        CScriptedMessages messages;
        messages.Answer(slowYes);
        CModalScript script;
        script.Then([](QDialog&) { return int(QDialog::Accepted); });
        Frame().GetCommandAction(ID_FILE_PRINT)->trigger();
        EXPECT_EQ(messages.Count(), 1u);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(file.readAll())
                      .count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))),
                  nPages);
    }

    // The preview: progress while laid out, then the pages; two side by side is remembered.
    {
        CScriptedMessages messages;
        messages.Answer(slowYes);
        CModalScript script;
        script.Then([&](QDialog& d) {
            auto& preview = dynamic_cast<CPrintPreviewDlg&>(d);
            EXPECT_TRUE(WaitUntil([&] { return preview.GetLayoutProgress().isVisible(); }));
            EXPECT_FALSE(preview.IsLaidOut());
            EXPECT_TRUE(WaitUntil([&] { return preview.IsLaidOut(); }));
            EXPECT_EQ(preview.GetPageCount(), nPages);
            preview.GetPages().GoToPage(nPages - 1);
            QApplication::processEvents();
            EXPECT_LE(preview.GetPages().GetHeldImages(), 8);
            preview.SetPagesSideBySide(2);
            return int(QDialog::Rejected);
        });
        Frame().GetCommandAction(ID_FILE_PRINT_PREVIEW)->trigger();
        EXPECT_EQ(script.Runs(), 1u);
        EXPECT_EQ(m_pKestrel->App().GetNumPreviewPages(), 2);
    }
    // ... and Cancel while it lays the pages out closes it.
    {
        CScriptedMessages messages;
        messages.Answer(slowYes);
        CModalScript script;
        bool bClosed = false;
        script.Then([&](QDialog& d) {
            auto& preview = dynamic_cast<CPrintPreviewDlg&>(d);
            EXPECT_EQ(preview.GetPagesSideBySide(), 2);
            EXPECT_TRUE(WaitUntil([&] { return preview.GetLayoutCancel().isVisible(); }));
            EXPECT_FALSE(preview.IsLaidOut());
            QTest::mouseClick(&preview.GetLayoutCancel(), Qt::LeftButton);
            bClosed = !preview.isVisible();
            return int(QDialog::Accepted);
        });
        Frame().GetCommandAction(ID_FILE_PRINT_PREVIEW)->trigger();
        EXPECT_TRUE(bClosed);
    }
}

// Print to a PDF file that cannot be written whole (a full disk, a sync the
// system refuses): the file that was there keeps its bytes, nothing else is
// left, and the user is told.
TEST_P(UserCommandsSQLite, PrintingToAPdfFileThatCannotBeWrittenKeepsTheOldFile) {
    Raw().Exec("CREATE TABLE lines (id INTEGER PRIMARY KEY, text VARCHAR(40))");
    Raw().Exec(
        "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < 2000) "
        "INSERT INTO lines SELECT x, 'line ' || x FROM g");
    Connect();
    ASSERT_TRUE(ChooseTable("lines"));
    View().GetTabs()->SetCurSel(2);
    emit View().GetTabs()->selChange();
    ASSERT_EQ(DataRows(), 2000);
    QPrinter& printer = *CKestrelApp::GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string old = "%PDF what was there";
    const auto print = [&](const std::string& path) {
        printer.setOutputFileName(ToQ(path));
        CScriptedMessages messages;
        CModalScript script;
        script.Then([](QDialog&) { return int(QDialog::Accepted); });
        Frame().GetCommandAction(ID_FILE_PRINT)->trigger();
        EXPECT_EQ(printer.outputFileName(), ToQ(path));
        EXPECT_EQ(messages.Count(), 1u);
        return messages.Count() > 0 ? messages.Last().text : std::string();
    };
    {
        CTempFolder folder;
        const std::string pdf = folder.File("keep.pdf");
        WriteFile(pdf, old);
        const ScopedFileFault refused(
            "fsync", EIO, {.skip = 0, .times = 1, .pathPart = "keep.pdf", .shortWrite = 0});
        EXPECT_NE(print(pdf).find("Input/output error"), std::string::npos);
        EXPECT_EQ(ReadFile(pdf), old);
        EXPECT_EQ(QDir(ToQ(folder.Path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"keep.pdf"});
    }
    CFullFileSystem disk(64 * 1024);
    if (!disk.IsMounted()) {
        GTEST_SKIP() << disk.GetReason();
    }
    const std::string pdf = disk.File("keep.pdf");
    WriteFile(pdf, old);
    disk.Fill();
    const std::string said = print(pdf);
    EXPECT_NE(said.find("could not be written"), std::string::npos) << said;
    EXPECT_EQ(ReadFile(pdf), old);
    EXPECT_EQ(QDir(ToQ(disk.Path())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".filler", "keep.pdf"}));
}

// Export onto a file system with no room left, through File > Export rows...:
// the file it would replace keeps its bytes, a new one is not left behind, and
// the user reads the system's reason, never that the rows were exported.
TEST_P(UserCommands, ExportToAFullDiskLeavesTheOldFileAndSaysWhy) {
    Raw().Exec("CREATE TABLE rows7 (id INTEGER, name VARCHAR(40))");
    for (int i = 1; i <= 7; ++i) {
        Raw().Exec("INSERT INTO rows7 VALUES (" + std::to_string(i) + ", '" +
                   std::string(30, static_cast<char>('a' + i)) + "')");
    }
    Connect();
    ASSERT_TRUE(ChooseTable("rows7"));
    View().GetTabs()->SetCurSel(2);
    emit View().GetTabs()->selChange();
    ASSERT_EQ(DataRows(), 7);
    const std::string old = "what was there\r\n";
    const auto exportTo = [&](const std::string& path) {
        CModalScript script;
        script.Then([&](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(ToQ(path));
            return int(QDialog::Accepted);
        });
        Frame().GetCommandAction(ID_FILE_EXPORT_ROWS)->trigger();
        EXPECT_EQ(script.Runs(), 1u);
    };
    const auto expectRefused = [&](const CScriptedMessages& messages, const char* lpszReason) {
        ASSERT_EQ(messages.Count(), 1u);
        EXPECT_EQ(messages.Last().icon, MsgIcon::Exclamation);
        EXPECT_NE(messages.Last().text.find(lpszReason), std::string::npos) << messages.Last().text;
        EXPECT_EQ(View().GetDataPage().GetListingStatus().find("exported"), std::string::npos);
    };

    // A write the system refuses (injected), the same on every file system.
    {
        CTempFolder folder;
        const std::string keep = folder.File("keep.csv");
        WriteFile(keep, old);
        CScriptedMessages messages;
        const ScopedFileFault full(
            "write", ENOSPC, {.skip = 0, .times = -1, .pathPart = "keep.csv", .shortWrite = 0});
        exportTo(keep);
        expectRefused(messages, "No space left on device");
        EXPECT_EQ(ReadFile(keep), old);
        EXPECT_EQ(QDir(ToQ(folder.Path())).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"keep.csv"});
    }

    // A tmpfs with no room left.
    CFullFileSystem disk(64 * 1024);
    if (!disk.IsMounted()) {
        GTEST_SKIP() << disk.GetReason();
    }
    const std::string keep = disk.File("keep.csv");
    WriteFile(keep, old);
    disk.Fill();
    for (const std::string& path : {keep, disk.File("new.csv")}) {
        SCOPED_TRACE(path);
        CScriptedMessages messages;
        exportTo(path);
        expectRefused(messages, "No space left on device");
    }
    EXPECT_EQ(ReadFile(keep), old);
    EXPECT_EQ(QDir(ToQ(disk.Path())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".filler", "keep.csv"}));
}

KESTREL_INSTANTIATE_ENGINES(UserCommands);
KESTREL_INSTANTIATE_SQLITE(UserCommandsSQLite);
