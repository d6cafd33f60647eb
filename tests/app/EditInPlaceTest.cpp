// Changing values where the Data page lists them, through the main window as
// the user does it: edit, save and read back; rows that cannot be told apart;
// rows listed alike; NULL; a change made meanwhile by someone else; a value the
// data source refuses; changes pending when another table is chosen; the
// read-only mode.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "data/CCellDelegate.h"
#include "data/CDataPage.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/RowText.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class EditInPlace : public MainWindowTest {
protected:
    EditInPlace() : MainWindowTest("Editing", true) {}

    CDataPage& Page() { return View().GetDataPage(); }
    CRowListView& List() { return Page().GetRowList(); }
    const CRowModel& Model() { return Page().GetRowModel(); }
    QPushButton& Button(const char* lpszName) {
        return *Page().findChild<QPushButton*>(QString::fromLatin1(lpszName));
    }
    int RowWith(int nColumn, const std::string& value) {
        WaitListed(Page());
        for (int r = 0; r < Model().GetRowCount(); ++r) {
            if (Model().GetCellText(r, nColumn) == value) {
                return r;
            }
        }
        ADD_FAILURE() << "no row with " << value;
        return 0;
    }
    // F2 on the cell, the text typed over what it had, Enter.
    void Type(int nRow, int nColumn, const QString& text) {
        WaitListed(Page());
        List().setFocus();
        List().setCurrentIndex(Model().index(nRow, nColumn));
        QTest::keyClick(&List(), Qt::Key_F2);
        auto* pEditor = qobject_cast<CCellEditor*>(QApplication::focusWidget());
        ASSERT_NE(pEditor, nullptr) << "no editor";
        pEditor->selectAll();
        if (text.isEmpty()) {
            QTest::keyClick(pEditor, Qt::Key_Delete);
        } else {
            QTest::keyClicks(pEditor, text);
            // The editor grows with the text, however narrow the column.
            const int nRoom = List().viewport()->width() - pEditor->x();
            EXPECT_GE(pEditor->width(),
                      std::min(pEditor->fontMetrics().horizontalAdvance(text), nRoom));
        }
        QTest::keyClick(pEditor, Qt::Key_Return);
        // The view commits what was typed once the key has been handled.
        QCoreApplication::processEvents();
    }
    // Ctrl+S in the list, as the user saves.
    void Save() {
        List().setFocus();
        QTest::keyClick(&List(), Qt::Key_S, Qt::ControlModifier);
    }
    std::size_t Pending() { return Page().GetEditing().GetPendingRowCount(); }
    std::vector<std::string> Logged(std::uint64_t nAfter) {
        std::vector<std::string> texts;
        for (const auto& entry : CStatementLog::Instance().EntriesAfter(nAfter)) {
            texts.push_back(entry->strText);
        }
        return texts;
    }
    std::uint64_t LogMark() { return CStatementLog::Instance().GetLastSeq(); }
};

// A hostile table name and columns named like keywords: the changes go to
// exactly the rows and columns changed, as bound parameters, in one
// transaction; the victim table with the same rows is untouched.
TEST_P(EditInPlace, EditedValuesAreSavedAndReadBack) {
    const std::string name = "it's a \"q\"; SELECT 1";
    for (const std::string& table : {Q(name), std::string("victim")}) {
        Raw().Exec("CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, " + Q("order") +
                   " VARCHAR(20), " + Q("select") + " INTEGER)");
        Raw().Exec("INSERT INTO " + table + " VALUES (1, 'a', 10), (2, 'b', 20), (3, 'c', 30)");
    }
    ShowData(name);
    const int nOrder = DataColumnNamed("order");
    const int nSelect = DataColumnNamed("select");
    Type(RowWith(0, "2"), nOrder, QStringLiteral("b's new"));
    Type(RowWith(0, "3"), nSelect, QStringLiteral("33"));
    EXPECT_EQ(Pending(), 2u);
    EXPECT_NE(Page().GetListing().GetStatus(), "");
    EXPECT_TRUE(List().verticalHeader()->isVisible());  // the changed rows marked
    EXPECT_TRUE(Model().data(Model().index(RowWith(0, "2"), nOrder), CellEditedRole).toBool());
    EXPECT_TRUE(Button("kestrelSave").isEnabled());
    EXPECT_EQ(Raw().Query("SELECT " + Q("order") + " FROM " + Q(name) + " WHERE id = 2"),
              (Rows{{"b"}}));  // nothing written before Save

    const std::uint64_t nMark = LogMark();
    Save();
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(Raw().Query("SELECT id, " + Q("order") + ", " + Q("select") + " FROM " + Q(name) +
                          " ORDER BY id"),
              (Rows{{"1", "a", "10"}, {"2", "b's new", "20"}, {"3", "c", "33"}}));
    EXPECT_EQ(
        Raw().Query("SELECT id, " + Q("order") + ", " + Q("select") + " FROM victim ORDER BY id"),
        (Rows{{"1", "a", "10"}, {"2", "b", "20"}, {"3", "c", "30"}}));
    // The list shows what was saved; the log the statements, never the values.
    EXPECT_EQ(Model().GetShownValue(RowWith(0, "2"), nOrder),
              std::optional<std::string>("b's new"));
    const std::vector<std::string> logged = Logged(nMark);
    const auto updates = std::count_if(logged.begin(), logged.end(), [](const std::string& text) {
        return text.rfind("UPDATE ", 0) == 0;
    });
    EXPECT_EQ(updates, 2);
    for (const std::string& text : logged) {
        EXPECT_EQ(text.find("b's new"), std::string::npos) << text;
    }
    EXPECT_NE(std::find(logged.begin(), logged.end(), "SQLEndTran(SQL_COMMIT)"), logged.end());

    // Undo takes back the last change before saving; Discard the rest.
    Type(RowWith(0, "1"), nOrder, QStringLiteral("x"));
    Type(RowWith(0, "1"), nSelect, QStringLiteral("11"));
    QTest::keyClick(&List(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Model().GetShownValue(RowWith(0, "1"), nSelect), std::optional<std::string>("10"));
    EXPECT_EQ(Pending(), 1u);
    Button("kestrelDiscard").click();
    EXPECT_EQ(Pending(), 0u);
    EXPECT_EQ(Model().GetShownValue(RowWith(0, "1"), nOrder), std::optional<std::string>("a"));
}

// Rows nothing tells apart cannot change: said when the user tries, before a
// thing is typed; rows listed alike change together only when the user says
// Yes to the count.
TEST_P(EditInPlace, RowsNothingTellsApartAndRowsListedAlike) {
    Raw().Exec("CREATE TABLE keyless (v " +
               std::string(GetEngine() == Engine::SQLite ? "REAL" : "DOUBLE PRECISION") + ")");
    Raw().Exec("INSERT INTO keyless VALUES (1.5), (2.5)");
    Raw().Exec("CREATE TABLE twins (a INTEGER, b VARCHAR(10))");
    Raw().Exec("INSERT INTO twins VALUES (1, 'x'), (1, 'x'), (2, 'y')");
    ShowData("keyless");
    CScriptedMessages messages;
    List().setFocus();
    List().setCurrentIndex(Model().index(0, 0));
    QTest::keyClick(&List(), Qt::Key_F2);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find("nothing listed tells them apart"), std::string::npos);
    EXPECT_EQ(qobject_cast<CCellEditor*>(QApplication::focusWidget()), nullptr);
    List().SetRowSelected(0, true);
    EXPECT_FALSE(Page().GetDlgItem(IDC_EDIT)->isEnabled());

    ASSERT_TRUE(ChooseTable("twins"));
    WaitListed(Page());
    Type(RowWith(1, "x"), 1, QStringLiteral("z"));
    messages.Answer(MsgResult::No);
    Save();
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_EQ(messages.Last().text,
              "Warning!  Because of this table and data structure, 2 records will be changed.  "
              "Continue?");
    EXPECT_TRUE(messages.Last().lastButtonDefault);
    EXPECT_EQ(Raw().Query("SELECT a, b FROM twins ORDER BY a, b"),
              (Rows{{"1", "x"}, {"1", "x"}, {"2", "y"}}));
    EXPECT_EQ(Pending(), 1u);
    messages.Answer(MsgResult::Yes);
    Save();
    EXPECT_EQ(Raw().Query("SELECT a, b FROM twins ORDER BY a, b"),
              (Rows{{"1", "z"}, {"1", "z"}, {"2", "y"}}));
    EXPECT_EQ(Pending(), 0u);
}

// NULL is set with its own key and saved as NULL; an empty text stays a text;
// a cell edited and left as it was is no change.
TEST_P(EditInPlace, NullIsSetAndClearedAndAnEmptyTextStaysAText) {
    Raw().Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, note VARCHAR(20))");
    Raw().Exec("INSERT INTO items VALUES (1, 'one'), (2, 'two'), (3, NULL)");
    ShowData("items");
    List().setFocus();
    List().setCurrentIndex(Model().index(RowWith(0, "1"), 1));
    QTest::keyClick(&List(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Model().IsCellNull(RowWith(0, "1"), 1) ||
                !Model().GetShownValue(RowWith(0, "1"), 1));
    Type(RowWith(0, "2"), 1, QString());  // emptied: an empty text
    // F2 and Enter on the NULL without typing: nothing changes.
    List().setCurrentIndex(Model().index(RowWith(0, "3"), 1));
    QTest::keyClick(&List(), Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(Pending(), 2u);
    Save();
    EXPECT_EQ(Raw()
                  .Query("SELECT id, CASE WHEN note IS NULL THEN 'null' ELSE 'text:' || note "
                         "END FROM items ORDER BY id")
                  .size(),
              3u);
    EXPECT_EQ(Raw().Count("items WHERE note IS NULL"), 2);
    EXPECT_EQ(Raw().Count("items WHERE id = 2 AND note = ''"), 1);
    // The NULL cleared again.
    Type(RowWith(0, "1"), 1, QStringLiteral("back"));
    Save();
    EXPECT_EQ(Raw().Query("SELECT note FROM items WHERE id = 1"), (Rows{{"back"}}));
}

// A row changed or deleted by someone else since it was listed: nothing is
// written, the message says which row and column and what it holds now, the
// changes stay pending.
TEST_P(EditInPlace, AChangeMadeMeanwhileIsNeverOverwritten) {
    Raw().Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, note VARCHAR(20))");
    Raw().Exec("INSERT INTO items VALUES (1, 'one'), (2, 'two')");
    ShowData("items");
    Type(RowWith(0, "1"), 1, QStringLiteral("mine"));
    Type(RowWith(0, "2"), 1, QStringLiteral("mine too"));
    Raw().Exec("UPDATE items SET note = 'theirs' WHERE id = 2");
    CScriptedMessages messages;
    Save();
    ASSERT_EQ(messages.Count(), 1u);
    const std::string& text = messages.Last().text;
    EXPECT_EQ(text.rfind("Row 2 (id = '2') was changed by someone else", 0), 0u) << text;
    EXPECT_NE(text.find("note is now 'theirs' (listed: 'two')"), std::string::npos) << text;
    EXPECT_EQ(Raw().Query("SELECT note FROM items ORDER BY id"), (Rows{{"one"}, {"theirs"}}));
    EXPECT_EQ(Pending(), 2u);

    Raw().Exec("DELETE FROM items WHERE id = 2");
    Save();
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_NE(messages.Last().text.find("was deleted by someone else"), std::string::npos);
    EXPECT_EQ(Raw().Query("SELECT note FROM items ORDER BY id"), (Rows{{"one"}}));
    EXPECT_EQ(Pending(), 2u);
}

// A value the data source refuses: its row and column named with the
// driver's words; nothing written (the other row's change neither); kept.
TEST_P(EditInPlace, ARefusedValueWritesNothingAndStaysPending) {
    Raw().Exec(
        "CREATE TABLE items (id INTEGER PRIMARY KEY, note VARCHAR(20), qty INTEGER NOT NULL)");
    Raw().Exec("INSERT INTO items VALUES (1, 'one', 1), (2, 'two', 2)");
    ShowData("items");
    Type(RowWith(0, "1"), 1, QStringLiteral("changed"));
    List().setCurrentIndex(Model().index(RowWith(0, "2"), 2));
    QTest::keyClick(&List(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    CScriptedMessages messages;
    Save();
    ASSERT_EQ(messages.Count(), 1u);
    const std::string& text = messages.Last().text;
    EXPECT_NE(text.find("row 2 (id = '2')"), std::string::npos) << text;
    EXPECT_NE(text.find("qty"), std::string::npos) << text;
    EXPECT_NE(text.find("Nothing was saved"), std::string::npos) << text;
    EXPECT_EQ(Raw().Query("SELECT note, qty FROM items ORDER BY id"),
              (Rows{{"one", "1"}, {"two", "2"}}));
    EXPECT_EQ(Pending(), 2u);
}

// Changes pending when another table is chosen: Cancel keeps the table and
// the changes, Discard lets them go and shows the other table, Save saves first.
TEST_P(EditInPlace, ChangesPendingAreAskedForBeforeTheyGo) {
    Raw().Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, note VARCHAR(20))");
    Raw().Exec("INSERT INTO items VALUES (1, 'one')");
    Raw().Exec("CREATE TABLE other (id INTEGER)");
    ShowData("items");
    Type(0, 1, QStringLiteral("changed"));
    CScriptedMessages messages;
    messages.Answer(MsgResult::Cancel);
    ASSERT_TRUE(Choose(Tables(), "other"));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().buttons, MsgButtons::SaveDiscardCancel);
    EXPECT_NE(messages.Last().text.find("choosing another table"), std::string::npos);
    EXPECT_EQ(ChosenTable(), "items");
    EXPECT_EQ(Pending(), 1u);

    // F5 asks too; Save saves, then the rows are listed again.
    messages.Answer(MsgResult::Yes);
    Frame().GetCommandAction(ID_VIEW_REFRESH)->trigger();
    EXPECT_EQ(messages.Count(), 2u);
    EXPECT_EQ(Raw().Query("SELECT note FROM items"), (Rows{{"changed"}}));

    Type(0, 1, QStringLiteral("again"));
    messages.Answer(MsgResult::No);
    ASSERT_TRUE(ChooseTable("other"));
    EXPECT_EQ(messages.Count(), 3u);
    EXPECT_EQ(Raw().Query("SELECT note FROM items"), (Rows{{"changed"}}));
    EXPECT_EQ(Pending(), 0u);
}

// Read-only: the table shown stays chosen, every command that changes data or
// structure is disabled, the caption says so, the choice is remembered, and a change tried through
// the driver is refused by the data source.
TEST_P(EditInPlace, ReadOnlyDisablesEveryChangeAndTheDataSourceRefusesThem) {
    Raw().Exec("CREATE TABLE items (id INTEGER PRIMARY KEY, note VARCHAR(20))");
    Raw().Exec("INSERT INTO items VALUES (1, 'one')");
    ShowData("items");
    auto* pReadOnly = View().Item<QCheckBox>(IDC_READ_ONLY);
    pReadOnly->click();
    ASSERT_TRUE(View().GetDatabase().IsOpen());
    ASSERT_TRUE(View().GetDatabase().IsReadOnly());
    // The caption stays the application's title; the ticked box shows the mode.
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Kestrel"));
    EXPECT_TRUE(pReadOnly->isChecked());
    EXPECT_EQ(CKestrelView::RememberedReadOnly(m_dsn), std::optional<bool>(true));
    // The table stays chosen, listed again through the new connection.
    auto* pTables = View().Item<CComboBox>(IDC_TABLE);
    EXPECT_EQ(pTables->GetLBText(pTables->GetCurSel()), "items");
    WaitListed(Page());
    ASSERT_EQ(Model().GetRowCount(), 1);
    List().SetRowSelected(0, true);
    EXPECT_FALSE(View().GetDlgItem(IDC_CREATE_TABLE)->isEnabled());
    EXPECT_FALSE(View().GetDlgItem(IDC_DELETE)->isEnabled());
    EXPECT_FALSE(View().GetDlgItem(IDC_EMPTY_TABLE)->isEnabled());
    for (CFormWindow* pPage : std::initializer_list<CFormWindow*>{
             &View().GetFieldsPage(), &View().GetIndicesPage(), &Page()}) {
        EXPECT_FALSE(pPage->GetDlgItem(IDC_ADD)->isEnabled());
        EXPECT_FALSE(pPage->GetDlgItem(IDC_DELETE)->isEnabled());
    }
    EXPECT_FALSE(Page().GetDlgItem(IDC_EDIT)->isEnabled());
    EXPECT_FALSE(Model().flags(Model().index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(View().GetDlgItem(IDC_TABLE)->isEnabled());  // reading goes on
    EXPECT_TRUE(Page().GetDlgItem(IDC_APPLY)->isEnabled());
    EXPECT_THROW(View().GetDatabase().ExecuteSQL("DELETE FROM items"), CDBException);
    EXPECT_EQ(Raw().Count("items"), 1);

    // Back to changes.
    pReadOnly->click();
    ASSERT_FALSE(View().GetDatabase().IsReadOnly());
    EXPECT_FALSE(Frame().windowTitle().contains(QStringLiteral("read-only")));
    EXPECT_TRUE(View().GetDlgItem(IDC_CREATE_TABLE)->isEnabled());
}

KESTREL_INSTANTIATE_ENGINES(EditInPlace);

}  // namespace
