/*
 * Measures a dialog font once, at construction, and scales template coordinates by the two
 * resulting base units through one rounding division.
 */
#include "framework/ui/CDialogUnits.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include "framework/ui/QtText.h"

namespace kestrel {

namespace {

QFont MakeDialogFont(const std::string& fontFace, int nPoints) {
    const QString face = ToQ(fontFace);
    QFont font = QApplication::font();
    if (!face.isEmpty() && QFontDatabase::hasFamily(face)) {
        font = QFont(face);
    }
    // A point size of 0 or less becomes 8.
    font.setPointSize(nPoints > 0 ? nPoints : 8);
    return font;
}

}  // namespace

CDialogUnits::CDialogUnits(const std::string& fontFace, int nPoints)
    : m_font(MakeDialogFont(fontFace, nPoints)) {
    const QFontMetrics metrics(m_font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Average over the 52 letters, rounded to the nearest pixel: a width of 390 is 7.5 per letter
    // and gives 416 / 52 = 8.
    m_nBaseX = (width + 26) / 52;
    m_nBaseY = metrics.height();
}

int CDialogUnits::MulDiv(int a, int b, int c) {
    // Widened before multiplying, so the product of two ints cannot overflow.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Division truncates toward zero, so half the divisor is added away from zero: 5·6/4 gives 32
    // / 4 = 8, and -5·6/4 gives -32 / 4 = -8. c must not be 0.
    const bool negative = (product < 0) != (c < 0);
    return static_cast<int>(negative ? (product - half) / c : (product + half) / c);
}

int CDialogUnits::MapX(int x) const {
    return MulDiv(x, m_nBaseX, 4);
}

int CDialogUnits::MapY(int y) const {
    return MulDiv(y, m_nBaseY, 8);
}

QRect CDialogUnits::MapRect(int x, int y, int cx, int cy) const {
    // Position and size are mapped each on its own, as controls of a template are.
    return QRect(MapX(x), MapY(y), MapX(cx), MapY(cy));
}

QSize CDialogUnits::MapSize(int cx, int cy) const {
    return QSize(MapX(cx), MapY(cy));
}

}  // namespace kestrel
