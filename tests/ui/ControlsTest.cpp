// The controls' own behaviour: sorted insertion, searching, which changes are
// reported, selection in lists, tabs.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <string>
#include <vector>

#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CListTarget.h"
#include "framework/ui/CTabCtrl.h"

using namespace kestrel;

namespace {

// Collects the entries from top to bottom so that a test can compare the whole order at once. The
// branch is chosen at compile time, so each box type is compiled only against its own text getter.
template <class Box>
std::vector<std::string> Entries(const Box& box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box.GetCount(); ++i) {
        if constexpr (std::is_same_v<Box, CComboBox>) {
            texts.push_back(box.GetLBText(i));
        } else {
            texts.push_back(box.GetText(i));
        }
    }
    return texts;
}

// Mouse and key events need a window that is really on screen, so this waits until it is exposed.
// It returns void because ASSERT_TRUE requires that; a failure leaves this helper only, not the
// calling test. The resize overrides any size the caller set before.
void Show(QWidget& widget) {
    widget.resize(300, 200);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

}  // namespace

// An empty fixture: each TYPED_TEST below is built and run once per type in BoxTypes, with
// TypeParam naming the box, so both controls must meet the same expectations.
template <class Box>
class SortedBox : public ::testing::Test {};
using BoxTypes = ::testing::Types<CComboBox, CListBox>;
TYPED_TEST_SUITE(SortedBox, BoxTypes);

// Case ignored, non-ASCII letters folded too, equal names in order of arrival,
// and a box that had no selection still has none.
TYPED_TEST(SortedBox, InsertsInCaseInsensitiveOrder) {
    TypeParam box;
    box.SetSorted(true);
    for (const char* name : {"beta", "Émile", "Alpha", "zeta", "ärger", "ALPHA", "Ärger2"}) {
        box.AddString(name);
    }
    // Accented letters sort after "zeta", not next to their base letters. "Alpha" stays before
    // "ALPHA" because it was added first, and "ärger" precedes "Ärger2" because the two differ
    // only by the extra digit once case is ignored.
    EXPECT_EQ(Entries(box), (std::vector<std::string>{"Alpha", "ALPHA", "beta", "zeta", "ärger",
                                                      "Ärger2", "Émile"}));
    EXPECT_EQ(box.GetCurSel(), -1);

    // Without SetSorted, AddString appends, so "b" stays ahead of "A".
    TypeParam unsorted;
    unsorted.AddString("b");
    unsorted.AddString("A");
    EXPECT_EQ(Entries(unsorted), (std::vector<std::string>{"b", "A"}));
}

// The search starts after nStartAfter, wraps round and tries nStartAfter last.
TYPED_TEST(SortedBox, FindStringWrapsRound) {
    TypeParam box;
    box.SetSorted(true);
    for (const char* name : {"Stock", "sample", "Sales2", "Sales", "Ärger"}) {
        box.AddString(name);
    }
    ASSERT_EQ(Entries(box),
              (std::vector<std::string>{"Sales", "Sales2", "sample", "Stock", "Ärger"}));
    // Positions refer to the order asserted above. From 2, "sa" passes Stock and Ärger, wraps and
    // finds Sales at 0. From 3, "stock" matches nothing else and comes back to 3 itself. A start
    // past the end, such as 42, searches from the top.
    struct Case {
        int nStartAfter;
        const char* prefix;
        int expected;
    } cases[] = {
        {-1, "sa", 0},   {0, "sa", 1},    {1, "SA", 2},  {2, "sa", 0},  {0, "SALES", 1},
        {1, "sales", 0}, {3, "stock", 3}, {-1, "x", -1}, {-1, "äR", 4}, {42, "s", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.FindString(c.nStartAfter, c.prefix), c.expected)
            << c.nStartAfter << " " << c.prefix;
    }
    // The exact search still ignores case but compares the whole text: "Sale" begins two entries
    // and equals none.
    EXPECT_EQ(box.FindStringExact(-1, "SALES2"), 1);
    EXPECT_EQ(box.FindStringExact(-1, "Sale"), -1);
}

TEST(ComboBox, OnlyTheUsersChoiceIsReported) {
    CComboBox combo;
    // Attached before the first call, so the zero count further down covers adding, selecting,
    // failed selecting, deleting and resetting alike.
    QSignalSpy spy(&combo, &CComboBox::selChange);
    for (const char* name : {"a", "b", "c"}) {
        combo.AddString(name);
    }
    EXPECT_EQ(combo.SetCurSel(0), 0);
    EXPECT_EQ(combo.SelectString(-1, "C"), 2);
    EXPECT_EQ(combo.SelectString(-1, "zz"), -1);
    EXPECT_EQ(combo.GetCurSel(), 2);  // a failed SelectString keeps the selection
    // An index out of range clears the selection, whereas the failed SelectString above left it
    // alone.
    EXPECT_EQ(combo.SetCurSel(7), -1);
    EXPECT_EQ(combo.GetCurSel(), -1);
    combo.DeleteString(0);
    combo.ResetContent();
    EXPECT_EQ(spy.count(), 0);

    for (const char* name : {"a", "b", "c"}) {
        combo.AddString(name);
    }
    // Gives the Down key a known starting point: it moves from 0 to 1. This call is silent, so the
    // count of 1 comes from the key press.
    combo.SetCurSel(0);
    Show(combo);
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    // Choosing the entry already chosen is reported again (the view reconnects).
    emit combo.activated(1);
    // The signal was emitted by hand with the index that is already current, so the count can rise
    // only if selChange follows the activation and not a change of index.
    EXPECT_EQ(spy.count(), 2);
}

TEST(ListBox, ReportsUserSelectionAndDoubleClickOnly) {
    CListBox list;
    QSignalSpy changes(&list, &CListBox::selChange);
    QSignalSpy doubles(&list, &CListBox::dblClk);
    for (const char* name : {"a", "b", "c"}) {
        list.AddString(name);
    }
    EXPECT_EQ(list.SetCurSel(1), 1);
    EXPECT_EQ(list.GetCurSel(), 1);
    // Removing the selected entry leaves none selected, silently.
    EXPECT_EQ(list.DeleteString(1), 2);
    // The delete returned 2, the number of entries left, not an index.
    EXPECT_EQ(list.GetCurSel(), -1);
    // Puts "b" back between "a" and "c", so that row 2 exists for the click below. An index beyond
    // the end is refused with -1 and adds nothing.
    EXPECT_EQ(list.InsertString(1, "b"), 1);
    EXPECT_EQ(list.InsertString(9, "x"), -1);
    EXPECT_EQ(changes.count(), 0);

    Show(list);
    // visualItemRect answers in viewport coordinates, which is why the clicks go to the viewport
    // and not to the list itself.
    const QPoint second = list.visualItemRect(list.item(2)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(list.GetCurSel(), 2);
    EXPECT_EQ(changes.count(), 1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(doubles.count(), 1);
}

TEST(ListCtrl, ColumnsRowsAndTexts) {
    CListCtrl list;
    list.InsertColumn(0, "Name", CListCtrl::ColumnFormat::Left, 80);
    list.InsertColumn(1, "Size", CListCtrl::ColumnFormat::Right, 40);
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetColumnWidth(1), 40);
    EXPECT_EQ(list.GetColumnHeading(1), "Size");

    // InsertItem returns the row actually used, which may differ from the one asked for. After
    // these three calls the rows are a, b, c.
    EXPECT_EQ(list.InsertItem(0, "b"), 0);
    EXPECT_EQ(list.InsertItem(99, "c"), 1);  // past the end: appended
    EXPECT_EQ(list.InsertItem(0, "a"), 0);
    EXPECT_TRUE(list.SetItemText(2, 1, "30"));
    EXPECT_FALSE(list.SetItemText(3, 0, "x"));
    EXPECT_EQ(list.GetItemText(0, 0), "a");
    EXPECT_EQ(list.GetItemText(2, 1), "30");
    // Reading a column that does not exist gives an empty text, while writing to a missing row
    // reports false.
    EXPECT_EQ(list.GetItemText(2, 5), "");
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemText(0, 0), "b");
    EXPECT_EQ(list.GetItemCount(), 2);

    // Later columns move left. The "30" written at row 2, column 1 is now at row 1, column 0,
    // because row 0 was deleted as well.
    EXPECT_TRUE(list.DeleteColumn(0));
    EXPECT_EQ(list.GetColumnCount(), 1);
    EXPECT_EQ(list.GetItemText(1, 0), "30");
    // Widths depend on the font, so only their order is checked.
    EXPECT_GT(list.GetStringWidth("WWWW"), list.GetStringWidth("i"));
}

TEST(ListCtrl, SelectionChangesAreReportedButNotDeletions) {
    CListCtrl list;
    list.SetMultipleSelection(true);
    list.InsertColumn(0, "Name");
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, "row" + std::to_string(i));
    }
    QSignalSpy spy(&list, &CListCtrl::itemStateChanged);
    EXPECT_EQ(list.GetFirstSelectedItem(), -1);

    list.SetItemSelected(3, true);
    list.SetItemSelected(1, true);
    EXPECT_EQ(spy.count(), 2);
    // Rows come back in ascending order, not in the order they were selected (3, then 1).
    EXPECT_EQ(list.GetSelectedItems(), (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetFirstSelectedItem(), 1);
    list.SetItemSelected(1, false);
    EXPECT_EQ(list.GetFirstSelectedItem(), 3);
    EXPECT_EQ(spy.count(), 3);

    // Row 3 is the selected one at this point, so the unchanged count of 3 shows that losing a
    // selected row is silent too.
    list.DeleteItem(3);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetFirstSelectedItem(), -1);
    EXPECT_EQ(spy.count(), 3);

    // One row at a time: selecting another row replaces the selection.
    CListCtrl single;
    single.InsertColumn(0, "Name");
    single.InsertItem(0, "a");
    single.InsertItem(1, "b");
    single.SetItemSelected(0, true);
    single.SetItemSelected(1, true);
    EXPECT_EQ(single.GetSelectedItems(), (std::vector<int>{1}));
}

TEST(ListCtrl, UserClickSelectsAndReports) {
    CListCtrl list;
    list.InsertColumn(0, "Name", CListCtrl::ColumnFormat::Left, 100);
    list.InsertItem(0, "a");
    list.InsertItem(1, "b");
    QSignalSpy changed(&list, &CListCtrl::itemStateChanged);
    QSignalSpy clicked(&list, &CListCtrl::listClicked);
    Show(list);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualItemRect(list.item(1, 0)).center());
    EXPECT_EQ(list.GetFirstSelectedItem(), 1);
    // One click may change the state of more than one item, so this is only a lower bound; the
    // click itself must be reported exactly once.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(list.GetClientWidth(), list.width() - 2 * list.frameWidth());
}

TEST(TabCtrl, ItemsSelectionAndPages) {
    CTabCtrl tabs;
    tabs.resize(400, 200);
    EXPECT_EQ(tabs.GetCurSel(), -1);
    for (const char* text : {"Fields", "Indices", "Data"}) {
        tabs.InsertItem(tabs.GetItemCount(), text);
    }
    EXPECT_EQ(tabs.GetItemCount(), 3);
    // The first tab inserted becomes the current one without a SetCurSel.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    const QRect first = tabs.GetItemRect(0);
    const QRect second = tabs.GetItemRect(1);
    EXPECT_FALSE(first.isEmpty());
    // QRect::right() is the last pixel inside the rectangle; the + 1 lets neighbouring tabs share
    // one pixel column but overlap no further.
    EXPECT_LT(first.right(), second.left() + 1);
    EXPECT_GE(first.top(), 0);
    EXPECT_TRUE(tabs.GetItemRect(3).isEmpty());

    QSignalSpy spy(&tabs, &CTabCtrl::selChange);
    // Returns the previous selection, 0, unlike SetCurSel of the combo and list boxes, which
    // returns the new one.
    EXPECT_EQ(tabs.SetCurSel(2), 0);
    EXPECT_EQ(spy.count(), 0);

    // A child of the tabs on the stack: declared after them, it is destroyed first and detaches
    // itself, so the parent does not delete it.
    QLineEdit page(&tabs);
    page.move(first.left() + 2, first.bottom() + 2);
    Show(tabs);
    // GetItemRect is relative to the tab control, but the click is sent to the tab bar, so the
    // bar's position is subtracted. The rectangle is fetched again because Show resized the
    // control.
    QTest::mouseClick(tabs.GetTabBar(), Qt::LeftButton, {},
                      tabs.GetItemRect(1).center() - tabs.GetTabBar()->pos());
    EXPECT_EQ(tabs.GetCurSel(), 1);
    EXPECT_EQ(spy.count(), 1);

    tabs.setEnabled(false);
    // Nothing disabled the page directly; it follows its parent.
    EXPECT_FALSE(page.isEnabled());
}

TEST(ListTarget, KindFollowsTheWidget) {
    CComboBox combo;
    combo.SetSorted(true);
    CListBox list;
    QLineEdit edit;
    CListTarget comboTarget(&combo);
    CListTarget listTarget(&list);
    EXPECT_EQ(comboTarget.GetKind(), IListTarget::Kind::ComboBox);
    EXPECT_EQ(listTarget.GetKind(), IListTarget::Kind::ListBox);
    // Any other widget, and a null pointer as well, gives Other.
    EXPECT_EQ(CListTarget(&edit).GetKind(), IListTarget::Kind::Other);
    EXPECT_EQ(CListTarget(nullptr).GetKind(), IListTarget::Kind::Other);

    comboTarget.AddString("b");
    comboTarget.AddString("a");
    // "a" was added last yet comes first: the target adds through the combo's own sorted
    // insertion.
    EXPECT_EQ(combo.GetLBText(0), "a");
    comboTarget.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    listTarget.AddString("x");
    EXPECT_EQ(list.GetCount(), 1);
}
