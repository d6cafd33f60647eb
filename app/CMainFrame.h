#pragma once
// The main window: menu 128, the keyboard commands of accelerator table 128
// that have a handler, toolbar 128 (dockable on every side, at the top to begin
// with), the status bar with "Ready" and the CAP, NUM and SCRL panes, and the
// view in a scroll area as its client. The caption is always "Kestrel". It
// keeps inside the screen's available area and can put back its geometry,
// toolbar place and bars from the settings.
//
// Commands are routed by number: whoever handles one (the view, the document,
// the application, the frame itself) registers its handler here. A keyboard
// shortcut is bound only for a command that has a handler, so keys such as
// Ctrl+C stay with the control that has the focus.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/ui/HandlerGuard.h"

class QAction;
class QCloseEvent;
class QLabel;
class QSettings;
class QScrollArea;
class QStatusBar;
class QToolBar;

namespace kestrel {

class CKestrelView;
class CStatementLogWnd;

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window's parts and the view. False when a part could not be made.
    bool Create();

    CKestrelView* GetActiveView() const;
    QScrollArea* GetViewArea() const { return m_pViewArea; }
    QToolBar* GetToolBar() const { return m_pToolBar; }
    QStatusBar* GetStatusBarWindow() const { return m_pStatusBar; }
    // The message pane and an indicator pane (ID_INDICATOR_*); nullptr when none.
    QLabel* GetMessagePane() const { return m_pMessagePane; }
    QLabel* GetIndicatorPane(int nID) const;

    // The menu item or keyboard command of a number, the toolbar button of one;
    // nullptr when there is none.
    QAction* GetCommandAction(int nID) const;
    QAction* GetToolbarButton(int nID) const;

    // Registers the handler of a command and binds its keys; a handler
    // registered again replaces the first.
    void SetCommandHandler(int nID, std::function<void()> handler);
    // Runs the handler of a command through the handler guard; false when the
    // command has none.
    bool OnCmdMsg(int nID, HandlerKind kind);

    // Asked before the window closes (a changed script, an open transaction):
    // false keeps it open.
    void SetCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }
    // The recent files the File menu lists (most recent first), and what
    // choosing one does.
    void SetRecentFiles(std::function<std::vector<std::string>()> list,
                        std::function<void(const std::string&)> open);
    // The File menu's recent-file items as they show now.
    std::vector<QAction*> GetRecentFileActions() const { return m_recentActions; }

    // Lets the window take files dropped on it; each goes to the handler.
    void DragAcceptFiles(std::function<void(const std::string&)> handler);

    // Lays out bars and client now (also while hidden).
    void RecalcLayout();

    // View > Statement log: the log's window, made the first time.
    void OnViewStatementLog();
    // The statement log's window; nullptr until it was first shown.
    CStatementLogWnd* GetStatementLogWindow() const;

    // The first size when none is remembered: the view's whole form with the
    // bars around it, as far as the screen's available area allows, centred
    // there. Below the form's size the view scrolls.
    void SizeToView();
    // Shrinks and moves the window, frame included, into the available area
    // of its screen (a maximized or full-screen window is left as it is).
    void FitIntoScreen();

    // Geometry (with the maximized state), the toolbar's place and whether the
    // toolbar and status bar show, in the settings' current group.
    void SaveWindowState(QSettings& settings) const;
    // False, with nothing changed, when the settings hold no usable geometry;
    // a remembered toolbar place and status bar are put back in any case.
    bool RestoreWindowState(const QSettings& settings);

signals:
    // The window is about to close (and be destroyed).
    void closing();

protected:
    // The caption is the application's title alone, whatever the document.
    bool PreCreateWindow();
    bool OnCreate();
    // The view in a scroll area, and the commands it answers.
    bool OnCreateClient();

    void OnViewToolbar();
    void OnViewStatusBar();
    void OnUpdateViewMenu();
    void UpdateIndicators();
    // The recent files in the File menu, in the place of its placeholder.
    void UpdateRecentFiles();

    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    // An action that runs command nID through OnCmdMsg; disabled until the command has a handler.
    QAction* NewCommandAction(int nID, const QString& text, HandlerKind kind);
    // A menu item or keyboard command: a command action, also on the frame for its keys.
    QAction* MakeCommandAction(int nID, const std::string& text);
    void BindKeys(int nID);

    QToolBar* m_pToolBar = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    QLabel* m_pMessagePane = nullptr;
    std::map<int, QLabel*> m_indicators;
    QScrollArea* m_pViewArea = nullptr;
    QPointer<CKestrelView> m_pView;
    QPointer<CStatementLogWnd> m_pStatementLog;

    std::map<int, QAction*> m_commands;        // menu items and keyboard commands
    std::map<int, QAction*> m_toolbarButtons;  // the toolbar's buttons
    std::map<int, std::function<void()>> m_handlers;
    std::function<void(const std::string&)> m_dropHandler;
    std::function<bool()> m_closeQuery;
    std::function<std::vector<std::string>()> m_recentList;
    std::function<void(const std::string&)> m_openRecent;
    std::vector<QAction*> m_recentActions;
};

}  // namespace kestrel
