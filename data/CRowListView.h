#pragma once
// The view of the Data page's row list: a table with grid lines, whole rows
// selected (several at once with Ctrl and Shift), headings that do not sort.
// The rows come from a CRowModel. Cells of the columns the model lets change
// are edited in place (CCellDelegate): a double click, F2 or a key typed on
// the current cell. The row header shows while rows have pending changes,
// marking them. The headings carry the filter line (CFilterHeader); the
// cell Find found is drawn apart until another cell becomes current.

#include <QPersistentModelIndex>
#include <QTableView>
#include <string>
#include <vector>

#include "framework/ui/ReportView.h"  // CellTextPadding, which the column widths use

namespace kestrel {

class CFilterHeader;
class CRowModel;

class CRowListView : public QTableView {
    Q_OBJECT

public:
    explicit CRowListView(QWidget* pParent = nullptr);

    void SetRowModel(CRowModel* pModel);
    CRowModel* GetRowModel() const { return m_pModel; }

    // Rows selected, ascending; the first one, or -1 when none is.
    std::vector<int> GetSelectedRows() const;
    int GetFirstSelectedRow() const;
    // Selects or deselects a row (in addition to the selection there is).
    void SetRowSelected(int nRow, bool bSelected);

    int GetColumnWidth(int nColumn) const;
    void SetColumnWidthPx(int nColumn, int cx);
    // Width in pixels of a text in the list's font.
    int GetStringWidth(const std::string& text) const;
    // Shows the row header (with the marks of changed rows), or hides it.
    void ShowRowMarks(bool bShow);
    // The headings with the filter line.
    CFilterHeader& GetFilterHeader() const { return *m_pFilterHeader; }
    // The cell Find found: current, its row highlighted, scrolled to and
    // drawn apart (an invalid index: none).
    void ShowFoundCell(const QModelIndex& index);
    QModelIndex GetFoundCell() const { return m_found; }

signals:
    // The rows' selection changed, by the user or by program.
    void itemStateChanged();
    // The user asked to edit a cell the model does not let change.
    void editRefused(const QModelIndex& index);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* pEvent) override;

private:
    CRowModel* m_pModel = nullptr;
    CFilterHeader* m_pFilterHeader;
    QPersistentModelIndex m_found;
};

}  // namespace kestrel
