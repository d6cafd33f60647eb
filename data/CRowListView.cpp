/*
 * Sets up the table over a CRowModel and keeps one piece of state beside Qt's own selection:
 * m_found, the cell a search ended on. ShowFoundCell sets it, and the currentChanged handler
 * connected in SetRowModel clears it once another cell becomes current. Until SetRowModel has run
 * there is no selection model, so the selection queries answer with nothing and ShowFoundCell
 * selects nothing.
 */
#include "data/CRowListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include <QScrollBar>

#include "data/CCellDelegate.h"
#include "data/CFilterHeader.h"
#include "data/CRowModel.h"

namespace kestrel {

CRowListView::CRowListView(QWidget* pParent)
    : QTableView(pParent), m_pFilterHeader(new CFilterHeader(this)) {
    // Replaced first, so that horizontalHeader() below already means the filter header.
    setHorizontalHeader(m_pFilterHeader);
    ApplyReportViewStyle(*this);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ShowSelectionWithoutFocus(*this, true);
    // NULL in italics, apart from a text "NULL" also on the highlight; changed
    // cells marked, and edited in place where the model lets them change.
    setItemDelegate(new CCellDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // The filter line follows the columns when the list scrolls sideways.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_pFilterHeader,
            [this] { m_pFilterHeader->PlaceBoxes(); });
}

void CRowListView::ShowFoundCell(const QModelIndex& index) {
    const QModelIndex before = m_found;
    // Set before setCurrentIndex, which emits currentChanged at once: the handler then finds the
    // current cell equal to m_found and leaves the mark alone.
    m_found = index;
    if (before.isValid()) {
        viewport()->update(visualRect(before));
    }
    if (!index.isValid() || selectionModel() == nullptr) {
        return;
    }
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
    // If the cell was already current and in view, the calls above need not repaint it, so the
    // mark asks for its own update.
    viewport()->update(visualRect(index));
}

// Only a double click or the edit key counts as asking. A letter typed on a read-only cell goes on
// to the base class, which opens no editor, and editRefused is not sent.
bool CRowListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* pEvent) {
    const bool bAsked =
        trigger == QAbstractItemView::DoubleClicked || trigger == QAbstractItemView::EditKeyPressed;
    if (bAsked && index.isValid() && !(index.flags() & Qt::ItemIsEditable)) {
        emit editRefused(index);
        return false;
    }
    return QTableView::edit(index, trigger, pEvent);
}

void CRowListView::ShowRowMarks(bool bShow) {
    QHeaderView* pRows = verticalHeader();
    if (bShow == pRows->isVisible()) {
        return;
    }
    if (bShow) {
        // Equal minimum and maximum fix the header's width: a mark 12 pixels wide gives 20.
        pRows->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("\u270E")) + 8);
        pRows->setMaximumWidth(pRows->minimumWidth());
    }
    pRows->setVisible(bShow);
}

void CRowListView::SetRowModel(CRowModel* pModel) {
    m_pModel = pModel;
    setModel(pModel);
    // Connected after setModel, which gives the view a new selection model; earlier connections
    // would hang on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit itemStateChanged(); });
    // Another cell made current is no longer the one found.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (m_found.isValid() && current != m_found) {
                    const QModelIndex before = m_found;
                    m_found = QPersistentModelIndex();
                    viewport()->update(visualRect(before));
                }
            });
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
    // The ranges come in no set order and can share a row: 5 to 6 and 2 to 5 give 2, 3, 4, 5, 6.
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
    // Column 0 stands in for the row, as the Rows flag widens it to the full width; hence the
    // check above that there is a column.
    selectionModel()->select(
        model()->index(nRow, 0),
        QItemSelectionModel::Rows |
            (bSelected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect));
}

int CRowListView::GetColumnWidth(int nColumn) const {
    return columnWidth(nColumn);
}

void CRowListView::SetColumnWidthPx(int nColumn, int cx) {
    setColumnWidth(nColumn, std::max(cx, 0));
}

int CRowListView::GetStringWidth(const std::string& text) const {
    return TextWidth(*this, text);
}

}  // namespace kestrel
