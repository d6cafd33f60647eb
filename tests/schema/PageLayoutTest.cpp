// Where the pages put their controls when sized, and the Create table
// dialog's column widths.

#include <gtest/gtest.h>

#include "schema/CCreateTableDlg.h"
#include "tests/schema/SchemaTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Checks the pixel layout of the Fields and Indices pages at two sizes, and the column widths of
// the Create table dialog. The pages need no data to be sized, so their test is a plain TEST
// around a CTestHost. The dialog test takes its connection and m_script from this fixture, and
// queues its checks before DoModal so that they run while the dialog is open.
class SchemaLayoutTest : public SchemaTest {};

}  // namespace

TEST(SchemaLayout, PagesFollowTheirSize) {
    CMODBC db;  // not connected: the pages are only sized
    CTestHost host(db);
    // CTestHost already gives the pages 624 by 380, so the second pass is what shows that they lay
    // out again. 333 does not divide by 5, 6 or 8, which brings rounding into the checks.
    for (const int cx : {624, 333}) {
        const int cy = cx == 624 ? 380 : 251;
        MoveWindow(&host.m_fields, QRect(0, 0, cx, cy));
        MoveWindow(&host.m_indices, QRect(0, 0, cx, cy));
        {
            SCOPED_TRACE("Fields");
            const CFieldsPage& page = host.m_fields;
            auto* list = page.Item<CListCtrl>(IDC_FIELD_LIST);
            const QSize b = page.GetDlgItem(IDC_ADD)->size();
            // The 24 is three gaps of 8: above the list, between list and buttons, and below the
            // buttons.
            EXPECT_EQ(list->geometry(), QRect(8, 8, cx - 16, cy - b.height() - 24));
            EXPECT_EQ(list->GetColumnWidth(0), cx / 3);
            EXPECT_EQ(list->GetColumnWidth(1), cx / 5 - 6);
            EXPECT_EQ(list->GetColumnWidth(2), cx / 8 - 6);
            // The last column takes the remainder: at 624 the widths are 208, 118, 72 and 200,
            // together 598 in a list 608 wide.
            EXPECT_EQ(list->GetColumnWidth(3), cx - cx / 3 - cx / 5 - cx / 8 - 14);
            EXPECT_EQ(page.GetDlgItem(IDC_ADD)->pos(), QPoint(8, cy - b.height() - 8));
            EXPECT_EQ(page.GetDlgItem(IDC_DELETE)->pos(),
                      QPoint(b.width() + 16, cy - b.height() - 8));
            EXPECT_EQ(list->GetColumnHeading(0), "Name");
            EXPECT_EQ(list->GetColumnHeading(1), "Type");
            EXPECT_EQ(list->GetColumnHeading(2), "Size");
            EXPECT_EQ(list->GetColumnHeading(3), "Key");
        }
        {
            SCOPED_TRACE("Indices");
            const CIndicesPage& page = host.m_indices;
            auto* list = page.Item<CListCtrl>(IDC_INDEX_LIST);
            const QSize b = page.GetDlgItem(IDC_DELETE)->size();
            EXPECT_EQ(list->geometry(), QRect(8, 8, cx - 16, cy - b.height() - 24));
            EXPECT_EQ(list->GetColumnWidth(0), cx / 3);
            EXPECT_EQ(list->GetColumnWidth(1), cx / 3 - 6);
            EXPECT_EQ(list->GetColumnWidth(2), cx / 6 - 4);
            // At 333 the widths are 111, 105, 51 and 44, together 311 in a list 317 wide.
            EXPECT_EQ(list->GetColumnWidth(3), cx - cx / 3 - (cx / 3 - 6) - (cx / 6 - 4) - 22);
            EXPECT_EQ(page.GetDlgItem(IDC_ADD)->pos(), QPoint(8, cy - b.height() - 8));
            EXPECT_EQ(page.GetDlgItem(IDC_DELETE)->pos(),
                      QPoint(b.width() + 16, cy - b.height() - 8));
            EXPECT_EQ(list->GetColumnHeading(0), "Name");
            EXPECT_EQ(list->GetColumnHeading(1), "Columns");
            EXPECT_EQ(list->GetColumnHeading(2), "Unique");
            EXPECT_EQ(list->GetColumnHeading(3), "Key");
        }
    }
}

TEST_P(SchemaLayoutTest, CreateTableColumns) {
    CCreateTableDlg dlg(&m_db);
    m_script.Then([&](QDialog&) {
        auto* list = dlg.Item<CListCtrl>(IDC_FIELDDEF_LIST);
        const int w = list->GetClientWidth();
        EXPECT_EQ(list->GetColumnWidth(0), w / 3);
        EXPECT_EQ(list->GetColumnWidth(1), w / 4);
        EXPECT_EQ(list->GetColumnWidth(2), w / 7);
        EXPECT_EQ(list->GetColumnWidth(3), w / 7);
        // The last column absorbs the rounding, so the five fill the width exactly: 400 gives 133,
        // 100, 57, 57 and 53.
        EXPECT_EQ(list->GetColumnWidth(4), w - w / 3 - w / 4 - 2 * (w / 7));
        EXPECT_EQ(list->GetColumnHeading(3), "Nullable");
        EXPECT_EQ(list->GetColumnHeading(4), "Key");
        return IDCANCEL;
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

KESTREL_INSTANTIATE_SQLITE(SchemaLayoutTest);
