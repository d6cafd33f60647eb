/*
 * Sets up table views as report lists and measures how wide their columns must be. The style
 * function gives the view a delegate and an event filter as child objects, which go on working
 * after it returns and die with the view. Row header setup sits in one helper because the header
 * is replaced when its memory is released. Widths are pixel measures of the current font and
 * style, so they are out of date once either changes.
 */
#include "framework/ui/ReportView.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>

#include "framework/ui/RowText.h"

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
        // The base call fills in the state, so the focus flag can be cleared only after it.
        pOption->state &= ~QStyle::State_HasFocus;
    }
};

// Keeps the rows as high as the view's font needs, also after the font changes.
class CRowHeightKeeper : public QObject {
public:
    // Being a child of the view, the keeper cannot outlive the reference it holds. It sets the
    // height once itself, since no event comes for the font already in place.
    explicit CRowHeightKeeper(QTableView& view) : QObject(&view), m_view(view) {
        Update();
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pWatched == &m_view && pEvent->type() == QEvent::FontChange) {
            Update();
        }
        // False passes the event on, so the view still handles its own font change.
        return false;
    }

private:
    void Update() {
        // The header is looked up each time because ReleaseRowSections may have replaced it. A
        // font 15 pixels high gives rows of 19.
        m_view.verticalHeader()->setDefaultSectionSize(m_view.fontMetrics().height() + 4);
    }

    QTableView& m_view;
};

// The row header is hidden; it only keeps the rows' heights.
void SetUpRowHeader(QHeaderView& rows) {
    rows.hide();
    rows.setMinimumSectionSize(1);
    rows.setSectionResizeMode(QHeaderView::Fixed);
}

}  // namespace

void ApplyReportViewStyle(QTableView& view) {
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSortingEnabled(false);
    view.setTabKeyNavigation(false);
    view.setWordWrap(false);
    view.setCornerButtonEnabled(false);
    view.setTextElideMode(Qt::ElideRight);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view does not take ownership of a delegate, so the parent given here is what deletes it.
    view.setItemDelegate(new CWholeRowDelegate(&view));
    SetUpRowHeader(*view.verticalHeader());
    new CRowHeightKeeper(view);
    QHeaderView* headings = view.horizontalHeader();
    headings->setSectionsClickable(false);
    headings->setHighlightSections(false);
    headings->setStretchLastSection(false);
    headings->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headings->setMinimumSectionSize(0);
}

void ReleaseRowSections(QTableView& view) {
    // Read before the swap: a new header starts at the style's default height, and the height
    // keeper would not correct it until the next font change.
    const int nHeight = view.verticalHeader()->defaultSectionSize();
    auto* pRows = new QHeaderView(Qt::Vertical, &view);
    SetUpRowHeader(*pRows);
    pRows->setDefaultSectionSize(nHeight);
    view.setVerticalHeader(pRows);  // the view deletes the old one
}

void ShowSelectionWithoutFocus(QAbstractItemView& view, bool bAlways) {
    QPalette pal = view.palette();
    // Without bAlways the inactive selection takes the plain background and text colours, so it
    // looks unselected. Only the Inactive group is written and only the Active group read, so the
    // call can be repeated with either value.
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        pal.setBrush(
            QPalette::Inactive, role,
            bAlways ? pal.brush(QPalette::Active, role)
                    : pal.brush(QPalette::Active,
                                role == QPalette::Highlight ? QPalette::Base : QPalette::Text));
    }
    view.setPalette(pal);
}

int TextWidth(const QWidget& widget, std::string_view text) {
    return widget.fontMetrics().horizontalAdvance(ToQ(text));
}

int CellTextPadding(const QTableView& view) {
    const QStyle* style = view.style();
    // The item's text margin on each side, and a pixel for a text whose width
    // was rounded down.
    const int cell = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 1;
    const int heading =
        2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view.horizontalHeader());
    // The larger margin serves both cells and heading. With a focus margin of 2 and a header
    // margin of 4, a cell needs 2 * (2 + 1) + 1 = 7 and the heading 8, so a view with a grid gets
    // 9.
    return std::max(cell, heading) + (view.showGrid() ? 1 : 0);
}

int ColumnWidthCap(const QTableView& view) {
    // The floor of 1 keeps the cap above zero for a font that reports no average width. An average
    // of 7 gives 350.
    return 50 * std::max(view.fontMetrics().averageCharWidth(), 1);
}

int FittingColumnWidth(const QTableView& view, int nColumn, int nRows, int nCap) {
    const QAbstractItemModel* pModel = view.model();
    if (pModel == nullptr) {
        return CellTextPadding(view);
    }
    const QFontMetrics metrics = view.fontMetrics();
    int width = metrics.horizontalAdvance(pModel->headerData(nColumn, Qt::Horizontal).toString());
    nRows = std::min(nRows, pModel->rowCount());
    // Stops at the first text that reaches the cap, as wider ones could not change the result.
    // With a cap of 350 and texts of 120 and 400 pixels, the third row is not read and the width
    // is 350 plus the padding.
    for (int r = 0; r < nRows && width < nCap; ++r) {
        width = std::max(width,
                         metrics.horizontalAdvance(
                             pModel->data(pModel->index(r, nColumn), Qt::DisplayRole).toString()));
    }
    return std::min(width, nCap) + CellTextPadding(view);
}

}  // namespace kestrel
