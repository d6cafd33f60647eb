#pragma once
// Which of Kestrel's commands can be used, decided in one place from one
// state: menus, buttons, keys and context menus all ask IsEnabled. The window
// gathers the state (each page adds what it knows: its highlighted rows, its
// listing) and hands it to every part that shows a command.

namespace kestrel {

enum class ECommand {
    ChooseTable,        // the table list
    CreateTable,        // Create...
    DeleteTable,        // Delete
    EmptyTable,         // Empty
    ShowPages,          // the tabs (and the SQL page, which needs no table)
    ShowTablePages,     // the Fields, Indices and Data pages
    AddField,           // the Fields page's Add...
    DropField,          // ... and Delete
    CreateIndex,        // the Indices page's Add...
    DropIndex,          // ... and Delete
    Apply,              // the Data page's Apply
    AddRecord,          // Add...
    EditRecord,         // Edit..., Enter on a row: the row in the record dialog
    ChangeValue,        // editing in place, Set to NULL, Load value from file...
    SaveChanges,        // Save, Ctrl+S
    DiscardChanges,     // Discard
    UndoChange,         // Ctrl+Z
    DeleteRecord,       // Delete, the Delete key and the list's Delete record
    StopListing,        // Stop
    ExportRows,         // File > Export rows... and the list's Export rows...
    ImportRows,         // File > Import rows...
    Refresh,            // F5
    RefreshTables,      // View > Refresh tables, F5 on the table list
    RunSql,             // the SQL page's Run and Run statement
    StopSql,            // ... Stop
    EndSqlTransaction,  // ... Commit and Rollback
};

struct CCommandState {
    bool bConnected = false;         // a data source is open and its tables are listed
    bool bReadOnly = false;          // ... opened read-only: nothing may change
    bool bTableChosen = false;       // a table is chosen in the list
    bool bView = false;              // ... and it is a view: its rows are read, never changed
    bool bFieldHighlighted = false;  // the Fields page has a field highlighted
    bool bIndexHighlighted = false;  // the Indices page has an index highlighted
    bool bRowsListed = false;  // the Data page lists rows of some statement (headings at least)
    bool bRowsHighlighted = false;  // ... and has rows highlighted
    bool bListing = false;          // ... and is still reading rows
    bool bRowsChangeable = false;   // ... whose values can be changed there
    bool bChangesPending = false;   // ... with changes not saved yet
    bool bSqlPageShown = false;     // the SQL page is the page shown
    bool bSqlRows = false;          // ... and shows a result of rows
    bool bSqlRunning = false;       // the SQL page runs statements
    bool bSqlTransaction = false;   // ... and has a transaction open

    bool IsEnabled(ECommand command) const;
};

}  // namespace kestrel
