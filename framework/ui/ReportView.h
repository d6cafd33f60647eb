#pragma once
// What every list in report mode shares: whole rows selected with no focus mark
// on a single cell, nothing edited or sorted in place, a heading row without
// row numbers, left-aligned headings, rows as high as the font needs.

#include <string_view>

class QAbstractItemView;
class QTableView;
class QWidget;

namespace kestrel {

// Sets the view up as a report list. The row height follows later font changes.
void ApplyReportViewStyle(QTableView& view);

// Gives the view a fresh row header. A header keeps room for as many rows as
// its model ever had (8 bytes a row, not given back when the rows go): after a
// list of millions of rows, this lets that memory go.
void ReleaseRowSections(QTableView& view);

// Whether the selection keeps its colours while the view has no focus.
void ShowSelectionWithoutFocus(QAbstractItemView& view, bool bAlways);

// Width in pixels of a text in the widget's font.
int TextWidth(const QWidget& widget, std::string_view text);

// The pixels a table view's cell (or heading) takes beyond its text: the
// style's margins on both sides, a grid line and a pixel for rounding. A column
// as wide as a text plus this shows the text whole.
int CellTextPadding(const QTableView& view);

// The widest a column is made to fit its texts: 50 average characters of the
// view's font (the user can widen it further).
int ColumnWidthCap(const QTableView& view);
// The width that shows a column's heading and the texts of its first nRows
// rows whole, the texts counted up to nCap pixels, with the cell's room
// around them (CellTextPadding).
int FittingColumnWidth(const QTableView& view, int nColumn, int nRows, int nCap);

}  // namespace kestrel
