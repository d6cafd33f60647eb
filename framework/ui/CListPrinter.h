#pragma once
// A report list printed as a paged table: the headings on every page, a page
// header (what the list shows: data source, table) and "Page n of m" at the
// foot. Columns keep the width their texts want up to half the page; a longer
// text wraps within its cell, so nothing is cut. Columns that do not fit the
// page's width go on following pages: each band of rows is printed once for
// each group of columns, side by side in page order. The model's whole cell
// texts are printed (CellTextRole), NULL as a grey "NULL" in italics.
//
// A long list is laid out in steps (BeginLayout, then LayoutRows for a slice
// of time each), so that the window keeps answering and shows progress; only
// where each page's rows begin is kept, never the pages themselves, and a page
// is drawn when it is wanted.

#include <QFont>
#include <QString>
#include <chrono>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QPaintDevice;
class QPainter;
class QTableView;

namespace kestrel {

class CListPrinter {
public:
    // The lines at the top of each page: a title and a second line at the
    // left, a note at the right (the list's name, the date).
    struct CHeader {
        QString strTitle;
        QString strSubtitle;
        QString strNote;
    };

    // The rows and columns of the view as it shows them (columns in their
    // shown order). The view must outlive the printer.
    CListPrinter(const QTableView& view, CHeader header);

    // Lays the pages out for a device (its size and resolution) at once.
    // Returns the number of pages (at least one).
    int Layout(const QPaintDevice& device);
    // The same in steps: BeginLayout measures the columns and the page, then
    // each LayoutRows lays rows out until the time given has passed (at least
    // one row); true once every row is.
    void BeginLayout(const QPaintDevice& device);
    bool LayoutRows(std::chrono::milliseconds budget);
    bool IsLaidOut() const { return m_bLaidOut; }
    // The rows to lay out (as the list had when the layout began), and how many are.
    int GetRowCount() const { return m_nRows; }
    int GetRowsLaidOut() const { return m_nLaidOut; }
    // Pages of the rows laid out so far (all of them once IsLaidOut).
    int GetPageCount() const { return static_cast<int>(m_bands.size() * m_groups.size()); }
    // Pages a band of rows takes across (the groups of columns).
    int GetPagesAcross() const { return static_cast<int>(m_groups.size()); }

    // Draws page nPage (0-based) with a painter on a device laid out for (or
    // on an image of the same resolution, scaled).
    void PrintPage(QPainter& painter, int nPage) const;
    // Prints every page, each on a new page of the painter's device (a QPrinter
    // or another paged device).
    void Print(QPainter& painter) const;

    // What page nPage holds: the model's columns, and its rows [first, end).
    std::vector<int> GetPageColumns(int nPage) const;
    std::pair<int, int> GetPageRows(int nPage) const;

    // The band of the page where the headings are drawn (device pixels), for
    // whoever checks a printed page.
    int GetHeadingTop() const { return m_nHeadingTop; }
    int GetHeadingHeight() const { return m_nHeadingHeight; }

private:
    struct CBand {
        int nFirst = 0;  // rows [nFirst, nEnd)
        int nEnd = 0;
    };
    // The text printed in a cell (long texts cut, saying so) and whether it is NULL.
    QString PrintedText(int nRow, int nColumn, bool* pNull) const;
    int TextHeight(const QString& text, int nWidth) const;
    bool FitsOnOneLine(const QString& text, int nWidth) const;
    // The height of row r on the page (its tallest cell, at most the page's body).
    int RowHeight(int nRow) const;

    const QTableView& m_view;
    const QAbstractItemModel* m_pModel;
    CHeader m_header;
    std::vector<int> m_columns;              // the model's columns in shown order
    std::vector<int> m_widths;               // device pixels, for each of m_columns
    std::vector<std::vector<int>> m_groups;  // positions in m_columns, page by page across
    std::vector<CBand> m_bands;              // rows, page by page down
    QFont m_font;
    QFont m_boldFont;
    QFont m_nullFont;  // NULL: italics
    int m_nPageWidth = 0;
    int m_nPageHeight = 0;
    int m_nLineHeight = 0;
    qreal m_ascent = 0;
    int m_nPad = 0;         // room around a cell's text
    int m_nHeadingTop = 0;  // below the page header
    int m_nHeadingHeight = 0;
    int m_nFooterTop = 0;
    int m_nBodyHeight = 0;  // room for rows below the headings
    qreal m_maxCharWidth = 0;
    // The layout in steps: the rows, those laid out, the band being filled.
    int m_nRows = 0;
    int m_nLaidOut = 0;
    CBand m_band;
    int m_nBandHeight = 0;
    bool m_bLaidOut = false;
};

}  // namespace kestrel
