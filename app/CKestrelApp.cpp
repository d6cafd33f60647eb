#include "app/CKestrelApp.h"

#include <QApplication>
#include <QFileDialog>
#include <QIcon>
#include <QPageSetupDialog>
#include <QPixmap>
#include <QPrinter>
#include <algorithm>

#include "app/CAboutDlg.h"
#include "app/CKestrelDoc.h"
#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/ui/CAppSettings.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/QtText.h"
#include "resources/Images.h"
#include "resources/ResourceIds.h"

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

bool CKestrelApp::InitInstance(const QStringList& arguments) {
    // The settings live under Larkspur/Kestrel (CApplication names them).
    LoadStdProfileSettings(kRecentFileCount);
    if (const char* const* icon = GetIconImage(IDR_MAINFRAME)) {
        QApplication::setWindowIcon(QIcon(QPixmap(icon)));
    }

    // The command line: options begin with "-"; the first other argument is
    // the file that becomes the document. Without one, a new document.
    std::string strFileName;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].startsWith(QLatin1Char('-'))) {
            strFileName = FromQ(arguments[i]);
            break;
        }
    }
    if (strFileName.empty()) {
        OnFileNew();
    } else {
        OpenDocumentFile(strFileName);
    }
    CMainFrame* pFrame = GetMainFrame();
    if (pFrame == nullptr) {
        return false;
    }

    pFrame->show();
    pFrame->update();
    pFrame->DragAcceptFiles([this](const std::string& file) { OpenDocumentFile(file); });
    return true;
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
        if (m_pDocument) {
            m_pDocument->OnFileSave();
        }
    });
    return true;
}

void CKestrelApp::InitialUpdateFrame() {
    if (CKestrelView* pView = GetView()) {
        RunHandler(HandlerKind::Other, [pView] { pView->OnInitialUpdate(); });
    }
}

void CKestrelApp::OnFileNew() {
    if (!CreateDocumentWindow()) {
        return;
    }
    if (m_pDocument->OnNewDocument()) {
        InitialUpdateFrame();
    }
}

bool CKestrelApp::OpenDocumentFile(const std::string& strFileName) {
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

void CKestrelApp::OnFileOpen() {
    QFileDialog dialog(GetDefaultOwner());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(QStringLiteral("Open"));
    dialog.setNameFilter(QStringLiteral("All Files (*)"));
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
