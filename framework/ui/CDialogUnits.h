#pragma once
// Dialog units to pixels for one dialog font: x·baseX/4 and y·baseY/8, where
// baseX is the font's average width of the Latin letters and baseY its height.

#include <QFont>
#include <QRect>
#include <QSize>
#include <string>

namespace kestrel {

class CDialogUnits {
public:
    // The template's face at its point size when the font database has that
    // family, else the application's default family at that size.
    CDialogUnits(const std::string& fontFace, int nPoints);

    const QFont& GetFont() const { return m_font; }
    int GetBaseX() const { return m_nBaseX; }
    int GetBaseY() const { return m_nBaseY; }

    int MapX(int x) const;
    int MapY(int y) const;
    QRect MapRect(int x, int y, int cx, int cy) const;
    QSize MapSize(int cx, int cy) const;

    // a·b/c rounded half away from zero.
    static int MulDiv(int a, int b, int c);

private:
    QFont m_font;
    int m_nBaseX = 0;
    int m_nBaseY = 0;
};

}  // namespace kestrel
