// The filter line and Find on the Data page, through the main window as the
// user works them: a table filtered by the data source (text with its
// wildcards and hostile characters, numbers, dates, NULL, comparisons) in a
// table with a hostile name beside a victim table; a value that cannot be a
// filter; the filter with the sort, cleared, with changes pending; the rows
// of a statement filtered where they are; and Find next, previous, around
// the end, not found, with and without case.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <optional>
#include <set>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "data/CCellDelegate.h"
#include "data/CDataPage.h"
#include "data/CFilterHeader.h"
#include "data/CFindBar.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/QtText.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using Ids = std::vector<std::string>;

class RowsOnTheDataPage : public MainWindowTest {
protected:
    RowsOnTheDataPage() : MainWindowTest("Filter", true) {}

    CDataPage& Page() { return View().GetDataPage(); }
    CRowListView& List() { return Page().GetRowList(); }
    const CRowModel& Model() { return Page().GetRowModel(); }
    CFilterHeader& Boxes() { return List().GetFilterHeader(); }
    CFindBar& Bar() { return Page().GetFindBar(); }

    // The text typed into a column's box over what it had; Enter, unless not asked.
    void Filter(const std::string& column, const std::string& text, bool bEnter = true) {
        QLineEdit* pBox = Boxes().GetBox(DataColumnNamed(column));
        ASSERT_NE(pBox, nullptr);
        ASSERT_TRUE(pBox->isVisible());
        pBox->setFocus();
        pBox->selectAll();
        QTest::keyClick(pBox, Qt::Key_Delete);
        QTest::keyClicks(pBox, ToQ(text));
        if (bEnter) {
            QTest::keyClick(pBox, Qt::Key_Return);
        }
        WaitListed(Page());
    }
    void ClearFilter(const std::string& column) {
        QLineEdit* pBox = Boxes().GetBox(DataColumnNamed(column));
        pBox->setFocus();
        QTest::keyClick(pBox, Qt::Key_Escape);
        WaitListed(Page());
    }
    // The ids listed, in the order shown, and as a set.
    Ids Shown() { return DataColumn(0); }
    std::set<std::string> ShownSet() {
        const Ids ids = Shown();
        return {ids.begin(), ids.end()};
    }
    void ClickHeading(int nColumn) {
        QHeaderView* pHeadings = List().horizontalHeader();
        const int x =
            pHeadings->sectionViewportPosition(nColumn) + pHeadings->sectionSize(nColumn) / 2;
        QTest::mouseClick(pHeadings->viewport(), Qt::LeftButton, {}, QPoint(x, 4));
        WaitListed(Page());
    }
    std::string Note() { return Page().GetNote(); }
    std::string Statement() { return GetWindowText(Page().GetDlgItem(IDC_SELECT)); }
    // The table of the tests: a hostile name, values with LIKE's own
    // characters, quotes, the escape and a backslash, NULL and the text NULL.
    void MakeTables(const std::string& name) {
        // A backslash as each engine's string literal writes one.
        const std::string backslash = GetEngine() == Engine::MariaDB ? "\\\\" : "\\";
        for (const std::string& table : {Q(name), std::string("victim")}) {
            Raw().Exec("CREATE TABLE " + table +
                       " (id INTEGER PRIMARY KEY, name VARCHAR(30), qty INTEGER, note "
                       "VARCHAR(30), born DATE, code CHAR(4), memo " +
                       LongTextType() + ")");
            Raw().Exec("INSERT INTO " + table +
                       " VALUES (1, '50% off', 5, NULL, '2023-05-01', 'A1', 'first memo'), "
                       "(2, '50 percent', 10, 'x', '2024-02-29', 'B2', 'Second'), "
                       "(3, 'a_b', 20, 'it''s', '2024-03-01', 'A3', NULL), "
                       "(4, 'AXB', 30, NULL, NULL, 'B4', 'a MEMO'), "
                       "(5, 'Ber!n" +
                       backslash + "', 40, 'NULL', '2025-01-01', 'C5', '')");
        }
    }
};

class FilterLine : public RowsOnTheDataPage {};
class FindInRows : public RowsOnTheDataPage {};
class FilterLineSQLite : public RowsOnTheDataPage {};

// The table filtered by the data source: each box's text as a bound value
// (never in the statement), names quoted; LIKE's %, _ and escape, quotes and a
// backslash taken literally unless * or ? are typed; case ignored; numbers,
// dates, NULL and comparisons; several boxes together; Escape clears. The rows
// stay the table's own: a change is saved and a row deleted among them, and
// the victim table is untouched.
TEST_P(FilterLine, TheTableIsFilteredByTheDataSourceWithBoundValues) {
    const std::string name = "it's a \"q\"; SELECT 1";
    MakeTables(name);
    ShowData(name);
    ASSERT_EQ(DataRows(), 5);
    const std::string all = "SELECT * FROM " + ListedSql(name);
    const std::string like =
        GetEngine() == Engine::PostgreSQL ? " ILIKE ? ESCAPE '!'" : " LIKE ? ESCAPE '!'";
    const struct {
        const char* column;
        const char* typed;
        std::set<std::string> ids;
        std::string where;  // the condition sent, when checked
    } cases[] = {
        {"name", "50%", {"1"}, " WHERE name" + like},  // % itself
        {"name", "a_b", {"3"}, {}},                    // _ itself, not AXB
        {"name", "axb", {"4"}, {}},                    // case ignored
        {"name", "a?b", {"3", "4"}, {}},               // one character
        {"name", "50*", {"1", "2"}, {}},               // the whole value begins with 50
        {"name", "*off", {"1"}, {}},
        {"name", "!n\\", {"5"}, {}},  // the escape character and a backslash
        {"note", "it's", {"3"}, {}},  // a quote
        {"note", "NULL", {"1", "4"}, " WHERE note IS NULL"},
        {"note", "!NULL", {"2", "3", "5"}, {}},
        {"note", "not null", {"2", "3", "5"}, " WHERE note IS NOT NULL"},
        {"note", "=NULL", {"5"}, " WHERE note = ?"},  // the text NULL
        {"qty", "20", {"3"}, " WHERE qty = ?"},
        {"qty", ">= 20", {"3", "4", "5"}, " WHERE qty >= ?"},
        {"qty", "<>10", {"1", "3", "4", "5"}, {}},
        {"qty", "<10", {"1"}, {}},
        {"born", "2024-02-29", {"2"}, " WHERE born = ?"},
        {"born", ">2024-02-29", {"3", "5"}, {}},
        {"code", "a", {"1", "3"}, {}},  // a fixed-length text
        {"code", "=B2", {"2"}, {}},
        {"memo", "MEMO", {"1", "4"}, {}},  // a long text
        {"memo", "not null", {"1", "2", "4", "5"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + ": " + c.typed);
        ScopedStatementLog log;
        Filter(c.column, c.typed);
        EXPECT_EQ(ShownSet(), c.ids);
        ASSERT_FALSE(log.Statements().empty());
        const std::string sent = log.Statements().back();
        if (!c.where.empty()) {
            EXPECT_EQ(sent, all + c.where);
            EXPECT_EQ(Statement(), all + c.where);  // the box shows what is listed
        }
        // The value went as a parameter, never into the statement.
        const std::string where = sent.substr(std::min(sent.find(" WHERE "), sent.size()));
        EXPECT_EQ(where.find(c.typed),
                  EqualsNoCase(c.typed, "NULL") ? where.find("NULL") : std::string::npos)
            << sent;
        EXPECT_TRUE(Page().IsListedTable());
        EXPECT_EQ(Boxes().GetBoxState(DataColumnNamed(c.column)), CFilterHeader::BoxState::Applied);
        EXPECT_EQ(Note(), std::to_string(c.ids.size()) + (c.ids.size() == 1 ? " row" : " rows") +
                              " \u2014 filtered");
        ClearFilter(c.column);
        EXPECT_EQ(DataRows(), 5);
        EXPECT_EQ(Statement(), all);
        EXPECT_EQ(Boxes().GetBoxState(DataColumnNamed(c.column)), CFilterHeader::BoxState::Plain);
    }

    // Several boxes at once: every one of them.
    Filter("qty", ">=20");
    Filter("name", "*b");
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"3", "4"}));

    // Among the filtered rows a change is saved and a row deleted, by its key.
    const Ids filtered = Shown();
    const int nRow4 =
        static_cast<int>(std::find(filtered.begin(), filtered.end(), "4") - filtered.begin());
    List().setFocus();
    List().setCurrentIndex(Model().index(nRow4, DataColumnNamed("note")));
    QTest::keyClick(&List(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("changed"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Raw().Query("SELECT note FROM " + Q(name) + " WHERE id = 4"), (Rows{{"changed"}}));
    CScriptedMessages messages;
    messages.Answer(MsgResult::Yes);
    const Ids before = Shown();
    const int nRow3 =
        static_cast<int>(std::find(before.begin(), before.end(), "3") - before.begin());
    List().clearSelection();
    List().SetRowSelected(nRow3, true);
    QTest::keyClick(&List(), Qt::Key_Delete);
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(Raw().Count(Q(name)), 4);
    EXPECT_EQ(Raw().Count(Q(name) + " WHERE id = 3"), 0);
    // Listed again with the filter kept.
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"4"}));
    EXPECT_EQ(
        Raw().Query("SELECT id, note FROM victim ORDER BY id"),
        (Rows{{"1", std::nullopt}, {"2", "x"}, {"3", "it's"}, {"4", std::nullopt}, {"5", "NULL"}}));
}

// A text that cannot be a filter of its column: said (a message on Enter,
// the note after a pause), the box marked, nothing sent, the rows as they were.
TEST_P(FilterLine, AValueThatIsNoFilterIsSaidAndNothingIsSent) {
    MakeTables("items");
    ShowData("items");
    Filter("note", "!NULL");
    ASSERT_EQ(DataRows(), 3);
    const struct {
        const char* column;
        const char* typed;
        const char* said;
    } cases[] = {
        {"qty", "abc", "The filter of qty needs a whole number: \u201Cabc\u201D is not one."},
        {"qty", "1.5", "The filter of qty needs a whole number: \u201C1.5\u201D is not one."},
        {"qty", ">=", "The filter of qty needs a value after >=."},
        {"born", "2024-13-01", "The filter of born needs a date written as 2024-12-31"},
        {"born", "yesterday", "The filter of born needs a date written as 2024-12-31"},
    };
    for (const auto& c : cases) {
        // After a pause as well as on Enter (the pause once: it takes time).
        for (const bool bEnter : {true, false}) {
            if (!bEnter && &c != &cases[0]) {
                continue;
            }
            SCOPED_TRACE(std::string(c.column) + ": " + c.typed + (bEnter ? ", Enter" : ""));
            CScriptedMessages messages;
            ScopedStatementLog log;
            Filter(c.column, c.typed, bEnter);
            if (!bEnter) {
                QTest::qWait(CFilterHeader::kPauseMs + 300);
            }
            EXPECT_TRUE(log.Statements().empty());
            ASSERT_EQ(messages.Count(), bEnter ? 1u : 0u);
            if (bEnter) {
                EXPECT_EQ(messages.Last().text.rfind(c.said, 0), 0u) << messages.Last().text;
                EXPECT_NE(messages.Last().text.find("Nothing was sent."), std::string::npos);
            }
            EXPECT_NE(Note().find(c.said), std::string::npos) << Note();
            EXPECT_EQ(Boxes().GetBoxState(DataColumnNamed(c.column)),
                      CFilterHeader::BoxState::Refused);
            EXPECT_EQ(ShownSet(), (std::set<std::string>{"2", "3", "5"}));
        }
        Filter(c.column, "");
        EXPECT_EQ(Boxes().GetBoxState(DataColumnNamed(c.column)), CFilterHeader::BoxState::Plain);
    }
    // Mended, the filter applies and the note forgets the refusal.
    Filter("qty", ">=30");
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"5"}));
    EXPECT_EQ(Note(), "1 row \u2014 filtered");
}

// The filter and the sort together: a heading click keeps the filter, a new
// filter keeps the sort, clearing every box lists the table sorted. With
// changes pending the user is asked first: Cancel keeps them and the boxes'
// texts as they were.
TEST_P(FilterLine, TheFilterAndTheSortGoTogetherAndChangesAreAskedFor) {
    MakeTables("items");
    ShowData("items");
    const std::string all = "SELECT * FROM " + ListedSql("items");
    Filter("qty", ">=10");
    ClickHeading(DataColumnNamed("qty"));
    ClickHeading(DataColumnNamed("qty"));  // descending
    EXPECT_EQ(Shown(), (Ids{"5", "4", "3", "2"}));
    EXPECT_EQ(Statement().rfind(all + " WHERE qty >= ? ORDER BY " + Q("qty") + " DESC", 0), 0u)
        << Statement();
    Filter("name", "*b");
    EXPECT_EQ(Shown(), (Ids{"4", "3"}));
    EXPECT_EQ(Page().GetSortColumn(), DataColumnNamed("qty"));
    EXPECT_TRUE(Page().IsSortDescending());
    ClearFilter("name");
    ClearFilter("qty");
    EXPECT_EQ(Shown(), (Ids{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(Statement().rfind(all + " ORDER BY " + Q("qty") + " DESC", 0), 0u) << Statement();

    // From the keyboard: Ctrl+Shift+F in the rows goes to the current
    // column's box, Down back to the rows.
    List().setFocus();
    List().setCurrentIndex(Model().index(1, DataColumnNamed("note")));
    QTest::keyClick(&List(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), Boxes().GetBox(DataColumnNamed("note")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), &List());

    // A change pending: asked first; Cancel keeps it, and the box its text.
    Filter("qty", ">=10");
    List().setFocus();
    List().setCurrentIndex(Model().index(0, DataColumnNamed("note")));
    QTest::keyClick(&List(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("mine"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Page().HasPendingChanges());
    CScriptedMessages messages;
    messages.Answer([] {
        QTest::qWait(600);  // the user takes his time
        return MsgResult::Cancel;
    });
    ScopedStatementLog log;
    Filter("qty", ">=30");
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_NE(messages.Last().text.find("filtering the rows"), std::string::npos);
    EXPECT_TRUE(log.Statements().empty());
    EXPECT_TRUE(Page().HasPendingChanges());
    EXPECT_EQ(FromQ(Boxes().GetBox(DataColumnNamed("qty"))->text()), ">=10");
    EXPECT_EQ(DataRows(), 4);
    // Discard: the filter applies.
    messages.Answer(MsgResult::No);
    Filter("qty", ">=30");
    EXPECT_FALSE(Page().HasPendingChanges());
    EXPECT_EQ(ShownSet(), (std::set<std::string>{"4", "5"}));
}

// The rows of the user's own statement are filtered where they are: nothing
// is sent, the filter goes with the sort, F5 lists them again filtered, and
// clearing the boxes shows them all.
TEST_P(FilterLine, AStatementsRowsAreFilteredWhereTheyAre) {
    MakeTables("items");
    ShowData("items");
    SetWindowText(Page().GetDlgItem(IDC_SELECT),
                  "SELECT id, name, qty, note FROM victim WHERE id > 0");
    Page().OnApply();
    ASSERT_EQ(DataRows(), 5);
    ASSERT_FALSE(Page().IsListedTable());
    ScopedStatementLog log;
    const struct {
        const char* column;
        const char* typed;
        std::set<std::string> ids;
    } cases[] = {
        {"name", "50%", {"1"}},
        {"name", "a_b", {"3"}},
        {"name", "a?b", {"3", "4"}},
        {"name", "*off", {"1"}},
        {"name", "!n\\", {"5"}},
        {"note", "NULL", {"1", "4"}},
        {"note", "not null", {"2", "3", "5"}},
        {"note", "=NULL", {"5"}},
        {"qty", "30", {"4"}},
        {"qty", "> 10", {"3", "4", "5"}},
        {"qty", "<>5", {"2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + ": " + c.typed);
        Filter(c.column, c.typed);
        EXPECT_EQ(ShownSet(), c.ids);
        EXPECT_EQ(Note(), "5 rows \u2014 filtered: " + std::to_string(c.ids.size()) + " shown");
        ClearFilter(c.column);
        EXPECT_EQ(DataRows(), 5);
        EXPECT_EQ(Note(), "5 rows");
    }
    EXPECT_TRUE(log.Statements().empty());

    // With the sort, both ways round, and listed again (F5) filtered and sorted.
    Filter("qty", ">=20");
    ClickHeading(DataColumnNamed("qty"));
    ClickHeading(DataColumnNamed("qty"));
    EXPECT_EQ(Shown(), (Ids{"5", "4", "3"}));
    Filter("name", "a*");
    EXPECT_EQ(Shown(), (Ids{"4", "3"}));
    EXPECT_TRUE(log.Statements().empty());
    Raw().Exec("INSERT INTO victim (id, name, qty) VALUES (6, 'a-b', 60), (7, 'a-c', 1)");
    Frame().GetCommandAction(ID_VIEW_REFRESH)->trigger();
    WaitListed(Page());
    EXPECT_EQ(Shown(), (Ids{"6", "4", "3"}));
    EXPECT_EQ(Note(), "7 rows \u2014 filtered: 3 shown");
    ClearFilter("name");
    ClearFilter("qty");
    EXPECT_EQ(Shown(), (Ids{"6", "5", "4", "3", "2", "1", "7"}));
}

// Many rows of a statement are filtered on a thread of their own: the rows
// show as they were meanwhile, the note says what is done, Cancel keeps them
// and the boxes as they were; a heading click meanwhile sorts what the filter
// lets through. The boxes stay under their columns as these are resized and
// the list scrolls; Find runs over the many rows without listing them again.
TEST_P(FilterLineSQLite, ManyRowsAreFilteredApartAndTheBoxesFollowTheColumns) {
    Raw().Exec("CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(30), wide VARCHAR(200))");
    Raw().Exec(
        "WITH RECURSIVE g(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM g WHERE x < 200000) "
        "INSERT INTO big SELECT x, 'name ' || ((x * 7919) % 200003), 'w' FROM g");
    ShowData("big");
    SetWindowText(Page().GetDlgItem(IDC_SELECT), "SELECT id, name, wide FROM big WHERE id > 0");
    Page().OnApply();
    ASSERT_EQ(DataRows(), 200000);
    QPushButton* pCancel = nullptr;
    for (QPushButton* pButton : Page().findChildren<QPushButton*>()) {
        if (pButton->text() == QStringLiteral("Cancel")) {
            pCancel = pButton;
        }
    }
    ASSERT_NE(pCancel, nullptr);

    // Cancel: every row stays, and the box its former text.
    Filter("name", "*7", false);
    QTest::keyClick(Boxes().GetBox(1), Qt::Key_Return);
    ASSERT_TRUE(Page().IsSorting());
    EXPECT_EQ(Page().GetListingStatus(), "Filtering 200000 rows...");
    EXPECT_TRUE(pCancel->isVisible());
    QTest::mouseClick(pCancel, Qt::LeftButton);
    EXPECT_FALSE(Page().IsSorting());
    EXPECT_EQ(Model().GetRowCount(), 200000);
    EXPECT_EQ(FromQ(Boxes().GetBox(1)->text()), "");
    EXPECT_EQ(Note(), "200000 rows");

    // Done: the names that end in 7, in the listing's order; then sorted.
    Filter("name", "*7");
    const int nEnd7 = Model().GetRowCount();
    EXPECT_EQ(nEnd7, 20000);
    for (const int nRow : {0, 1, nEnd7 - 1}) {
        EXPECT_EQ(Model().GetCellText(nRow, 1).back(), '7');
    }
    EXPECT_LT(std::stoi(Model().GetCellText(0, 0)), std::stoi(Model().GetCellText(1, 0)));
    ClickHeading(0);
    ClickHeading(0);
    EXPECT_EQ(Model().GetRowCount(), nEnd7);
    EXPECT_GT(std::stoi(Model().GetCellText(0, 0)), std::stoi(Model().GetCellText(1, 0)));
    EXPECT_EQ(Note(), "200000 rows \u2014 filtered: 20000 shown");

    // Find among them: a name near the end, found without listing again.
    ScopedStatementLog log;
    const std::string last = Model().GetCellText(nEnd7 - 1, 1);
    List().setFocus();
    List().setCurrentIndex(Model().index(0, 0));
    QTest::keyClick(&List(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar().isVisible());
    QTest::keyClicks(&Bar().GetBox(), ToQ(last));
    QSignalSpy ended(&Bar(), &CFindBar::searchEnded);
    QTest::keyClick(&Bar().GetBox(), Qt::Key_Return);
    if (Bar().IsSearching()) {
        ASSERT_TRUE(ended.wait(10000));
    }
    EXPECT_EQ(List().GetFoundCell(), Model().index(nEnd7 - 1, 1)) << Bar().GetNote();
    EXPECT_TRUE(log.Statements().empty());

    // The boxes under their columns, resized and scrolled.
    QHeaderView* pHeadings = List().horizontalHeader();
    const auto expectUnderColumns = [&] {
        for (int c = 0; c < 3; ++c) {
            const QRect box = Boxes().GetBox(c)->geometry();
            EXPECT_EQ(box.left(), pHeadings->sectionViewportPosition(c) + 1) << c;
            EXPECT_EQ(box.width(), pHeadings->sectionSize(c) - 2) << c;
            EXPECT_GE(box.top(), Boxes().GetHeadingHeight()) << c;
        }
    };
    expectUnderColumns();
    pHeadings->resizeSection(0, 300);
    pHeadings->resizeSection(2, 900);
    QCoreApplication::processEvents();
    expectUnderColumns();
    List().horizontalScrollBar()->setValue(List().horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    ASSERT_GT(List().horizontalScrollBar()->value(), 0);
    expectUnderColumns();
    EXPECT_LT(Boxes().GetBox(0)->geometry().right(), 0);  // scrolled out of sight
}

// Find: Ctrl+F opens the bar; Enter, F3 and Shift+F3 go to the next and
// the previous cell that holds the text (case ignored unless asked for),
// around the end with a note; not found is said; a value changed and not
// saved is found as it shows; Escape closes. Nothing is sent.
TEST_P(FindInRows, NextPreviousAroundTheEndNotFoundAndCase) {
    Raw().Exec(
        "CREATE TABLE people (id INTEGER PRIMARY KEY, first VARCHAR(20), last "
        "VARCHAR(20), city VARCHAR(20))");
    Raw().Exec(
        "INSERT INTO people VALUES (1, 'Anna', 'Berg', 'Oslo'), (2, 'Bob', 'Lind', "
        "'Bergen'), (3, 'Cara', 'Dahl', 'Oslo'), (4, 'Dan', NULL, 'Bergen'), (5, "
        "'Eve', 'berg', 'Stavanger')");
    ShowData("people");
    ASSERT_EQ(Shown(), (Ids{"1", "2", "3", "4", "5"}));
    ScopedStatementLog log;
    List().setFocus();
    QTest::keyClick(&List(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar().isVisible());
    ASSERT_EQ(QApplication::focusWidget(), &Bar().GetBox());
    QTest::keyClicks(&Bar().GetBox(), QStringLiteral("berg"));

    const int last = DataColumnNamed("last");
    const int city = DataColumnNamed("city");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int nRow;
        int nColumn;
        std::string note;
    } steps[] = {
        {Qt::Key_Return, {}, 0, last, "Row 1, last"},
        {Qt::Key_Return, {}, 1, city, "Row 2, city"},
        {Qt::Key_F3, {}, 3, city, "Row 4, city"},
        {Qt::Key_F3, {}, 4, last, "Row 5, last"},
        {Qt::Key_F3, {}, 0, last, "Row 1, last (past the end, from the top)"},
        {Qt::Key_F3, Qt::ShiftModifier, 4, last, "Row 5, last (past the top, from the end)"},
        {Qt::Key_Return, Qt::ShiftModifier, 3, city, "Row 4, city"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.note);
        QTest::keyClick(&Bar().GetBox(), step.key, step.modifiers);
        EXPECT_EQ(List().GetFoundCell(), Model().index(step.nRow, step.nColumn));
        EXPECT_EQ(List().currentIndex(), Model().index(step.nRow, step.nColumn));
        EXPECT_EQ(List().GetSelectedRows(), (std::vector<int>{step.nRow}));
        EXPECT_EQ(Bar().GetNote(), step.note);
    }

    // With its case: only "berg" itself, found again around the end.
    Bar().GetMatchCase().setChecked(true);
    QTest::keyClick(&Bar().GetBox(), Qt::Key_F3);
    EXPECT_EQ(List().GetFoundCell(), Model().index(4, last));
    QTest::keyClick(&Bar().GetBox(), Qt::Key_F3);
    EXPECT_EQ(List().GetFoundCell(), Model().index(4, last));
    EXPECT_EQ(Bar().GetNote(), "Row 5, last (past the end, from the top)");
    Bar().GetBox().selectAll();
    QTest::keyClicks(&Bar().GetBox(), QStringLiteral("BERG"));
    QTest::keyClick(&Bar().GetBox(), Qt::Key_Return);
    EXPECT_EQ(Bar().GetNote(), "\u201CBERG\u201D was not found (case matched).");
    EXPECT_FALSE(List().GetFoundCell().isValid());
    EXPECT_EQ(List().currentIndex(), Model().index(4, last));  // where it was
    Bar().GetMatchCase().setChecked(false);
    Bar().GetBox().selectAll();
    QTest::keyClicks(&Bar().GetBox(), QStringLiteral("zz"));
    QTest::keyClick(&Bar().GetBox(), Qt::Key_Return);
    EXPECT_EQ(Bar().GetNote(), "\u201Czz\u201D was not found.");

    // A value changed and not saved is found as it shows.
    List().setFocus();
    List().setCurrentIndex(Model().index(2, DataColumnNamed("first")));
    QTest::keyClick(&List(), Qt::Key_F2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Zzara"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    List().setCurrentIndex(Model().index(0, 0));
    QTest::keyClick(&List(), Qt::Key_F3);  // the same text, from the rows
    EXPECT_EQ(List().GetFoundCell(), Model().index(2, DataColumnNamed("first")));

    // Escape closes the bar; the rows have the focus, nothing is drawn apart.
    Bar().GetBox().setFocus();
    QTest::keyClick(&Bar().GetBox(), Qt::Key_Escape);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &List());
    EXPECT_FALSE(List().GetFoundCell().isValid());
    // Behind another page, the Data page takes no Ctrl+F.
    View().GetTabs()->SetCurSel(0);
    emit View().GetTabs()->selChange();
    Fields().setFocus();
    QTest::keyClick(&Fields(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(Bar().isVisible());
    for (const std::string& statement : log.Statements()) {
        EXPECT_EQ(statement.find("people"), std::string::npos) << statement;
    }
}

KESTREL_INSTANTIATE_ENGINES(FilterLine);
KESTREL_INSTANTIATE_ENGINES(FindInRows);
KESTREL_INSTANTIATE_SQLITE(FilterLineSQLite);

}  // namespace
