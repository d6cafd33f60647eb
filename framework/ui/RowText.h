#pragma once
// The rows of a report list as text for other programs: copied to the
// clipboard as tab-separated lines (what spreadsheets paste), in the columns'
// shown order. A model gives each cell's whole text under CellTextRole and
// says NULL under CellNullRole; a model without those roles gives its display
// text.

#include <QString>
#include <Qt>
#include <string>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QTableView;

namespace kestrel {

// The roles under which a model hands out a cell's whole text (not shortened
// for the screen) and whether the cell is NULL (true).
inline constexpr int CellTextRole = Qt::UserRole + 1;
inline constexpr int CellNullRole = Qt::UserRole + 2;
// True for a cell whose value was changed and not saved yet.
inline constexpr int CellEditedRole = Qt::UserRole + 3;

// A cell's whole text; bNull tells NULL apart from an empty text.
QString CellText(const QAbstractItemModel& model, int nRow, int nColumn, bool* pNull = nullptr);

// The model's columns in the order the view shows them (hidden ones left out).
std::vector<int> ShownColumns(const QTableView& view);
// The rows with a selected cell, ascending.
std::vector<int> SelectedRows(const QAbstractItemView& view);

// One field of a tab-separated line: quoted ("..." with quotes doubled) when it
// holds a tab, a line break or a quote, so that a spreadsheet pastes it back
// into one cell.
QString TabField(const QString& text);

// The rows as tab-separated lines ending in a line break, the headings first
// when asked for. NULL is an empty field.
QString RowsAsTabText(const QTableView& view, const std::vector<int>& rows, bool bHeadings);

// Gives the view "Copy" (Ctrl+C) and "Copy with headings" (Ctrl+Shift+C) for
// its selected rows, as keys of the view and in its context menu. Further
// entries can be added to the view as actions (they join the menu).
void AddCopyCommands(QTableView& view);
// The actions AddCopyCommands made (nullptr when it was not called).
QAction* GetCopyAction(const QTableView& view, bool bHeadings);

}  // namespace kestrel
