#pragma once
// The pages of a print preview: a list's pages (CListPrinter) one or two side
// by side, scrolled through, at a zoom that fits the width, the whole page or
// a factor. Only the pages in view are drawn, each into an image at the zoom
// shown, and only a few such images are kept: a preview of thirty thousand
// pages holds as much as one of three.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <map>

namespace kestrel {

class CListPrinter;

class CPreviewPages : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class Zoom { FitWidth, FitPage, Factor };

    explicit CPreviewPages(QWidget* pParent = nullptr);

    // The pages to show, laid out by pPrinter (nullptr: none) for a sheet of
    // paper (device pixels at nResolution dots an inch) whose printed area
    // begins at offset.
    void SetPages(const CListPrinter* pPrinter, QSizeF paper, QPointF offset, int nResolution);
    int GetPageCount() const;

    // One or two pages side by side.
    void SetPagesSideBySide(int nPages);
    int GetPagesSideBySide() const { return m_nSideBySide; }

    void SetZoom(Zoom zoom, qreal factor = 1.0);
    Zoom GetZoom() const { return m_zoom; }
    // Zooms in (step > 1) or out from the scale shown now.
    void ZoomBy(qreal step);
    // Screen pixels a device pixel of the page takes.
    qreal GetScale() const { return m_scale; }

    // Scrolls so that page nPage (0-based) is at the top; the page at the top now.
    void GoToPage(int nPage);
    int GetCurrentPage() const;
    // The page images held now (never more than a few).
    int GetHeldImages() const { return static_cast<int>(m_images.size()); }

signals:
    void currentPageChanged(int nPage);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The scale for the zoom and the viewport's size; scroll bars to match.
    void UpdateLayout();
    QSizeF PageSize() const;  // a page on the screen
    qreal RowHeight() const;  // a row of pages and the gap below it
    qreal ContentWidth() const;
    int PageRows() const;
    // The page drawn at the scale shown (made when first wanted).
    const QImage& PageImage(int nPage);
    void NoteCurrentPage();

    const CListPrinter* m_pPrinter = nullptr;
    QSizeF m_paper;
    QPointF m_offset;
    int m_nResolution = 96;
    int m_nSideBySide = 1;
    Zoom m_zoom = Zoom::FitWidth;
    qreal m_factor = 1.0;
    qreal m_scale = 1.0;
    std::map<int, QImage> m_images;  // page -> image at m_scale
    qreal m_imageScale = 0;
    int m_nCurrentPage = -1;
};

}  // namespace kestrel
