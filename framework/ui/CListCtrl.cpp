/*
 * Presents a Qt table as a list of whole rows, with range-checked calls for columns, rows and
 * selection. Columns come first: a cell's text is refused where no column exists, and a new cell
 * takes its alignment from the column's header. Methods that insert or delete raise m_bSilent,
 * which the selection handler tests before it emits itemStateChanged; SetItemSelected leaves it
 * alone, so its changes are reported.
 */
#include "framework/ui/CListCtrl.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>

#include "framework/ui/QtText.h"
#include "framework/ui/ReportView.h"

namespace kestrel {

CListCtrl::CListCtrl(QWidget* pParent) : QTableWidget(pParent) {
    ApplyReportViewStyle(*this);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    SetShowSelectionAlways(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_bSilent) {
            emit itemStateChanged();
        }
    });
}

void CListCtrl::SetMultipleSelection(bool bMultiple) {
    setSelectionMode(bMultiple ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
}

void CListCtrl::SetShowSelectionAlways(bool bAlways) {
    ShowSelectionWithoutFocus(*this, bAlways);
}

void CListCtrl::SetExtendedStyle(unsigned style) {
    // The style is replaced as a whole: leaving out GridLines turns the grid off.
    m_nExtendedStyle = style;
    setShowGrid((style & GridLines) != 0);
}

Qt::Alignment CListCtrl::ColumnAlignment(int nCol) const {
    // The header item is the only record of a column's format; without one, cells are
    // left-aligned.
    const QTableWidgetItem* header = horizontalHeaderItem(nCol);
    return header ? Qt::Alignment(header->textAlignment()) : Qt::AlignLeft | Qt::AlignVCenter;
}

int CListCtrl::InsertColumn(int nCol, const std::string& heading, ColumnFormat format, int nWidth) {
    if (nCol < 0) {
        return -1;
    }
    // An index past the end appends: with 3 columns, 10 becomes 3.
    nCol = std::min(nCol, columnCount());
    const QScopedValueRollback silent(m_bSilent, true);
    insertColumn(nCol);
    auto* header = new QTableWidgetItem(ToQ(heading));
    Qt::Alignment align = Qt::AlignLeft;
    if (format == ColumnFormat::Right) {
        align = Qt::AlignRight;
    } else if (format == ColumnFormat::Center) {
        align = Qt::AlignHCenter;
    }
    header->setTextAlignment(align | Qt::AlignVCenter);
    // The table takes ownership of the header item.
    setHorizontalHeaderItem(nCol, header);
    // Any negative width keeps the default, not just -1.
    if (nWidth >= 0) {
        setColumnWidth(nCol, nWidth);
    }
    return nCol;
}

bool CListCtrl::DeleteColumn(int nCol) {
    if (nCol < 0 || nCol >= columnCount()) {
        return false;
    }
    const QScopedValueRollback silent(m_bSilent, true);
    removeColumn(nCol);
    return true;
}

bool CListCtrl::SetColumnWidth(int nCol, int cx) {
    if (nCol < 0 || nCol >= columnCount()) {
        return false;
    }
    setColumnWidth(nCol, std::max(cx, 0));
    return true;
}

int CListCtrl::GetColumnWidth(int nCol) const {
    return (nCol < 0 || nCol >= columnCount()) ? 0 : columnWidth(nCol);
}

std::string CListCtrl::GetColumnHeading(int nCol) const {
    const QTableWidgetItem* header = horizontalHeaderItem(nCol);
    return header ? FromQ(header->text()) : std::string();
}

int CListCtrl::InsertItem(int nItem, const std::string& text) {
    if (nItem < 0) {
        return -1;
    }
    nItem = std::min(nItem, rowCount());
    // SetItemText below raises the flag again; its rollback restores true, so the silence lasts
    // until this method returns.
    const QScopedValueRollback silent(m_bSilent, true);
    insertRow(nItem);
    // With no columns yet this does nothing: the row exists, without text, and its index is still
    // returned.
    SetItemText(nItem, 0, text);
    return nItem;
}

bool CListCtrl::SetItemText(int nItem, int nSubItem, const std::string& text) {
    if (nItem < 0 || nItem >= rowCount() || nSubItem < 0 || nSubItem >= columnCount()) {
        return false;
    }
    // A cell exists only once it has been given a text. An existing one keeps its flags and
    // alignment.
    if (QTableWidgetItem* cell = item(nItem, nSubItem)) {
        cell->setText(ToQ(text));
    } else {
        auto* created = new QTableWidgetItem(ToQ(text));
        // Leaving out the editable flag is what prevents editing in place.
        created->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        created->setTextAlignment(ColumnAlignment(nSubItem));
        const QScopedValueRollback silent(m_bSilent, true);
        setItem(nItem, nSubItem, created);
    }
    return true;
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const {
    const QTableWidgetItem* cell = item(nItem, nSubItem);
    return cell ? FromQ(cell->text()) : std::string();
}

bool CListCtrl::DeleteItem(int nItem) {
    if (nItem < 0 || nItem >= rowCount()) {
        return false;
    }
    const QScopedValueRollback silent(m_bSilent, true);
    removeRow(nItem);
    return true;
}

bool CListCtrl::DeleteAllItems() {
    const QScopedValueRollback silent(m_bSilent, true);
    clearSelection();
    // Removes the rows only; columns and their headings stay.
    setRowCount(0);
    return true;
}

std::vector<int> CListCtrl::GetSelectedItems() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    // Qt gives selected rows in no promised order; GetFirstSelectedItem relies on the sorting to
    // find the topmost one.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CListCtrl::GetFirstSelectedItem() const {
    const std::vector<int> rows = GetSelectedItems();
    return rows.empty() ? -1 : rows.front();
}

bool CListCtrl::SetItemSelected(int nItem, bool bSelected) {
    if (nItem == -1) {
        // Selecting every row needs multiple selection; in single mode the request changes
        // nothing, yet true is returned.
        if (bSelected && selectionMode() == QAbstractItemView::ExtendedSelection) {
            selectAll();
        } else if (!bSelected) {
            clearSelection();
        }
        return true;
    }
    // Without a column there is no cell through which a row could be selected.
    if (nItem < 0 || nItem >= rowCount() || columnCount() == 0) {
        return false;
    }
    const QModelIndex index = model()->index(nItem, 0);
    // Rows widens the one index in column 0 to its whole row, which selectedRows needs in order to
    // count it.
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (!bSelected) {
        flags |= QItemSelectionModel::Deselect;
    } else if (selectionMode() == QAbstractItemView::SingleSelection) {
        // The selection model does not know the view's single mode, so the old row must be cleared
        // here: with row 1 selected, a plain Select of row 3 would leave both.
        flags |= QItemSelectionModel::ClearAndSelect;
    } else {
        flags |= QItemSelectionModel::Select;
    }
    selectionModel()->select(index, flags);
    return true;
}

int CListCtrl::GetStringWidth(const std::string& text) const {
    return TextWidth(*this, text);
}

int CListCtrl::GetClientWidth() const {
    int width = contentsRect().width();
    // isVisibleTo also answers while the list itself is still hidden, so the width can be asked
    // before it shows.
    if (verticalScrollBar()->isVisibleTo(this)) {
        width -= verticalScrollBar()->width();
    }
    // A frame narrower than the scroll bar gives 0, not a negative width.
    return std::max(width, 0);
}

void CListCtrl::mousePressEvent(QMouseEvent* pEvent) {
    QTableWidget::mousePressEvent(pEvent);
    // Sent for a press of any mouse button, even when the selection stays the same and
    // itemStateChanged is not emitted.
    emit listClicked();
}

}  // namespace kestrel
