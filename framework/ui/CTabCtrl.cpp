/*
 * Lays a tab bar over a frame that the control paints itself. The bar holds the tabs' texts and
 * the selection, and the index methods read them from there. Changes made by code raise m_bSilent
 * while they run, so the bar's currentChanged handler repaints without emitting selChange.
 * LayoutBar has to follow whatever alters the bar's size, because painting and GetItemRect both
 * rely on the bar's geometry.
 */
#include "framework/ui/CTabCtrl.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QTabBar>

#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

// Tabs as tall as the text needs with a small margin, as on the classic desktop,
// so the pages placed under item 0 fit inside the frame.
class CCompactTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // The width stays the style's own; only the height is replaced, so a font 16 pixels high gives
    // tabs of 22.
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(fontMetrics().height() + 6);
        return size;
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
};

constexpr int kBarLeft = 2;

}  // namespace

CTabCtrl::CTabCtrl(QWidget* pParent) : QWidget(pParent), m_pBar(new CCompactTabBar(this)) {
    m_pBar->setDrawBase(false);
    m_pBar->setExpanding(false);
    m_pBar->setUsesScrollButtons(false);
    m_pBar->setElideMode(Qt::ElideNone);
    setFocusProxy(m_pBar);
    setFocusPolicy(Qt::StrongFocus);
    // The repaint comes before the silent check, as the frame is drawn with the selected tab's
    // rectangle and must follow a change made by code too.
    connect(m_pBar, &QTabBar::currentChanged, this, [this](int) {
        update();
        if (!m_bSilent) {
            emit selChange();
        }
    });
    LayoutBar();
}

int CTabCtrl::InsertItem(int nItem, const std::string& text) {
    if (nItem < 0) {
        return -1;
    }
    int index = -1;
    {
        // The first tab inserted becomes current by itself, which would otherwise reach listeners
        // as a user's choice.
        const QScopedValueRollback silent(m_bSilent, true);
        index = m_pBar->insertTab(nItem, ToQ(text));
    }
    LayoutBar();
    return index;
}

int CTabCtrl::GetItemCount() const {
    return m_pBar->count();
}

std::string CTabCtrl::GetItemText(int nItem) const {
    return FromQ(m_pBar->tabText(nItem));
}

int CTabCtrl::GetCurSel() const {
    return m_pBar->currentIndex();
}

int CTabCtrl::SetCurSel(int nItem) {
    if (nItem < 0 || nItem >= m_pBar->count()) {
        return -1;
    }
    const int previous = m_pBar->currentIndex();
    const QScopedValueRollback silent(m_bSilent, true);
    m_pBar->setCurrentIndex(nItem);
    return previous;
}

QRect CTabCtrl::GetItemRect(int nItem) const {
    if (nItem < 0 || nItem >= m_pBar->count()) {
        return {};
    }
    // tabRect counts from the bar's corner, so the bar's position is added: a tab at x 0 is
    // reported at x 2.
    return m_pBar->tabRect(nItem).translated(m_pBar->pos());
}

void CTabCtrl::SetTabStop(bool bTabStop) {
    // ClickFocus takes the control out of the Tab chain but still lets a mouse click focus it. Bar
    // and control are set alike because the control passes its focus to the bar.
    m_pBar->setFocusPolicy(bTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    setFocusPolicy(bTabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void CTabCtrl::LayoutBar() {
    // The bar keeps the tabs' full width; a narrower control simply clips it.
    m_pBar->setGeometry(kBarLeft, 0, m_pBar->sizeHint().width(), m_pBar->sizeHint().height());
    // Pages are siblings of the bar, and one created later would otherwise lie over it.
    m_pBar->raise();
    update();
}

QRect CTabCtrl::FrameRect() const {
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    // bottom() is the bar's last row, hence the + 1. A bar 22 high at y 0 with an overlap of 2
    // puts the frame's top at 21 + 1 - 2 = 20, under the tabs' lower edge. Without tabs the frame
    // fills the control.
    const int top = m_pBar->count() > 0 ? m_pBar->geometry().bottom() + 1 - overlap : 0;
    return QRect(0, top, width(), height() - top);
}

void CTabCtrl::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.rect = FrameRect();
    option.shape = QTabBar::RoundedNorth;
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.tabBarSize = m_pBar->size();
    option.tabBarRect = m_pBar->geometry();
    option.selectedTabRect = GetItemRect(m_pBar->currentIndex());
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
}

void CTabCtrl::resizeEvent(QResizeEvent* pEvent) {
    QWidget::resizeEvent(pEvent);
    LayoutBar();
}

void CTabCtrl::changeEvent(QEvent* pEvent) {
    QWidget::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange || pEvent->type() == QEvent::StyleChange) {
        LayoutBar();
    }
}

}  // namespace kestrel
