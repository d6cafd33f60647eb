#pragma once
// The red line of a prompt dialog that says what is wrong with the input; it
// is hidden while there is nothing to say.

#include <QLabel>

namespace kestrel {

class CErrorLabel : public QLabel {
    Q_OBJECT

public:
    explicit CErrorLabel(QWidget* parent);

    // Shows the text as plain text; the empty text hides the line.
    void Show(const QString& text);
};

}  // namespace kestrel
