#pragma once
// The user's hand on the controls, for the user-interface tests and the tools
// that draw or shoot Kestrel's windows: choosing entries as the user would,
// reading what the controls show, saving a widget as a picture, and the
// check of a database error's message box.

#include <QColor>
#include <QPalette>
#include <functional>
#include <string>
#include <vector>

#include "framework/ui/CScriptedMessages.h"

class QWidget;

namespace kestrel {
class CComboBox;
class CListBox;
}  // namespace kestrel

namespace kestrel::test {

// Lets the user interface run until the condition holds (at most the time
// given); true when it does.
bool WaitUntil(const std::function<bool()>& condition, int nTimeoutMs = 30000);

// Chooses the entry with that text (case ignored) as the user would: the
// selection, then the notification. False when there is no such entry.
bool Choose(CComboBox& combo, const std::string& text);
// Picks entry n of a list box as the user would.
void Pick(CListBox& list, int n);

// Whether a widget shows when its window does, and whether it is enabled
// (false for none).
bool Shown(const QWidget* pWidget);
bool Enabled(const QWidget* pWidget);

// The texts of the entries, in order.
std::vector<std::string> Entries(const CComboBox& combo);
std::vector<std::string> Entries(const CListBox& list);

// Shows the widget, lets it draw and writes it to a PNG file; prints the file,
// its size and whether it was written. True when it was.
bool SavePng(QWidget& widget, const std::string& file);

// A dark theme's palette (light text on dark windows, a light link colour),
// as a desktop in dark mode hands it to Qt.
QPalette DarkPalette();
// The contrast of two colours as the web's accessibility guide measures it:
// 1 (none) to 21 (black on white); 4.5 and more reads well.
double ContrastRatio(const QColor& a, const QColor& b);

// The last box was a caught database error: the driver's text under the
// application's title, with the exclamation icon.
void ExpectDatabaseError(const CScriptedMessages& messages);

}  // namespace kestrel::test
