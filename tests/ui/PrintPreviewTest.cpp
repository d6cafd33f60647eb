// Kestrel's print preview of a long list: the pages are laid out in slices of
// time with progress and Cancel, the same pages as a layout at once; only the
// pages in view are drawn and a few kept; a list that changes is laid out
// again; the pages shown side by side come and go as asked.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "framework/ui/CListPrinter.h"
#include "framework/ui/CPreviewPages.h"
#include "framework/ui/CPrintPreviewDlg.h"
#include "tests/common/UiTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// A list of many short rows, as a table's listing has them.
class PrintPreview : public ::testing::Test {
protected:
    void SetUp() override {
        m_model.setColumnCount(3);
        m_model.setHorizontalHeaderLabels({"id", "name", "note"});
        Fill(20000);
        m_view.setModel(&m_model);
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setPageSize(QPageSize(QPageSize::A4));
    }
    void Fill(int nRows) {
        m_model.setRowCount(nRows);
        for (int r = 0; r < nRows; ++r) {
            m_model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
            m_model.setItem(r, 1, new QStandardItem(QStringLiteral("name %1").arg(r + 1)));
            m_model.setItem(r, 2, new QStandardItem(QStringLiteral("a note")));
        }
    }
    CListPrinter::CHeader Header() const { return {QStringLiteral("Data source: Sales"), {}, {}}; }

    QStandardItemModel m_model;
    QTableView m_view;
    QPrinter m_printer;
};

}  // namespace

// Laid out in slices: the same pages as at once, every row on one page.
TEST(ListPrinter, LaidOutInSlicesGivesThePagesOfALayoutAtOnce) {
    QStandardItemModel model(3000, 2);
    for (int r = 0; r < model.rowCount(); ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(r)));
        // Now and then a text that wraps, so that pages hold different numbers of rows.
        model.setItem(r, 1,
                      new QStandardItem(r % 97 == 0 ? QString(600, QLatin1Char('w'))
                                                    : QStringLiteral("row")));
    }
    QTableView view;
    view.setModel(&model);
    QImage device(794, 1123, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    CListPrinter atOnce(view, {QStringLiteral("title"), {}, {}});
    const int nPages = atOnce.Layout(device);
    CListPrinter sliced(view, {QStringLiteral("title"), {}, {}});
    sliced.BeginLayout(device);
    int nSlices = 0;
    while (!sliced.LayoutRows(std::chrono::milliseconds(0))) {
        ++nSlices;
        EXPECT_LT(sliced.GetRowsLaidOut(), 3000);
    }
    EXPECT_GT(nSlices, 10);
    ASSERT_EQ(sliced.GetPageCount(), nPages);
    for (int p = 0; p < nPages; ++p) {
        EXPECT_EQ(sliced.GetPageRows(p), atOnce.GetPageRows(p)) << p;
    }
    EXPECT_EQ(sliced.GetPageRows(nPages - 1).second, 3000);
}

// The preview shows how far the layout is and answers meanwhile; once laid
// out it shows the pages, drawing only those in view.
TEST_F(PrintPreview, LaysOutWithProgressThenShowsThePagesInView) {
    CPrintPreviewDlg preview(m_view, Header(), m_printer, 1);
    preview.resize(800, 700);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // How far it is shows a moment later, while the pages are laid out.
    ASSERT_TRUE(WaitUntil([&] { return preview.GetLayoutProgress().isVisible(); }));
    ASSERT_FALSE(preview.IsLaidOut()) << "20000 rows laid out in one slice";
    EXPECT_TRUE(preview.GetLayoutCancel().isVisible());
    auto* pBar = preview.GetLayoutProgress().findChild<QProgressBar*>();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->maximum(), 20000);
    ASSERT_TRUE(WaitUntil([&] { return pBar->value() > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return preview.IsLaidOut(); }));
    EXPECT_FALSE(preview.GetLayoutProgress().isVisible());

    CListPrinter atOnce(m_view, Header());
    const int nPages = atOnce.Layout(m_printer);
    EXPECT_EQ(preview.GetPageCount(), nPages);
    CPreviewPages& pages = preview.GetPages();
    EXPECT_TRUE(pages.isVisible());
    EXPECT_EQ(pages.GetCurrentPage(), 0);
    // Going through the pages, a few images are kept, never one a page.
    for (int p = 0; p < nPages; p += nPages / 40) {
        pages.GoToPage(p);
        QApplication::processEvents();
        EXPECT_LE(pages.GetHeldImages(), 8);
    }
    pages.GoToPage(nPages - 1);
    QApplication::processEvents();
    EXPECT_EQ(pages.GetCurrentPage(), nPages - 1);
    EXPECT_GE(pages.GetHeldImages(), 1);

    // Two pages side by side, and back; zoom to the whole page.
    preview.SetPagesSideBySide(2);
    EXPECT_EQ(preview.GetPagesSideBySide(), 2);
    const qreal widthScale = pages.GetScale();
    pages.SetZoom(CPreviewPages::Zoom::FitPage);
    EXPECT_LE(pages.GetScale(), widthScale);
    preview.SetPagesSideBySide(1);
    EXPECT_EQ(preview.GetPagesSideBySide(), 1);
}

// Cancel while the pages are laid out closes the preview; a list that changes
// is laid out again as it is now.
TEST_F(PrintPreview, CancelClosesAndAChangedListIsLaidOutAgain) {
    {
        CPrintPreviewDlg preview(m_view, Header(), m_printer, 2);
        preview.show();
        ASSERT_TRUE(WaitUntil([&] { return preview.GetLayoutCancel().isVisible(); }));
        ASSERT_FALSE(preview.IsLaidOut());
        QTest::mouseClick(&preview.GetLayoutCancel(), Qt::LeftButton);
        EXPECT_EQ(preview.result(), QDialog::Rejected);
        EXPECT_FALSE(preview.isVisible());
    }
    CPrintPreviewDlg preview(m_view, Header(), m_printer, 2);
    EXPECT_EQ(preview.GetPagesSideBySide(), 2);
    preview.show();
    ASSERT_TRUE(WaitUntil([&] { return preview.IsLaidOut(); }));
    const int nPages = preview.GetPageCount();
    m_model.removeRows(100, m_model.rowCount() - 100);
    ASSERT_TRUE(WaitUntil([&] { return preview.IsLaidOut() && preview.GetPageCount() < nPages; }));
    CListPrinter atOnce(m_view, Header());
    EXPECT_EQ(preview.GetPageCount(), atOnce.Layout(m_printer));
}
