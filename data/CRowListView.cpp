/*
 * Wraps a Qt table view so that its callers deal in plain row numbers instead of selection ranges
 * and model indexes. SetRowModel comes first: until then there is no selection model, so the
 * selection queries report nothing and SetRowSelected does nothing. Row numbers are those shown,
 * which after a sort differ from the stored ones (see CRowModel::GetStoreRow).
 */
#include "data/CRowListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include "data/CRowModel.h"
#include "framework/ui/CNullCellDelegate.h"

namespace kestrel {

CRowListView::CRowListView(QWidget* pParent) : QTableView(pParent) {
    ApplyReportViewStyle(*this);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ShowSelectionWithoutFocus(*this, true);
    // NULL in italics, apart from a text "NULL" also on the highlight.
    setItemDelegate(new CNullCellDelegate(this));
}

void CRowListView::SetRowModel(CRowModel* pModel) {
    m_pModel = pModel;
    setModel(pModel);
    // Connected only after setModel, which gives the view a new selection model; a connection made
    // earlier would miss its changes.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit itemStateChanged(); });
}

std::vector<int> CRowListView::GetSelectedRows() const {
    std::vector<int> rows;
    if (selectionModel() == nullptr) {
        return rows;
    }
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    // Ranges come in no promised order and may share rows: 5-6 and 2-5 give 5, 6, 2, 3, 4, 5 and
    // end as 2, 3, 4, 5, 6.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CRowListView::GetFirstSelectedRow() const {
    if (selectionModel() == nullptr) {
        return -1;
    }
    // The ranges, not every selected row: a million selected rows stay cheap.
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (first < 0 || range.top() < first) {
            first = range.top();
        }
    }
    return first;
}

void CRowListView::SetRowSelected(int nRow, bool bSelected) {
    if (model() == nullptr || nRow < 0 || nRow >= model()->rowCount() ||
        model()->columnCount() == 0) {
        return;
    }
    // Rows widens the one index in column 0 to its whole row; without a Clear flag the other
    // selected rows stay.
    selectionModel()->select(
        model()->index(nRow, 0),
        QItemSelectionModel::Rows |
            (bSelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect));
}

int CRowListView::GetColumnWidth(int nColumn) const {
    return columnWidth(nColumn);
}

void CRowListView::SetColumnWidthPx(int nColumn, int cx) {
    // A negative width counts as 0.
    setColumnWidth(nColumn, std::max(cx, 0));
}

int CRowListView::GetStringWidth(const std::string& text) const {
    return TextWidth(*this, text);
}

}  // namespace kestrel
