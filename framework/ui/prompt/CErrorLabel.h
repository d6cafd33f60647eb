#pragma once
// The red line of a prompt dialog that says what is wrong with the input; it
// is hidden while there is nothing to say. Its red follows the theme: deep on
// a light window, light on a dark one.

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace kestrel {

class CErrorLabel : public QLabel {
    Q_OBJECT

public:
    explicit CErrorLabel(QWidget* parent);

    // Shows the text as plain text; the empty text hides the line.
    void Show(const QString& text);

    // The red for error texts on a window of this palette.
    static QColor ErrorColor(const QPalette& palette);

protected:
    void changeEvent(QEvent* pEvent) override;

private:
    void Recolor();
};

}  // namespace kestrel
