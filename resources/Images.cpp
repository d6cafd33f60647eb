#include "resources/Images.h"

#include "resources/ResourceIds.h"
#include "resources/SvgText.h"

namespace kestrel {

std::string_view GetIconImage(int nID) {
    // A kestrel hovering over a database.
    return nID == IDR_MAINFRAME ? std::string_view(kSvg_kestrel) : std::string_view();
}

std::string_view GetToolbarButtonImage(int nCmd) {
    switch (nCmd) {
        case ID_FILE_PRINT:
            return kSvg_print;  // a printer with a sheet going in and one coming out
        case ID_APP_ABOUT:
            return kSvg_about;  // a question mark in a blue disc
        default:
            return {};
    }
}

}  // namespace kestrel
