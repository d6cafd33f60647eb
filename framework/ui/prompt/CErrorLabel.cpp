#include "framework/ui/prompt/CErrorLabel.h"

namespace kestrel {

CErrorLabel::CErrorLabel(QWidget* parent) : QLabel(parent) {
    setObjectName("errorLabel");
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    QPalette red = palette();
    red.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x20));
    setPalette(red);
    hide();
}

void CErrorLabel::Show(const QString& text) {
    setText(text);
    setVisible(!text.isEmpty());
}

}  // namespace kestrel
