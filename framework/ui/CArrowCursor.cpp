/*
 * Puts an arrow on top of Qt's override cursor stack for the object's lifetime, and pops it only
 * when the constructor really pushed one.
 */
#include "framework/ui/CArrowCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace kestrel {

CArrowCursor::CArrowCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_bPushed = true;
    }
}

CArrowCursor::~CArrowCursor() {
    if (m_bPushed) {
        QGuiApplication::restoreOverrideCursor();
    }
}

}  // namespace kestrel
