#include "app/CKestrelView.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <memory>
#include <optional>

#include "app/CKestrelApp.h"
#include "app/CMainFrame.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/ConnectString.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListTarget.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/WindowText.h"
#include "schema/CCreateTableDlg.h"

namespace kestrel {

namespace {

// The print settings of the application, or of this run alone when there is none.
class CPrinterChoice {
public:
    CPrinterChoice() : m_pPrinter(CKestrelApp::GetPrinter()) {
        if (m_pPrinter == nullptr) {
            m_pOwn = std::make_unique<QPrinter>();
            m_pPrinter = m_pOwn.get();
        }
    }
    QPrinter* Get() const { return m_pPrinter; }

private:
    QPrinter* m_pPrinter;
    std::unique_ptr<QPrinter> m_pOwn;
};

void EnableControls(CFormWindow& form, std::initializer_list<int> ids, bool bEnable) {
    for (const int nID : ids) {
        if (QWidget* pControl = form.GetDlgItem(nID)) {
            pControl->setEnabled(bEnable);
        }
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
    Connect(Item<CComboBox>(IDC_TABLE), &CComboBox::selChange, this,
            [this] { OnSelchangeTable(); });
    Connect(Item<QPushButton>(IDC_CREATE_TABLE), &QPushButton::clicked, this,
            [this] { OnCreateTable(); });
    Connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this,
            [this] { OnDeleteTable(); });
    Connect(Item<QPushButton>(IDC_EMPTY_TABLE), &QPushButton::clicked, this,
            [this] { OnEmptyTable(); });
    Connect(Item<CTabCtrl>(IDC_TABS), &CTabCtrl::selChange, this, [this] { OnSelchangeTab(); });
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

    EnableTableSelection(false);
    EnableTableCommands(false);

    if (!m_bSetUpDone) {
        m_bSetUpDone = true;

        CListTarget sources(GetDlgItem(IDC_DATASOURCE));
        m_db.FillDataSourceList(sources);

        m_tabs->InsertItem(0, "Fields");
        m_tabs->InsertItem(1, "Indices");
        m_tabs->InsertItem(2, "Data");
        m_tabs->SetCurSel(0);

        const QRect r = m_tabs->GetItemRect(0);
        for (CFormWindow* pPage : Pages()) {
            pPage->Create(m_tabs);
            pPage->move(r.left() + 2, r.bottom() + 2);
        }
        // A child shows without taking the activation.
        m_fieldsPage.show();
        m_currentPage = &m_fieldsPage;
    }

    if (m_fieldsPage.IsCreated()) {
        SizePages(m_tabs->x());
    }
}

std::array<CFormWindow*, 3> CKestrelView::Pages() {
    return {&m_fieldsPage, &m_indicesPage, &m_dataPage};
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
}

void CKestrelView::OnSelchangeDataSource() {
    auto* pSources = Item<CComboBox>(IDC_DATASOURCE);
    const std::string name = pSources->GetLBText(pSources->GetCurSel());
    if (name.empty()) {
        return;
    }
    m_db.m_strDSN = name;
    try {
        EnableTableSelection(false);
        // Whatever happens now, the table shown before is gone with its connection.
        EnableTableCommands(false);
        CWaitCursor wait;
        m_db.Close();
        m_db.Open(nullptr, false, false, "ODBC;", true);
        FillTableList();
        EnableTableSelection(true);
    } catch (const CDBException& e) {
        CMessageService::ShowError(e.GetMessageText(), this);
    }
    ClearPages();
}

std::string CKestrelView::DataSourceFromConnect(const std::string& strConnect) {
    return ConnectValue(strConnect, "DSN").value_or(strConnect);
}

void CKestrelView::OnBrowseDataSource() {
    EnableTableSelection(false);
    EnableTableCommands(false);
    {
        CWaitCursor wait;
        m_db.Close();
        m_db.Open("", false, false, "ODBC;", true);
        if (m_db.IsOpen()) {
            // The prompt may have added data sources.
            CListTarget sources(GetDlgItem(IDC_DATASOURCE));
            m_db.FillDataSourceList(sources);
            // The entry of the source connected to; the connect string itself
            // is never shown (it may hold the password).
            const std::string name = DataSourceFromConnect(m_db.GetConnect());
            auto* pSources = Item<CComboBox>(IDC_DATASOURCE);
            pSources->SetCurSel(name.empty() ? -1 : pSources->FindString(0, name));

            FillTableList();
            EnableTableSelection(true);
        }
    }
    ClearPages();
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
    EnableTableCommands(true);
    // Listing every row of a large table takes a while.
    CWaitCursor wait;
    // The Fields page opens the table the other two read.
    m_fieldsPage.Refresh(&m_db, *table);
    m_indicesPage.Refresh(&m_db);
    m_dataPage.Refresh(&m_db, &*table);
}

void CKestrelView::OnCreateTable() {
    CCreateTableDlg dlg(&m_db);
    if (dlg.DoModal() == IDOK) {
        FillTableList();
        EnableTableCommands(false);
    }
}

void CKestrelView::FillTableList() {
    CListTarget tables(GetDlgItem(IDC_TABLE));
    m_db.FillTableList(tables);
}

std::optional<CTableName> CKestrelView::ConfirmSelectedTable(const char* lpszQuestion) {
    std::optional<CTableName> table = SelectedTable();
    if (!table || !CMessageService::Confirm(FormatText(lpszQuestion, {table->GetShown()}))) {
        return std::nullopt;
    }
    return table;
}

void CKestrelView::OnDeleteTable() {
    const std::optional<CTableName> name =
        ConfirmSelectedTable("Are you sure you want to delete (not empty) table '%s'?");
    if (!name) {
        return;
    }
    m_tableCombo->SetCurSel(-1);
    // No table is chosen now: nothing for Delete, Empty or the pages to act on.
    EnableTableCommands(false);
    m_db.CloseTable();
    m_db.DropTable(*name);
    FillTableList();
    ClearPages();
}

void CKestrelView::OnEmptyTable() {
    const std::optional<CTableName> name =
        ConfirmSelectedTable("Are you sure you want to empty (remove all data) table '%s'?");
    if (!name) {
        return;
    }
    m_db.CloseTable();
    m_db.EmptyTable(*name);
    m_db.OpenTable(*name);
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
}

void CKestrelView::EnableTableSelection(bool bEnable) {
    EnableControls(*this, {IDC_TABLE, IDC_CREATE_TABLE}, bEnable);
}

void CKestrelView::EnableTableCommands(bool bEnable) {
    EnableControls(*this, {IDC_TABS, IDC_DELETE, IDC_EMPTY_TABLE}, bEnable);
}

void CKestrelView::OnFilePrint() {
    const CPrinterChoice printer;
    QPrintDialog dialog(printer.Get(), window());
    if (RunModal(dialog) != QDialog::Accepted) {
        return;
    }
    QPainter dc;
    if (!dc.begin(printer.Get())) {
        CMessageService::ShowError("Failed to start printing.");
        return;
    }
    PrintSteps(dc);
    dc.end();
}

void CKestrelView::OnFilePrintPreview() {
    const CPrinterChoice printer;
    QPrintPreviewDialog preview(printer.Get(), window());
    CKestrelApp* pApp = CKestrelApp::GetApp();
    auto* pPages = preview.findChild<QPrintPreviewWidget*>();
    if (pPages != nullptr && pApp != nullptr && pApp->m_nNumPreviewPages == 2) {
        pPages->setViewMode(QPrintPreviewWidget::FacingPagesView);
    }
    const auto initialMode =
        pPages != nullptr ? pPages->viewMode() : QPrintPreviewWidget::SinglePageView;
    Connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* pPrinter) {
        QPainter dc(pPrinter);
        PrintSteps(dc);
    });
    RunModal(preview);
    // The number of pages shown side by side is kept when the user changed it.
    if (pPages != nullptr && pApp != nullptr && pPages->viewMode() != initialMode) {
        switch (pPages->viewMode()) {
            case QPrintPreviewWidget::SinglePageView:
                pApp->m_nNumPreviewPages = 1;
                break;
            case QPrintPreviewWidget::FacingPagesView:
                pApp->m_nNumPreviewPages = 2;
                break;
            default:
                break;
        }
    }
}

void CKestrelView::PrintSteps(QPainter& dc) {
    OnBeginPrinting(dc);
    OnPrint(dc);
    OnEndPrinting(dc);
}

void CKestrelView::OnBeginPrinting(QPainter&) {}

void CKestrelView::OnPrint(QPainter&) {}

void CKestrelView::OnEndPrinting(QPainter&) {}

}  // namespace kestrel
