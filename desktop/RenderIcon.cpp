// Draws the application icon (SVG) as the PNG sizes of the hicolor icon theme,
// with the same renderer the program uses. Run by the build.
//
//   kestrel_render_icon SVG FOLDER NAME SIZE...
//   writes FOLDER/hicolor/<SIZE>x<SIZE>/apps/NAME.png for each size

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "framework/ui/SvgIcon.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: kestrel_render_icon SVG FOLDER NAME SIZE...\n");
        return 2;
    }
    // No display needed: the pictures are drawn into images.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kestrel_render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray svg = file.readAll();
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int side = std::atoi(argv[i]);
        const QImage image = kestrel::RenderSvg(
            std::string_view(svg.constData(), static_cast<std::size_t>(svg.size())),
            QSize(side, side));
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(folder).arg(side);
        if (side <= 0 || image.isNull() || !QDir().mkpath(dir) ||
            !image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "kestrel_render_icon: cannot draw %s at %s\n", argv[1], argv[i]);
            return 1;
        }
    }
    return 0;
}
