#include "app/CKestrelApp.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrinter>
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/CAboutDlg.h"
#include "app/CCommandLine.h"
#include "app/CKestrelDoc.h"
#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "data/CListing.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/DriverWork.h"
#include "framework/odbc/StatementLog.h"
#include "framework/ui/CAppSettings.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"
#include "framework/ui/SvgIcon.h"
#include "resources/Images.h"
#include "resources/ResourceIds.h"
#include "resources/Version.h"

namespace kestrel {

namespace {

CKestrelApp* g_pApp = nullptr;

// "File1" ... "File4".
std::string RecentFileEntry(int nIndex) {
    return "File" + std::to_string(nIndex);
}

}  // namespace

CKestrelApp::CKestrelApp() {
    g_pApp = this;
    // Statements and catalog calls are kept while Kestrel runs (View > Statement log).
    SetStatementLog(&CStatementLog::Instance());
}

CKestrelApp::~CKestrelApp() {
    // The frame takes the view, and with it the connection.
    delete m_pMainFrame.data();
    if (g_pApp == this) {
        g_pApp = nullptr;
    }
}

CKestrelApp* CKestrelApp::GetApp() {
    return g_pApp;
}

QPrinter* CKestrelApp::GetPrinter() {
    if (g_pApp == nullptr) {
        return nullptr;
    }
    if (!g_pApp->m_pPrinter) {
        g_pApp->m_pPrinter = std::make_unique<QPrinter>();
    }
    return g_pApp->m_pPrinter.get();
}

void CKestrelApp::ApplyLimits() {
    // Connection/LoginTimeoutSeconds: how long a connection attempt may take.
    CDatabase::SetLoginTimeout(static_cast<unsigned long>(
        std::max(CAppSettings::GetProfileInt("Connection", "LoginTimeoutSeconds", 15), 1)));
    // Connection/QueryTimeoutSeconds: how long a statement may run (0: no limit).
    SetQueryTimeout(static_cast<unsigned long>(
        std::max(CAppSettings::GetProfileInt("Connection", "QueryTimeoutSeconds", 0), 0)));
    // Data/MemoryBudgetMB: what one listing's rows may take (0: a quarter of the memory).
    CListing::SetMemoryBudget(static_cast<std::uint64_t>(std::max(
                                  CAppSettings::GetProfileInt("Data", "MemoryBudgetMB", 0), 0))
                              << 20);
}

bool CKestrelApp::InitInstance(const QStringList& arguments) {
    // The settings live under Larkspur/Kestrel (CApplication names them).
    LoadStdProfileSettings(kRecentFileCount);
    ApplyLimits();
    QApplication::setWindowIcon(SvgIcon(GetIconImage(IDR_MAINFRAME)));
    // The desktop finds the menu entry (and its icon) of the window by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));

    // main() answers --help, --version and wrong options before a window can
    // be made; here only a command line that starts the window is taken.
    const CCommandLine line = CCommandLine::Parse(arguments);
    if (line.m_action != CCommandLine::Action::Run) {
        return false;
    }
    if (line.m_strFileName.isEmpty()) {
        OnFileNew();
    } else {
        OpenDocumentFile(FromQ(line.m_strFileName));
    }
    CMainFrame* pFrame = GetMainFrame();
    if (pFrame == nullptr) {
        return false;
    }

    // Where the window was last time, else the whole form where the screen has room.
    {
        auto settings = CAppSettings::Open();
        settings->beginGroup(QString::fromLatin1(kWindowSection));
        if (!pFrame->RestoreWindowState(*settings)) {
            pFrame->SizeToView();
        }
    }
    pFrame->show();
    pFrame->update();
    pFrame->DragAcceptFiles([this](const std::string& file) { OpenDocumentFile(file); });
    QObject::connect(pFrame, &CMainFrame::closing, pFrame,
                     [this] { RunHandler(HandlerKind::Other, [this] { SaveLastState(); }); });

    // Once the window is up (its frame known): inside the screen, then the
    // choices a user would make.
    QCoreApplication::processEvents();
    if (GetMainFrame() != nullptr) {
        pFrame->FitIntoScreen();
        RestoreLastChoice(line);
    }
    return GetMainFrame() != nullptr;
}

bool CKestrelApp::ChooseEntry(CComboBox& combo, const std::string& text, bool bExactCase) {
    int index = -1;
    for (int i = 0; i < combo.GetCount() && index < 0; ++i) {
        if (combo.GetLBText(i) == text) {
            index = i;
        }
    }
    if (index < 0 && !bExactCase) {
        index = combo.FindStringExact(-1, text);
    }
    if (index < 0) {
        return false;
    }
    combo.SetCurSel(index);
    emit combo.selChange();
    return true;
}

void CKestrelApp::RestoreLastChoice(const CCommandLine& line) {
    CKestrelView* pView = GetView();
    if (pView == nullptr) {
        return;
    }
    // Names from the command line are typed by the user: case may differ.
    // Remembered ones were listed: only the same spelling is the same entry.
    const bool bNamed = !line.m_strDataSource.isEmpty();
    std::string source = FromQ(line.m_strDataSource);
    std::string table = FromQ(line.m_strTable);
    int nTab = -1;
    {
        auto settings = CAppSettings::Open();
        settings->beginGroup(QString::fromLatin1(kLastChoiceSection));
        // Nothing remembered: Kestrel's window has never closed here.
        const bool bFirstStart = settings->childKeys().isEmpty();
        if (!bNamed) {
            source = FromQ(settings->value(QString::fromLatin1(kDataSourceEntry)).toString());
            table = FromQ(settings->value(QString::fromLatin1(kTableEntry)).toString());
        }
        if (!bNamed && bFirstStart) {
            source = kSampleDataSource;  // chosen only when it is listed
        }
        bool bOk = false;
        nTab = settings->value(QString::fromLatin1(kTabEntry)).toInt(&bOk);
        if (!bOk) {
            nTab = -1;
        }
    }

    // The page first, so the table (when there is one) fills the page the user sees.
    auto* pTabs = pView->Item<CTabCtrl>(IDC_TABS);
    if (nTab >= 0 && nTab < pTabs->GetItemCount() && nTab != pTabs->GetCurSel()) {
        pTabs->SetCurSel(nTab);
        emit pTabs->selChange();
    }

    if (source.empty()) {
        return;
    }
    // Read-only from the command line, whatever was remembered for the source.
    if (line.m_bReadOnly) {
        pView->RequestReadOnly();
    }
    // A remembered source or table that is gone is simply not chosen.
    if (!ChooseEntry(*pView->Item<CComboBox>(IDC_DATASOURCE), source, !bNamed)) {
        if (bNamed) {
            std::fprintf(stderr, "kestrel: no data source \"%s\"\n", source.c_str());
        }
        return;
    }
    // The choice ran the view's handler, prompts and messages included.
    pView = GetView();
    if (table.empty() || pView == nullptr) {
        return;
    }
    // The view offers the tables only once the source is connected.
    auto* pTables = pView->Item<CComboBox>(IDC_TABLE);
    if (!pTables->isEnabled()) {
        return;
    }
    // A view named on the command line is the entry that says it is one.
    if (!ChooseEntry(*pTables, table, !bNamed) &&
        !(bNamed && ChooseEntry(*pTables, table + " (view)", false)) && bNamed) {
        std::fprintf(stderr, "kestrel: no table \"%s\"\n", table.c_str());
    }
}

void CKestrelApp::SaveLastState() {
    CMainFrame* pFrame = GetMainFrame();
    CKestrelView* pView = GetView();
    if (pFrame == nullptr || pView == nullptr) {
        return;
    }
    auto settings = CAppSettings::Open();
    settings->beginGroup(QString::fromLatin1(kWindowSection));
    pFrame->SaveWindowState(*settings);
    settings->endGroup();

    // A source counts once it is connected (the view then offers its tables),
    // a table once it is shown (the view then offers its pages).
    settings->remove(QString::fromLatin1(kLastChoiceSection));
    settings->beginGroup(QString::fromLatin1(kLastChoiceSection));
    const auto* pSources = pView->Item<CComboBox>(IDC_DATASOURCE);
    const auto* pTables = pView->Item<CComboBox>(IDC_TABLE);
    const auto* pTabs = pView->Item<CTabCtrl>(IDC_TABS);
    if (pSources->GetCurSel() >= 0 && pTables->isEnabled()) {
        settings->setValue(QString::fromLatin1(kDataSourceEntry),
                           ToQ(pSources->GetLBText(pSources->GetCurSel())));
        if (pTables->GetCurSel() >= 0 && pView->IsTableChosen()) {
            settings->setValue(QString::fromLatin1(kTableEntry),
                               ToQ(pTables->GetLBText(pTables->GetCurSel())));
        }
    }
    settings->setValue(QString::fromLatin1(kTabEntry), pTabs->GetCurSel());
}

int CKestrelApp::ExitInstance() {
    SaveStdProfileSettings();
    return 0;
}

CMainFrame* CKestrelApp::GetMainFrame() const {
    return m_pMainFrame.data();
}

CKestrelView* CKestrelApp::GetView() const {
    return m_pMainFrame ? m_pMainFrame->GetActiveView() : nullptr;
}

bool CKestrelApp::CreateDocumentWindow() {
    if (m_pMainFrame) {
        return true;
    }
    m_pDocument = std::make_unique<CKestrelDoc>();
    auto* pFrame = new CMainFrame;
    if (!pFrame->Create()) {
        delete pFrame;
        m_pDocument.reset();
        return false;
    }
    m_pMainFrame = pFrame;
    SetMainWindow(pFrame);

    pFrame->SetCommandHandler(ID_APP_ABOUT, [this] { OnAppAbout(); });
    pFrame->SetCommandHandler(ID_FILE_NEW, [this] { OnFileNew(); });
    pFrame->SetCommandHandler(ID_FILE_OPEN, [this] { OnFileOpen(); });
    pFrame->SetCommandHandler(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    pFrame->SetCommandHandler(ID_FILE_SAVE, [this] {
        // The Data page's changes first: Ctrl+S saves them where there are some,
        // except on the SQL page, where it saves the script.
        if (CKestrelView* pView = GetView(); pView != nullptr &&
                                             pView->GetCurrentPage() != &pView->GetSqlPage() &&
                                             pView->OnSaveChanges()) {
            return;
        }
        if (m_pDocument) {
            m_pDocument->OnFileSave();
        }
    });
    pFrame->SetCommandHandler(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    pFrame->SetRecentFiles([this] { return m_recentFiles; },
                           [this](const std::string& file) { OpenDocumentFile(file); });
    // The document's text is the SQL page's script.
    if (CKestrelView* pView = pFrame->GetActiveView()) {
        CSqlPage* pPage = &pView->GetSqlPage();
        m_pDocument->SetTextHost({[pPage] { return pPage->GetText(); },
                                  [pPage](const std::string& text) { pPage->SetText(text); },
                                  [pPage] { return pPage->IsModified(); },
                                  [pPage] { pPage->SetModified(false); }});
    }
    // Closing asks for a changed script, the Data page's changes not saved and
    // the SQL page's open transaction.
    pFrame->SetCloseQuery([this] {
        CKestrelView* pView = GetView();
        return (!m_pDocument || m_pDocument->SaveModified()) &&
               (pView == nullptr || pView->CanClose());
    });
    return true;
}

void CKestrelApp::InitialUpdateFrame() {
    if (CKestrelView* pView = GetView()) {
        RunHandler(HandlerKind::Other, [pView] { pView->OnInitialUpdate(); });
    }
}

void CKestrelApp::OnFileNew() {
    if (m_pMainFrame && m_pDocument && !m_pDocument->SaveModified()) {
        return;
    }
    if (!CreateDocumentWindow()) {
        return;
    }
    if (m_pDocument->OnNewDocument()) {
        InitialUpdateFrame();
    }
}

bool CKestrelApp::OpenDocumentFile(const std::string& strFileName) {
    if (m_pMainFrame && m_pDocument && !m_pDocument->SaveModified()) {
        return false;
    }
    const bool bCreated = !m_pMainFrame;
    if (!CreateDocumentWindow()) {
        return false;
    }
    if (!m_pDocument->OnOpenDocument(strFileName)) {
        if (bCreated) {
            // The first document failed: there is no window to keep.
            delete m_pMainFrame.data();
            m_pDocument.reset();
        }
        return false;
    }
    m_pDocument->SetPathName(strFileName);
    InitialUpdateFrame();
    return true;
}

void CKestrelApp::OnFileSaveAs() {
    if (m_pDocument) {
        m_pDocument->OnFileSaveAs();
    }
}

void CKestrelApp::OnFileOpen() {
    QFileDialog dialog(GetDefaultOwner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(QStringLiteral("Open"));
    dialog.setNameFilters({QStringLiteral("SQL scripts (*.sql)"), QStringLiteral("All Files (*)")});
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    OpenDocumentFile(FromQ(dialog.selectedFiles().constFirst()));
}

void CKestrelApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}

void CKestrelApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(GetPrinter(), GetDefaultOwner());
    RunModal(dialog);
}

void CKestrelApp::AddToRecentFileList(const std::string& strPathName) {
    if (strPathName.empty()) {
        return;
    }
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), strPathName),
                        m_recentFiles.end());
    m_recentFiles.insert(m_recentFiles.begin(), strPathName);
    if (static_cast<int>(m_recentFiles.size()) > m_nMaxMRU) {
        m_recentFiles.resize(static_cast<std::size_t>(m_nMaxMRU));
    }
}

void CKestrelApp::LoadStdProfileSettings(int nMaxMRU) {
    m_nMaxMRU = std::max(nMaxMRU, 0);
    m_recentFiles.clear();
    for (int i = 1; i <= m_nMaxMRU; ++i) {
        const std::string file =
            CAppSettings::GetProfileString(kRecentFileSection, RecentFileEntry(i), std::string());
        if (!file.empty()) {
            m_recentFiles.push_back(file);
        }
    }
    m_nNumPreviewPages = CAppSettings::GetProfileInt(kPreviewSection, kPreviewEntry, 0);
}

void CKestrelApp::SaveStdProfileSettings() {
    {
        auto settings = CAppSettings::Open();
        settings->remove(QString::fromLatin1(kRecentFileSection));
    }
    for (std::size_t i = 0; i < m_recentFiles.size(); ++i) {
        CAppSettings::WriteProfileString(
            kRecentFileSection, RecentFileEntry(static_cast<int>(i) + 1), m_recentFiles[i]);
    }
    if (m_nNumPreviewPages != 0) {
        CAppSettings::WriteProfileInt(kPreviewSection, kPreviewEntry, m_nNumPreviewPages);
    }
}

}  // namespace kestrel
