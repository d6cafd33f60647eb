#pragma once
// The state of the keyboard's lock keys, for the status bar's indicators. Only
// an X11 display can be asked; elsewhere the state is unknown.

#include <optional>

namespace kestrel {

enum class KeyboardLock { Caps, Num, Scroll };

// On or off; nothing when the platform cannot tell.
std::optional<bool> GetKeyboardLock(KeyboardLock lock);

}  // namespace kestrel
