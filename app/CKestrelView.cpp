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
#include <QUrl>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/CKestrelApp.h"
#include "app/CMainFrame.h"
#include "app/ListPrintCommands.h"
#include "data/CImportDlg.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CAppSettings.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CListTarget.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CPrintPreviewDlg.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/ListPrinting.h"
#include "framework/ui/QtText.h"
#include "framework/ui/RowText.h"
#include "framework/ui/WindowText.h"
#include "resources/StringTable.h"
#include "schema/CCreateTableDlg.h"
#include "sql/CSqlEditor.h"
#include "sql/CSqlResultGrid.h"

namespace kestrel {

namespace {

// Where each data source's read-only choice is remembered; entries are the
// names with what QSettings reads as a group (and the escape itself) escaped.
constexpr const char* kReadOnlySection = "ReadOnly";

std::string SettingsKeyOf(const std::string& name) {
    return FromQ(QString::fromLatin1(QUrl::toPercentEncoding(ToQ(name), " ")));
}

void EnableControl(CFormWindow& form, int nID, bool bEnable) {
    if (QWidget* pControl = form.GetDlgItem(nID)) {
        pControl->setEnabled(bEnable);
    }
}

}  // namespace

CKestrelView::CKestrelView() : CFormWindow(IDD_KESTREL_FORM) {
    // The form's extent: below it the frame's scroll area scrolls.
    setMinimumSize(GetTemplateSize());

    Connect(Item<CComboBox>(IDC_DATASOURCE), &CComboBox::selChange, this,
            [this] { OnSelchangeDataSource(); });
    Connect(Item<QPushButton>(IDC_BROWSE), &QPushButton::clicked, this,
            [this] { OnBrowseDataSource(); });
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

void CKestrelView::OnInitialUpdate() {
    if (m_tableCombo == nullptr) {
        m_tableCombo = Item<CComboBox>(IDC_TABLE);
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

        CListTarget sources(GetDlgItem(IDC_DATASOURCE));
        m_db.FillDataSourceList(sources);

        m_tabs->InsertItem(0, "Fields");
        m_tabs->InsertItem(1, "Indices");
        m_tabs->InsertItem(2, "Data");
        m_tabs->InsertItem(3, "SQL");
        m_tabs->SetCurSel(0);
        // The tabs are reached with Tab too (the arrow keys then change the page).
        m_tabs->SetTabStop(true);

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
        SizePages(m_tabs->x());
    }
    UpdateHint();
}

std::array<CFormWindow*, 4> CKestrelView::Pages() {
    return {&m_fieldsPage, &m_indicesPage, &m_dataPage, &m_sqlPage};
}

void CKestrelView::FitFrameToForm() {
    auto* pFrame = qobject_cast<CMainFrame*>(window());
    if (pFrame == nullptr || pFrame->GetViewArea() == nullptr) {
        return;
    }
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

void CKestrelView::SizePages(int m) {
    const QSize size(std::max(0, m_tabs->width() - 2 * m), std::max(0, m_tabs->height() - 8 * m));
    for (CFormWindow* pPage : Pages()) {
        MoveWindow(pPage, QRect(pPage->pos(), size));
    }
    if (m_pHint != nullptr) {
        // The pages' area, with room around the text.
        const QRect area(m_tabs->mapTo(this, m_fieldsPage.pos()), size);
        m_pHint->setGeometry(area.adjusted(4 * m, 4 * m, -4 * m, -4 * m));
    }
}

std::string CKestrelView::GetHint() const {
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
    if (m_currentPage == &m_sqlPage && m_db.IsOpen()) {
        // The SQL page needs no table.
    } else if (!m_db.IsOpen()) {
        hint = Item<CComboBox>(IDC_DATASOURCE)->GetCount() > 0
                   ? "Choose an ODBC data source above to begin, or press \"...\" to connect "
                     "through a driver or to make a new data source."
                   : "There is no ODBC data source yet. Press \"...\" to connect through a driver "
                     "or to make a new data source.";
    } else if (!m_bTableChosen) {
        hint = m_tableCombo != nullptr && m_tableCombo->GetCount() > 0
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
        m_pHint->raise();
    }
}

void CKestrelView::OnSize(int cx, int cy) {
    CFormWindow::OnSize(cx, cy);
    if (m_tabs == nullptr) {
        return;
    }
    const QRect t = m_tabs->geometry();
    const int m = t.left();
    m_tabs->resize(std::max(0, cx - 2 * m), std::max(0, cy - t.top() - m));
    if (m_fieldsPage.IsCreated()) {
        SizePages(m);
    }
}

void CKestrelView::ClearPages() {
    m_fieldsPage.Clear();
    m_indicesPage.Clear();
    m_dataPage.Clear();
    UpdateHint();
}

void CKestrelView::ForgetConnection() {
    // Nothing of the connection that goes stays on show, greyed or not.
    m_table = COpenTable();
    m_nTableEntry = -1;
    m_fieldsPage.Clear();
    m_indicesPage.Clear();
    m_dataPage.Forget();
    m_sqlPage.Forget();
    if (m_tableCombo != nullptr) {
        m_tableCombo->ResetContent();
    }
}

bool CKestrelView::LeaveDataSource() {
    if (m_sqlPage.AskEndTransaction()) {
        return true;
    }
    // The transaction stays open, and with it the data source it is on.
    auto* pSources = Item<CComboBox>(IDC_DATASOURCE);
    pSources->SetCurSel(m_nSourceEntry);
    return false;
}

void CKestrelView::OnSelchangeDataSource() {
    auto* pSources = Item<CComboBox>(IDC_DATASOURCE);
    const std::string name = pSources->GetLBText(pSources->GetCurSel());
    if (name.empty()) {
        return;
    }
    if (!ConfirmLeavingChanges("choosing another data source")) {
        pSources->SetCurSel(m_nSourceEntry);
        return;
    }
    if (!LeaveDataSource()) {
        return;
    }
    m_nSourceEntry = pSources->GetCurSel();
    // Read-only as remembered for the source (or as asked on the command line).
    auto* pReadOnly = Item<QCheckBox>(IDC_READ_ONLY);
    if (std::exchange(m_bReadOnlyRequested, false)) {
        pReadOnly->setChecked(true);
    } else if (const std::optional<bool> remembered = RememberedReadOnly(name)) {
        pReadOnly->setChecked(*remembered);
    }
    ConnectDataSource(name);
}

void CKestrelView::ConnectDataSource(const std::string& name) {
    m_db.SetDSN(name);
    EnableTableSelection(false);
    // Whatever happens now, the table shown before is gone with its connection.
    EnableTableCommands(false);
    ForgetConnection();
    const bool bReadOnly = Item<QCheckBox>(IDC_READ_ONLY)->isChecked();
    try {
        CWaitCursor wait;
        m_db.Close();
        UpdateCaption();
        // A login the user cancelled (or a connection given up waiting for)
        // is no connection, and nothing to report.
        if (m_db.Open(nullptr, false, bReadOnly, "ODBC;", true)) {
            CAppSettings::WriteProfileInt(kReadOnlySection, SettingsKeyOf(name), bReadOnly ? 1 : 0);
            m_sqlPage.SetDataSource(&m_db, name);
            FillTableList();
            EnableTableSelection(true);
        }
    } catch (const CDBException&) {
        ReportFailure(std::current_exception(), this);
    }
    UpdateCaption();
    UpdateHint();
}

void CKestrelView::OnReadOnlyChanged() {
    auto* pReadOnly = Item<QCheckBox>(IDC_READ_ONLY);
    auto* pSources = Item<CComboBox>(IDC_DATASOURCE);
    // Without a data source connected from the list, the box waits for the next one.
    if (!m_db.IsOpen() || pSources->GetCurSel() < 0 || pSources->GetCurSel() != m_nSourceEntry) {
        return;
    }
    if (!ConfirmLeavingChanges(pReadOnly->isChecked() ? "opening the data source read-only"
                                                      : "opening the data source for changes")) {
        pReadOnly->setChecked(!pReadOnly->isChecked());
        return;
    }
    // Connected again: the SQL page's transaction is ended first.
    if (!m_sqlPage.AskEndTransaction()) {
        const QSignalBlocker block(pReadOnly);
        pReadOnly->setChecked(!pReadOnly->isChecked());
        return;
    }
    const std::string table = m_nTableEntry >= 0 ? m_tableCombo->GetLBText(m_nTableEntry) : "";
    ConnectDataSource(pSources->GetLBText(pSources->GetCurSel()));
    // The table shown before stays chosen, read through the new connection.
    if (const int nEntry = table.empty() ? -1 : m_tableCombo->FindStringExact(-1, table);
        nEntry >= 0 && m_db.IsOpen()) {
        m_tableCombo->SetCurSel(nEntry);
        OnSelchangeTable();
    }
}

void CKestrelView::RequestReadOnly() {
    m_bReadOnlyRequested = true;
}

std::optional<bool> CKestrelView::RememberedReadOnly(const std::string& strDataSource) {
    const int nValue =
        CAppSettings::GetProfileInt(kReadOnlySection, SettingsKeyOf(strDataSource), -1);
    return nValue < 0 ? std::nullopt : std::optional<bool>(nValue != 0);
}

void CKestrelView::UpdateCaption() {
    if (QWidget* pWindow = window(); pWindow != nullptr && pWindow != this) {
        const QString title = ToQ(LoadResourceString(IDS_APP_TITLE));
        pWindow->setWindowTitle(
            m_db.IsOpen() && m_db.IsReadOnly() ? title + QStringLiteral(" (read-only)") : title);
    }
}

std::string CKestrelView::DataSourceFromConnect(const std::string& strConnect) {
    return ConnectValue(strConnect, "DSN").value_or(strConnect);
}

void CKestrelView::OnBrowseDataSource() {
    if (!ConfirmLeavingChanges("choosing another data source") || !LeaveDataSource()) {
        return;
    }
    EnableTableSelection(false);
    EnableTableCommands(false);
    ForgetConnection();
    {
        CWaitCursor wait;
        m_db.Close();
        m_db.Open("", false, Item<QCheckBox>(IDC_READ_ONLY)->isChecked(), "ODBC;", true);
        UpdateCaption();
        if (m_db.IsOpen()) {
            // The prompt may have added data sources.
            CListTarget sources(GetDlgItem(IDC_DATASOURCE));
            m_db.FillDataSourceList(sources);
            // The entry of the source connected to; the connect string itself
            // is never shown (it may hold the password).
            const std::string name = DataSourceFromConnect(m_db.GetConnect());
            auto* pSources = Item<CComboBox>(IDC_DATASOURCE);
            pSources->SetCurSel(name.empty() ? -1 : pSources->FindString(0, name));
            m_nSourceEntry = pSources->GetCurSel();
            m_sqlPage.SetDataSource(&m_db, DataSourceName());

            FillTableList();
            EnableTableSelection(true);
        }
    }
    UpdateHint();
}

std::optional<CTableName> CKestrelView::SelectedTable() const {
    if (m_tableCombo == nullptr) {
        return std::nullopt;
    }
    const int i = m_tableCombo->GetCurSel();
    if (i < 0) {
        return std::nullopt;
    }
    // The entry names its table by position; its text only where it carries none.
    const CTableName* pTable = m_db.GetListedTable(m_tableCombo->GetItemData(i));
    if (pTable == nullptr) {
        pTable = m_db.FindListedTable(m_tableCombo->GetLBText(i));
    }
    return pTable != nullptr ? std::optional<CTableName>(*pTable) : std::nullopt;
}

void CKestrelView::OnSelchangeTable() {
    const std::optional<CTableName> table = SelectedTable();
    if (!table) {
        return;
    }
    if (!ConfirmLeavingChanges("choosing another table")) {
        m_tableCombo->SetCurSel(m_nTableEntry);
        return;
    }
    m_nTableEntry = m_tableCombo->GetCurSel();
    EnableTableCommands(true);
    // Listing every row of a large table takes a while.
    CWaitCursor wait;
    // Opened once; each page gets what it shows.
    m_table = m_db.OpenTable(*table);
    m_fieldsPage.Refresh(&m_db, m_table);
    m_indicesPage.Refresh(&m_db, m_table);
    m_dataPage.Refresh(&m_db, m_table);
}

void CKestrelView::OnCreateTable() {
    CCreateTableDlg dlg(&m_db);
    if (dlg.DoModal() != IDOK) {
        return;
    }
    FillTableList();
    ChooseNewTable(dlg.GetTableName());
}

void CKestrelView::ChooseNewTable(const std::string& typed) {
    // The new table is chosen: as typed, else as the data source folded its
    // name's case, else without the quotes it was typed with.
    const std::string bare = BareName(typed, m_db.GetIdentifierQuote());
    int nEntry = -1;
    for (const std::string& name : {typed, bare}) {
        for (int i = 0; i < m_tableCombo->GetCount() && nEntry < 0; ++i) {
            if (m_tableCombo->GetLBText(i) == name) {
                nEntry = i;
            }
        }
        if (nEntry < 0) {
            nEntry = m_tableCombo->FindStringExact(-1, name);
        }
        if (nEntry >= 0) {
            break;
        }
    }
    if (nEntry < 0) {
        m_nTableEntry = -1;
        EnableTableCommands(false);
        return;
    }
    m_tableCombo->SetCurSel(nEntry);
    OnSelchangeTable();
}

void CKestrelView::FillTableList() {
    CListTarget tables(GetDlgItem(IDC_TABLE));
    m_db.FillTableList(tables);
    m_sqlPage.SetTables(m_db.GetListedTables());
    UpdateHint();
}

void CKestrelView::OnSchemaChanged(const QStringList& statements) {
    if (!m_db.IsOpen() || m_tableCombo == nullptr || !m_bTablesListed) {
        return;
    }
    const std::optional<CTableName> chosen =
        m_bTableChosen ? SelectedTable() : std::optional<CTableName>();
    CWaitCursor wait;
    FillTableList();
    if (!chosen) {
        return;
    }
    int nEntry = -1;
    for (int i = 0; i < m_tableCombo->GetCount() && nEntry < 0; ++i) {
        const CTableName* pTable = m_db.GetListedTable(m_tableCombo->GetItemData(i));
        if (pTable != nullptr && *pTable == *chosen) {
            nEntry = i;
        }
    }
    if (nEntry < 0) {
        // The chosen table is gone: nothing of it stays on show.
        EnableTableCommands(false);
        m_table = COpenTable();
        m_db.CloseTable();
        ClearPages();
        return;
    }
    m_tableCombo->SetCurSel(nEntry);
    // Its pages are read again when a statement names it (its structure may have changed).
    const QString name = ToQ(chosen->m_strName);
    const bool bNamed = std::any_of(statements.begin(), statements.end(), [&](const QString& sql) {
        return sql.contains(name, Qt::CaseInsensitive);
    });
    if (bNamed) {
        OnSelchangeTable();
    }
}

std::optional<CTableName> CKestrelView::ConfirmSelectedTable(const char* lpszQuestion) {
    std::optional<CTableName> table = SelectedTable();
    // Yes loses the table or its rows: No is the default.
    if (!table ||
        !CMessageService::Confirm(FormatText(lpszQuestion, {table->GetShown()}), this, true)) {
        return std::nullopt;
    }
    return table;
}

bool CKestrelView::ConfirmLeavingChanges(const std::string& what) {
    return m_dataPage.ConfirmLeavingChanges(what);
}

bool CKestrelView::OnSaveChanges() {
    if (!m_dataPage.HasPendingChanges()) {
        return false;
    }
    m_dataPage.OnSaveChanges();
    return true;
}

bool CKestrelView::CanClose() {
    return ConfirmLeavingChanges("closing the window") && m_sqlPage.AskEndTransaction();
}

void CKestrelView::OnDeleteTable() {
    if (!ConfirmLeavingChanges("deleting the table")) {
        return;
    }
    const std::optional<CTableName> name =
        ConfirmSelectedTable("Are you sure you want to delete (not empty) table '%s'?");
    if (!name) {
        return;
    }
    m_tableCombo->SetCurSel(-1);
    m_nTableEntry = -1;
    // No table is chosen now: nothing for Delete, Empty or the pages to act on.
    EnableTableCommands(false);
    m_table = COpenTable();
    m_db.CloseTable();
    m_db.DropTable(*name);
    FillTableList();
    ClearPages();
}

void CKestrelView::OnEmptyTable() {
    if (!ConfirmLeavingChanges("emptying the table")) {
        return;
    }
    const std::optional<CTableName> name =
        ConfirmSelectedTable("Are you sure you want to empty (remove all data) table '%s'?");
    if (!name) {
        return;
    }
    m_db.CloseTable();
    m_db.EmptyTable(*name);
    m_table = m_db.OpenTable(*name);
    m_db.EndTableReading();
    m_dataPage.Clear();
}

void CKestrelView::OnSelchangeTab() {
    if (m_tabs == nullptr || m_currentPage == nullptr) {
        return;
    }
    const auto pages = Pages();
    const int i = m_tabs->GetCurSel();
    if (i < 0 || i >= static_cast<int>(pages.size())) {
        return;
    }
    m_currentPage->hide();
    m_currentPage = pages[static_cast<std::size_t>(i)];
    m_currentPage->show();
    UpdateHint();
    UpdateCommands();
}

void CKestrelView::EnableTableSelection(bool bEnable) {
    m_bTablesListed = bEnable;
    UpdateCommands();
    UpdateHint();
}

void CKestrelView::EnableTableCommands(bool bEnable) {
    m_bTableChosen = bEnable;
    UpdateCommands();
    UpdateHint();
}

CCommandState CKestrelView::GetCommandState() const {
    CCommandState state;
    state.bConnected = m_bTablesListed && m_db.IsOpen();
    state.bReadOnly = m_db.IsReadOnly();
    state.bTableChosen = m_bTableChosen;
    if (m_bTableChosen) {
        const std::optional<CTableName> table = SelectedTable();
        state.bView = table && table->IsView();
    }
    state.bSqlPageShown = m_currentPage == &m_sqlPage;
    for (const CFormWindow* pPage : std::array<const CFormWindow*, 4>{&m_fieldsPage, &m_indicesPage,
                                                                      &m_dataPage, &m_sqlPage}) {
        pPage->AddCommandState(state);
    }
    return state;
}

void CKestrelView::UpdateCommands() {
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

std::string CKestrelView::DataSourceName() const {
    const auto* pSources = Item<CComboBox>(IDC_DATASOURCE);
    if (pSources->GetCurSel() >= 0) {
        return pSources->GetLBText(pSources->GetCurSel());
    }
    // A connection without a data source is named by its driver: the connect
    // string itself may hold the password.
    return m_db.IsOpen() ? ConnectTarget(m_db.GetConnect(), "") : std::string();
}

CListPrinter::CHeader CKestrelView::PrintHeader() const {
    CListPrinter::CHeader header;
    const std::optional<CTableName> table = SelectedTable();
    std::string title = "Data source: " + DataSourceName();
    if (table) {
        title += "    Table: " + table->GetShown();
    }
    header.strTitle = ToQ(title);
    const int nTab = m_tabs != nullptr ? m_tabs->GetCurSel() : 0;
    if (m_currentPage == &m_sqlPage) {
        const CSqlResultGrid* pGrid = m_sqlPage.CurrentResult();
        header.strSubtitle = pGrid != nullptr
                                 ? QStringLiteral("SQL: ") + ToQ(pGrid->GetStatement()).simplified()
                                 : QStringLiteral("SQL: ") + m_sqlPage.CurrentResultTitle();
    } else if (m_currentPage == &m_dataPage) {
        // What the rows are: the page's table, or the user's own statement.
        QString statement = ToQ(m_dataPage.GetListedStatement()).simplified();
        header.strSubtitle = QStringLiteral("Data: ") + statement;
        if (m_dataPage.GetSortColumn() >= 0 && !m_dataPage.IsListedTable()) {
            header.strSubtitle += QStringLiteral(" (sorted in Kestrel)");
        }
    } else {
        header.strSubtitle = ToQ(m_tabs != nullptr ? m_tabs->GetItemText(nTab) : std::string());
    }
    header.strNote = QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    return header;
}

void CKestrelView::OnFileExportRows() {
    if (m_currentPage == &m_sqlPage) {
        m_sqlPage.OnExportRows();
        return;
    }
    m_dataPage.OnExportRows();
}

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
    if (!CImportDlg::ReadHead(path, head, error)) {
        CMessageService::ShowError(error, this);
        return;
    }
    // Into the chosen table (not a view), or a new one.
    const std::optional<CTableName> chosen = SelectedTable();
    const bool bTable = m_bTableChosen && chosen && !chosen->IsView() && m_table.IsTable() &&
                        m_table.GetTable() == *chosen;
    CImportDlg dlg(&m_db, path, std::move(head), bTable ? &m_table : nullptr, window());
    const bool bDone = dlg.DoModal() == IDOK;
    if (!dlg.HasRun()) {
        return;
    }
    // The table was closed for the import: its pages show it as it is now.
    if (bDone && dlg.IsNewTable()) {
        FillTableList();
        ChooseNewTable(dlg.GetNewTableName());
    } else {
        if (dlg.IsNewTable()) {
            OnViewRefreshTables();  // a new table that could not be dropped again is listed
        }
        if (m_bTableChosen) {
            OnSelchangeTable();
        }
    }
    if (bDone) {
        ShowStatus(
            dlg.GetResult().Message(dlg.IsNewTable() ? dlg.GetNewTableName() : chosen->GetShown()));
    }
}

void CKestrelView::OnViewRefresh() {
    if (m_tabs == nullptr || m_currentPage == nullptr) {
        return;
    }
    // F5 on the table list reads the list again.
    if (m_tableCombo != nullptr && m_tableCombo->hasFocus()) {
        OnViewRefreshTables();
        return;
    }
    if (!m_bTableChosen) {
        // No table chosen: the tables are listed again (none chosen).
        if (m_db.IsOpen() && m_tableCombo->isEnabled()) {
            CWaitCursor wait;
            FillTableList();
        }
        return;
    }
    if (m_currentPage == &m_dataPage) {
        m_dataPage.OnRefresh();
    } else {
        OnSelchangeTable();
    }
}

void CKestrelView::OnViewRefreshTables() {
    if (m_tableCombo == nullptr || !GetCommandState().IsEnabled(ECommand::RefreshTables)) {
        return;
    }
    const std::optional<CTableName> chosen = SelectedTable();
    {
        CWaitCursor wait;
        FillTableList();
    }
    if (!chosen) {
        return;
    }
    // The chosen table stays chosen (and its pages as they are) while it is
    // listed; it is the same table when the catalog lists the same identity.
    for (int i = 0; i < m_tableCombo->GetCount(); ++i) {
        const CTableName* pTable = m_db.GetListedTable(m_tableCombo->GetItemData(i));
        if (pTable != nullptr && *pTable == *chosen) {
            m_tableCombo->SetCurSel(i);
            m_nTableEntry = i;
            UpdateCommands();
            return;
        }
    }
    // It is gone: nothing is chosen, nothing of it stays on show.
    m_nTableEntry = -1;
    EnableTableCommands(false);
    m_table = COpenTable();
    m_db.CloseTable();
    ClearPages();
    ShowStatus(FormatText("%s is no longer there.", {chosen->GetShown()}));
}

void CKestrelView::ShowStatus(const std::string& text) {
    if (auto* pFrame = qobject_cast<CMainFrame*>(window())) {
        pFrame->GetStatusBarWindow()->showMessage(ToQ(text), 10000);
    }
}

void CKestrelView::OnNextTab(int nStep) {
    if (m_tabs == nullptr || !m_tabs->isEnabled() || m_tabs->GetItemCount() == 0) {
        return;
    }
    const int nCount = m_tabs->GetItemCount();
    const int nNext = ((m_tabs->GetCurSel() + nStep) % nCount + nCount) % nCount;
    m_tabs->SetCurSel(nNext);
    OnSelchangeTab();
    // The page's list (the SQL page's editor) takes the focus, unless the tabs
    // have it (then they keep it).
    if (!m_tabs->GetTabBar()->hasFocus()) {
        if (m_currentPage == &m_sqlPage) {
            m_sqlPage.GetEditor().setFocus(Qt::TabFocusReason);
        } else {
            const_cast<QTableView&>(CurrentList()).setFocus(Qt::TabFocusReason);
        }
    }
}

}  // namespace kestrel
