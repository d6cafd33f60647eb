#pragma once
// Kestrel's pictures as SVG text (from resources/icons), which the user
// interface draws at whatever size and scale it needs: the application icon
// and the toolbar's button faces.

#include <string_view>

namespace kestrel {

// The icon of resource nID (IDR_MAINFRAME); empty for another number.
std::string_view GetIconImage(int nID);

// The face of the toolbar button for command nCmd (drawn on 16 × 15); empty when none.
std::string_view GetToolbarButtonImage(int nCmd);

}  // namespace kestrel
