// The record dialog, run from the Data page's Add... as the user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "data/CRecordDlg.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/ReportView.h"
#include "tests/common/UiTestSupport.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class RecordDialog : public DataPageTest {
protected:
    // Runs Add... with the hook driving the dialog, which must run exactly once.
    void Add(std::function<void(CRecordDlg&)> drive) {
        CModalScript script;
        script.Then([&](QDialog& d) {
            drive(dynamic_cast<CRecordDlg&>(d));
            return IDCANCEL;
        });
        m_page.OnAddRecord();
        EXPECT_EQ(script.Runs(), 1u);
        EXPECT_EQ(script.Unexpected(), 0u);
    }
    static CListCtrl& List(CRecordDlg& dlg) { return *dlg.Item<CListCtrl>(IDC_FIELD_LIST); }
    static QLineEdit& Edit(CRecordDlg& dlg) { return *dlg.Item<QLineEdit>(IDC_VALUE); }
    static void Select(CRecordDlg& dlg, int nRow) {
        List(dlg).SetItemSelected(-1, false);
        List(dlg).SetItemSelected(nRow, true);
    }
    // Selects a field and gives it a value, as if typed.
    static void Enter(CRecordDlg& dlg, int nRow, const std::string& value) {
        Select(dlg, nRow);
        SetWindowText(&Edit(dlg), value);
    }
    std::string Hex(const std::string& column, const std::string& table) {
        const std::string expr = GetEngine() == Engine::PostgreSQL
                                     ? "upper(encode(" + column + ", 'hex'))"
                                     : "upper(hex(" + column + "))";
        return Raw().Scalar("SELECT " + expr + " FROM " + table).value_or("NULL");
    }

    CScriptedMessages m_messages;
};

class RecordDialogSQLite : public RecordDialog {};

}  // namespace

TEST_P(RecordDialog, AddingToAnEmptyTable) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20), note VARCHAR(20))");
    Choose("t");
    Add([&](CRecordDlg& dlg) {
        EXPECT_EQ(GetWindowText(&dlg), "Add new record");
        CListCtrl& list = List(dlg);
        EXPECT_EQ(list.GetColumnHeading(0), "Field");
        EXPECT_EQ(list.GetColumnHeading(1), "Value");
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetItemText(0, 0), "id");
        EXPECT_EQ(list.GetItemText(2, 0), "note");
        EXPECT_EQ(list.GetItemText(1, 1), "");
        EXPECT_TRUE(list.GetExtendedStyle() & CListCtrl::GridLines);
        // As wide as the widest name or the heading, whichever is wider: the
        // heading shows whole over short names.
        const int widest = std::max(list.GetStringWidth("name"), list.GetStringWidth("Field"));
        const int more = std::max(CellTextPadding(list) - 6, 0);
        EXPECT_EQ(list.GetColumnWidth(0), widest + 6 + more);
        EXPECT_GE(list.GetColumnWidth(0), list.GetStringWidth("Field") + CellTextPadding(list));
        EXPECT_EQ(list.GetColumnWidth(1), list.GetClientWidth() - widest - 10 - more);
        EXPECT_EQ(list.GetFirstSelectedItem(), -1);
        EXPECT_EQ(GetWindowText(&Edit(dlg)), "");

        // Typed into the box: the selected row's value.
        Select(dlg, 0);
        QTest::keyClicks(&Edit(dlg), "7");
        Enter(dlg, 1, "abc   ");
        EXPECT_EQ(list.GetItemText(0, 1), "7");
        EXPECT_EQ(list.GetItemText(1, 1), "abc   ");  // shown as typed
        // Each row shows its own value in the box.
        Select(dlg, 0);
        EXPECT_EQ(GetWindowText(&Edit(dlg)), "7");
        Select(dlg, 1);
        EXPECT_EQ(GetWindowText(&Edit(dlg)), "abc   ");
        // Typing with no row selected changes only the box.
        List(dlg).SetItemSelected(-1, false);
        SetWindowText(&Edit(dlg), "zzz");
        EXPECT_EQ(list.GetItemText(2, 1), "");
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
    });
    EXPECT_EQ(m_messages.Count(), 0u);
    // Trailing blanks removed, the untouched field NULL.
    EXPECT_EQ(Raw().Query("SELECT id, name, note FROM t"), (Rows{{"7", "abc", std::nullopt}}));
    EXPECT_EQ(RowCount(), 1);  // the list was reloaded
}

TEST_P(RecordDialog, OkWithoutValuesInsertsNothingAndCloses) {
    Raw().Exec("CREATE TABLE t (id INTEGER, body " + LongTextType() + ")");
    Choose("t");
    Add([&](CRecordDlg& dlg) { EXPECT_TRUE(CModalScript::Press(dlg, IDOK)); });
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(Raw().Count("t"), 0);

    // Selecting a long field is enough: a row of NULLs is inserted.
    Add([&](CRecordDlg& dlg) {
        Select(dlg, 1);
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
    });
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(Raw().Query("SELECT id, body FROM t"), (Rows{{std::nullopt, std::nullopt}}));
}

TEST_P(RecordDialog, ARefusedValueKeepsTheDialogOpen) {
    Raw().Exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))");
    Raw().Exec("INSERT INTO t VALUES (1, 'one')");
    Choose("t");
    Add([&](CRecordDlg& dlg) {
        Enter(dlg, 0, "1");
        Enter(dlg, 1, "again");
        EXPECT_FALSE(CModalScript::Press(dlg, IDOK));  // the key is taken
        ASSERT_EQ(m_messages.Count(), 1u);
        ExpectDatabaseError(m_messages);
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_NE(dlg.GetRecordset(), nullptr);
        // Still adding the row: another value, OK again.
        Enter(dlg, 0, "2");
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
    });
    EXPECT_EQ(Raw().Query("SELECT id, name FROM t ORDER BY id"),
              (Rows{{"1", "one"}, {"2", "again"}}));
}

TEST_P(RecordDialog, ValuesArriveVerbatimLongOnesToo) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(100), body " + LongTextType() + ", data " +
               LongBinaryType() + ")");
    Choose("t");
    const std::string tricky = "O'Brien \"Bob\"; DROP TABLE t; --";
    std::string longText;
    while (longText.size() < 200000) {
        longText += "Zoë's line ";
    }
    const std::string bytes = "AB\xC3\xA9 \x01Z";  // the bytes of the characters typed
    Add([&](CRecordDlg& dlg) {
        Enter(dlg, 0, "1");
        Enter(dlg, 1, tricky);
        Enter(dlg, 2, longText + "  ");
        Enter(dlg, 3, bytes);
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
    });
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(Raw().Scalar("SELECT name FROM t"), tricky);
    const std::string stored = Raw().Scalar("SELECT body FROM t").value_or("NULL");
    longText.pop_back();  // trailing white space is not inserted
    EXPECT_EQ(stored.size(), longText.size());
    EXPECT_TRUE(stored == longText);
    EXPECT_EQ(Hex("data", "t"), "4142C3A920015A");
    // The Data page lists what was stored: the text in full, the bytes in hexadecimal.
    ASSERT_EQ(RowCount(), 1);
    EXPECT_TRUE(Cell(0, 2) == longText);
    EXPECT_EQ(Cell(0, 3), "4142C3A920015A");
}

TEST_P(RecordDialog, AnotherOpenStatementStillPairsFieldsByName) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    Choose("t");
    // The open table lists other columns in another order.
    SetBox("SELECT name, id, id AS twice FROM t");
    m_page.OnApply();
    Add([&](CRecordDlg& dlg) {
        ASSERT_EQ(List(dlg).GetItemCount(), 2);
        EXPECT_EQ(List(dlg).GetItemText(0, 0), "id");
        EXPECT_EQ(List(dlg).GetItemText(1, 0), "name");
        Enter(dlg, 0, "5");
        Enter(dlg, 1, "five");
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
    });
    EXPECT_EQ(Raw().Query("SELECT id, name FROM t"), (Rows{{"5", "five"}}));
}

TEST_P(RecordDialog, NamesThatNeedQuotesAreQuoted) {
    // Exact names: quoted when not plain, or when the data source would fold them.
    Raw().Exec("CREATE TABLE " + Q("Order Items") + " (" + Q("Item No") + " INTEGER, " +
               Q("MixedCase") + " VARCHAR(10))");
    Choose("Order Items");
    Add([&](CRecordDlg& dlg) {
        Enter(dlg, 0, "3");
        Enter(dlg, 1, "three");
        EXPECT_TRUE(CModalScript::Press(dlg, IDOK));
    });
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(
        Raw().Query("SELECT " + Q("Item No") + ", " + Q("MixedCase") + " FROM " + Q("Order Items")),
        (Rows{{"3", "three"}}));
}

// From the keyboard: Tab goes list, value box, OK, Cancel; text typed on a
// highlighted field goes into its value (replacing it; F2 edits it where it
// ends); Space in the list highlights and never presses OK; Up and Down in
// the box change the field, Enter there is OK.
TEST_P(RecordDialogSQLite, TheKeyboardEditsTheHighlightedFieldAndReachesEveryControl) {
    Raw().Exec("CREATE TABLE t (id INTEGER NOT NULL, name VARCHAR(20), note VARCHAR(20))");
    Choose("t");
    CModalScript script;
    script.Then([&](QDialog& d) {
        auto& dlg = dynamic_cast<CRecordDlg&>(d);
        dlg.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
        CListCtrl& list = List(dlg);
        QLineEdit& edit = Edit(dlg);
        EXPECT_EQ(QApplication::focusWidget(), &list);
        const std::vector<QWidget*> order = {&edit, dlg.GetDlgItem(IDOK), dlg.GetDlgItem(IDCANCEL),
                                             &list};
        for (QWidget* pNext : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), pNext);
        }

        // Nothing highlighted: the list keeps its keys, the box stays empty.
        QTest::keyClick(&list, Qt::Key_N);
        EXPECT_EQ(edit.text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), &list);

        // Typed on a highlighted field: its value, in the box with the focus.
        Select(dlg, 1);
        QTest::keyClick(&list, 'B');
        QTest::keyClicks(QApplication::focusWidget(), "ob");
        EXPECT_EQ(QApplication::focusWidget(), &edit);
        EXPECT_EQ(list.GetItemText(1, 1), "Bob");
        // Typed again: it replaces the value; F2 edits it where it ends.
        list.setFocus();
        QTest::keyClick(&list, 'X');
        EXPECT_EQ(list.GetItemText(1, 1), "X");
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), "y");
        EXPECT_EQ(list.GetItemText(1, 1), "Xy");

        // Space in the list highlights; the dialog stays, the value too.
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Space);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &list);
        EXPECT_EQ(list.GetItemText(1, 1), "Xy");

        // Up and Down in the box go from field to field; Enter there is OK.
        Select(dlg, 0);
        QTest::keyClick(&list, Qt::Key_4);
        EXPECT_EQ(QApplication::focusWidget(), &edit);
        QTest::keyClick(&edit, Qt::Key_Down);
        EXPECT_EQ(list.GetFirstSelectedItem(), 1);
        EXPECT_EQ(edit.text(), QStringLiteral("Xy"));
        QTest::keyClick(&edit, Qt::Key_Up);
        QTest::keyClick(&edit, Qt::Key_Up);  // nothing above the first field
        EXPECT_EQ(list.GetFirstSelectedItem(), 0);
        EXPECT_EQ(QApplication::focusWidget(), &edit);
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
        return IDCANCEL;
    });
    m_page.OnAddRecord();
    EXPECT_EQ(script.Runs(), 1u);
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(Raw().Query("SELECT id, name, note FROM t"), (Rows{{"4", "Xy", std::nullopt}}));
}

KESTREL_INSTANTIATE_ENGINES(RecordDialog);
KESTREL_INSTANTIATE_SQLITE(RecordDialogSQLite);
