#pragma once
// The application's main window: the owner of message boxes and of dialogs
// constructed without a parent.

class QWidget;

namespace kestrel {

// Registers the main window (nullptr: none). The pointer is guarded: it becomes
// null when the window is destroyed.
void SetMainWindow(QWidget* pWindow);

// The registered main window, nullptr when none is.
QWidget* GetMainWindow();

// The window that owns a box or dialog raised without an owner: the main
// window, else the application's active window, else nullptr.
QWidget* GetDefaultOwner();

}  // namespace kestrel
