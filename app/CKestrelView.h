#pragma once
// The main view: form 101 in the main frame. It holds the one database object
// and the four pages (Fields, Indices, Data, SQL) inside its tab control, and
// gathers and applies the window's command state. The choice of a data
// source is CDataSourceChoice's; the table list, the table chosen and the
// table commands (create, drop, empty) are CTableChoice's. It is the host the
// pages find among their ancestors.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/CDataSourceChoice.h"
#include "app/CTableChoice.h"
#include "data/CDataPage.h"
#include "db/CMODBC.h"
#include "db/COpenTable.h"
#include "framework/ui/CCommandState.h"
#include "framework/ui/CFormWindow.h"
#include "framework/ui/CListPrinter.h"
#include "schema/CFieldsPage.h"
#include "schema/CIndicesPage.h"
#include "schema/ITableHost.h"
#include "sql/CSqlPage.h"

class QLabel;
class QPrinter;
class QTableView;

namespace kestrel {

class CComboBox;
class CTabCtrl;

class CKestrelView : public CFormWindow, public ITableHost {
    Q_OBJECT

public:
    CKestrelView();
    ~CKestrelView() override;

    // Once at start-up and again for every new or opened document: fits the
    // frame to the form, disables the table controls and, the first time only,
    // lists the data sources and makes the tabs and pages.
    void OnInitialUpdate();

    void OnSelchangeDataSource();
    void OnBrowseDataSource();
    // Read-only ticked or not: the data source connected opens again in that
    // mode (asking first about changes not saved), and it is remembered for it.
    void OnReadOnlyChanged();
    // The next data source chosen opens read-only, whatever is remembered for
    // it (the command line's --read-only).
    void RequestReadOnly();
    // Whether a data source is remembered as opened read-only (nothing: no choice).
    static std::optional<bool> RememberedReadOnly(const std::string& strDataSource);
    // Reloads the three pages for the selected table (nothing when none is).
    // With changes pending on the rows, asks first; Cancel keeps the table
    // chosen before.
    void OnSelchangeTable() override;
    bool ConfirmLeavingChanges(const std::string& what) override;
    // Save (Ctrl+S) with changes pending on the Data page: saves them. False
    // when there were none (the document's Save then runs).
    bool OnSaveChanges();
    // Before the window closes: true when it may (changes saved or discarded,
    // the SQL page's open transaction ended).
    bool CanClose();
    void OnCreateTable();
    void OnDeleteTable();
    void OnEmptyTable();
    void OnSelchangeTab();
    // The SQL page ran CREATE, DROP or ALTER: the table list is read again,
    // the chosen table chosen again, and its pages read again when one of the
    // statements names it (gone: the pages are emptied).
    void OnSchemaChanged(const QStringList& statements);

    // Combo 1001 and "Create...": a data source is connected and its tables listed.
    void EnableTableSelection(bool bEnable);
    // The tab control, "Delete" and "Empty": a table is chosen.
    void EnableTableCommands(bool bEnable);
    // Enables every command of the window (the view's controls, the pages',
    // the menu's) as the command state decides (CCommandState).
    void UpdateCommands();
    using CFormWindow::UpdateCommands;  // the view's own controls, from a state
    CCommandState GetCommandState() const;

    // Print: Qt's print dialog, then the current page's list as a paged
    // table (CListPrinter), laid out and printed with progress and Cancel.
    // Print preview: Kestrel's preview of those pages (CPrintPreviewDlg).
    void OnFilePrint();
    void OnFilePrintPreview();
    // File > Export rows...: the Data page's rows to a CSV file.
    void OnFileExportRows();
    // File > Import rows...: a CSV file chosen in the open dialog, then the
    // import dialog (CImportDlg) into the chosen table or a new one; the
    // table is shown again afterwards (a new one chosen).
    void OnFileImportRows();
    // F5: lists the current page again. The Fields and Indices pages read the
    // chosen table again (as choosing it does); the Data page lists again what
    // it lists. Without a chosen table, or with the focus on the table list,
    // the table list is read again.
    void OnViewRefresh();
    // View > Refresh tables (and F5 while the table list has the focus): the
    // tables and views are listed again; the chosen one stays chosen, with
    // its pages, while it is still there, else nothing is chosen.
    void OnViewRefreshTables();
    // Ctrl+Tab / Ctrl+PgDown (+1) and Ctrl+Shift+Tab / Ctrl+PgUp (-1): the
    // next or previous page, round; the page's list takes the focus.
    void OnNextTab(int nStep);
    // The page list printed now: the header of its pages and the list shown.
    CListPrinter::CHeader PrintHeader() const;
    const QTableView& CurrentList() const;

    // What the hint over the empty pages says: how to begin while no table is
    // shown (choose a data source, a table, or make one); empty once one is.
    std::string GetHint() const;

    // The data-source name of a completed connect string: the value of its
    // DSN keyword (empty when that is empty); the whole string when it has none.
    static std::string DataSourceFromConnect(const std::string& strConnect);

    CMODBC& GetDatabase() { return m_db; }
    const CMODBC& GetDatabase() const { return m_db; }
    CFieldsPage& GetFieldsPage() { return m_fieldsPage; }
    CIndicesPage& GetIndicesPage() { return m_indicesPage; }
    CDataPage& GetDataPage() { return m_dataPage; }
    const CDataPage& GetDataPage() const { return m_dataPage; }
    CSqlPage& GetSqlPage() { return m_sqlPage; }
    // A table is chosen and its pages show.
    bool IsTableChosen() const { return m_tables.IsChosen(); }
    // Control 1002 (nullptr before the first initial update) and the page it shows.
    CTabCtrl* GetTabs() const { return m_tabs; }
    CFormWindow* GetCurrentPage() const { return m_currentPage; }
    // The chosen table as it was opened (empty while none is shown).
    const COpenTable& GetOpenTable() const { return m_tables.GetOpenTable(); }

protected:
    void OnSize(int cx, int cy) override;

private:
    // The four pages in the order of their tabs.
    std::array<CFormWindow*, 4> Pages();
    // Shrinks the frame until the view's client area is no larger than the form.
    void FitFrameToForm();
    // Each page W - 2m wide and H - 8m high, W and H the tab control's size.
    void SizePages(int m);
    // Empties what belongs to the connection: the pages (the Data page's
    // headings too) and the table list.
    void ForgetConnection();
    // The connection goes: the table list and the table commands are
    // disabled, and nothing of it stays on show.
    void LeaveConnection();
    // Connected to the data source shown under that name: the SQL page gets
    // the connection, and the tables are listed.
    void OnConnected(const std::string& name);
    // Shows the hint that fits the state over the pages' area, or hides it.
    void UpdateHint();
    // A message in the frame's status bar, for a while.
    void ShowStatus(const std::string& text);

    CTabCtrl* m_tabs = nullptr;            // control 1002, bound at the first initial update
    CFormWindow* m_currentPage = nullptr;  // the page shown, once the pages exist
    CFieldsPage m_fieldsPage;
    CIndicesPage m_indicesPage;
    CDataPage m_dataPage;
    CSqlPage m_sqlPage;
    CMODBC m_db;
    CDataSourceChoice m_sources;  // combo 1000, "..." and Read-only
    CTableChoice m_tables;        // combo 1001 and the table chosen

    // The one-time part of the initial update has run. The view lives as long
    // as the process, so this is set once for the process.
    bool m_bSetUpDone = false;
    QLabel* m_pHint = nullptr;     // over the pages while no table is shown
    bool m_bTablesListed = false;  // a data source is connected and its tables listed
};

}  // namespace kestrel
