// The Data page: listing the open table, Apply, Clear, the buttons and the layout.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <set>

#include "data/CFilterHeader.h"
#include "db/CMODBCException.h"
#include "framework/odbc/CDBException.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/RowText.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/UiTestSupport.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class DataPageListing : public DataPageTest {};
class DataPageSQLite : public DataPageTest {};

// The colours of the text drawn in a cell: those that differ from the cell's
// background (its colour at the left edge, inside the grid line).
std::set<QRgb> TextColours(const QImage& image, const QRect& cell) {
    const QRgb background = image.pixel(cell.left() + 1, cell.center().y());
    std::set<QRgb> colours;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            if (image.pixel(x, y) != background) {
                colours.insert(image.pixel(x, y));
            }
        }
    }
    return colours;
}

}  // namespace

TEST_P(DataPageListing, HeadingsWidthsAndCellTexts) {
    const std::string binaryType = GetEngine() == Engine::SQLite       ? "BLOB"
                                   : GetEngine() == Engine::PostgreSQL ? "BYTEA"
                                                                       : "VARBINARY(16)";
    Raw().Exec(
        "CREATE TABLE t (id INTEGER, code CHAR(20), name VARCHAR(30), a_rather_long_name "
        "INTEGER, body " +
        LongTextType() + ", bin " + binaryType + ")");
    const std::string longText(100000, 'x');
    const std::string binary =
        GetEngine() == Engine::PostgreSQL ? "'\\x00ff10'::bytea" : "X'00FF10'";
    Raw().Exec("INSERT INTO t VALUES (1, 'abc', 'first', 7, '" + longText + "x', " + binary + ")");
    Raw().Exec("INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL)");
    Raw().Exec("INSERT INTO t VALUES (3, 'c', 'third', 9, 'short', NULL)");

    Choose("t");

    EXPECT_EQ(Box(), "SELECT * FROM " + ListedSql("t"));
    ASSERT_EQ(m_page.GetRowModel().columnCount(), 6);
    const std::vector<std::string> headings = {"id",   "code", "name", "a_rather_long_name",
                                               "body", "bin"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Heading(c), headings[static_cast<std::size_t>(c)]);
        EXPECT_EQ(m_page.GetRowModel().headerData(c, Qt::Horizontal).toString().toStdString(),
                  headings[static_cast<std::size_t>(c)]);
    }

    // Each column as wide as its heading and the texts of the first rows, with
    // the room a cell takes around its text, so that nothing is cut; a long
    // text is cut at the cap (and shows whole in its tooltip).
    const CRowListView& list = m_page.GetRowList();
    const int pad = CellTextPadding(list);
    const int cap = 50 * list.fontMetrics().averageCharWidth();
    EXPECT_GE(pad, 6);
    ASSERT_EQ(RowCount(), 3);
    const QAbstractItemModel& shown = *list.model();
    for (int c = 0; c < 6; ++c) {
        int wanted = list.GetStringWidth(headings[static_cast<std::size_t>(c)]);
        for (int r = 0; r < 3; ++r) {
            wanted = std::max(wanted, list.fontMetrics().horizontalAdvance(
                                          shown.data(shown.index(r, c)).toString()));
        }
        EXPECT_EQ(list.GetColumnWidth(c), std::min(wanted, cap) + pad) << headings[c];
    }
    EXPECT_EQ(list.GetColumnWidth(0), list.GetStringWidth("NULL") + pad);  // the widest cell
    EXPECT_EQ(list.GetColumnWidth(3), list.GetStringWidth("a_rather_long_name") + pad);
    EXPECT_EQ(list.GetColumnWidth(4), cap + pad);
    EXPECT_GT(list.GetColumnWidth(2), list.GetStringWidth("third") + pad - 1);
    EXPECT_EQ(shown.data(shown.index(0, 4), Qt::ToolTipRole).toString().size(), 2001);

    // Every row in the driver's order; NULL apart from an empty text (shown
    // as "NULL" in italics, kept as nothing), long text in full, binary as
    // hexadecimal digits.
    const std::vector<std::string> first = Row(0);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1].substr(0, 3), "abc");  // CHAR may come back padded
    EXPECT_EQ(first[2], "first");
    EXPECT_EQ(first[4], longText + "x");
    EXPECT_EQ(first[5], "00FF10");
    EXPECT_EQ(Row(1), std::vector<std::string>(6, ""));
    for (int c = 0; c < 6; ++c) {
        EXPECT_TRUE(m_page.GetRowModel().IsCellNull(1, c));
        EXPECT_FALSE(m_page.GetRowModel().IsCellNull(0, c));
        EXPECT_EQ(shown.data(shown.index(1, c)).toString(), QStringLiteral("NULL"));
        EXPECT_TRUE(shown.data(shown.index(1, c), CellNullRole).toBool());
        EXPECT_FALSE(shown.data(shown.index(0, c), CellNullRole).toBool());
    }
    EXPECT_EQ(Row(2)[2], "third");
    EXPECT_EQ(Row(2)[4], "short");

    // The view shows the model: grid lines, whole rows, several at a time;
    // the table's own cells are edited in place (a double click, F2 or a key
    // typed), but for bytes, which come from a file.
    EXPECT_TRUE(list.showGrid());
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list.editTriggers(), QAbstractItemView::DoubleClicked |
                                       QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed);
    EXPECT_EQ(list.model()->data(list.model()->index(0, 2)).toString().toStdString(), "first");
    EXPECT_TRUE(m_page.GetRowModel().flags(list.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m_page.GetRowModel().flags(list.model()->index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_EQ(m_page.GetDlgItem(IDC_ROW_LIST), &list);

    // Listing the same opening again lists no rows (they were read), nor
    // does a table closed meanwhile: the headings stay.
    m_page.Refresh(&m_db, m_opened);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(m_page.GetRowModel().columnCount(), 6);
    m_db.CloseTable();
    m_page.Refresh(&m_db, m_opened);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(m_page.GetRowModel().columnCount(), 6);
}

// A NULL never looks like the text "NULL": not on a plain row, not on a
// highlighted one, with the list focused or not.
TEST_P(DataPageSQLite, NullStaysApartFromTheTextNullInEveryState) {
    Raw().Exec("CREATE TABLE n (a VARCHAR(10))");
    Raw().Exec("INSERT INTO n VALUES (NULL), ('NULL'), (NULL), ('NULL')");
    Choose("n");
    ASSERT_EQ(RowCount(), 4);
    CRowListView& list = m_page.GetRowList();
    m_host.resize(620, 420);
    m_host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_host));
    // Rows 0 (NULL) and 1 (the text) plain, rows 2 (NULL) and 3 (the text) highlighted.
    list.clearSelection();
    list.SetRowSelected(2, true);
    list.SetRowSelected(3, true);
    const auto cell = [&](int nRow) { return list.visualRect(list.model()->index(nRow, 0)); };
    for (const bool bFocused : {true, false}) {
        SCOPED_TRACE(bFocused ? "focused" : "not focused");
        if (bFocused) {
            list.setFocus();
        } else {
            m_page.GetDlgItem(IDC_SELECT)->setFocus();
        }
        QApplication::processEvents();
        const QImage image = list.viewport()->grab().toImage();
        for (const int nRow : {0, 2}) {
            SCOPED_TRACE(nRow == 0 ? "plain row" : "highlighted row");
            const std::set<QRgb> null = TextColours(image, cell(nRow));
            const std::set<QRgb> text = TextColours(image, cell(nRow + 1));
            ASSERT_FALSE(null.empty());
            ASSERT_FALSE(text.empty());
            // Drawn differently (italics, another colour): not the same pixels.
            EXPECT_NE(image.copy(cell(nRow)), image.copy(cell(nRow + 1)));
            // The text's own colour (its darkest or lightest pixel) is not the NULL's.
            const auto extreme = [nRow](const std::set<QRgb>& colours) {
                int best = nRow == 0 ? 255 : 0;
                for (const QRgb colour : colours) {
                    best =
                        nRow == 0 ? std::min(best, qGray(colour)) : std::max(best, qGray(colour));
                }
                return best;
            };
            EXPECT_GT(std::abs(extreme(null) - extreme(text)), 40);
        }
    }
    // Copy keeps NULL an empty field.
    EXPECT_TRUE(CellText(*list.model(), 2, 0).isEmpty());
    EXPECT_EQ(CellText(*list.model(), 3, 0), QStringLiteral("NULL"));
}

// Columns fitted to the first rows are widened once the listing has ended to
// the widest texts listed later, unless the user gave the column its width.
TEST_P(DataPageSQLite, ColumnsAreWidenedToTheWidestTextsListedLater) {
    Raw().Exec("CREATE TABLE w (id INTEGER, name VARCHAR(60), note VARCHAR(60))");
    std::string insert = "INSERT INTO w VALUES ";
    for (int i = 1; i <= 3000; ++i) {
        insert += (i > 1 ? ", (" : "(") + std::to_string(i) + ", 'n', 'x')";
    }
    Raw().Exec(insert);
    Raw().Exec(
        "INSERT INTO w VALUES (1000000, 'a name much wider than the first ones', "
        "'a note wider than the first ones as well')");
    CRowListView& list = m_page.GetRowList();
    const int pad = CellTextPadding(list);
    {
        // Slowly, so that the user can size a column while the rows come.
        ScopedSlowFetch slow(std::chrono::microseconds(300));
        m_page.Refresh(&m_db, m_db.OpenTable(ListedTable(m_db, "w")));
        ASSERT_TRUE(WaitUntil([&] { return m_page.GetRowModel().GetRowCount() > 0; }));
        ASSERT_TRUE(m_page.IsListing());
        EXPECT_LT(list.GetColumnWidth(1), list.GetStringWidth("a name much wider") + pad);
        list.horizontalHeader()->resizeSection(2, 77);  // the user's width
    }
    ASSERT_EQ(RowCount(), 3001);
    EXPECT_EQ(list.GetColumnWidth(0), list.GetStringWidth("1000000") + pad);
    EXPECT_EQ(list.GetColumnWidth(1),
              list.GetStringWidth("a name much wider than the first ones") + pad);
    EXPECT_EQ(list.GetColumnWidth(2), 77);

    // Listed again: the widths fit the rows again, the user's too.
    m_page.OnRefresh();
    WaitListed(m_page);
    EXPECT_EQ(list.GetColumnWidth(2),
              list.GetStringWidth("a note wider than the first ones as well") + pad);
}

TEST_P(DataPageListing, ApplyRunsTheBoxOrTheTable) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    Raw().Exec("CREATE TABLE u (k INTEGER)");
    Raw().Exec("INSERT INTO t VALUES (1, 'one')");
    Raw().Exec("INSERT INTO t VALUES (2, 'two')");
    Raw().Exec("INSERT INTO u VALUES (42)");
    Choose("t");
    CScriptedMessages messages;

    // The user's own statement runs as typed and becomes the open table.
    SetBox("SELECT name FROM t WHERE id = 2");
    {
        ScopedStatementLog log;
        m_page.OnApply();
        ASSERT_FALSE(log.Statements().empty());
        EXPECT_EQ(log.Statements().back(), "SELECT name FROM t WHERE id = 2");
    }
    EXPECT_EQ(m_db.GetTableText(), "SELECT name FROM t WHERE id = 2");
    ASSERT_EQ(m_page.GetRowModel().columnCount(), 1);
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "two");
    EXPECT_EQ(Box(), "SELECT name FROM t WHERE id = 2");

    // So does a WITH query typed in the box: it is no table name.
    const std::string with =
        "WITH two AS (SELECT id, name FROM t WHERE id = 2) SELECT name FROM two";
    SetBox(with);
    {
        ScopedStatementLog log;
        m_page.OnApply();
        ASSERT_FALSE(log.Statements().empty());
        EXPECT_EQ(log.Statements().back(), with);
    }
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "two");
    EXPECT_FALSE(m_page.IsListedTable());
    EXPECT_EQ(messages.Count(), 0u);

    // An empty box lists the page's table.
    SetBox("");
    m_page.OnApply();
    EXPECT_EQ(m_db.GetTableText(), "SELECT * FROM " + ListedSql("t"));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(m_page.GetRowModel().columnCount(), 2);

    // A name of the table list lists that table.
    SetBox("u");
    m_page.OnApply();
    EXPECT_EQ(m_db.GetTableText(), "SELECT * FROM " + ListedSql("u"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "42");

    // A statement the data source rejects: its message, then the previous
    // statement is listed again.
    SetBox("SELECT nothing_here FROM t");
    m_page.OnApply();
    ASSERT_EQ(messages.Count(), 1u);
    ExpectDatabaseError(messages);
    EXPECT_EQ(m_db.GetTableText(), "SELECT * FROM " + ListedSql("u"));
    ASSERT_EQ(RowCount(), 1);
    EXPECT_EQ(Cell(0, 0), "42");
    EXPECT_EQ(Box(), "SELECT nothing_here FROM t");
}

TEST_P(DataPageListing, ClearTheButtonsAndAddThenCancel) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    Raw().Exec("INSERT INTO t VALUES (1, 'one')");
    Raw().Exec("INSERT INTO t VALUES (2, 'two')");
    Choose("t");
    QWidget* del = m_page.GetDlgItem(IDC_DELETE);
    QWidget* edit = m_page.GetDlgItem(IDC_EDIT);
    EXPECT_FALSE(del->isEnabled());

    // Delete and Edit... (which shows: it edits the row) follow the selection.
    m_page.GetRowList().SetRowSelected(1, true);
    EXPECT_TRUE(del->isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(edit->isHidden());
    m_page.GetRowList().SetRowSelected(0, true);
    EXPECT_EQ(m_page.GetRowList().GetSelectedRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(m_page.GetRowList().GetFirstSelectedRow(), 0);
    m_page.GetRowList().clearSelection();
    EXPECT_FALSE(del->isEnabled());

    // Add... then Cancel still lists the table anew.
    Raw().Exec("INSERT INTO t VALUES (3, 'three')");
    m_page.GetRowList().SetRowSelected(0, true);
    {
        CScriptedMessages messages;
        CModalScript script;
        script.Then([](QDialog& d) {
            EXPECT_TRUE(CModalScript::Press(d, IDCANCEL));
            return IDCANCEL;
        });
        m_page.OnAddRecord();
        EXPECT_EQ(script.Runs(), 1u);
        EXPECT_EQ(script.Captions(), std::vector<std::string>{"Add new record"});
        EXPECT_EQ(messages.Count(), 0u);
    }
    EXPECT_EQ(RowCount(), 3);
    EXPECT_FALSE(del->isEnabled());

    // Clear: no rows, the headings stay, the box is empty, Delete is off.
    m_page.GetRowList().SetRowSelected(2, true);
    m_page.Clear();
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(m_page.GetRowModel().columnCount(), 2);
    EXPECT_EQ(Box(), "");
    EXPECT_FALSE(del->isEnabled());
    // A following Apply runs "SELECT * FROM" the same table.
    CScriptedMessages messages;
    m_page.OnApply();
    EXPECT_EQ(m_db.GetTableText(), "SELECT * FROM " + ListedSql("t"));
    EXPECT_EQ(RowCount(), 3);
}

TEST_P(DataPageListing, NamesThatNeedQuotesAreQuoted) {
    Raw().Exec("CREATE TABLE " + Q("Order Items") + " (" + Q("Item No") + " INTEGER, " +
               Q("MixedCase") + " INTEGER)");
    Raw().Exec("INSERT INTO " + Q("Order Items") + " VALUES (1, 10)");
    Raw().Exec("INSERT INTO " + Q("Order Items") + " VALUES (2, 20)");
    Choose("Order Items");
    EXPECT_EQ(Box(), "SELECT * FROM " + ListedSql("Order Items"));
    EXPECT_EQ(RowCount(), 2);

    CScriptedMessages messages;
    messages.Answer(MsgResult::Yes);
    SelectOnly(1);
    ScopedStatementLog log;
    m_page.OnDeleteRecord();
    // Names as the driver describes them are exact: quoted when not plain, or
    // when the data source would fold them.
    const std::string where = " where " + Q("Item No") + " = ? and " + Exact("MixedCase") + " = ?";
    const std::vector<std::string>& statements = log.Statements();
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(statements[0], "select count(*) from " + ListedSql("Order Items") + " " + where);
    EXPECT_EQ(statements[1], "DELETE FROM " + ListedSql("Order Items") + " " + where);
    EXPECT_EQ(Raw().Count(Q("Order Items")), 1);
    EXPECT_EQ(messages.Count(), 1u);
}

TEST_P(DataPageListing, ACellThatCannotBeReadShowsAsErrorAndTheListingGoesOn) {
    Raw().Exec("CREATE TABLE t (id INTEGER, body " + LongTextType() + ")");
    for (int i = 1; i <= 5; ++i) {
        Raw().Exec("INSERT INTO t VALUES (" + std::to_string(i) + ", 'text')");
    }
    const COpenTable table = m_db.OpenTable(ListedTable(m_db, "t"));
    {
        // Long values are read with SQLGetData, cell by cell: the second
        // row's fails.
        const ScopedFault fault("SQLGetData", SQL_ERROR, {.skip = 1});
        m_page.Refresh(&m_db, table);
        ASSERT_EQ(RowCount(), 5);
    }
    EXPECT_EQ(Cell(0, 1), "text");
    EXPECT_EQ(Cell(1, 1), "*Error*");
    EXPECT_EQ(Cell(2, 1), "text");
    EXPECT_FALSE(m_page.WasListingStopped());
}

TEST(DataPageLayout, ControlsFollowTheSize) {
    CDataPage page;
    page.Create(nullptr);
    const QSize apply = page.GetDlgItem(IDC_APPLY)->size();
    const QSize label = page.GetDlgItem(IDC_SELECT_LABEL)->size();
    const int bw = apply.width();
    const int bh = apply.height();
    const int sw = label.width();
    const int sh = label.height();
    const int cx = 700;
    const int cy = 450;
    MoveWindow(&page, QRect(0, 0, cx, cy));
    EXPECT_EQ(page.GetDlgItem(IDC_APPLY)->geometry(), QRect(cx - bw - 8, cy - bh - 8, bw, bh));
    EXPECT_EQ(page.GetDlgItem(IDC_SELECT)->geometry(),
              QRect(sw + 16, cy - bh - 8, cx - bw - sw - 24, bh));
    EXPECT_EQ(page.GetDlgItem(IDC_SELECT_LABEL)->geometry(), QRect(8, cy - sh - 12, sw, sh));
    EXPECT_EQ(page.GetDlgItem(IDC_ADD)->pos(), QPoint(8, cy - 2 * bh - 12));
    EXPECT_EQ(page.GetDlgItem(IDC_EDIT)->pos(), QPoint(bw + 16, cy - 2 * bh - 12));
    EXPECT_EQ(page.GetDlgItem(IDC_DELETE)->pos(), QPoint(2 * bw + 24, cy - 2 * bh - 12));
    EXPECT_EQ(page.GetDlgItem(IDC_ROW_LIST)->geometry(), QRect(8, 8, cx - 16, cy - 2 * bh - 24));
    // The list keeps the template's place in the tab order: first, before Add....
    QWidget* next = page.GetDlgItem(IDC_ROW_LIST)->nextInFocusChain();
    while (next != nullptr && !(next->focusPolicy() & Qt::TabFocus)) {
        next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, page.GetDlgItem(IDC_ADD));
}

// The row model keeps a Qt model's rules (Qt's own model tester watches it)
// through what the page does to it: a listing in batches, the same statement
// listed again, a sort and a filter of a statement's rows, the table filtered
// by the data source, the rows cleared and forgotten.
TEST_P(DataPageSQLite, TheRowModelKeepsTheRulesOfAQtModel) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    std::string insert = "INSERT INTO t (id, name) VALUES (0, NULL)";
    for (int i = 1; i < 300; ++i) {
        insert += ", (" + std::to_string(i) + ", 'n" + std::to_string(300 - i) + "')";
    }
    Raw().Exec(insert);
    static std::vector<std::string> s_problems;
    s_problems.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            if (context.category != nullptr &&
                std::string_view(context.category) == "qt.modeltest") {
                s_problems.push_back(text.toStdString());
            }
        });
    {
        QAbstractItemModelTester tester(const_cast<CRowModel*>(&m_page.GetRowModel()),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        Choose("t");
        EXPECT_EQ(RowCount(), 300);
        SetBox("SELECT name, id FROM t");
        m_page.OnApply();
        WaitListed(m_page);
        m_page.OnSortColumn(0);
        WaitListed(m_page);
        EXPECT_EQ(Cell(0, 0), "");  // NULL first
        m_page.GetRowList().GetFilterHeader().SetTexts({"n1*"});
        m_page.OnFilterEdited(true);
        WaitListed(m_page);
        EXPECT_EQ(RowCount(), 111);  // n1, n10..n19, n100..n199
        m_page.OnRefresh();
        WaitListed(m_page);
        EXPECT_EQ(RowCount(), 111);
        m_page.GetRowList().GetFilterHeader().SetTexts({});
        m_page.OnFilterEdited(true);
        WaitListed(m_page);
        EXPECT_EQ(RowCount(), 300);
        Choose("t");
        m_page.GetRowList().GetFilterHeader().SetTexts({">= 200"});
        m_page.OnFilterEdited(true);
        EXPECT_EQ(RowCount(), 100);
        m_page.Clear();
        m_page.Forget();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(s_problems.empty()) << s_problems.front();
}

KESTREL_INSTANTIATE_ENGINES(DataPageListing);
KESTREL_INSTANTIATE_SQLITE(DataPageSQLite);
