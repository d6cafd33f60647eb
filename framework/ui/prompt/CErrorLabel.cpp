#include "framework/ui/prompt/CErrorLabel.h"

#include <QEvent>

namespace kestrel {

QColor CErrorLabel::ErrorColor(const QPalette& palette) {
    // A deep red on a light window, a light red on a dark one: readable on both.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? QColor(0xff, 0x8a, 0x80)
                                                              : QColor(0xb0, 0x00, 0x20);
}

CErrorLabel::CErrorLabel(QWidget* parent) : QLabel(parent) {
    setObjectName("errorLabel");
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    Recolor();
    hide();
}

void CErrorLabel::Show(const QString& text) {
    setText(text);
    setVisible(!text.isEmpty());
}

void CErrorLabel::changeEvent(QEvent* pEvent) {
    QLabel::changeEvent(pEvent);
    if (pEvent->type() == QEvent::PaletteChange) {
        Recolor();  // the theme changed under the label
    }
}

void CErrorLabel::Recolor() {
    QPalette shown = palette();
    const QColor color = ErrorColor(shown);
    if (shown.color(QPalette::WindowText) != color) {
        shown.setColor(QPalette::WindowText, color);
        setPalette(shown);
    }
}

}  // namespace kestrel
