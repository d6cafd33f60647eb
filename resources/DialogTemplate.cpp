/*
 * Holds the layouts of the program's dialogs and child pages as tables of controls and hands them
 * out by number. MakeTemplates fills a map once, Templates keeps it for the life of the program,
 * and the two public functions only read from it. A control's number is unique within its own
 * template at most: IDC_ADD and IDC_DELETE recur in several, and IDC_TABLE_NAME is an edit box in
 * one and a label in another, so a lookup has to start from the right form.
 */
#include "resources/DialogTemplate.h"

#include <map>
#include <stdexcept>

#include "resources/ResourceIds.h"
#include "resources/Version.h"

namespace kestrel {

namespace {

using K = ControlKind;
namespace S = ControlStyle;

// Dialog units are by definition fractions of the font's average character size, so changing this
// face, or the 8 points given with it, affects the proportions of all the layouts.
constexpr const char* kFont = "MS Sans Serif";

// Child pages and forms have no size of their own in their layouts; theirs is the
// controls' bounding box with the same margin the controls keep at the top left.
std::map<int, CDialogTemplate> MakeTemplates() {
    // Each entry names its number twice, as map key and as nID, and the two must agree. Assigning
    // to a number a second time would silently replace the earlier layout. The braces fill
    // CDialogTemplate and CControlTemplate by position, so a field added in the middle of either
    // struct shifts the values here.
    std::map<int, CDialogTemplate> t;

    // KESTREL_VERSION_TEXT is joined to the text before it at compile time and so has to be a
    // string literal. The untitled group box spans 35 to 245 across and 28 to 109 down, which
    // encloses the three paragraphs, including the one listed after it. The address line is a
    // static with Notify, so that clicks on it are reported.
    t[IDD_ABOUTBOX] = {
        IDD_ABOUTBOX,
        "About Kestrel",
        kFont,
        8,
        254,
        146,
        false,
        {
            {IDC_STATIC, K::Icon, "", 11, 17, 20, 20, S::None},
            {IDC_VERSION, K::Static, "Kestrel Version " KESTREL_VERSION_TEXT, 40, 10, 135, 18,
             S::NoPrefix},
            {IDC_STATIC, K::Static, "Copyright \xC2\xA9 Larkspur", 39, 115, 119, 8, S::None},
            {IDOK, K::PushButton, "&OK", 193, 9, 50, 14, S::DefaultButton},
            {IDC_LINK, K::Static, "www.larkspur.example", 39, 127, 88, 12, S::Notify},
            {IDC_STATIC, K::Static,
             "Kestrel is a utility that lets you create and drop tables and indices from ODBC "
             "data sources, as well as examine data in tables.",
             41, 36, 200, 25, S::None},
            {IDC_STATIC, K::Static,
             "You will need to setup an ODBC data source to use this program.  If you have the "
             "SQLite ODBC driver, you can create databases with this program as well.",
             41, 66, 195, 27, S::None},
            {IDC_STATIC, K::GroupBox, "", 35, 28, 210, 81, S::None},
            {IDC_STATIC, K::Static, "It works with any ODBC driver that unixODBC knows.", 41, 95,
             194, 8, S::None},
        }};

    // A combo box's height includes its dropped list, so rectangles overlap on paper: the table
    // box runs from 25 to 97, across the buttons at 42, yet covers them only while it is open.
    // This Delete shares its number with the Delete buttons of the child pages.
    t[IDD_KESTREL_FORM] = {
        IDD_KESTREL_FORM,
        "",
        kFont,
        8,
        317,
        229,
        true,
        {
            {IDC_STATIC, K::Static, "Select &ODBC data source:", 8, 11, 84, 8, S::None},
            {IDC_DATASOURCE, K::ComboBox, "", 94, 9, 144, 74, S::Sorted | S::VScroll},
            {IDC_BROWSE, K::PushButton, "...", 237, 9, 14, 12, S::None},
            {IDC_READ_ONLY, K::CheckBox, "Read-on&ly", 256, 11, 55, 10, S::None},
            {IDC_STATIC, K::Static, "&Table:", 69, 28, 21, 8, S::None},
            // Not sorted: the tables come sorted, then the views.
            {IDC_TABLE, K::ComboBox, "", 94, 25, 144, 72, S::VScroll},
            {IDC_CREATE_TABLE, K::PushButton, "&Create...", 94, 42, 45, 14, S::None},
            {IDC_DELETE, K::PushButton, "&Delete", 141, 42, 45, 14, S::None},
            {IDC_EMPTY_TABLE, K::PushButton, "&Empty", 188, 42, 46, 14, S::None},
            {IDC_TABS, K::TabControl, "", 2, 58, 72, 44, S::NoTabStop},
        }};

    // Delete starts disabled, so code has to enable it before it can be used. The list takes one
    // row at a time, unlike the index and data lists. The size follows from the controls: the list
    // ends at 259 and the buttons at 97, and a margin of 7 gives 266 by 104.
    t[IDD_FIELDS_PAGE] = {IDD_FIELDS_PAGE,
                          "",
                          kFont,
                          8,
                          266,
                          104,
                          true,
                          {
                              {IDC_FIELD_LIST, K::ListView, "", 7, 7, 252, 73,
                               S::ReportView | S::SingleSelection | S::ShowSelAlways | S::Border},
                              {IDC_ADD, K::PushButton, "&Add...", 7, 83, 50, 14, S::DefaultButton},
                              {IDC_DELETE, K::PushButton, "&Delete", 59, 83, 50, 14, S::Disabled},
                          }};

    // Enter presses Add, not OK, so several fields can be entered in a row without closing the
    // dialog. The size label and its edit box both start hidden and need to be shown and hidden
    // together. The list holds the fields defined so far and allows several rows to be selected;
    // Delete, Up and Down stand beside it from 293 on, just right of its edge at 290.
    t[IDD_CREATE_TABLE] = {
        IDD_CREATE_TABLE,
        "Create table",
        kFont,
        8,
        343,
        178,
        false,
        {
            {IDC_STATIC, K::Static, "&Tablename:", 3, 7, 38, 8, S::None},
            {IDC_TABLE_NAME, K::Edit, "", 45, 5, 118, 14, S::Border | S::AutoHScroll},
            {IDC_STATIC, K::Static, "Field &name", 10, 32, 35, 8, S::None},
            {IDC_FIELD_NAME, K::Edit, "", 10, 42, 81, 14, S::Border | S::AutoHScroll},
            {IDC_STATIC, K::Static, "Field &type", 96, 32, 31, 8, S::None},
            {IDC_FIELD_TYPE, K::ComboBox, "", 96, 42, 95, 60, S::Sorted | S::VScroll},
            {IDC_FIELD_SIZE_LABEL, K::Static, "Field &size", 194, 32, 53, 8, S::Hidden},
            {IDC_FIELD_SIZE, K::Edit, "", 194, 42, 55, 14, S::Border | S::AutoHScroll | S::Hidden},
            {IDC_NULLABLE, K::CheckBox, "&Nullable", 251, 36, 52, 10, S::None},
            {IDC_PRIMARY_KEY, K::CheckBox, "Primary &key", 251, 48, 52, 10, S::None},
            {IDC_ADD, K::PushButton, "&Add", 305, 41, 32, 14, S::DefaultButton},
            {IDC_FIELDDEF_LIST, K::ListView, "", 5, 61, 285, 90,
             S::ReportView | S::MultipleSelection | S::ShowSelAlways | S::Border},
            {IDC_DELETE, K::PushButton, "&Delete", 293, 73, 32, 14, S::None},
            {IDC_UP, K::PushButton, "&Up", 293, 90, 32, 14, S::None},
            {IDC_DOWN, K::PushButton, "Do&wn", 293, 108, 32, 14, S::None},
            {IDOK, K::PushButton, "&OK", 232, 157, 50, 14, S::None},
            {IDCANCEL, K::PushButton, "&Cancel", 286, 157, 50, 14, S::None},
        }};

    // The list allows several rows to be selected, so code behind Delete must expect more than
    // one. Add is the default button and Delete starts disabled. The list ends at 259 and the
    // buttons at 95; the margin of 7 gives 266 by 102.
    t[IDD_INDICES_PAGE] = {
        IDD_INDICES_PAGE,
        "",
        kFont,
        8,
        266,
        102,
        true,
        {
            {IDC_INDEX_LIST, K::ListView, "", 7, 7, 252, 65,
             S::ReportView | S::MultipleSelection | S::ShowSelAlways | S::Border},
            {IDC_ADD, K::PushButton, "&Add...", 157, 81, 50, 14, S::DefaultButton},
            {IDC_DELETE, K::PushButton, "&Delete", 209, 81, 50, 14, S::Disabled},
        }};

    // Shared by both field lists of the dialog below; Sorted is left out because only one of them
    // may have it.
    const unsigned fieldList =
        S::Notify | S::VScroll | S::Border | S::NoIntegralHeight | S::SingleSelection;
    // The available fields are sorted, but the selected ones must not be: their order is what Up
    // and Down change, and sorting would undo it. The four move buttons fill the gap between the
    // lists, from 118 to 136, where the left list ends at 113 and the right one starts at 139.
    t[IDD_CREATE_INDEX] = {
        IDD_CREATE_INDEX,
        "Create index",
        kFont,
        8,
        300,
        167,
        false,
        {
            {IDC_STATIC, K::Static, "Table name: ", 9, 10, 42, 8, S::None},
            // Shows a table name, which may hold an ampersand.
            {IDC_TABLE_NAME, K::Static, "Static", 56, 10, 159, 8, S::NoPrefix},
            {IDC_STATIC, K::Static, "&Index name:", 12, 25, 40, 8, S::None},
            {IDC_INDEX_NAME, K::Edit, "", 56, 22, 121, 14, S::Border | S::AutoHScroll},
            {IDC_UNIQUE, K::CheckBox, "&Unique", 186, 26, 39, 10, S::None},
            {IDC_STATIC, K::Static, "&Available fields:", 7, 42, 50, 8, S::None},
            {IDC_AVAILABLE, K::ListBox, "", 7, 53, 106, 92, fieldList | S::Sorted},
            {IDC_ADD_ONE, K::PushButton, ">", 118, 54, 18, 14, S::None},
            {IDC_REMOVE_ONE, K::PushButton, "<", 118, 69, 18, 14, S::None},
            {IDC_REMOVE_ALL, K::PushButton, "<<", 118, 83, 18, 14, S::None},
            {IDC_ADD_ALL, K::PushButton, ">>", 118, 97, 18, 14, S::None},
            {IDC_STATIC, K::Static, "&Selected fields:", 135, 42, 49, 8, S::None},
            {IDC_SELECTED, K::ListBox, "", 139, 52, 106, 92, fieldList},
            {IDC_UP, K::PushButton, "&Up", 250, 53, 36, 14, S::None},
            {IDC_DOWN, K::PushButton, "&Down", 250, 71, 36, 14, S::None},
            {IDOK, K::PushButton, "&OK", 189, 147, 50, 14, S::DefaultButton},
            {IDCANCEL, K::PushButton, "&Cancel", 243, 147, 50, 14, S::None},
        }};

    // Edit is both hidden and disabled, so showing it is not enough to make it usable. Its place,
    // 44 to 77, stays empty between Add and Delete meanwhile. The letter A belongs to Apply, which
    // is why Add answers to D and Delete to L; a new button needs a letter outside A, D, E, L and
    // S. Apply is the default button, so Enter in the select box presses it, and the two touch at
    // 217.
    t[IDD_DATA_PAGE] = {
        IDD_DATA_PAGE,
        "",
        kFont,
        8,
        258,
        127,
        true,
        {
            {IDC_ROW_LIST, K::ListView, "", 7, 7, 245, 75,
             S::ReportView | S::MultipleSelection | S::ShowSelAlways | S::Border},
            {IDC_ADD, K::PushButton, "A&dd...", 7, 87, 34, 14, S::None},
            {IDC_EDIT, K::PushButton, "&Edit", 44, 87, 33, 14, S::Hidden | S::Disabled},
            {IDC_DELETE, K::PushButton, "De&lete", 80, 86, 34, 14, S::Disabled},
            {IDC_SELECT_LABEL, K::Static, "&Select:", 7, 109, 23, 8, S::None},
            {IDC_SELECT, K::Edit, "", 31, 106, 186, 14, S::Border | S::AutoHScroll},
            {IDC_APPLY, K::PushButton, "&Apply", 217, 106, 34, 14, S::DefaultButton},
        }};

    // The SQL page: no controls of a template; its widgets are laid out in code.
    t[IDD_SQL_PAGE] = {IDD_SQL_PAGE, "", kFont, 8, 258, 127, true, {}};

    // No button is marked as default here, so the template gives Enter no button to press. The
    // value box lies below the list but comes last in the table, so Tab passes OK and Cancel on
    // the way from the list to it.
    t[IDD_RECORD] = {IDD_RECORD,
                     "Data",
                     kFont,
                     8,
                     266,
                     195,
                     false,
                     {
                         {IDC_FIELD_LIST, K::ListView, "", 5, 6, 200, 164,
                          S::ReportView | S::MultipleSelection | S::ShowSelAlways | S::Border},
                         {IDOK, K::PushButton, "&OK", 211, 5, 50, 14, S::None},
                         {IDCANCEL, K::PushButton, "&Cancel", 211, 23, 50, 14, S::None},
                         {IDC_VALUE, K::Edit, "", 5, 176, 200, 14, S::Border | S::AutoHScroll},
                     }};

    // Like the field row of the create-table dialog, but without a primary key box, and Enter
    // presses OK since a single field is added. The size label and box start hidden as a pair here
    // too. The type box reaches down to 75 with its list open, past the dialog's height of 63, so
    // the dropped list has to be able to extend beyond the window.
    t[IDD_ADD_FIELD] = {
        IDD_ADD_FIELD,
        "Add Field",
        kFont,
        8,
        297,
        63,
        false,
        {
            {IDC_STATIC, K::Static, "Field &name", 5, 6, 35, 8, S::None},
            {IDC_FIELD_NAME, K::Edit, "", 4, 15, 81, 14, S::Border | S::AutoHScroll},
            {IDC_STATIC, K::Static, "Field &type", 91, 4, 31, 8, S::None},
            {IDC_FIELD_TYPE, K::ComboBox, "", 90, 15, 95, 60, S::Sorted | S::VScroll},
            {IDC_FIELD_SIZE_LABEL, K::Static, "Field &size", 188, 4, 53, 8, S::Hidden},
            {IDC_FIELD_SIZE, K::Edit, "", 186, 14, 55, 14, S::Border | S::AutoHScroll | S::Hidden},
            {IDC_NULLABLE, K::CheckBox, "&Nullable", 245, 16, 41, 10, S::None},
            {IDOK, K::PushButton, "&OK", 178, 42, 50, 14, S::DefaultButton},
            {IDCANCEL, K::PushButton, "&Cancel", 232, 42, 50, 14, S::None},
        }};

    // The ten marked letters E, S, Q, N, U, I, T, P, C and M all differ; Cancel has none because C
    // belongs to Columns, and a new control needs a free one. The file name and the status use
    // NoPrefix, so an ampersand in them is shown rather than taken as a marker. None of the combo
    // boxes is sorted, so their entries keep the order in which they are added.
    t[IDD_IMPORT] = {
        IDD_IMPORT,
        "Import rows",
        kFont,
        8,
        400,
        290,
        false,
        {
            {IDC_STATIC, K::Static, "File:", 7, 8, 20, 8, S::None},
            {IDC_IMPORT_FILE, K::Static, "", 30, 8, 363, 8, S::NoPrefix},
            {IDC_STATIC, K::Static, "&Encoding:", 7, 23, 36, 8, S::None},
            {IDC_ENCODING, K::ComboBox, "", 45, 21, 72, 80, S::VScroll},
            {IDC_STATIC, K::Static, "&Separator:", 124, 23, 38, 8, S::None},
            {IDC_SEPARATOR, K::ComboBox, "", 163, 21, 66, 80, S::VScroll},
            {IDC_STATIC, K::Static, "&Quote:", 236, 23, 26, 8, S::None},
            {IDC_QUOTE, K::ComboBox, "", 263, 21, 80, 60, S::VScroll},
            {IDC_HEADER, K::CheckBox, "First line holds the column &names", 7, 39, 140, 10,
             S::None},
            {IDC_EMPTY_NULL, K::CheckBox, "Empty fields are N&ULL", 155, 39, 110, 10, S::None},
            {IDC_STATIC, K::Static, "Import &into:", 7, 56, 44, 8, S::None},
            {IDC_TARGET, K::ComboBox, "", 53, 54, 136, 60, S::VScroll},
            {IDC_STATIC, K::Static, "New &table:", 198, 56, 40, 8, S::None},
            {IDC_NEW_TABLE, K::Edit, "", 240, 54, 153, 14, S::Border | S::AutoHScroll},
            {IDC_STATIC, K::Static, "&Preview of the first rows:", 7, 74, 200, 8, S::None},
            {IDC_PREVIEW, K::ListView, "", 7, 84, 386, 68,
             S::ReportView | S::SingleSelection | S::ShowSelAlways | S::Border},
            {IDC_STATIC, K::Static, "&Columns:", 7, 158, 200, 8, S::None},
            {IDC_MAPPING, K::ListView, "", 7, 168, 386, 94,
             S::ReportView | S::SingleSelection | S::ShowSelAlways | S::Border},
            {IDC_IMPORT_STATUS, K::Static, "", 7, 272, 270, 8, S::NoPrefix},
            {IDOK, K::PushButton, "I&mport", 287, 269, 50, 14, S::DefaultButton},
            {IDCANCEL, K::PushButton, "Cancel", 343, 269, 50, 14, S::None},
        }};

    return t;
}

// The map is built on the first call, and the language makes that initialization happen once even
// when threads race for it. It is const and never rebuilt, so references into it stay valid until
// the program ends.
const std::map<int, CDialogTemplate>& Templates() {
    static const std::map<int, CDialogTemplate> templates = MakeTemplates();
    return templates;
}

}  // namespace

// Returns a reference into the shared map, so callers may keep it without copying the controls.
const CDialogTemplate& GetDialogTemplate(int nID) {
    const auto& templates = Templates();
    const auto it = templates.find(nID);
    // An unknown number is a programming error and throws, rather than yielding an empty layout
    // that would show as a blank dialog.
    if (it == templates.end()) {
        throw std::out_of_range("No dialog template " + std::to_string(nID));
    }
    return it->second;
}

// The ascending order comes from the map, which iterates by key; no sorting is needed. The caller
// gets a list of its own.
std::vector<int> GetDialogTemplateIds() {
    std::vector<int> ids;
    for (const auto& [nID, tmpl] : Templates()) {
        ids.push_back(nID);
    }
    return ids;
}

}  // namespace kestrel
