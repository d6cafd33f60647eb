#pragma once
// Kestrel's pictures in XPM form (text rows, one character a pixel), which the
// user interface turns into pixmaps: the application icon and the toolbar's
// button faces.

namespace kestrel {

// The 32 × 32 icon of resource nID (IDR_MAINFRAME); nullptr for another number.
const char* const* GetIconImage(int nID);

// The 16 × 15 face of the toolbar button for command nCmd; nullptr when none.
const char* const* GetToolbarButtonImage(int nCmd);

}  // namespace kestrel
