#include "framework/ui/CListCtrl.h"

#include "framework/ui/ReportView.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// Rows are selected whole; no single cell shows a focus mark.
class CRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(pOption, index);
        pOption->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

class CListCtrl::CSilent {
public:
    explicit CSilent(CListCtrl& list) : m_list(list) { ++m_list.m_nSilent; }
    ~CSilent() { --m_list.m_nSilent; }
    CSilent(const CSilent&) = delete;
    CSilent& operator=(const CSilent&) = delete;

private:
    CListCtrl& m_list;
};

CListCtrl::CListCtrl(QWidget* pParent) : QTableWidget(pParent) {
    ApplyReportViewStyle(*this);
    setItemDelegate(new CRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
    SetShowSelectionAlways(true);
    UpdateRowHeight();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_nSilent == 0) {
            emit itemStateChanged();
        }
    });
}

void CListCtrl::SetMultipleSelection(bool bMultiple) {
    setSelectionMode(bMultiple ? QAbstractItemView::ExtendedSelection
                               : QAbstractItemView::SingleSelection);
}

void CListCtrl::SetShowSelectionAlways(bool bAlways) {
    QPalette pal = palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        pal.setBrush(
            QPalette::Inactive, role,
            bAlways ? pal.brush(QPalette::Active, role)
                    : pal.brush(QPalette::Active,
                                role == QPalette::Highlight ? QPalette::Base : QPalette::Text));
    }
    setPalette(pal);
}

void CListCtrl::SetExtendedStyle(unsigned style) {
    m_nExtendedStyle = style;
    setShowGrid((style & GridLines) != 0);
}

Qt::Alignment CListCtrl::ColumnAlignment(int nCol) const {
    const QTableWidgetItem* header = horizontalHeaderItem(nCol);
    return header ? Qt::Alignment(header->textAlignment()) : Qt::AlignLeft | Qt::AlignVCenter;
}

int CListCtrl::InsertColumn(int nCol, const std::string& heading, ColumnFormat format, int nWidth) {
    if (nCol < 0) {
        return -1;
    }
    nCol = std::min(nCol, columnCount());
    const CSilent silent(*this);
    insertColumn(nCol);
    auto* header = new QTableWidgetItem(ToQ(heading));
    Qt::Alignment align = Qt::AlignLeft;
    if (format == ColumnFormat::Right) {
        align = Qt::AlignRight;
    } else if (format == ColumnFormat::Center) {
        align = Qt::AlignHCenter;
    }
    header->setTextAlignment(align | Qt::AlignVCenter);
    setHorizontalHeaderItem(nCol, header);
    if (nWidth >= 0) {
        setColumnWidth(nCol, nWidth);
    }
    return nCol;
}

bool CListCtrl::DeleteColumn(int nCol) {
    if (nCol < 0 || nCol >= columnCount()) {
        return false;
    }
    const CSilent silent(*this);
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
    const CSilent silent(*this);
    insertRow(nItem);
    SetItemText(nItem, 0, text);
    return nItem;
}

bool CListCtrl::SetItemText(int nItem, int nSubItem, const std::string& text) {
    if (nItem < 0 || nItem >= rowCount() || nSubItem < 0 || nSubItem >= columnCount()) {
        return false;
    }
    if (QTableWidgetItem* cell = item(nItem, nSubItem)) {
        cell->setText(ToQ(text));
    } else {
        auto* created = new QTableWidgetItem(ToQ(text));
        created->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        created->setTextAlignment(ColumnAlignment(nSubItem));
        const CSilent silent(*this);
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
    const CSilent silent(*this);
    removeRow(nItem);
    return true;
}

bool CListCtrl::DeleteAllItems() {
    const CSilent silent(*this);
    clearSelection();
    setRowCount(0);
    return true;
}

std::vector<int> CListCtrl::GetSelectedItems() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CListCtrl::GetFirstSelectedItem() const {
    const std::vector<int> rows = GetSelectedItems();
    return rows.empty() ? -1 : rows.front();
}

int CListCtrl::GetSelectedCount() const {
    return static_cast<int>(selectionModel()->selectedRows().size());
}

bool CListCtrl::IsItemSelected(int nItem) const {
    return nItem >= 0 && nItem < rowCount() &&
           selectionModel()->isRowSelected(nItem, QModelIndex());
}

bool CListCtrl::SetItemSelected(int nItem, bool bSelected) {
    if (nItem == -1) {
        if (bSelected && selectionMode() == QAbstractItemView::ExtendedSelection) {
            selectAll();
        } else if (!bSelected) {
            clearSelection();
        }
        return true;
    }
    if (nItem < 0 || nItem >= rowCount() || columnCount() == 0) {
        return false;
    }
    const QModelIndex index = model()->index(nItem, 0);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    if (!bSelected) {
        flags |= QItemSelectionModel::Deselect;
    } else if (selectionMode() == QAbstractItemView::SingleSelection) {
        flags |= QItemSelectionModel::ClearAndSelect;
    } else {
        flags |= QItemSelectionModel::Select;
    }
    selectionModel()->select(index, flags);
    return true;
}

int CListCtrl::GetStringWidth(const std::string& text) const {
    return fontMetrics().horizontalAdvance(ToQ(text));
}

int CListCtrl::GetClientWidth() const {
    int width = contentsRect().width();
    if (verticalScrollBar()->isVisibleTo(this)) {
        width -= verticalScrollBar()->width();
    }
    return std::max(width, 0);
}

void CListCtrl::UpdateRowHeight() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void CListCtrl::changeEvent(QEvent* pEvent) {
    QTableWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange) {
        UpdateRowHeight();
    }
}

void CListCtrl::mousePressEvent(QMouseEvent* pEvent) {
    QTableWidget::mousePressEvent(pEvent);
    emit listClicked();
}

}  // namespace kestrel
