/*
 * Keeps the program's texts in one map from number to string and looks them up. The map is built
 * once, on the first lookup, and is constant afterwards, so references into it stay valid until
 * the program ends. The two prompt functions fetch a text through LoadResourceString and cut it at
 * its first line break, the status-bar part before it and the tooltip after it.
 */
#include "resources/StringTable.h"

#include <map>

#include "resources/ResourceIds.h"

namespace kestrel {

namespace {

std::map<int, std::string> MakeStrings() {
    // Each number may stand here only once: a map built from a list keeps a single entry per key,
    // so a second text for the same number would be lost.
    std::map<int, std::string> s = {
        // Window title, document name, new-document type name; no file type.
        {IDR_MAINFRAME, "Kestrel\n\nKestrel\n\n\n\n"},
        {IDS_APP_TITLE, "Kestrel"},
        {IDS_IDLE_MESSAGE, "Ready"},
        {ID_INDICATOR_EXT, "EXT"},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "SCRL"},
        {ID_INDICATOR_OVR, "OVR"},
        {ID_INDICATOR_REC, "REC"},
        // Commands of the menu and toolbar.
        {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
        // Kestrel's own commands.
        {ID_FILE_EXPORT_ROWS,
         "Write the rows listed on the Data page (or the highlighted ones) to a CSV file\nExport "
         "rows"},
        {ID_FILE_IMPORT_ROWS,
         "Insert the rows of a CSV file into the chosen table or into a new one\nImport rows"},
        {ID_VIEW_REFRESH, "List the current page again\nRefresh"},
        {ID_VIEW_REFRESH_TABLES,
         "Read the data source's tables and views again, keeping the chosen one\nRefresh "
         "tables"},
        {ID_VIEW_STATEMENT_LOG,
         "Show the statements and catalog calls sent to the data source\nStatement log"},
        {ID_NEXT_TAB, "Show the next page\nNext page"},
        {ID_PREV_TAB, "Show the previous page\nPrevious page"},
        // Prompts of the document (the SQL page's script) and editing commands.
        {ID_FILE_NEW, "Start a new SQL script\nNew"},
        {ID_FILE_OPEN, "Open an SQL script\nOpen"},
        {57602, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the SQL script\nSave"},
        {ID_FILE_SAVE_AS, "Save the SQL script under a new name\nSave As"},
        {57605, "Change the page layout\nPage Setup"},
        {57632, "Erase the selection\nErase"},
        {57633, "Erase everything\nErase All"},
        {ID_EDIT_COPY, "Copy the selection to the clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection to the clipboard\nCut"},
        {57636, "Find the given text\nFind"},
        {ID_EDIT_PASTE, "Insert the clipboard's contents\nPaste"},
        {57640, "Repeat the last action\nRepeat"},
        {57641, "Replace the given text with other text\nReplace"},
        {57642, "Select the whole document\nSelect All"},
        {ID_EDIT_UNDO, "Undo the last action\nUndo"},
        {57644, "Redo the action last undone\nRedo"},
        {57653, "Split the active window into panes\nSplit"},
        {ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
        {ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    };
    // Both ends count: 57616 to 57631 gives sixteen recent-file commands the same text. It has no
    // line break, so these commands have a status text but an empty tooltip.
    for (int nID = ID_FILE_MRU_FIRST; nID <= ID_FILE_MRU_LAST; ++nID) {
        s[nID] = "Open this document";
    }
    return s;
}

// A function-local static is built on first use, so a lookup made while other static objects are
// still being constructed finds a filled map.
const std::map<int, std::string>& Strings() {
    static const std::map<int, std::string> strings = MakeStrings();
    return strings;
}

}  // namespace

// An unknown number is no error here; HasResourceString tells it apart from a number whose text is
// empty.
const std::string& LoadResourceString(int nID) {
    // The result is a reference, so the empty text must outlive the call and cannot be a
    // temporary.
    static const std::string empty;
    const auto it = Strings().find(nID);
    return it == Strings().end() ? empty : it->second;
}

bool HasResourceString(int nID) {
    return Strings().count(nID) != 0;
}

// "Print the active document\nPrint" has its break at position 25, so the first 25 characters are
// returned. Without a break, find gives npos and substr returns the whole text.
std::string PromptStatusText(int nID) {
    const std::string& text = LoadResourceString(nID);
    return text.substr(0, text.find('\n'));
}

// Only the first break counts; any later ones stay in the result. In the example above, the
// tooltip starts at position 26 and is "Print".
std::string PromptTooltip(int nID) {
    const std::string& text = LoadResourceString(nID);
    const auto pos = text.find('\n');
    // The test for npos is needed because npos + 1 wraps to 0, which would return the whole text
    // as the tooltip.
    return pos == std::string::npos ? std::string() : text.substr(pos + 1);
}

}  // namespace kestrel
