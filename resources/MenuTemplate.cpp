/*
 * Holds the main window's menu, accelerator and toolbar tables as constant data and hands out
 * references to them. Each getter first passes its number to Check, then returns a function-local
 * static that is built on the first call to get that far and lasts until the program ends. Callers
 * may therefore keep the references. The tables are tied together only by command numbers.
 */
#include "resources/MenuTemplate.h"

#include <stdexcept>

#include "resources/ResourceIds.h"

namespace kestrel {

namespace {

// The getters share this test, so a wrong number ends in an exception and never in an empty table.
void Check(int nID) {
    if (nID != IDR_MAINFRAME) {
        throw std::out_of_range("No menu, accelerator or toolbar resource " + std::to_string(nID));
    }
}

}  // namespace

const std::vector<CMenuPopupTemplate>& GetMenuTemplate(int nID) {
    Check(nID);
    // The shortcut after a tab and the accelerator entry are written separately and must change
    // together: "&Save\tCtrl+S" here goes with {"Ctrl+S", ID_FILE_SAVE} below.
    static const std::vector<CMenuPopupTemplate> menu = {
        {"&File",
         {
             {"&New\tCtrl+N", ID_FILE_NEW},
             {"&Open...\tCtrl+O", ID_FILE_OPEN},
             {"&Save\tCtrl+S", ID_FILE_SAVE},
             {"Save &As...", ID_FILE_SAVE_AS},
             {"", 0},
             {"&Import rows...", ID_FILE_IMPORT_ROWS},
             {"&Export rows...", ID_FILE_EXPORT_ROWS},
             {"", 0},
             {"&Print...\tCtrl+P", ID_FILE_PRINT},
             {"Print Pre&view", ID_FILE_PRINT_PREVIEW},
             {"P&rint Setup...", ID_FILE_PRINT_SETUP},
             {"", 0},
             {"Recent &File", ID_FILE_MRU_FILE1},
             {"", 0},
             {"E&xit\tCtrl+Q", ID_APP_EXIT},
         }},
        {"&View",
         {
             {"&Toolbar", ID_VIEW_TOOLBAR},
             {"&Status Bar", ID_VIEW_STATUS_BAR},
             {"", 0},
             {"&Refresh\tF5", ID_VIEW_REFRESH},
             {"Refresh t&ables", ID_VIEW_REFRESH_TABLES},
             {"Statement &log", ID_VIEW_STATEMENT_LOG},
         }},
        {"&Help",
         {
             {"&About Kestrel...", ID_APP_ABOUT},
         }},
    };
    return menu;
}

const std::vector<CAcceleratorTemplate>& GetAcceleratorTemplate(int nID) {
    Check(nID);
    // A command has one entry for each of its key combinations: Ctrl+Z and Alt+Backspace both give
    // ID_EDIT_UNDO.
    static const std::vector<CAcceleratorTemplate> accelerators = {
        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},
        {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},
        {"Ctrl+Z", ID_EDIT_UNDO},
        {"Alt+Backspace", ID_EDIT_UNDO},
        {"Ctrl+X", ID_EDIT_CUT},
        {"Shift+Del", ID_EDIT_CUT},
        {"Ctrl+C", ID_EDIT_COPY},
        {"Ctrl+Ins", ID_EDIT_COPY},
        {"Ctrl+V", ID_EDIT_PASTE},
        {"Shift+Ins", ID_EDIT_PASTE},
        {"F6", ID_NEXT_PANE},
        {"Shift+F6", ID_PREV_PANE},
        // Kestrel's own: quit as the desktop does, list again, and the pages in turn.
        {"Ctrl+Q", ID_APP_EXIT},
        {"F5", ID_VIEW_REFRESH},
        {"Ctrl+Tab", ID_NEXT_TAB},
        {"Ctrl+PgDown", ID_NEXT_TAB},
        {"Ctrl+Shift+Tab", ID_PREV_TAB},
        {"Ctrl+Shift+Backtab", ID_PREV_TAB},
        {"Ctrl+PgUp", ID_PREV_TAB},
    };
    return accelerators;
}

const CToolbarTemplate& GetToolbarTemplate(int nID) {
    Check(nID);
    // GetToolbarButtonImage has a face for these two commands and returns an empty one for others,
    // so a further button needs a case there too.
    static const CToolbarTemplate toolbar = {16, 15, {ID_FILE_PRINT, 0, ID_APP_ABOUT}};
    return toolbar;
}

}  // namespace kestrel
