#pragma once
// The main window's menu, accelerator table and toolbar as data.

#include <string>
#include <vector>

namespace kestrel {

struct CMenuItemTemplate {
    std::string text;  // "&Print...\tCtrl+P": after the tab, the shortcut as shown
    int nID = 0;       // 0: a separator
};

struct CMenuPopupTemplate {
    std::string text;  // "&File"
    std::vector<CMenuItemTemplate> items;
};

struct CAcceleratorTemplate {
    std::string keys;  // one key combination in portable form: "Ctrl+N", "Shift+Del"
    int nCmd = 0;
};

struct CToolbarTemplate {
    int cxButton = 16;
    int cyButton = 15;
    std::vector<int> buttons;  // command numbers; 0 is a separator
};

// Menu, accelerators and toolbar with that number; throws std::out_of_range for
// an unknown one.
const std::vector<CMenuPopupTemplate>& GetMenuTemplate(int nID);
const std::vector<CAcceleratorTemplate>& GetAcceleratorTemplate(int nID);
const CToolbarTemplate& GetToolbarTemplate(int nID);

}  // namespace kestrel
