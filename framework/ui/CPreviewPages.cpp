/*
 * Shows the pages of a finished layout in a scroll area, drawing each wanted page into an image
 * and painting the images where the scroll bars say. Positions and sizes on the screen follow from
 * m_scale, which UpdateLayout works out from the zoom and the viewport. What is shown as the
 * current page is computed back from the vertical scroll bar. So a change of zoom or of pages side
 * by side notes the page first, then calls UpdateLayout, then GoToPage. Cached images are good for
 * one scale only.
 */
#include "framework/ui/CPreviewPages.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "framework/ui/CListPrinter.h"

namespace kestrel {

namespace {

// Margin and gap are screen pixels that do not grow with the zoom, so a fitted scale takes them
// off before it divides.
constexpr qreal kMargin = 12;  // around the pages
constexpr qreal kGap = 12;     // between pages
// The limits hold for fitted scales too: a viewport 20 pixels wide, less its two margins, would
// give a negative scale.
constexpr qreal kMinScale = 0.05;
constexpr qreal kMaxScale = 8.0;
// Images kept beyond those in view.
constexpr std::size_t kSpareImages = 4;

}  // namespace

CPreviewPages::CPreviewPages(QWidget* pParent) : QAbstractScrollArea(pParent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(24);
    horizontalScrollBar()->setSingleStep(24);
}

// The printer is not owned: whoever frees or replaces it must first call this with nullptr. The
// images go as well, since they are kept by page number alone and would pass for pages of the new
// layout.
void CPreviewPages::SetPages(const CListPrinter* pPrinter, QSizeF paper, QPointF offset,
                             int nResolution) {
    m_pPrinter = pPrinter;
    m_paper = paper;
    m_offset = offset;
    m_nResolution = std::max(nResolution, 1);
    m_images.clear();
    // No page has the number -1, so currentPageChanged goes out below even if page 0 was the
    // current one before.
    m_nCurrentPage = -1;
    UpdateLayout();
    GoToPage(0);
    viewport()->update();
}

int CPreviewPages::GetPageCount() const {
    return m_pPrinter != nullptr && m_pPrinter->IsLaidOut() ? m_pPrinter->GetPageCount() : 0;
}

void CPreviewPages::SetPagesSideBySide(int nPages) {
    nPages = std::clamp(nPages, 1, 2);
    if (nPages == m_nSideBySide) {
        return;
    }
    // Read before UpdateLayout: a new scroll range can move the bar, and scrollContentsBy would
    // then overwrite m_nCurrentPage.
    const int nPage = std::max(m_nCurrentPage, 0);
    m_nSideBySide = nPages;
    UpdateLayout();
    GoToPage(nPage);
}

void CPreviewPages::SetZoom(Zoom zoom, qreal factor) {
    const int nPage = std::max(m_nCurrentPage, 0);
    m_zoom = zoom;
    m_factor = std::clamp(factor, kMinScale, kMaxScale);
    UpdateLayout();
    GoToPage(nPage);
}

void CPreviewPages::ZoomBy(qreal step) {
    // Starts from the scale shown, not from m_factor, so a page fitted at 0.4 goes to 0.5 with a
    // step of 1.25.
    SetZoom(Zoom::Factor, m_scale * step);
}

QSizeF CPreviewPages::PageSize() const {
    return m_paper * m_scale;
}

qreal CPreviewPages::RowHeight() const {
    return PageSize().height() + kGap;
}

qreal CPreviewPages::ContentWidth() const {
    return m_nSideBySide * PageSize().width() + (m_nSideBySide - 1) * kGap + 2 * kMargin;
}

int CPreviewPages::PageRows() const {
    // Rounds up: five pages, two side by side, take (5 + 2 - 1) / 2 = 3 rows.
    return (GetPageCount() + m_nSideBySide - 1) / m_nSideBySide;
}

void CPreviewPages::UpdateLayout() {
    const QSize area = viewport()->size();
    if (m_paper.width() > 0 && m_paper.height() > 0) {
        // Two sheets 1000 wide in a viewport of 824 give (824 - 24 - 12) / 2000 = 0.394. Without a
        // paper size the old scale stays, as this would divide by zero.
        const qreal fitWidth = (area.width() - 2 * kMargin - (m_nSideBySide - 1) * kGap) /
                               (m_nSideBySide * m_paper.width());
        const qreal fitPage = std::min(fitWidth, (area.height() - 2 * kMargin) / m_paper.height());
        switch (m_zoom) {
            case Zoom::FitWidth:
                m_scale = fitWidth;
                break;
            case Zoom::FitPage:
                m_scale = fitPage;
                break;
            case Zoom::Factor:
                m_scale = m_factor;
                break;
        }
        m_scale = std::clamp(m_scale, kMinScale, kMaxScale);
    }
    // The last row has no gap below it. The range is clamped while still a qreal, because a long
    // list at a high zoom could exceed an int.
    const qreal height = PageRows() * RowHeight() - kGap + 2 * kMargin;
    const auto range = [](qreal content, int shown) {
        return static_cast<int>(std::clamp<qreal>(std::ceil(content) - shown, 0, INT_MAX / 2));
    };
    verticalScrollBar()->setRange(0, range(height, area.height()));
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setRange(0, range(ContentWidth(), area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    viewport()->update();
}

void CPreviewPages::GoToPage(int nPage) {
    const int nPages = GetPageCount();
    if (nPages == 0) {
        verticalScrollBar()->setValue(0);
        NoteCurrentPage();
        return;
    }
    nPage = std::clamp(nPage, 0, nPages - 1);
    // The integer division finds the row: page 5 of two side by side is in row 2. The bar stops at
    // its range, so the last rows may not reach the top.
    verticalScrollBar()->setValue(
        static_cast<int>(std::lround((nPage / m_nSideBySide) * RowHeight())));
    // Needed although scrolling reports the page too: a bar that already has this value does not
    // scroll.
    NoteCurrentPage();
}

int CPreviewPages::GetCurrentPage() const {
    const int nPages = GetPageCount();
    if (nPages == 0) {
        return 0;
    }
    // The row of pages that holds the top third of the view.
    const qreal y = verticalScrollBar()->value() + viewport()->height() / 3.0 - kMargin;
    // With rows 500 high, the bar at 400 and a viewport of 600, y is 400 + 200 - 12 = 588, which
    // is row 1. The result is the first page of that row.
    const int nRow = std::clamp(static_cast<int>(y / RowHeight()), 0, PageRows() - 1);
    return std::min(nRow * m_nSideBySide, nPages - 1);
}

void CPreviewPages::NoteCurrentPage() {
    const int nPage = GetCurrentPage();
    if (nPage != m_nCurrentPage) {
        m_nCurrentPage = nPage;
        emit currentPageChanged(nPage);
    }
}

void CPreviewPages::resizeEvent(QResizeEvent* pEvent) {
    // The page the user looked at stays in view (not the one the old size put at the top).
    const int nPage = std::max(m_nCurrentPage, 0);
    QAbstractScrollArea::resizeEvent(pEvent);
    UpdateLayout();
    // A fixed factor does not depend on the window's size, so the place within the page is kept
    // instead of jumping to its top.
    if (m_zoom != Zoom::Factor) {
        GoToPage(nPage);
    }
}

void CPreviewPages::scrollContentsBy(int, int) {
    viewport()->update();
    NoteCurrentPage();
}

// The reference points into m_images and holds only until that image is erased or the map cleared.
const QImage& CPreviewPages::PageImage(int nPage) {
    if (m_imageScale != m_scale) {
        m_images.clear();
        m_imageScale = m_scale;
    }
    if (const auto it = m_images.find(nPage); it != m_images.end()) {
        return it->second;
    }
    const qreal ratio = devicePixelRatioF();
    const QSizeF size = PageSize() * ratio;
    QImage image(std::max(1, static_cast<int>(std::ceil(size.width()))),
                 std::max(1, static_cast<int>(std::ceil(size.height()))), QImage::Format_RGB32);
    // The printer's resolution: the page's fonts come out as on paper, scaled.
    const int nDotsPerMeter = static_cast<int>(std::lround(m_nResolution / 0.0254));
    image.setDotsPerMeterX(nDotsPerMeter);
    image.setDotsPerMeterY(nDotsPerMeter);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                               QPainter::SmoothPixmapTransform);
        // Scaling comes before the translation, so the offset, given in the page's device pixels,
        // shrinks with the page: 100 at a scale of 0.5 lies 50 in.
        painter.scale(m_scale * ratio, m_scale * ratio);
        painter.translate(m_offset);
        m_pPrinter->PrintPage(painter, nPage);
    }
    // Set only after the drawing: a painter on an image that has a ratio applies it itself, and it
    // would count twice.
    image.setDevicePixelRatio(ratio);
    return m_images.emplace(nPage, std::move(image)).first->second;
}

void CPreviewPages::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int nPages = GetPageCount();
    if (nPages == 0) {
        return;
    }
    const QSizeF page = PageSize();
    const qreal rowHeight = RowHeight();
    const qreal top = verticalScrollBar()->value();
    const qreal left = ContentWidth() < viewport()->width()
                           ? (viewport()->width() - ContentWidth()) / 2
                           : -horizontalScrollBar()->value();
    // With rows 500 high, the bar at 1100 and a viewport of 600, rows 1088 / 500 = 2 to 1688 / 500
    // = 3 are painted.
    const int nFirstRow = std::max(0, static_cast<int>((top - kMargin) / rowHeight));
    const int nLastRow = std::min(
        PageRows() - 1, static_cast<int>((top + viewport()->height() - kMargin) / rowHeight));
    std::vector<int> shown;
    // One page is drawn anew a paint at most: the others show blank until the
    // next paint, so that the window answers between two pages.
    bool bDrawn = false;
    bool bMore = false;
    for (int nRow = nFirstRow; nRow <= nLastRow; ++nRow) {
        for (int i = 0; i < m_nSideBySide; ++i) {
            const int nPage = nRow * m_nSideBySide + i;
            if (nPage >= nPages) {
                break;
            }
            const QPointF at(left + kMargin + i * (page.width() + kGap),
                             kMargin + nRow * rowHeight - top);
            const QRectF sheet(at, page);
            painter.fillRect(sheet.translated(3, 3), palette().color(QPalette::Shadow));
            // After a zoom the map still holds images of the old scale until PageImage clears
            // them, so finding the page is not enough.
            if (m_images.count(nPage) > 0 && m_imageScale == m_scale) {
                painter.drawImage(at, m_images.at(nPage));
            } else if (!bDrawn) {
                bDrawn = true;
                painter.drawImage(at, PageImage(nPage));
            } else {
                painter.fillRect(sheet, Qt::white);
                bMore = true;
            }
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(sheet);
            shown.push_back(nPage);
        }
    }
    if (bMore) {
        QTimer::singleShot(0, viewport(), [this] { viewport()->update(); });
    }
    // Only the pages in view and a few beside them stay drawn.
    while (m_images.size() > shown.size() + kSpareImages) {
        // Images go by their distance from the middle page shown: with 10 and 11 in view the
        // middle is 11, and page 3 goes before page 14.
        const int nMiddle = shown.empty() ? 0 : shown[shown.size() / 2];
        auto farthest = std::max_element(
            m_images.begin(), m_images.end(), [nMiddle](const auto& a, const auto& b) {
                return std::abs(a.first - nMiddle) < std::abs(b.first - nMiddle);
            });
        m_images.erase(farthest);
    }
}

}  // namespace kestrel
