// A report list printed as pages: the headings on every page, the page
// header and number, columns too wide for one page on following pages (none
// left out), long texts wrapped in their cell, NULL printed as "NULL". Pages
// are drawn on an image the size of an A4 sheet at 96 dots an inch.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <set>

#include "framework/ui/CListPrinter.h"
#include "framework/ui/RowText.h"

using namespace kestrel;

namespace {

QImage A4Page() {
    QImage page(794, 1123, QImage::Format_RGB32);
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    return page;
}

// Pixels clearly darker than the heading's grey: text or lines.
int DarkPixels(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y) {
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1);
             ++x) {
            if (qGray(image.pixel(x, y)) < 120) {
                ++n;
            }
        }
    }
    return n;
}

QImage Printed(CListPrinter& printer, int nPage) {
    QImage page = A4Page();
    page.fill(Qt::white);
    QPainter painter(&page);
    printer.PrintPage(painter, nPage);
    painter.end();
    return page;
}

}  // namespace

TEST(ListPrinter, EveryPageHasTheHeadingsTheHeaderAndItsNumber) {
    QStandardItemModel model(150, 3);
    model.setHorizontalHeaderLabels({"id", "name", "note"});
    for (int r = 0; r < model.rowCount(); ++r) {
        model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
        model.setItem(r, 1, new QStandardItem(QStringLiteral("name %1").arg(r + 1)));
    }
    // A NULL cell (the role says so), and a text longer than half a page.
    model.setData(model.index(3, 2), true, CellNullRole);
    model.setItem(5, 2, new QStandardItem(QString(400, QLatin1Char('w'))));
    QTableView view;
    view.setModel(&model);

    CListPrinter printer(view,
                         {QStringLiteral("Data source: Sales    Table: orders"),
                          QStringLiteral("Data: SELECT * FROM orders"), QStringLiteral("today")});
    const QImage device = A4Page();
    const int nPages = printer.Layout(device);
    ASSERT_GE(nPages, 3);
    EXPECT_EQ(printer.GetPagesAcross(), 1);
    // Every row on exactly one page, in order.
    int nNext = 0;
    for (int p = 0; p < nPages; ++p) {
        const auto [first, end] = printer.GetPageRows(p);
        EXPECT_EQ(first, nNext);
        EXPECT_GT(end, first);
        nNext = end;
        EXPECT_EQ(printer.GetPageColumns(p), (std::vector<int>{0, 1, 2}));
    }
    EXPECT_EQ(nNext, 150);
    // The long text wraps: its row takes several lines, so page 1 holds fewer rows.
    EXPECT_LT(printer.GetPageRows(0).second - printer.GetPageRows(0).first,
              printer.GetPageRows(1).second - printer.GetPageRows(1).first);

    const int top = printer.GetHeadingTop();
    const int height = printer.GetHeadingHeight();
    for (int p = 0; p < nPages; ++p) {
        SCOPED_TRACE(p);
        const QImage page = Printed(printer, p);
        // The header's lines, the headings on their grey band, rows, the foot.
        EXPECT_GT(DarkPixels(page, QRect(0, 0, page.width(), top - 2)), 50);
        EXPECT_EQ(qGray(page.pixel(2, top + 2)), qGray(QColor(228, 228, 228).rgb()));
        EXPECT_GT(DarkPixels(page, QRect(1, top + 1, page.width() / 2, height - 2)), 20);
        EXPECT_GT(DarkPixels(page, QRect(1, top + height + 1, page.width(), 200)), 200);
        EXPECT_GT(DarkPixels(page, QRect(0, page.height() - 30, page.width(), 30)), 20);
    }
}

TEST(ListPrinter, ColumnsTooWideForAPageGoOnTheFollowingPages) {
    QStandardItemModel model(10, 30);
    QStringList headings;
    for (int c = 0; c < model.columnCount(); ++c) {
        headings << QStringLiteral("a rather long column heading %1").arg(c + 1);
        for (int r = 0; r < model.rowCount(); ++r) {
            model.setItem(r, c, new QStandardItem(QStringLiteral("value %1.%2").arg(r).arg(c)));
        }
    }
    model.setHorizontalHeaderLabels(headings);
    QTableView view;
    view.setModel(&model);
    CListPrinter printer(view, {QStringLiteral("Data source: Sales"), {}, {}});
    const int nPages = printer.Layout(A4Page());
    ASSERT_GT(printer.GetPagesAcross(), 1);
    EXPECT_EQ(nPages % printer.GetPagesAcross(), 0);
    // Each column is on exactly one page across, all of them, in order.
    std::vector<int> columns;
    for (int p = 0; p < printer.GetPagesAcross(); ++p) {
        for (const int c : printer.GetPageColumns(p)) {
            columns.push_back(c);
        }
        EXPECT_EQ(printer.GetPageRows(p), printer.GetPageRows(0));
    }
    std::vector<int> all(30);
    for (int c = 0; c < 30; ++c) {
        all[static_cast<std::size_t>(c)] = c;
    }
    EXPECT_EQ(columns, all);
    // The last page across has its headings too.
    const QImage last = Printed(printer, printer.GetPagesAcross() - 1);
    EXPECT_GT(DarkPixels(
                  last, QRect(1, printer.GetHeadingTop() + 1, 200, printer.GetHeadingHeight() - 2)),
              20);
}
