// The whole schema in the main window, on every engine: views listed after
// the tables and read-only, the primary key's columns and the columns that
// refer to other tables on the Fields page, the key's index on the Indices
// page, and the table list read again with the chosen table kept.

#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <algorithm>

#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/odbc/PendingReports.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/WaitListed.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class SchemaView : public MainWindowTest {
protected:
    SchemaView() : MainWindowTest("Schema", true) {}

    void SetUp() override {
        MainWindowTest::SetUp();
        // Customers, their orders and the orders' lines (a key of two
        // columns, one of them referring); a view named as a statement over
        // the victim, and the victim.
        Raw().Exec("CREATE TABLE victim (id INTEGER)");
        Raw().Exec("INSERT INTO victim VALUES (7)");
        Raw().Exec("CREATE TABLE customers (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(20))");
        Raw().Exec(
            "CREATE TABLE orders (id INTEGER NOT NULL PRIMARY KEY, customer_id INTEGER "
            "REFERENCES customers (id), note VARCHAR(20))");
        Raw().Exec(
            "CREATE TABLE order_lines (order_id INTEGER NOT NULL REFERENCES orders (id), line "
            "INTEGER "
            "NOT NULL, qty INTEGER, PRIMARY KEY (order_id, line))");
        Raw().Exec("INSERT INTO customers VALUES (1, 'Ann')");
        Raw().Exec("INSERT INTO orders VALUES (10, 1, 'first')");
        Raw().Exec("CREATE VIEW " + Q("SELECT * FROM victim") +
                   " AS SELECT c.name, o.id AS order_id FROM customers c JOIN orders o ON "
                   "o.customer_id = c.id");
        Connect();
    }

    // Whether a control of a page, or of the view, is enabled.
    bool On(CFormWindow& form, int nID) { return form.GetDlgItem(nID)->isEnabled(); }
    QAction* Command(int nID) { return Frame().GetCommandAction(nID); }
};

}  // namespace

// The views come after the tables, marked as views; a view's fields and rows
// show (its rows, not those of a table its name reads as), and nothing that
// would change its rows or structure is offered.
TEST_P(SchemaView, ViewsAreListedAfterTheTablesAndOnlyRead) {
    EXPECT_EQ(Entries(Tables()),
              (std::vector<std::string>{"customers", "order_lines", "orders", "victim",
                                        "SELECT * FROM victim (view)"}));
    ASSERT_TRUE(ChooseTable("SELECT * FROM victim (view)"));
    EXPECT_EQ(Column(Fields(), 0), (std::vector<std::string>{"name", "order_id"}));
    EXPECT_EQ(Indices().GetItemCount(), 0);
    EXPECT_EQ(DataColumn(0), (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(DataColumn(1), (std::vector<std::string>{"10"}));
    View().GetDataPage().GetRowList().SetRowSelected(0, true);
    for (const int nID : {IDC_DELETE, IDC_EMPTY_TABLE}) {
        EXPECT_FALSE(On(View(), nID)) << nID;
    }
    EXPECT_FALSE(On(View().GetFieldsPage(), IDC_ADD));
    Fields().SetItemSelected(0, true);
    EXPECT_FALSE(On(View().GetFieldsPage(), IDC_DELETE));
    EXPECT_FALSE(On(View().GetIndicesPage(), IDC_ADD));
    EXPECT_FALSE(On(View().GetDataPage(), IDC_ADD));
    EXPECT_FALSE(On(View().GetDataPage(), IDC_DELETE));
    // Reading stays: Apply, Export, and Import into a new table.
    EXPECT_TRUE(On(View().GetDataPage(), IDC_APPLY));
    EXPECT_TRUE(Command(ID_FILE_EXPORT_ROWS)->isEnabled());
    EXPECT_TRUE(Command(ID_FILE_IMPORT_ROWS)->isEnabled());

    // A table chosen again offers them all.
    ASSERT_TRUE(ChooseTable("victim"));
    EXPECT_TRUE(On(View(), IDC_DELETE));
    EXPECT_TRUE(On(View().GetDataPage(), IDC_ADD));
    EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM victim"), "1");
}

// The key's columns and the columns that refer to other tables, as the
// catalog gives them; the key's index marked. A failing SQLForeignKeys is
// reported and the table still shows.
TEST_P(SchemaView, TheFieldsPageShowsTheKeyAndWhatColumnsReferTo) {
    ASSERT_TRUE(ChooseTable("order_lines"));
    EXPECT_EQ(Column(Fields(), 0), (std::vector<std::string>{"order_id", "line", "qty"}));
    EXPECT_EQ(Column(Fields(), 3),
              (std::vector<std::string>{"Primary key, \u2192 orders.id", "Primary key", ""}));
    ASSERT_TRUE(ChooseTable("orders"));
    EXPECT_EQ(Column(Fields(), 3),
              (std::vector<std::string>{"Primary key", "\u2192 customers.id", ""}));
    // The index of the key (PostgreSQL's orders_pkey, MariaDB's PRIMARY,
    // SQLite's own name for it) is marked; MariaDB's index of the reference is not.
    const std::vector<std::string> marks = Column(Indices(), 3);
    ASSERT_EQ(std::count(marks.begin(), marks.end(), "Primary"), 1);
    const std::size_t nKey =
        static_cast<std::size_t>(std::find(marks.begin(), marks.end(), "Primary") - marks.begin());
    EXPECT_EQ(Column(Indices(), 1)[nKey], "id");
    EXPECT_EQ(Column(Indices(), 2)[nKey], "Y");

    CScriptedMessages messages;
    ASSERT_TRUE(ChooseTable("customers"));
    // The fault is armed and let go while no listing reads on the worker.
    WaitListed(View().GetDataPage());
    {
        ScopedFault fault("SQLForeignKeys", SQL_ERROR);
        ASSERT_TRUE(ChooseTable("order_lines"));
        EXPECT_EQ(fault.Failed(), 1);
        WaitListed(View().GetDataPage());
    }
    ASSERT_EQ(messages.Count(), 1U);
    EXPECT_EQ(messages.Last().title, "SQLForeignKeys");
    // The key still shows; what the columns refer to is not known.
    EXPECT_EQ(Column(Fields(), 3), (std::vector<std::string>{"Primary key", "Primary key", ""}));
    EXPECT_EQ(DataRows(), 0);
}

// View > Refresh tables (and F5 on the table list) lists a table made
// elsewhere; the chosen table stays chosen with its pages. One dropped
// elsewhere is no longer chosen, and its pages go.
TEST_P(SchemaView, RefreshTablesKeepsTheChosenTable) {
    ASSERT_TRUE(ChooseTable("orders"));
    const int nFields = Fields().GetItemCount();
    Raw().Exec("CREATE TABLE made_elsewhere (id INTEGER)");
    EXPECT_EQ(Tables().FindStringExact(-1, "made_elsewhere"), -1);
    Command(ID_VIEW_REFRESH_TABLES)->trigger();
    EXPECT_NE(Tables().FindStringExact(-1, "made_elsewhere"), -1);
    EXPECT_EQ(ChosenTable(), "orders");
    EXPECT_EQ(Fields().GetItemCount(), nFields);
    EXPECT_TRUE(View().GetFieldsPage().isEnabled());

    // F5 with the table list in focus reads the list, not the page.
    Raw().Exec("CREATE TABLE made_later (id INTEGER)");
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Tables().setFocus();
    ASSERT_TRUE(WaitUntil([&] { return Tables().hasFocus(); }));
    QTest::keyClick(&Tables(), Qt::Key_F5);
    EXPECT_NE(Tables().FindStringExact(-1, "made_later"), -1);
    EXPECT_EQ(ChosenTable(), "orders");

    ASSERT_TRUE(ChooseTable("made_elsewhere"));
    Raw().Exec("DROP TABLE made_elsewhere");
    Command(ID_VIEW_REFRESH_TABLES)->trigger();
    EXPECT_EQ(Tables().FindStringExact(-1, "made_elsewhere"), -1);
    EXPECT_EQ(ChosenTable(), "");
    EXPECT_FALSE(View().GetFieldsPage().isEnabled());
    EXPECT_EQ(Fields().GetItemCount(), 0);
    EXPECT_EQ(FromQ(Frame().GetStatusBarWindow()->currentMessage()),
              "made_elsewhere is no longer there.");
    EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM victim"), "1");
}

KESTREL_INSTANTIATE_ENGINES(SchemaView);
