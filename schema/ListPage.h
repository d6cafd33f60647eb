#pragma once
// What the Fields and Indices pages share: a list of full rows with grid lines
// over the page, and Add and Delete side by side below it.

#include <QSize>
#include <functional>
#include <initializer_list>

namespace kestrel {

class CFormWindow;
class CListCtrl;

// Full-row selection, grid lines, one column for each heading, and Copy
// (Ctrl+C, with headings Ctrl+Shift+C) for the selected rows.
void SetUpPageList(CListCtrl& list, std::initializer_list<const char*> headings);

// Add and Delete to their handlers; every selection change of the list
// changes the page's part of the command state.
void ConnectListPage(CFormWindow& page, CListCtrl& list, std::function<void()> onAdd,
                     std::function<void()> onDelete);

// For a page cx × cy and buttons of the given size: the list at (8, 8) over the
// page but for the margins and the buttons' row, Add and Delete at its bottom left.
void LayOutListPage(CFormWindow& page, CListCtrl& list, QSize button, int cx, int cy);

// Column widths: each as the page's rule gives it, wider where the heading or
// the texts of the rows need it (within a cap), so that nothing is cut.
void SetPageColumnWidths(CListCtrl& list, std::initializer_list<int> ruleWidths);

}  // namespace kestrel
