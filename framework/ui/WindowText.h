#pragma once
// Window texts and geometry for any control, as the forms use them.

#include <QRect>
#include <string>

class QWidget;

namespace kestrel {

// The text a control shows: a label's or button's text, an edit's contents, a
// combo box's current entry, a window's caption.
std::string GetWindowText(const QWidget* pWidget);

// Sets that text. An edit reports the change (textChanged) as if typed.
void SetWindowText(QWidget* pWidget, const std::string& text);

// Moves and sizes a widget. A hidden widget gets its resize event at once
// instead of when it is next shown, so its size handling runs now.
void MoveWindow(QWidget* pWidget, const QRect& rect);

}  // namespace kestrel
