/*
 * Asks the X server whether one lock key is on, by the name of its keyboard indicator. Each step
 * that cannot be answered returns nothing, so a caller can tell "off" from "unknown".
 */
#include "app/KeyboardLocks.h"

#include <QGuiApplication>

// Xlib's macros (None, Bool, KeyPress ...) must not meet other Qt headers: this
// file includes nothing after them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace kestrel {

std::optional<bool> GetKeyboardLock(KeyboardLock lock) {
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (pApp == nullptr) {
        return std::nullopt;
    }
    // Null unless Qt runs on its X11 platform. The display belongs to Qt, so it is not closed
    // here.
    auto* pX11 = pApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* pDisplay = pX11 != nullptr ? pX11->display() : nullptr;
    if (pDisplay == nullptr) {
        return std::nullopt;
    }
    const char* name = lock == KeyboardLock::Caps  ? "Caps Lock"
                       : lock == KeyboardLock::Num ? "Num Lock"
                                                   : "Scroll Lock";
    // True looks the name up without creating it: an unknown name gives 0.
    const Atom indicator = XInternAtom(pDisplay, name, True);
    if (indicator == 0) {
        return std::nullopt;
    }
    Bool bOn = False;
    if (!XkbGetNamedIndicator(pDisplay, indicator, nullptr, &bOn, nullptr, nullptr)) {
        return std::nullopt;
    }
    return bOn != False;
}

}  // namespace kestrel
