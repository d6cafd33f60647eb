#pragma once
// Kestrel's application object: start-up (settings, recent-file list, the one
// document with its frame and view, the command line, showing the window where
// it was and choosing the data source, table and tab of last time), the
// commands it answers itself (about, new, open, print setup) and the printer
// settings the print commands share. Exactly one lives at a time; the Qt
// application object (CApplication) must exist first.

#include <QPointer>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

namespace kestrel {

class CComboBox;
struct CCommandLine;
class CKestrelDoc;
class CKestrelView;
class CMainFrame;

class CKestrelApp {
public:
    // Settings: the recent-file list and the print preview's page count.
    static constexpr int kRecentFileCount = 4;
    static constexpr const char* kRecentFileSection = "Recent File List";
    // Entries "File1" to "File4", most recent first.
    static constexpr const char* kPreviewSection = "Settings";
    static constexpr const char* kPreviewEntry = "PreviewPages";
    // The main window's geometry, toolbar place and bars (see CMainFrame).
    static constexpr const char* kWindowSection = "Window";
    // The data source, table and tab chosen when the window was last closed.
    // Names only: never a connect string, user or password.
    static constexpr const char* kLastChoiceSection = "Last Choice";
    static constexpr const char* kDataSourceEntry = "DataSource";
    static constexpr const char* kTableEntry = "Table";
    static constexpr const char* kTabEntry = "Tab";
    // The sample data source scripts/run registers: chosen at the first start,
    // when nothing is remembered and the command line names no data source.
    static constexpr const char* kSampleDataSource = "Kestrel Sample";

    CKestrelApp();
    CKestrelApp(const CKestrelApp&) = delete;
    CKestrelApp& operator=(const CKestrelApp&) = delete;
    virtual ~CKestrelApp();

    // The one application object, nullptr when none exists.
    static CKestrelApp* GetApp();

    // Start-up. arguments as QCoreApplication::arguments() gives them (the
    // program first; see CCommandLine): a file named there becomes the
    // document, a data source and table named there are chosen once the
    // window is up, else those of last time. False when start-up failed (or
    // the command line asks for no window) and the application should end.
    virtual bool InitInstance(const QStringList& arguments);
    // The time limits and the listing's memory budget from the settings.
    static void ApplyLimits();
    // Writes the recent-file list and the settings back. Returns the exit code.
    virtual int ExitInstance();

    // Commands.
    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFileSaveAs();
    void OnFilePrintSetup();

    // The file's script becomes the document and enters the recent-file list
    // (a changed script asks first). False when it is not opened.
    bool OpenDocumentFile(const std::string& strFileName);

    // Remembers the window and the data source, table and tab now chosen; the
    // main window calls it as it closes.
    void SaveLastState();

    // Chooses text in a list of the view as the user would, so the view's own
    // handler runs. bExactCase: only an entry spelled exactly so; otherwise
    // such an entry first, else one that differs only in case. False when the
    // list has no such entry.
    static bool ChooseEntry(CComboBox& combo, const std::string& text, bool bExactCase);

    void AddToRecentFileList(const std::string& strPathName);
    const std::vector<std::string>& GetRecentFileList() const { return m_recentFiles; }

    CMainFrame* GetMainFrame() const;
    CKestrelView* GetView() const;
    CKestrelDoc* GetDocument() const { return m_pDocument.get(); }

    // The printer settings shared by print, preview and print setup; nullptr
    // when no application object exists.
    static QPrinter* GetPrinter();

    // Pages the print preview shows side by side (0: its own choice).
    int GetNumPreviewPages() const { return m_nNumPreviewPages; }
    void SetNumPreviewPages(int nPages) { m_nNumPreviewPages = nPages; }

protected:
    // Reads the recent-file list (nMaxMRU entries) and the preview setting.
    void LoadStdProfileSettings(int nMaxMRU);
    void SaveStdProfileSettings();

private:
    int m_nNumPreviewPages = 0;  // pages the print preview shows side by side
    // The document with its frame and view, made on the first new or opened document.
    bool CreateDocumentWindow();
    // The view's initial update after the document changed.
    void InitialUpdateFrame();
    // The data source and table named on the command line, else those of last
    // time when they are still listed, else (at the first start) the sample
    // data source when it is listed; then the tab of last time.
    void RestoreLastChoice(const CCommandLine& line);

    std::unique_ptr<CKestrelDoc> m_pDocument;
    QPointer<CMainFrame> m_pMainFrame;
    std::unique_ptr<QPrinter> m_pPrinter;
    std::vector<std::string> m_recentFiles;
    int m_nMaxMRU = kRecentFileCount;
};

}  // namespace kestrel
