#include "app/CHyperLink.h"

#include <cstdio>

#include <QBitmap>
#include <QDesktopServices>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <algorithm>

#include "app/CMainFrame.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"
#include "resources/HandCursor.h"

namespace kestrel {

namespace {

// Face names keep at most 31 characters, as the font description's field holds 32 bytes.
constexpr std::size_t kMaxFaceChars = 31;

QBitmap PlaneBitmap(const CCursorPlanes& planes, bool bMask) {
    // Qt's cursor: mask 1 = drawn, bitmap 1 = black (with mask) — so the mask is
    // the inverted AND plane, and the bitmap is "inside and not white".
    const int nBytes = planes.cx / 8 * planes.cy;
    std::vector<unsigned char> bits(static_cast<std::size_t>(nBytes));
    for (int i = 0; i < nBytes; ++i) {
        const unsigned char inside = static_cast<unsigned char>(~planes.pAndPlane[i]);
        // With an AND byte of 0x0F and an XOR byte of 0xC0, inside is 0xF0 and the bitmap byte
        // 0x30: two white pixels, two black ones, four not drawn.
        bits[static_cast<std::size_t>(i)] =
            bMask ? inside : static_cast<unsigned char>(inside & ~planes.pXorPlane[i]);
    }
    // fromData copies the bits, so the local buffer may go. It reads the leftmost pixel from the
    // highest bit.
    return QBitmap::fromData(QSize(planes.cx, planes.cy), bits.data(), QImage::Format_Mono);
}

}  // namespace

CHyperLink::CHyperLink() = default;

CHyperLink::~CHyperLink() = default;

QCursor CHyperLink::MakeHandCursor() {
    const CCursorPlanes& planes = GetHandCursorPlanes();
    return QCursor(PlaneBitmap(planes, false), PlaneBitmap(planes, true), planes.xHotSpot,
                   planes.yHotSpot);
}

void CHyperLink::SubclassDlgItem(int nID, CDialog& parent) {
    const CControlTemplate* pTemplate = parent.GetControlTemplate(nID);
    parent.ReplaceDlgItem(nID, *this);
    m_nID = nID;
    // Without a template the flag is false, and mouseReleaseEvent then never calls OnClicked, even
    // after SetLink.
    m_bNotify = pTemplate != nullptr && pTemplate->Has(ControlStyle::Notify);
}

// The pointer holds only until the next ChangeFont, which replaces the font object.
const QFont* CHyperLink::GetFontHandle() const {
    return m_font ? &m_font->font : nullptr;
}

// After the first ChangeFont the stored request is returned, not measured values, so rounding does
// not creep in from one change to the next.
CHyperLink::CFontDescription CHyperLink::DescribeCurrentFont() const {
    if (m_font) {
        return m_font->description;
    }
    const QFont current = font();
    const QFontMetrics metrics(current);
    CFontDescription description;
    description.strFaceName = FromQ(current.family());
    description.nHeight = metrics.height();
    const int stretch = current.stretch();
    // An unstretched font counts as width 0; its measured width would otherwise be forced on it
    // again after a change of height.
    description.nWidth =
        (stretch == 0 || stretch == QFont::Unstretched) ? 0 : metrics.averageCharWidth();
    description.nWeight = current.weight();
    description.bItalic = current.italic();
    description.bUnderline = current.underline();
    return description;
}

// Starts from the widget's present font, so what the description does not hold carries over, as
// does the size when the height is 0.
QFont CHyperLink::BuildFont(const CFontDescription& description) const {
    QFont built = font();
    built.setFamilies({ToQ(description.strFaceName)});
    built.setWeight(static_cast<QFont::Weight>(std::clamp(description.nWeight, 1, 1000)));
    built.setItalic(description.bItalic);
    built.setUnderline(description.bUnderline);
    // Clears the earlier stretch before the natural width is measured below. For width 12 and a
    // natural 8 the stretch is 150; measured while still stretched, it would come out as 100 and
    // undo itself.
    built.setStretch(QFont::Unstretched);
    if (description.nHeight > 0) {
        // The largest pixel size whose cell (ascent + descent) fits the height.
        int nPixels = description.nHeight;
        built.setPixelSize(nPixels);
        // If 20 pixels give a cell of 23 for a height of 20, and each step down takes one off, the
        // loop ends at 17. The metrics are made anew each time because they do not follow later
        // changes to the font.
        while (nPixels > 1 && QFontMetrics(built).height() > description.nHeight) {
            built.setPixelSize(--nPixels);
        }
    }
    if (description.nWidth > 0) {
        // At least 1, since the next line divides by it.
        const int natural = std::max(QFontMetrics(built).averageCharWidth(), 1);
        built.setStretch(std::clamp(description.nWidth * 100 / natural, 1, 4000));
    }
    return built;
}

void CHyperLink::ChangeFont(const char* lpszFaceName, int nHeight, int nWidth, int nBold,
                            int nItalic, int nUnderline, int nUseColor, QColor color) {
    CFontDescription description = DescribeCurrentFont();
    if (lpszFaceName != nullptr) {
        description.strFaceName = std::string(LeftChars(lpszFaceName, kMaxFaceChars));
    }
    if (nHeight != -1) {
        description.nHeight = nHeight;
    }
    if (nWidth != -1) {
        description.nWidth = nWidth;
    }
    if (nBold != -1) {
        description.nWeight = nBold != 0 ? 700 : 400;
    }
    if (nItalic != -1) {
        description.bItalic = nItalic != 0;
    }
    if (nUnderline != -1) {
        description.bUnderline = nUnderline != 0;
    }

    // The font built before is released as the new one takes its place.
    auto pFont = std::make_unique<CFontObject>(CFontObject{description, BuildFont(description)});
    // Must follow BuildFont, which reads the widget's previous font.
    setFont(pFont->font);
    m_font = std::move(pFont);
    // Only schedules a repaint, so the colour set below is already in place when it happens.
    update();
    m_bUnderline = description.bUnderline;

    // Turning the colour off keeps m_color, and GetColor still returns it.
    if (nUseColor == 0) {
        m_bUseColor = false;
    } else if (nUseColor != -1) {
        m_bUseColor = true;
        m_color = color;
    }
}

bool CHyperLink::SetUnderline(bool bUnderline) {
    const bool bPrevious = m_bUnderline;
    if (bUnderline != m_bUnderline) {
        ChangeFont(nullptr, -1, -1, -1, -1, bUnderline ? 1 : 0, -1);
    }
    return bPrevious;
}

void CHyperLink::SetColor(bool bUseColor, QColor color) {
    ChangeFont(nullptr, -1, -1, -1, -1, -1, bUseColor ? 1 : 0, color);
}

QColor CHyperLink::GetColor() const {
    return m_color.isValid() ? m_color : palette().color(QPalette::Link);
}

// Measures once: a control resized later keeps its font until this is called again.
void CHyperLink::FitFont(int nMode) {
    const QRect client = contentsRect();
    switch (nMode) {
        case 0:
            // Width 0 drops any stretch, so the letters keep their natural proportions at the new
            // height.
            ChangeFont(nullptr, client.height(), 0, -1, -1, -1, -1);
            break;
        case 1:
            ChangeFont(nullptr, 0, client.width(), -1, -1, -1, -1);
            break;
        case 2:
            ChangeFont(nullptr, client.height(), client.width(), -1, -1, -1, -1);
            break;
        default:
            break;
    }
}

void CHyperLink::SetHandCursor(bool bOn) {
    // The widget keeps a copy of the shape it shows: drop that with our own.
    unsetCursor();
    m_hCursor.reset();
    if (bOn) {
        m_hCursor = std::make_unique<QCursor>(MakeHandCursor());
    }
    // With the pointer already inside, no Enter event is due, so the cursor is set at once.
    if (underMouse()) {
        OnSetCursor();
    }
}

void CHyperLink::SetLink(const std::string& text, const char* lpszURL) {
    setText(ToQ(text));
    m_strURL = lpszURL != nullptr ? std::string(lpszURL) : std::string();
    // The palette's link colour (an invalid colour), so a dark theme shows it readably.
    SetColor(true, QColor());
    SetUnderline(true);
    SetHandCursor(true);
    m_bCommandMode = false;
}

bool CHyperLink::OnSetCursor() {
    if (m_hCursor) {
        setCursor(*m_hCursor);
        return true;
    }
    unsetCursor();
    return false;
}

void CHyperLink::OnClicked() {
    if (m_bCommandMode) {
        if (m_bNotify) {
            // The cast gives null when the main window is not a CMainFrame; the click is then
            // dropped.
            if (auto* pFrame = qobject_cast<CMainFrame*>(GetMainWindow())) {
                pFrame->OnCmdMsg(m_nID, HandlerKind::Notification);
            }
        }
        return;
    }
    const QString target = m_strURL.empty() ? text() : ToQ(m_strURL);
    // The desktop decides how to open it; its answer is not examined.
    QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

// Replaces QLabel's own drawing, so the label's alignment and word wrap have no effect.
void CHyperLink::OnPaint() {
    QPainter painter(this);  // draws in the control's font
    painter.setPen(m_bUseColor ? GetColor() : palette().color(foregroundRole()));
    painter.setBackgroundMode(Qt::TransparentMode);
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The y value is the baseline: an ascent of 15 puts it at 15 and the top of the letters' cell
    // at 0.
    painter.drawText(0, QFontMetrics(font()).ascent(), shown);
}

bool CHyperLink::event(QEvent* pEvent) {
    if (pEvent->type() == QEvent::Enter) {
        RunHandler(HandlerKind::Other, [this] { OnSetCursor(); });
    }
    return QLabel::event(pEvent);
}

// Letting go outside the control is not a click, so dragging off it cancels.
void CHyperLink::mouseReleaseEvent(QMouseEvent* pEvent) {
    QLabel::mouseReleaseEvent(pEvent);
    // Only a control with the notify style reports clicks.
    if (m_bNotify && pEvent->button() == Qt::LeftButton && rect().contains(pEvent->pos())) {
        RunHandler(HandlerKind::Notification, [this] { OnClicked(); });
    }
}

void CHyperLink::paintEvent(QPaintEvent*) {
    // A failure while painting leaves the control as it is: a box from a
    // paint would come back at every paint, so it is only written down.
    try {
        OnPaint();
    } catch (...) {
        std::fputs("Kestrel: a link could not be painted\n", stderr);
    }
}

}  // namespace kestrel
