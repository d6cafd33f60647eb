/*
 * Runs the main form: a data source list, a table list and four pages (fields, indices, data, SQL)
 * that share the connection m_db. Control signals end in small handlers here, which pass the work
 * to m_sources and m_tables; these call back when a connection is left or made and when commands
 * or the hint need refreshing. GetCommandState gathers what is connected, chosen and shown, and
 * UpdateCommands applies it to controls, pages and menu actions. The pages exist only after the
 * first OnInitialUpdate, so code that can run earlier checks m_tabs, m_currentPage or m_pHint for
 * null.
 */
#include "app/CKestrelView.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/CKestrelApp.h"
#include "app/CMainFrame.h"
#include "app/ListPrintCommands.h"
#include "data/CImportDlg.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CPrintPreviewDlg.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/ListPrinting.h"
#include "framework/ui/QtText.h"
#include "framework/ui/RowText.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"
#include "sql/CSqlEditor.h"
#include "sql/CSqlResultGrid.h"

namespace kestrel {

namespace {

// A control that the form does not have is skipped.
void EnableControl(CFormWindow& form, int nID, bool bEnable) {
    if (QWidget* pControl = form.GetDlgItem(nID)) {
        pControl->setEnabled(bEnable);
    }
}

}  // namespace

// The callbacks are how the data source chooser reaches the pages: it asks about unsaved rows and
// an open transaction, then has the view clear or fill everything that belongs to a connection.
CKestrelView::CKestrelView()
    : CFormWindow(IDD_KESTREL_FORM),
      m_sources(m_db, *this,
                {.confirmLeaving =
                     [this](const std::string& what) { return ConfirmLeavingChanges(what); },
                 .endTransaction = [this] { return m_sqlPage.AskEndTransaction(); },
                 .leaving = [this] { LeaveConnection(); },
                 .connected = [this](const std::string& name) { OnConnected(name); },
                 .updateHint = [this] { UpdateHint(); }}),
      m_tables(m_db, *this, {m_fieldsPage, m_indicesPage, m_dataPage, m_sqlPage},
               {.updateCommands = [this] { UpdateCommands(); },
                .updateHint = [this] { UpdateHint(); }}) {
    // The form's extent: below it the frame's scroll area scrolls.
    setMinimumSize(GetTemplateSize());

    Connect(Item<CComboBox>(IDC_DATASOURCE), &CComboBox::selChange, this,
            [this] { OnSelchangeDataSource(); });
    Connect(Item<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this,
            [this] { OnBrowseDataSource(); });
    // clicked, unlike toggled, is not emitted when code sets the check mark, so showing a
    // remembered setting does not start the handler.
    Connect(Item<QCheckBox>(IDC_READ_ONLY), &QCheckBox::clicked, this,
            [this] { OnReadOnlyChanged(); });
    Connect(Item<CComboBox>(IDC_TABLE), &CComboBox::selChange, this,
            [this] { OnSelchangeTable(); });
    Connect(Item<QPushButton>(IDC_CREATE_TABLE), &QPushButton::clicked, this,
            [this] { OnCreateTable(); });
    Connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this,
            [this] { OnDeleteTable(); });
    Connect(Item<QPushButton>(IDC_EMPTY_TABLE), &QPushButton::clicked, this,
            [this] { OnEmptyTable(); });
    Connect(Item<CTabCtrl>(IDC_TABS), &CTabCtrl::selChange, this, [this] { OnSelchangeTab(); });
    // What the SQL page changes in the catalog, the table list shows.
    Connect(&m_sqlPage, &CSqlPage::schemaChanged, this,
            [this](const QStringList& statements) { OnSchemaChanged(statements); });
}

CKestrelView::~CKestrelView() = default;

// Runs again for each new or opened document. Filling the sources, inserting the tabs and creating
// the pages happen once, guarded by m_bSetUpDone; fitting the frame, sizing the pages and the hint
// are repeated.
void CKestrelView::OnInitialUpdate() {
    if (m_tables.GetCombo() == nullptr) {
        m_tables.Bind(Item<CComboBox>(IDC_TABLE));
    }
    if (m_tabs == nullptr) {
        m_tabs = Item<CTabCtrl>(IDC_TABS);
    }

    FitFrameToForm();

    // A document opened (a script) while a data source is connected keeps it
    // and its table: the script is for it.
    if (!m_bSetUpDone || !m_db.IsOpen()) {
        EnableTableSelection(false);
        EnableTableCommands(false);
    }

    if (!m_bSetUpDone) {
        m_bSetUpDone = true;

        m_sources.Fill();

        // The order of the tabs must match Pages(), because OnSelchangeTab uses the tab's index to
        // pick the page.
        m_tabs->InsertItem(0, "Fields");
        m_tabs->InsertItem(1, "Indices");
        m_tabs->InsertItem(2, "Data");
        m_tabs->InsertItem(3, "SQL");
        m_tabs->SetCurSel(0);
        // The tabs are reached with Tab too (the arrow keys then change the page).
        m_tabs->SetTabStop(true);

        // The first tab's rectangle gives the lower edge of the tab strip, so the tabs must be
        // inserted before the pages are placed. Later resizing keeps these positions.
        const QRect r = m_tabs->GetItemRect(0);
        for (CFormWindow* pPage : Pages()) {
            pPage->Create(m_tabs);
            pPage->move(r.left() + 2, r.bottom() + 2);
        }
        // A child shows without taking the activation.
        m_fieldsPage.show();
        m_currentPage = &m_fieldsPage;
        // What the pages highlight and run is part of the window's command state.
        for (CFormWindow* pPage : Pages()) {
            // Hooked up after all the pages are created, so a page reporting a change finds the
            // others ready for UpdateCommands.
            pPage->SetCommandUpdate([this] { UpdateCommands(); });
        }

        // How to begin, over the empty pages; clicks go through to the tabs.
        m_pHint = new QLabel(this);
        m_pHint->setObjectName(QStringLiteral("kestrelHint"));
        m_pHint->setWordWrap(true);
        m_pHint->setAlignment(Qt::AlignCenter);
        m_pHint->setTextFormat(Qt::PlainText);
        m_pHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    if (m_fieldsPage.IsCreated()) {
        // The tab control's left edge serves as the margin, the same value OnSize passes.
        SizePages(m_tabs->x());
    }
    UpdateHint();
}

std::array<CFormWindow*, 4> CKestrelView::Pages() {
    return {&m_fieldsPage, &m_indicesPage, &m_dataPage, &m_sqlPage};
}

// Shrinks the frame where it is larger than the form and never enlarges it. With a client area of
// 900 x 560 and a form of 800 x 600, dx is 100 and dy is 0: the frame gets 100 narrower, and the
// missing height is left to scrolling.
void CKestrelView::FitFrameToForm() {
    auto* pFrame = qobject_cast<CMainFrame*>(window());
    if (pFrame == nullptr || pFrame->GetViewArea() == nullptr) {
        return;
    }
    // Brings the layout up to date first, since the viewport size measured next depends on it.
    pFrame->RecalcLayout();
    // The client area: the scroll area's viewport as it is without scroll bars.
    const QSize client = pFrame->GetViewArea()->maximumViewportSize();
    const QSize form = GetTemplateSize();
    const int dx = std::max(0, client.width() - form.width());
    const int dy = std::max(0, client.height() - form.height());
    if (dx > 0 || dy > 0) {
        pFrame->resize(pFrame->width() - dx, pFrame->height() - dy);
        pFrame->RecalcLayout();
    }
}

// m is the margin around the tab control. The height gives up 8 * m, more than the width, because
// the tab strip lies above the pages. With m = 10 and a tab control of 620 x 440, each page
// becomes 600 x 360. The size never goes below zero in a tiny window.
void CKestrelView::SizePages(int m) {
    const QSize size(std::max(0, m_tabs->width() - 2 * m), std::max(0, m_tabs->height() - 8 * m));
    for (CFormWindow* pPage : Pages()) {
        MoveWindow(pPage, QRect(pPage->pos(), size));
    }
    if (m_pHint != nullptr) {
        // The pages' area, with room around the text.
        const QRect area(m_tabs->mapTo(this, m_fieldsPage.pos()), size);
        // The hint is a child of the view, not of the tab control, hence the mapped position. The
        // inset is 4 * m on each side, 40 with m = 10.
        m_pHint->setGeometry(area.adjusted(4 * m, 4 * m, -4 * m, -4 * m));
    }
}

std::string CKestrelView::GetHint() const {
    // isHidden() tells whether the label itself was hidden; isVisible() would also be false while
    // the window is not yet shown.
    if (m_pHint == nullptr || m_pHint->isHidden()) {
        return {};
    }
    return FromQ(m_pHint->text());
}

void CKestrelView::UpdateHint() {
    if (m_pHint == nullptr) {
        return;
    }
    std::string hint;
    // This branch leaves the hint empty on purpose. It comes first because the last branch would
    // otherwise ask for a table; an SQL page without a connection still falls through to the data
    // source hint.
    if (m_currentPage == &m_sqlPage && m_db.IsOpen()) {
        // The SQL page needs no table.
    } else if (!m_db.IsOpen()) {
        hint = Item<CComboBox>(IDC_DATASOURCE)->GetCount() > 0
                   ? "Choose an ODBC data source above to begin, or press \"...\" to connect "
                     "through a driver or to make a new data source."
                   : "There is no ODBC data source yet. Press \"...\" to connect through a driver "
                     "or to make a new data source.";
    } else if (!m_tables.IsChosen()) {
        hint = m_tables.GetCombo() != nullptr && m_tables.GetCombo()->GetCount() > 0
                   ? "Choose a table to see its fields, indices and rows, or press Create... to "
                     "make a new one."
                   : "This data source has no tables yet. Press Create... to make one, or "
                     "write SQL on the SQL page.";
    }
    m_pHint->setText(ToQ(hint));
    m_pHint->setVisible(!hint.empty());
    if (!hint.empty()) {
        // Readable on the palette's window, light or dark, also over a disabled page.
        QPalette palette = m_pHint->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        m_pHint->setPalette(palette);
        // Raised above the tab control, whose pages would otherwise cover the label.
        m_pHint->raise();
    }
}

void CKestrelView::OnSize(int cx, int cy) {
    CFormWindow::OnSize(cx, cy);
    // A resize can arrive before OnInitialUpdate has looked up the tab control.
    if (m_tabs == nullptr) {
        return;
    }
    const QRect t = m_tabs->geometry();
    const int m = t.left();
    // Keeps the left margin on the right and at the bottom as well. With the tab control at (10,
    // 50) in a view of 640 x 500, it becomes 620 x 440.
    m_tabs->resize(std::max(0, cx - 2 * m), std::max(0, cy - t.top() - m));
    if (m_fieldsPage.IsCreated()) {
        SizePages(m);
    }
}

void CKestrelView::ForgetConnection() {
    // Nothing of the connection that goes stays on show, greyed or not.
    m_fieldsPage.Clear();
    m_indicesPage.Clear();
    m_dataPage.Forget();
    m_sqlPage.Forget();
    m_tables.Forget();
}

// Selection is switched off before anything is cleared: m_bTablesListed is then false, so
// OnSchemaChanged does nothing while the connection goes.
void CKestrelView::LeaveConnection() {
    EnableTableSelection(false);
    EnableTableCommands(false);
    ForgetConnection();
}

// The list is filled before it is enabled. Until then m_bTablesListed stays false, and
// GetCommandState reports no connection although m_db is already open.
void CKestrelView::OnConnected(const std::string& name) {
    m_sqlPage.SetDataSource(&m_db, name);
    m_tables.Fill();
    EnableTableSelection(true);
}

void CKestrelView::OnSelchangeDataSource() {
    m_sources.Choose();
}

void CKestrelView::OnBrowseDataSource() {
    m_sources.Browse();
}

void CKestrelView::OnReadOnlyChanged() {
    // The table shown before stays chosen, read through the new connection.
    const std::string table = m_tables.ShownText();
    if (m_sources.ReadOnlyChanged() && !table.empty() && m_db.IsOpen()) {
        m_tables.ChooseShown(table);
    }
}

void CKestrelView::RequestReadOnly() {
    m_sources.RequestReadOnly();
}

std::optional<bool> CKestrelView::RememberedReadOnly(const std::string& strDataSource) {
    return CDataSourceChoice::RememberedReadOnly(strDataSource);
}

std::string CKestrelView::DataSourceFromConnect(const std::string& strConnect) {
    return CDataSourceChoice::DataSourceFromConnect(strConnect);
}

void CKestrelView::OnSelchangeTable() {
    m_tables.Choose();
}

void CKestrelView::OnCreateTable() {
    m_tables.Create();
}

void CKestrelView::OnDeleteTable() {
    m_tables.Delete();
}

void CKestrelView::OnEmptyTable() {
    m_tables.Empty();
}

void CKestrelView::OnSchemaChanged(const QStringList& statements) {
    // Without a listed set of tables there is nothing to bring up to date; OnConnected lists them
    // afresh.
    if (!m_db.IsOpen() || m_tables.GetCombo() == nullptr || !m_bTablesListed) {
        return;
    }
    m_tables.OnSchemaChanged(statements);
}

bool CKestrelView::ConfirmLeavingChanges(const std::string& what) {
    return m_dataPage.ConfirmLeavingChanges(what);
}

// True means that there were pending changes and a save was tried, not that it succeeded.
bool CKestrelView::OnSaveChanges() {
    if (!m_dataPage.HasPendingChanges()) {
        return false;
    }
    m_dataPage.OnSaveChanges();
    return true;
}

bool CKestrelView::CanClose() {
    // Unsaved rows come first, as saving them may still need the connection and its transaction.
    // If the user stays because of them, the transaction question is not asked.
    return ConfirmLeavingChanges("closing the window") && m_sqlPage.AskEndTransaction();
}

void CKestrelView::OnSelchangeTab() {
    if (m_tabs == nullptr || m_currentPage == nullptr) {
        return;
    }
    const auto pages = Pages();
    const int i = m_tabs->GetCurSel();
    // No selection or an index beyond the pages leaves the current page as it is.
    if (i < 0 || i >= static_cast<int>(pages.size())) {
        return;
    }
    m_currentPage->hide();
    m_currentPage = pages[static_cast<std::size_t>(i)];
    m_currentPage->show();
    // Both calls read m_currentPage, so they follow the switch: the SQL page needs no table, and
    // the command state records whether it is shown.
    UpdateHint();
    UpdateCommands();
}

// The flag is set before the two updates, because the command state is computed from it.
void CKestrelView::EnableTableSelection(bool bEnable) {
    m_bTablesListed = bEnable;
    UpdateCommands();
    UpdateHint();
}

void CKestrelView::EnableTableCommands(bool bEnable) {
    m_tables.EnableTableCommands(bEnable);
}

CCommandState CKestrelView::GetCommandState() const {
    CCommandState state;
    // An open connection alone is not enough: the table list must be ready too, which OnConnected
    // reports last.
    state.bConnected = m_bTablesListed && m_db.IsOpen();
    state.bReadOnly = m_db.IsReadOnly();
    state.bTableChosen = m_tables.IsChosen();
    if (m_tables.IsChosen()) {
        const std::optional<CTableName> table = m_tables.Selected();
        state.bView = table && table->IsView();
    }
    state.bSqlPageShown = m_currentPage == &m_sqlPage;
    for (const CFormWindow* pPage : std::array<const CFormWindow*, 4>{&m_fieldsPage, &m_indicesPage,
                                                                      &m_dataPage, &m_sqlPage}) {
        // Each page adds its own part once the connection and table fields are filled in.
        pPage->AddCommandState(state);
    }
    return state;
}

void CKestrelView::UpdateCommands() {
    // One snapshot is used for the controls, the pages and the menu, so they cannot disagree
    // within an update.
    const CCommandState state = GetCommandState();
    EnableControl(*this, IDC_TABLE, state.IsEnabled(ECommand::ChooseTable));
    EnableControl(*this, IDC_CREATE_TABLE, state.IsEnabled(ECommand::CreateTable));
    EnableControl(*this, IDC_TABS, state.IsEnabled(ECommand::ShowPages));
    EnableControl(*this, IDC_DELETE, state.IsEnabled(ECommand::DeleteTable));
    EnableControl(*this, IDC_EMPTY_TABLE, state.IsEnabled(ECommand::EmptyTable));
    for (CFormWindow* pPage : Pages()) {
        pPage->UpdateCommands(state);
    }
    // The table's pages need a table; the SQL page only the data source.
    for (CFormWindow* pPage :
         {static_cast<CFormWindow*>(&m_fieldsPage), static_cast<CFormWindow*>(&m_indicesPage),
          static_cast<CFormWindow*>(&m_dataPage)}) {
        pPage->setEnabled(state.IsEnabled(ECommand::ShowTablePages));
    }
    // While the view is not inside a main frame there are no menu actions to set; the controls
    // above are updated all the same.
    if (auto* pFrame = qobject_cast<CMainFrame*>(window())) {
        for (const auto& [nID, command] :
             {std::pair{ID_FILE_EXPORT_ROWS, ECommand::ExportRows},
              std::pair{ID_FILE_IMPORT_ROWS, ECommand::ImportRows},
              std::pair{ID_VIEW_REFRESH_TABLES, ECommand::RefreshTables}}) {
            if (QAction* pAction = pFrame->GetCommandAction(nID)) {
                pAction->setEnabled(state.IsEnabled(command));
            }
        }
    }
}

void CKestrelView::OnFilePrint() {
    PrintListCommand(CurrentList(), PrintHeader(), window());
}

void CKestrelView::OnFilePrintPreview() {
    PreviewListCommand(CurrentList(), PrintHeader(), window());
}

// The list that print and preview use and that OnNextTab focuses. The field list is also the
// answer while no page is current yet.
const QTableView& CKestrelView::CurrentList() const {
    if (m_currentPage == &m_indicesPage) {
        return *m_indicesPage.Item<CListCtrl>(IDC_INDEX_LIST);
    }
    if (m_currentPage == &m_dataPage) {
        return m_dataPage.GetRowList();
    }
    if (m_currentPage == &m_sqlPage) {
        return m_sqlPage.CurrentList();
    }
    return *m_fieldsPage.Item<CListCtrl>(IDC_FIELD_LIST);
}

CListPrinter::CHeader CKestrelView::PrintHeader() const {
    CListPrinter::CHeader header;
    const std::optional<CTableName> table = m_tables.Selected();
    std::string title = "Data source: " + m_sources.Name();
    if (table) {
        title += "    Table: " + table->GetShown();
    }
    header.strTitle = ToQ(title);
    const int nTab = m_tabs != nullptr ? m_tabs->GetCurSel() : 0;
    if (m_currentPage == &m_sqlPage) {
        const CSqlResultGrid* pGrid = m_sqlPage.CurrentResult();
        // simplified() turns line breaks and runs of blanks into single spaces, so "SELECT *", a
        // line break and "  FROM t" print as "SELECT * FROM t". Without a result grid, the title
        // of what the page shows stands in.
        header.strSubtitle = pGrid != nullptr
                                 ? QStringLiteral("SQL: ") + ToQ(pGrid->GetStatement()).simplified()
                                 : QStringLiteral("SQL: ") + m_sqlPage.CurrentResultTitle();
    } else if (m_currentPage == &m_dataPage) {
        // What the rows are: the page's table, or the user's own statement.
        QString statement = ToQ(m_dataPage.GetListedStatement()).simplified();
        header.strSubtitle = QStringLiteral("Data: ") + statement;
        // A sort column of 0 or more means that the rows are sorted; the note is left out for the
        // listing of a table.
        if (m_dataPage.GetSortColumn() >= 0 && !m_dataPage.IsListedTable()) {
            header.strSubtitle += QStringLiteral(" (sorted in Kestrel)");
        }
    } else {
        header.strSubtitle = ToQ(m_tabs != nullptr ? m_tabs->GetItemText(nTab) : std::string());
    }
    header.strNote = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    return header;
}

// Off the SQL page, the data page's rows are exported, even while the fields or indices are shown.
void CKestrelView::OnFileExportRows() {
    if (m_currentPage == &m_sqlPage) {
        m_sqlPage.OnExportRows();
        return;
    }
    m_dataPage.OnExportRows();
}

// The command state is tested first, so a disabled command asks no question about unsaved changes.
void CKestrelView::OnFileImportRows() {
    // The table is listed again afterwards: changes not saved are saved or let go first.
    if (!GetCommandState().IsEnabled(ECommand::ImportRows) ||
        !ConfirmLeavingChanges("importing rows")) {
        return;
    }
    // The file comes from the open dialog only.
    QFileDialog files(window());
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setWindowTitle(QStringLiteral("Import rows"));
    files.setNameFilters(
        {QStringLiteral("CSV files (*.csv *.tsv *.txt)"), QStringLiteral("All files (*)")});
    if (RunModal(files) != QDialog::Accepted || files.selectedFiles().isEmpty()) {
        return;
    }
    const std::string path = FromQ(files.selectedFiles().constFirst());
    std::string head;
    std::string error;
    // Read before the dialog is built: a file that cannot be read is reported and nothing has been
    // touched.
    if (!CImportDlg::ReadHead(path, head, error)) {
        CMessageService::ShowError(error, this);
        return;
    }
    // Into the chosen table (not a view), or a new one.
    const std::optional<CTableName> chosen = m_tables.Selected();
    const COpenTable& table = m_tables.GetOpenTable();
    // The open table is offered as the target only if it is the very one chosen in the list and
    // not a view; otherwise the dialog gets nullptr. This keeps rows from going into a table
    // opened earlier.
    const bool bTable = m_tables.IsChosen() && chosen && !chosen->IsView() && table.IsTable() &&
                        table.GetTable() == *chosen;
    CImportDlg dlg(&m_db, path, std::move(head), bTable ? &table : nullptr, window());
    const bool bDone = dlg.DoModal() == IDOK;
    // Nothing ran, so the open table and the list are still right and need no reload.
    if (!dlg.HasRun()) {
        return;
    }
    // The table was closed for the import: its pages show it as it is now.
    if (bDone && dlg.IsNewTable()) {
        // The list is filled first, so that the new table has an entry to choose.
        m_tables.Fill();
        m_tables.ChooseNew(dlg.GetNewTableName());
    } else {
        if (dlg.IsNewTable()) {
            OnViewRefreshTables();  // a new table that could not be dropped again is listed
        }
        if (m_tables.IsChosen()) {
            // Choosing the same table again makes the pages read it anew, after a failed import as
            // well.
            OnSelchangeTable();
        }
    }
    if (bDone) {
        // For an import into an existing table, chosen must hold a value here; it was read before
        // the dialog, so the message names the target whatever the list shows now.
        ShowStatus(
            dlg.GetResult().Message(dlg.IsNewTable() ? dlg.GetNewTableName() : chosen->GetShown()));
    }
}

void CKestrelView::OnViewRefresh() {
    if (m_tabs == nullptr || m_currentPage == nullptr) {
        return;
    }
    // F5 on the table list reads the list again.
    CComboBox* pTables = m_tables.GetCombo();
    // Tested before the page's own refresh, so the focus decides what F5 reads again.
    if (pTables != nullptr && pTables->hasFocus()) {
        OnViewRefreshTables();
        return;
    }
    if (!m_tables.IsChosen()) {
        // No table chosen: the tables are listed again (none chosen).
        if (m_db.IsOpen() && pTables->isEnabled()) {
            CWaitCursor wait;
            m_tables.Fill();
        }
        return;
    }
    if (m_currentPage == &m_dataPage) {
        // The data page refreshes its own rows; the other pages are refreshed by choosing the
        // table again.
        m_dataPage.OnRefresh();
    } else {
        OnSelchangeTable();
    }
}

void CKestrelView::OnViewRefreshTables() {
    if (m_tables.GetCombo() == nullptr || !GetCommandState().IsEnabled(ECommand::RefreshTables)) {
        return;
    }
    // Relist() returns a table when the one chosen before has vanished, and the status bar then
    // says so.
    if (const std::optional<CTableName> gone = m_tables.Relist()) {
        ShowStatus(FormatText("%s is no longer there.", {gone->GetShown()}));
    }
}

void CKestrelView::ShowStatus(const std::string& text) {
    if (auto* pFrame = qobject_cast<CMainFrame*>(window())) {
        // The message disappears after 10000 milliseconds, that is ten seconds.
        pFrame->GetStatusBarWindow()->showMessage(ToQ(text), 10000);
    }
}

void CKestrelView::OnNextTab(int nStep) {
    if (m_tabs == nullptr || !m_tabs->isEnabled() || m_tabs->GetItemCount() == 0) {
        return;
    }
    const int nCount = m_tabs->GetItemCount();
    // The remainder of a negative number is negative in C++, so nCount is added and the remainder
    // taken again. With four tabs, a step of -1 from tab 0 gives (-1 + 4) % 4 = 3, and a step of 1
    // from tab 3 gives 0.
    const int nNext = ((m_tabs->GetCurSel() + nStep) % nCount + nCount) % nCount;
    m_tabs->SetCurSel(nNext);
    // Called directly, so the page has changed before the focus is placed below.
    OnSelchangeTab();
    // The page's list (the SQL page's editor) takes the focus, unless the tabs
    // have it (then they keep it).
    if (!m_tabs->GetTabBar()->hasFocus()) {
        if (m_currentPage == &m_sqlPage) {
            m_sqlPage.GetEditor().setFocus(Qt::TabFocusReason);
        } else {
            // CurrentList() returns a const reference for printing; setting the focus needs the
            // widget itself.
            const_cast<QTableView&>(CurrentList()).setFocus(Qt::TabFocusReason);
        }
    }
}

}  // namespace kestrel
