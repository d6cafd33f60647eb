#include "data/CRowListView.h"

#include "framework/ui/ReportView.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "data/CRowModel.h"
#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// Rows are selected whole; no single cell shows a focus mark.
class CWholeRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(pOption, index);
        pOption->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

int CellTextPadding(const QTableView& view) {
    const QStyle* style = view.style();
    // The item's text margin on each side, and a pixel for a text whose width
    // was rounded down.
    const int cell = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 1;
    const int heading =
        2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view.horizontalHeader());
    return std::max(cell, heading) + (view.showGrid() ? 1 : 0);
}

CRowListView::CRowListView(QWidget* pParent) : QTableView(pParent) {
    ApplyReportViewStyle(*this);
    setItemDelegate(new CWholeRowDelegate(this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ShowSelectionAlways();
    UpdateRowHeight();
}

void CRowListView::SetRowModel(CRowModel* pModel) {
    m_pModel = pModel;
    setModel(pModel);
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
    return fontMetrics().horizontalAdvance(ToQ(text));
}

void CRowListView::UpdateRowHeight() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void CRowListView::ShowSelectionAlways() {
    QPalette pal = palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        pal.setBrush(QPalette::Inactive, role, pal.brush(QPalette::Active, role));
    }
    setPalette(pal);
}

void CRowListView::changeEvent(QEvent* pEvent) {
    QTableView::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange) {
        UpdateRowHeight();
    }
}

}  // namespace kestrel
