/*
 * Turns a table view's model into pages in two phases: a layout measured for one device, then
 * drawing from the stored geometry. BeginLayout fixes the columns' widths, their groups and the
 * room for rows; LayoutRows fills bands of rows; a page number then splits into a band and a
 * group. Cell texts and row heights are not stored: both phases fetch them again through
 * PrintedText and RowHeight, so the model must not change between layout and drawing, or rows no
 * longer fill their bands as measured.
 */
#include "framework/ui/CListPrinter.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "framework/ui/RowText.h"

namespace kestrel {

namespace {

constexpr qreal kPointSize = 9;
// A cell prints at most this many characters (and says how many it left out).
constexpr int kPrintedChars = 1000;
// The rows whose texts decide the columns' widths (later ones wrap as needed).
constexpr int kMeasuredRows = 2000;
const QColor kHeadingFill(228, 228, 228);
const QColor kGridColour(150, 150, 150);
const QColor kNullColour(128, 128, 128);

// Measuring and drawing share these flags, so that a text takes the same lines in both; with
// others in one place, heights and drawn text would disagree.
constexpr int kWrapFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere;

int Ceil(qreal value) {
    return static_cast<int>(std::ceil(value));
}

}  // namespace

CListPrinter::CListPrinter(const QTableView& view, CHeader header)
    : m_view(view), m_pModel(view.model()), m_header(std::move(header)) {}

QString CListPrinter::PrintedText(int nRow, int nColumn, bool* pNull) const {
    bool bNull = false;
    QString text = CellText(*m_pModel, nRow, nColumn, &bNull);
    if (pNull != nullptr) {
        *pNull = bNull;
    }
    if (bNull) {
        return QStringLiteral("NULL");
    }
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (text.size() > kPrintedChars) {
        // A text of 1250 characters keeps its first 1000 and ends in "[250 more characters not
        // printed]".
        const qsizetype nLeft = text.size() - kPrintedChars;
        text = text.left(kPrintedChars) +
               QStringLiteral("\u2026 [%1 more characters not printed]").arg(nLeft);
    }
    return text;
}

// The estimate can only accept: with a widest character of 12 pixels, 10 characters need at most
// 120 and fit in 150 unmeasured, while 20 (240) may still fit and are measured.
bool CListPrinter::FitsOnOneLine(const QString& text, int nWidth) const {
    if (text.contains(QLatin1Char('\n'))) {
        return false;
    }
    // A short text fits without being measured: no character is wider than the widest.
    return static_cast<qreal>(text.size()) * m_maxCharWidth <= nWidth ||
           QFontMetricsF(m_font).horizontalAdvance(text) <= nWidth;
}

// PrintPage makes the same one-line test at the same width, so a cell is drawn the way its height
// was found.
int CListPrinter::TextHeight(const QString& text, int nWidth) const {
    if (FitsOnOneLine(text, nWidth)) {
        return m_nLineHeight;
    }
    const QFontMetricsF metrics(m_font);
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, std::max(nWidth, 1), 1e9), kWrapFlags, text);
    return std::max(m_nLineHeight, Ceil(bounds.height()));
}

int CListPrinter::Layout(const QPaintDevice& device) {
    BeginLayout(device);
    while (!LayoutRows(std::chrono::milliseconds(1000))) {
    }
    return GetPageCount();
}

// Drops any earlier layout, so one printer can be laid out again for another device. The row count
// is read once here, and GetPageCount stays 0 until LayoutRows closes a first band.
void CListPrinter::BeginLayout(const QPaintDevice& device) {
    m_columns.clear();
    m_widths.clear();
    m_groups.clear();
    m_bands.clear();
    m_nPageWidth = device.width();
    m_nPageHeight = device.height();

    // Fonts for this device: the list's family at a size that reads on paper.
    m_font = QFont(m_view.font(), &device);
    m_font.setPointSizeF(kPointSize);
    m_boldFont = m_font;
    m_boldFont.setBold(true);
    const QFontMetricsF metrics(m_font, &device);
    const QFontMetricsF boldMetrics(m_boldFont, &device);
    // Measured through fonts bound to the device from here on.
    m_font = QFont(m_font, &device);
    m_boldFont = QFont(m_boldFont, &device);
    m_nullFont = m_font;
    m_nullFont.setItalic(true);
    // The wider of upright and italic, because FitsOnOneLine's estimate serves both.
    m_maxCharWidth = std::max(metrics.maxWidth(), QFontMetricsF(m_nullFont, &device).maxWidth());
    m_nLineHeight = Ceil(metrics.lineSpacing());
    m_ascent = metrics.ascent();
    m_nPad = std::max(1, Ceil(metrics.averageCharWidth() * 0.6));

    const int nHeaderLines = m_header.strSubtitle.isEmpty() ? 1 : 2;
    m_nHeadingTop = nHeaderLines * m_nLineHeight + m_nLineHeight / 2;
    m_nFooterTop = m_nPageHeight - m_nLineHeight;
    const int nBodyWidth = std::max(m_nPageWidth, 1);

    m_columns = m_pModel != nullptr ? ShownColumns(m_view) : std::vector<int>();
    const int nRows = m_pModel != nullptr ? m_pModel->rowCount() : 0;

    // Widths: what the heading and the texts want, at most half the page (all
    // of it for a single column); longer texts wrap.
    const int nCap = m_columns.size() <= 1 ? nBodyWidth : nBodyWidth / 2;
    // Capped by nCap, since std::clamp below is undefined when its lower bound exceeds the upper.
    const int nMinimum = std::min(nCap, Ceil(metrics.averageCharWidth() * 4) + 2 * m_nPad);
    for (const int nColumn : m_columns) {
        qreal wanted = boldMetrics.horizontalAdvance(
            m_pModel->headerData(nColumn, Qt::Horizontal, Qt::DisplayRole).toString());
        // Stops at the first text that reaches the cap, as a wider one could not widen the column.
        for (int r = 0; r < std::min(nRows, kMeasuredRows) && wanted < nCap; ++r) {
            const QString text = PrintedText(r, nColumn, nullptr);
            for (const QString& line : text.split(QLatin1Char('\n'))) {
                wanted = std::max(wanted, metrics.horizontalAdvance(line));
            }
        }
        // A text of 80.3 pixels with a pad of 4 gives 81 + 8 + 1 = 90, which leaves 82 between the
        // pads.
        m_widths.push_back(std::clamp(Ceil(wanted) + 2 * m_nPad + 1, nMinimum, nCap));
    }

    // Columns go across pages in groups that fit the page's width.
    for (std::size_t i = 0; i < m_columns.size();) {
        std::vector<int> group;
        int width = 0;
        // An empty group takes its column unchecked, so the loop always moves on. Widths 400, 500
        // and 300 on a page of 1000 give the groups {0, 1} and {2}.
        while (i < m_columns.size() && (group.empty() || width + m_widths[i] <= nBodyWidth)) {
            width += m_widths[i];
            group.push_back(static_cast<int>(i));
            ++i;
        }
        m_groups.push_back(std::move(group));
    }
    if (m_groups.empty()) {
        // One empty group keeps the page count above zero and the divisions by m_groups.size()
        // defined.
        m_groups.emplace_back();
    }

    // The headings' row: as high as the highest heading of any group, so that
    // every page across holds the same rows.
    m_nHeadingHeight = m_nLineHeight;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const QString heading =
            m_pModel->headerData(m_columns[i], Qt::Horizontal, Qt::DisplayRole).toString();
        const QRectF bounds = boldMetrics.boundingRect(
            QRectF(0, 0, std::max(m_widths[i] - 2 * m_nPad, 1), 1e9), kWrapFlags, heading);
        m_nHeadingHeight = std::max(m_nHeadingHeight, Ceil(bounds.height()));
    }
    m_nHeadingHeight += m_nPad + 2;

    // Rows: each as high as its tallest cell; bands of rows fill the pages
    // down (LayoutRows).
    const int nBodyTop = m_nHeadingTop + m_nHeadingHeight;
    // At least one line, so a tiny page still takes rows. With lines of 20, a footer at 980 and
    // the body from 80, it is 980 - 10 - 80 = 890.
    m_nBodyHeight = std::max(m_nFooterTop - m_nLineHeight / 2 - nBodyTop, m_nLineHeight);
    m_nRows = nRows;
    m_nLaidOut = 0;
    m_band = CBand{};
    m_nBandHeight = 0;
    m_bLaidOut = false;
}

// Looks at all columns, not just one group's, so that a row is equally high on each page across.
// PrintPage calls it again and relies on getting the layout's result.
int CListPrinter::RowHeight(int nRow) const {
    int height = m_nLineHeight;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        height = std::max(
            height, TextHeight(PrintedText(nRow, m_columns[i], nullptr), m_widths[i] - 2 * m_nPad));
    }
    // A row higher than a page is cut to the page (its texts are cut long before).
    return std::min(height + 2, m_nBodyHeight);
}

// The open band and its height live in members, so each call resumes where the last stopped.
bool CListPrinter::LayoutRows(std::chrono::milliseconds budget) {
    if (m_bLaidOut) {
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + budget;
    while (m_nLaidOut < m_nRows) {
        const int r = m_nLaidOut;
        const int height = RowHeight(r);
        // An empty band takes any row, so no band without rows is closed here. With a body of 100
        // and rows of 40, 40 and 30, the third would make 110: rows [0, 2) are closed and row 2
        // opens the next band.
        if (m_nBandHeight + height > m_nBodyHeight && m_band.nEnd > m_band.nFirst) {
            m_bands.push_back(m_band);
            m_band = CBand{r, r};
            m_nBandHeight = 0;
        }
        m_nBandHeight += height;
        m_band.nEnd = r + 1;
        ++m_nLaidOut;
        // The clock is read now and then only.
        if ((m_nLaidOut & 31) == 0 && std::chrono::steady_clock::now() >= until) {
            // The open band is not in m_bands yet, so its rows are missing from GetPageCount until
            // a later call closes it.
            return false;
        }
    }
    // Pushed even when it holds no rows, so an empty list still gets its headings printed.
    m_bands.push_back(m_band);
    m_bLaidOut = true;
    return true;
}

void CListPrinter::PrintPage(QPainter& painter, int nPage) const {
    if (nPage < 0 || nPage >= GetPageCount()) {
        return;
    }
    // Pages run across before down: with 2 groups, page 3 is band 3 / 2 = 1 and group 3 % 2 = 1.
    const CBand& band = m_bands[static_cast<std::size_t>(nPage) / m_groups.size()];
    const std::vector<int>& group = m_groups[static_cast<std::size_t>(nPage) % m_groups.size()];
    painter.save();

    // The page header.
    painter.setPen(Qt::black);
    painter.setFont(m_boldFont);
    const QRect titleRect(0, 0, m_nPageWidth, m_nLineHeight);
    // The title gets two thirds of the line, because the note is drawn into the same rectangle
    // from the right.
    painter.drawText(
        titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        painter.fontMetrics().elidedText(m_header.strTitle, Qt::ElideRight, m_nPageWidth * 2 / 3));
    painter.setFont(m_font);
    painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     m_header.strNote);
    if (!m_header.strSubtitle.isEmpty()) {
        painter.drawText(
            QRect(0, m_nLineHeight, m_nPageWidth, m_nLineHeight),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(m_header.strSubtitle, Qt::ElideRight, m_nPageWidth));
    }

    // The headings.
    int x = 0;
    int tableWidth = 0;
    for (const int i : group) {
        tableWidth += m_widths[static_cast<std::size_t>(i)];
    }
    const int top = m_nHeadingTop;
    painter.fillRect(QRect(0, top, tableWidth, m_nHeadingHeight), kHeadingFill);
    painter.setFont(m_boldFont);
    for (const int i : group) {
        const int width = m_widths[static_cast<std::size_t>(i)];
        painter.drawText(QRect(x + m_nPad, top + 1, width - 2 * m_nPad, m_nHeadingHeight - 2),
                         Qt::AlignLeft | Qt::AlignVCenter | kWrapFlags,
                         m_pModel
                             ->headerData(m_columns[static_cast<std::size_t>(i)], Qt::Horizontal,
                                          Qt::DisplayRole)
                             .toString());
        x += width;
    }

    // The rows.
    std::vector<int> heights;
    // Only bands are kept from the layout, so heights are found anew, once for cells and grid
    // alike.
    for (int r = band.nFirst; r < band.nEnd; ++r) {
        heights.push_back(RowHeight(r));
    }
    int y = top + m_nHeadingHeight;
    for (int r = band.nFirst; r < band.nEnd; ++r) {
        const int height = heights[static_cast<std::size_t>(r - band.nFirst)];
        x = 0;
        for (const int i : group) {
            const int width = m_widths[static_cast<std::size_t>(i)];
            bool bNull = false;
            const QString text = PrintedText(r, m_columns[static_cast<std::size_t>(i)], &bNull);
            painter.setPen(bNull ? kNullColour : QColor(Qt::black));
            painter.setFont(bNull ? m_nullFont : m_font);
            const QRect cell(x + m_nPad, y + 1, width - 2 * m_nPad, height - 2);
            if (FitsOnOneLine(text, cell.width())) {
                // Most cells: one line, drawn without laying a paragraph out.
                painter.drawText(QPointF(cell.left(), cell.top() + m_ascent), text);
            } else {
                painter.save();
                // The text of a row cut to the page's height must not run into the footer.
                painter.setClipRect(cell);
                painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | kWrapFlags, text);
                painter.restore();
            }
            x += width;
        }
        y += height;
    }

    // The grid around headings and cells.
    painter.setPen(QPen(kGridColour, 0));
    painter.drawLine(0, top, tableWidth, top);
    int lineY = top + m_nHeadingHeight;
    painter.drawLine(0, lineY, tableWidth, lineY);
    for (const int height : heights) {
        lineY += height;
        painter.drawLine(0, lineY, tableWidth, lineY);
    }
    x = 0;
    painter.drawLine(0, top, 0, lineY);
    for (const int i : group) {
        x += m_widths[static_cast<std::size_t>(i)];
        painter.drawLine(x, top, x, lineY);
    }

    // The foot: the page's number, and which columns it holds when the rows
    // take several pages across.
    QString foot = QStringLiteral("Page %1 of %2").arg(nPage + 1).arg(GetPageCount());
    if (m_groups.size() > 1 && !group.empty()) {
        // Groups hold consecutive positions, so the first and last name them all: {3, 4} of 5
        // columns prints "columns 4–5 of 5".
        foot += QStringLiteral(" (columns %1\u2013%2 of %3)")
                    .arg(group.front() + 1)
                    .arg(group.back() + 1)
                    .arg(m_columns.size());
    }
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, m_nFooterTop, m_nPageWidth, m_nLineHeight),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, foot);
    painter.restore();
}

// Turns the group's positions into model columns, which may differ as the view shows columns in
// its own order; a page out of range gives none.
std::vector<int> CListPrinter::GetPageColumns(int nPage) const {
    std::vector<int> columns;
    if (nPage >= 0 && nPage < GetPageCount()) {
        for (const int i : m_groups[static_cast<std::size_t>(nPage) % m_groups.size()]) {
            columns.push_back(m_columns[static_cast<std::size_t>(i)]);
        }
    }
    return columns;
}

std::pair<int, int> CListPrinter::GetPageRows(int nPage) const {
    if (nPage < 0 || nPage >= GetPageCount()) {
        return {0, 0};
    }
    const CBand& band = m_bands[static_cast<std::size_t>(nPage) / m_groups.size()];
    return {band.nFirst, band.nEnd};
}

void CListPrinter::Print(QPainter& painter) const {
    auto* pPaged = dynamic_cast<QPagedPaintDevice*>(painter.device());
    for (int nPage = 0; nPage < GetPageCount(); ++nPage) {
        // The painter's device already stands on its first page, so a new one is begun only
        // between pages.
        if (nPage > 0 && pPaged != nullptr) {
            pPaged->newPage();
        }
        PrintPage(painter, nPage);
    }
}

}  // namespace kestrel
