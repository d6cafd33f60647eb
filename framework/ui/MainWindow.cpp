/*
 * Holds one process-wide guarded pointer that the setter and both getters share.
 */
#include "framework/ui/MainWindow.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kestrel {

namespace {
QPointer<QWidget> g_pMainWindow;
}

void SetMainWindow(QWidget* pWindow) {
    g_pMainWindow = pWindow;
}

QWidget* GetMainWindow() {
    return g_pMainWindow.data();
}

QWidget* GetDefaultOwner() {
    if (g_pMainWindow) {
        return g_pMainWindow.data();
    }
    // The cast gives null without an application or with one that has no widgets, where no active
    // window exists.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::activeWindow()
                                                                     : nullptr;
}

}  // namespace kestrel
