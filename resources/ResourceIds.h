#pragma once
// Numbers of Kestrel's resources: templates, controls, commands and strings.

namespace kestrel {

// Buttons that end a dialog, and the number of unnamed statics.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_STATIC = -1;

// Menu, accelerators, toolbar, application icon and document string.
inline constexpr int IDR_MAINFRAME = 128;

// Forms and dialogs.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_KESTREL_FORM = 101;
inline constexpr int IDD_FIELDS_PAGE = 130;
inline constexpr int IDD_CREATE_TABLE = 131;
inline constexpr int IDD_INDICES_PAGE = 133;
inline constexpr int IDD_CREATE_INDEX = 134;
inline constexpr int IDD_DATA_PAGE = 135;
inline constexpr int IDD_RECORD = 136;
inline constexpr int IDD_ADD_FIELD = 137;
// Kestrel's own: the SQL page, whose widgets are laid out in code.
inline constexpr int IDD_SQL_PAGE = 138;
inline constexpr int IDD_IMPORT = 139;

// Controls. A number means the same kind of thing wherever it appears; where
// forms use it differently, each use has its own name.
inline constexpr int IDC_DATASOURCE = 1000;     // 101 data-source combo
inline constexpr int IDC_TABLE = 1001;          // 101 table combo
inline constexpr int IDC_TABS = 1002;           // 101 tab control
inline constexpr int IDC_FIELD_LIST = 1003;     // 130 field list, 136 field/value list
inline constexpr int IDC_CREATE_TABLE = 1004;   // 101 "&Create..."
inline constexpr int IDC_TABLE_NAME = 1005;     // 131 table-name edit, 134 table-name static
inline constexpr int IDC_FIELDDEF_LIST = 1006;  // 131 list of field definitions
inline constexpr int IDC_FIELD_NAME = 1007;     // 131, 137
inline constexpr int IDC_FIELD_TYPE = 1008;     // 131, 137
inline constexpr int IDC_FIELD_SIZE = 1009;     // 131, 137
inline constexpr int IDC_NULLABLE = 1010;       // 131, 137
inline constexpr int IDC_ADD = 1011;            // 130, 131, 133, 135 add button
inline constexpr int IDC_ADD_ONE = 1011;        // 134 ">"
inline constexpr int IDC_DELETE = 1012;         // 101, 130, 131, 133, 135 delete button
inline constexpr int IDC_UP = 1013;             // 131, 134
inline constexpr int IDC_INDEX_LIST = 1013;     // 133 index list
inline constexpr int IDC_DOWN = 1014;           // 131, 134
inline constexpr int IDC_FIELD_SIZE_LABEL = 1015;
inline constexpr int IDC_LINK = 1017;          // 100 web address
inline constexpr int IDC_AVAILABLE = 1020;     // 134 available fields
inline constexpr int IDC_SELECTED = 1021;      // 134 selected fields
inline constexpr int IDC_REMOVE_ONE = 1023;    // 134 "<"
inline constexpr int IDC_REMOVE_ALL = 1024;    // 134 "<<"
inline constexpr int IDC_ADD_ALL = 1025;       // 134 ">>"
inline constexpr int IDC_UNIQUE = 1028;        // 134
inline constexpr int IDC_INDEX_NAME = 1029;    // 134
inline constexpr int IDC_ROW_LIST = 1030;      // 135 rows
inline constexpr int IDC_EMPTY_TABLE = 1031;   // 101 "&Empty"
inline constexpr int IDC_VERSION = 1033;       // 100 version label
inline constexpr int IDC_BROWSE = 1034;        // 101 "..."
inline constexpr int IDC_SELECT = 1035;        // 135 statement box
inline constexpr int IDC_APPLY = 1036;         // 135 "&Apply"
inline constexpr int IDC_SELECT_LABEL = 1037;  // 135 "&Select:"
inline constexpr int IDC_EDIT = 1040;          // 135 "&Edit" (hidden)
inline constexpr int IDC_VALUE = 1043;         // 136 value box
inline constexpr int IDC_PRIMARY_KEY = 1044;   // 131 "Primary &key"
inline constexpr int IDC_IMPORT_FILE = 1045;   // 139 the file's name
inline constexpr int IDC_ENCODING = 1046;      // 139
inline constexpr int IDC_SEPARATOR = 1047;     // 139
inline constexpr int IDC_QUOTE = 1048;         // 139
inline constexpr int IDC_HEADER = 1049;        // 139 "First line holds the column names"
inline constexpr int IDC_READ_ONLY = 1050;     // 101 "Read-on&ly": the data source opened read-only
inline constexpr int IDC_TARGET = 1051;        // 139 the chosen table or a new one
inline constexpr int IDC_NEW_TABLE = 1052;     // 139 the new table's name
inline constexpr int IDC_PREVIEW = 1053;       // 139 the first rows
inline constexpr int IDC_MAPPING = 1054;       // 139 the columns and where they go
inline constexpr int IDC_IMPORT_STATUS = 1055;  // 139 what the dialog is doing
inline constexpr int IDC_EMPTY_NULL = 1056;     // 139 "Empty fields are NULL"

// Commands.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_DIRECT = 57608;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_MRU_FIRST = 57616;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;  // the recent files' place in the File menu
inline constexpr int ID_FILE_MRU_LAST = 57631;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
// Kestrel's own commands.
inline constexpr int ID_FILE_EXPORT_ROWS = 32771;     // the Data page's rows to a CSV file
inline constexpr int ID_VIEW_REFRESH = 32772;         // list the current page again (F5)
inline constexpr int ID_VIEW_STATEMENT_LOG = 32773;   // the statements sent, in a window
inline constexpr int ID_NEXT_TAB = 32774;             // Ctrl+Tab, Ctrl+PgDown
inline constexpr int ID_PREV_TAB = 32775;             // Ctrl+Shift+Tab, Ctrl+PgUp
inline constexpr int ID_FILE_IMPORT_ROWS = 32776;     // rows of a CSV file into a table
inline constexpr int ID_VIEW_REFRESH_TABLES = 32777;  // read the table list again
inline constexpr int ID_VIEW_TOOLBAR = 59392;         // also the toolbar's window number
inline constexpr int ID_VIEW_STATUS_BAR = 59393;      // also the status bar's window number

// Strings.
inline constexpr int IDS_APP_TITLE = 57344;
inline constexpr int IDS_IDLE_MESSAGE = 57345;
inline constexpr int ID_INDICATOR_EXT = 59136;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
inline constexpr int ID_INDICATOR_OVR = 59140;
inline constexpr int ID_INDICATOR_REC = 59141;

}  // namespace kestrel
