/*
 * Turns SVG text into pixels at the exact size asked for, either once as an image or on demand
 * behind a QIcon. RenderSvg does the drawing. SvgIcon first checks that the text parses, then
 * gives a copy of it to an icon engine that calls RenderSvg when Qt paints or asks for a pixmap.
 * The engine keeps what it drew per width, height and mode, and painting goes through the same
 * store.
 */
#include "framework/ui/SvgIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <map>
#include <tuple>

namespace kestrel {

namespace {

QByteArray ToBytes(std::string_view svg) {
    // Copies the bytes, so an engine built from them does not depend on how long the caller's text
    // lives.
    return QByteArray(svg.data(), static_cast<qsizetype>(svg.size()));
}

// Draws the picture anew for every size asked for (and keeps what it drew).
class CSvgIconEngine : public QIconEngine {
public:
    explicit CSvgIconEngine(QByteArray svg) : m_svg(std::move(svg)) {}

    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr =
            pPainter->device() != nullptr ? pPainter->device()->devicePixelRatioF() : qreal(1);
        // At a ratio of 1.5 a 16x16 rect asks for 24x24 pixels; marking the result with the same
        // ratio makes it cover 16x16 logical units again.
        QPixmap drawn = pixmap(rect.size() * dpr, mode, state);
        drawn.setDevicePixelRatio(dpr);
        pPainter->drawPixmap(rect, drawn);
    }

    // QIcon asks in device pixels: size is what is drawn.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
        if (size.isEmpty()) {
            return {};
        }
        // The state is not part of the key: On and Off share one picture.
        const auto key = std::make_tuple(size.width(), size.height(), static_cast<int>(mode));
        if (const auto it = m_cache.find(key); it != m_cache.end()) {
            return it->second;
        }
        QPixmap drawn = QPixmap::fromImage(RenderSvg(
            std::string_view(m_svg.constData(), static_cast<std::size_t>(m_svg.size())), size));
        if (mode == QIcon::Disabled && !drawn.isNull()) {
            // Greyed the way the style greys every other disabled icon.
            if (auto* pApp = qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption option;
                option.palette = QApplication::palette();
                drawn = pApp->style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
            }
        }
        // A disabled picture is stored after greying, so the style is asked once per size.
        m_cache[key] = drawn;
        return drawn;
    }

    QIconEngine* clone() const override { return new CSvgIconEngine(m_svg); }
    QString key() const override { return QStringLiteral("KestrelSvg"); }
    bool isNull() override { return m_svg.isEmpty(); }

private:
    QByteArray m_svg;
    std::map<std::tuple<int, int, int>, QPixmap> m_cache;
};

}  // namespace

QImage RenderSvg(std::string_view svg, QSize size) {
    QSvgRenderer renderer(ToBytes(svg));
    if (!renderer.isValid() || size.isEmpty()) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before the picture is blended
    // onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

QIcon SvgIcon(std::string_view svg) {
    if (svg.empty() || !QSvgRenderer(ToBytes(svg)).isValid()) {
        return {};
    }
    // The QIcon takes ownership of the engine.
    return QIcon(new CSvgIconEngine(ToBytes(svg)));
}

}  // namespace kestrel
