/*
 * Builds the main window from menu, toolbar and accelerator templates, puts the view in a scroll
 * area as its centre, and routes commands by number. Create runs PreCreateWindow and OnCreate,
 * which makes the bars first, then registers handlers, and ends in OnCreateClient, where the
 * view's commands are added. A triggered action goes to OnCmdMsg, which finds the handler in a map
 * and runs it through RunHandler. Actions begin disabled and SetCommandHandler enables those that
 * exist by then, so the bars must be made before the handlers are registered. The rest keeps
 * ticks, key indicators, recent files and window placement in step, and handles dropped files and
 * closing.
 */
#include "app/CMainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "app/CKestrelView.h"
#include "app/CStatementLogWnd.h"
#include "app/KeyboardLocks.h"
#include "framework/ui/QtText.h"
#include "framework/ui/SvgIcon.h"
#include "resources/Images.h"
#include "resources/MenuTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace kestrel {

namespace {

// Ties a status-bar pane to the lock key it reports. The number serves both as the string resource
// of the pane's text and as its key in m_indicators.
struct CIndicator {
    int nID;
    KeyboardLock lock;
};
constexpr CIndicator kIndicators[] = {
    {ID_INDICATOR_CAPS, KeyboardLock::Caps},
    {ID_INDICATOR_NUM, KeyboardLock::Num},
    {ID_INDICATOR_SCRL, KeyboardLock::Scroll},
};

// The event type is tested before the cast, since the application's filter passes in events of
// every kind. Press and release both count, so the panes are read again after either.
bool IsLockKey(const QEvent* pEvent) {
    if (pEvent->type() != QEvent::KeyPress && pEvent->type() != QEvent::KeyRelease) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(pEvent)->key();
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

// URLs that are not local files are skipped, so a mixed drop yields just its local paths, in their
// order; null data gives an empty list.
std::vector<std::string> LocalFiles(const QMimeData* pData) {
    std::vector<std::string> files;
    if (pData == nullptr || !pData->hasUrls()) {
        return files;
    }
    for (const QUrl& url : pData->urls()) {
        if (url.isLocalFile()) {
            files.push_back(FromQ(url.toLocalFile()));
        }
    }
    return files;
}

}  // namespace

CMainFrame::CMainFrame() : QMainWindow(nullptr) {}

CMainFrame::~CMainFrame() = default;

// PreCreateWindow must succeed before OnCreate runs. False also comes back when a toolbar image
// cannot be loaded.
bool CMainFrame::Create() {
    // A failure while the window is made fails the creation without a message.
    try {
        return PreCreateWindow() && OnCreate();
    } catch (...) {
        return false;
    }
}

bool CMainFrame::PreCreateWindow() {
    setWindowTitle(ToQ(LoadResourceString(IDS_APP_TITLE)));
    // Closing the window destroys it, and with it the view and its connection.
    setAttribute(Qt::WA_DeleteOnClose);
    // A first size for laying out the parts; the view shrinks it to the form,
    // and start-up then sizes the window to it (SizeToView) or to last time's.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect available = pScreen->availableGeometry();
        // Three quarters of the free screen area: 1920 x 1040 gives 1440 x 780.
        resize(available.width() * 3 / 4, available.height() * 3 / 4);
    }
    return true;
}

bool CMainFrame::OnCreate() {
    // The menu.
    for (const CMenuPopupTemplate& popup : GetMenuTemplate(IDR_MAINFRAME)) {
        QMenu* pMenu = menuBar()->addMenu(ToQ(popup.text));
        for (const CMenuItemTemplate& item : popup.items) {
            // In the menu template, as in the toolbar's below, number 0 stands for a separator.
            if (item.nID == 0) {
                pMenu->addSeparator();
            } else {
                pMenu->addAction(MakeCommandAction(item.nID, item.text));
            }
        }
        Connect(
            pMenu, &QMenu::aboutToShow, this, [this] { OnUpdateViewMenu(); }, HandlerKind::Other);
        // The recent-files action can be looked up once the popup containing it is built; the test
        // on the associated objects then picks that popup alone, not the ones made after it.
        if (GetCommandAction(ID_FILE_MRU_FILE1) != nullptr &&
            GetCommandAction(ID_FILE_MRU_FILE1)->associatedObjects().contains(pMenu)) {
            Connect(
                pMenu, &QMenu::aboutToShow, this, [this] { UpdateRecentFiles(); },
                HandlerKind::Other);
        }
    }
    for (const int nID : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR}) {
        if (QAction* pAction = GetCommandAction(nID)) {
            pAction->setCheckable(true);
            pAction->setChecked(true);
        }
    }

    // The toolbar: flat buttons with tooltips and status-bar prompts, a
    // gripper, dockable on every side, at the top to begin with.
    const CToolbarTemplate& toolbar = GetToolbarTemplate(IDR_MAINFRAME);
    m_pToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    // saveState and restoreState recognise a toolbar by its object name, so changing this name
    // loses the position saved for it.
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setProperty("kestrelControlId", ID_VIEW_TOOLBAR);
    m_pToolBar->setIconSize(QSize(toolbar.cxButton, toolbar.cyButton));
    m_pToolBar->setMovable(true);
    m_pToolBar->setFloatable(true);
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (const int nID : toolbar.buttons) {
        if (nID == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        const QIcon image = SvgIcon(GetToolbarButtonImage(nID));
        // One missing image fails the whole creation, through Create's return value.
        if (image.isNull()) {
            return false;
        }
        // The button gets an action separate from the menu's, with the same number but another
        // handler kind. It is kept in its own map, so enabling a command has to reach both
        // actions.
        QAction* pButton =
            NewCommandAction(nID, ToQ(PromptTooltip(nID)), HandlerKind::Notification);
        pButton->setIcon(image);
        m_pToolBar->addAction(pButton);
        m_toolbarButtons[nID] = pButton;
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    // The toolbar can also be hidden without the menu command, for example from Qt's own context
    // menu for toolbars; the signal keeps the tick right then too.
    Connect(
        m_pToolBar, &QToolBar::visibilityChanged, this, [this] { OnUpdateViewMenu(); },
        HandlerKind::Other);

    // The status bar: the message pane, then the key indicators.
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setProperty("kestrelControlId", ID_VIEW_STATUS_BAR);
    m_pMessagePane = new QLabel(ToQ(LoadResourceString(IDS_IDLE_MESSAGE)));
    m_pStatusBar->addWidget(m_pMessagePane, 1);
    for (const CIndicator& indicator : kIndicators) {
        const QString text = ToQ(LoadResourceString(indicator.nID));
        auto* pPane = new QLabel;
        // The object name stores the caption, because the pane's text is cleared while the key is
        // off; UpdateIndicators takes it back from here.
        pPane->setObjectName(text);
        pPane->setAlignment(Qt::AlignCenter);
        // A fixed width, the caption's plus 10 pixels, keeps the panes from shifting when their
        // text comes and goes.
        pPane->setFixedWidth(pPane->fontMetrics().horizontalAdvance(text) + 10);
        m_pStatusBar->addPermanentWidget(pPane);
        m_indicators[indicator.nID] = pPane;
    }
    setStatusBar(m_pStatusBar);
    UpdateIndicators();
    if (QCoreApplication* pApp = QCoreApplication::instance()) {
        // Installed on the application, the filter sees lock keys whichever widget has the focus,
        // in dialogs and other windows as well.
        pApp->installEventFilter(this);
    }

    // What the frame answers itself.
    SetCommandHandler(ID_APP_EXIT, [this] { close(); });
    SetCommandHandler(ID_VIEW_TOOLBAR, [this] { OnViewToolbar(); });
    SetCommandHandler(ID_VIEW_STATUS_BAR, [this] { OnViewStatusBar(); });
    SetCommandHandler(ID_VIEW_STATEMENT_LOG, [this] { OnViewStatementLog(); });

    return OnCreateClient();
}

bool CMainFrame::OnCreateClient() {
    m_pViewArea = new QScrollArea(this);
    m_pViewArea->setFrameShape(QFrame::NoFrame);
    // The view fills the area; below the form's size the area scrolls.
    m_pViewArea->setWidgetResizable(true);
    auto* pView = new CKestrelView;
    pView->Create(m_pViewArea->viewport());
    // The scroll area takes ownership of the view here. The handlers below therefore test m_pView
    // on each call instead of capturing pView.
    m_pViewArea->setWidget(pView);
    pView->show();
    setCentralWidget(m_pViewArea);
    m_pView = pView;

    const auto print = [this] {
        if (m_pView) {
            m_pView->OnFilePrint();
        }
    };
    SetCommandHandler(ID_FILE_PRINT, print);
    SetCommandHandler(ID_FILE_PRINT_DIRECT, print);
    SetCommandHandler(ID_FILE_PRINT_PREVIEW, [this] {
        if (m_pView) {
            m_pView->OnFilePrintPreview();
        }
    });
    SetCommandHandler(ID_FILE_IMPORT_ROWS, [this] {
        if (m_pView) {
            m_pView->OnFileImportRows();
        }
    });
    SetCommandHandler(ID_FILE_EXPORT_ROWS, [this] {
        if (m_pView) {
            m_pView->OnFileExportRows();
        }
    });
    SetCommandHandler(ID_VIEW_REFRESH, [this] {
        if (m_pView) {
            m_pView->OnViewRefresh();
        }
    });
    SetCommandHandler(ID_VIEW_REFRESH_TABLES, [this] {
        if (m_pView) {
            m_pView->OnViewRefreshTables();
        }
    });
    SetCommandHandler(ID_NEXT_TAB, [this] {
        if (m_pView) {
            m_pView->OnNextTab(1);
        }
    });
    SetCommandHandler(ID_PREV_TAB, [this] {
        if (m_pView) {
            m_pView->OnNextTab(-1);
        }
    });
    return true;
}

CStatementLogWnd* CMainFrame::GetStatementLogWindow() const {
    return m_pStatementLog.data();
}

void CMainFrame::OnViewStatementLog() {
    // Made at the first request; later requests bring the same window forward. raise and
    // activateWindow matter when it is already shown behind another window.
    if (!m_pStatementLog) {
        // A window of its own, owned by the frame (it goes with it).
        m_pStatementLog = new CStatementLogWnd(this);
    }
    m_pStatementLog->show();
    m_pStatementLog->raise();
    m_pStatementLog->activateWindow();
}

CKestrelView* CMainFrame::GetActiveView() const {
    return m_pView.data();
}

QLabel* CMainFrame::GetIndicatorPane(int nID) const {
    const auto it = m_indicators.find(nID);
    return it != m_indicators.end() ? it->second : nullptr;
}

// Finds actions made for the menu or for keys; a toolbar button's action is found by
// GetToolbarButton. Both give nullptr for an unknown number, and find adds no empty entry as
// operator[] would.
QAction* CMainFrame::GetCommandAction(int nID) const {
    const auto it = m_commands.find(nID);
    return it != m_commands.end() ? it->second : nullptr;
}

QAction* CMainFrame::GetToolbarButton(int nID) const {
    const auto it = m_toolbarButtons.find(nID);
    return it != m_toolbarButtons.end() ? it->second : nullptr;
}

// The action is tied to the command number, not to a handler, so SetCommandHandler can replace the
// handler later without connecting anything again.
QAction* CMainFrame::NewCommandAction(int nID, const QString& text, HandlerKind kind) {
    auto* pAction = new QAction(text, this);
    pAction->setStatusTip(ToQ(PromptStatusText(nID)));
    pAction->setToolTip(ToQ(PromptTooltip(nID)));
    pAction->setProperty("kestrelCommandId", nID);
    pAction->setEnabled(false);  // until someone handles the command
    // OnCmdMsg runs the handler through the guard.
    connect(pAction, &QAction::triggered, this, [this, nID, kind] { OnCmdMsg(nID, kind); });
    return pAction;
}

QAction* CMainFrame::MakeCommandAction(int nID, const std::string& text) {
    // "\tCtrl+P" after the text is what the menu shows as the shortcut.
    QAction* pAction = NewCommandAction(nID, ToQ(text), HandlerKind::Command);
    // Also on the frame itself, so its keys work wherever the focus is in the window.
    addAction(pAction);
    // One action per number: a second one made for the same number would take this place, and
    // SetCommandHandler would no longer reach the first.
    m_commands[nID] = pAction;
    return pAction;
}

// Collects all key sequences of the command before setting them, because setShortcuts replaces the
// action's whole list. A command with keys but no menu item gets an action here that belongs to
// the frame alone, so its keys still work.
void CMainFrame::BindKeys(int nID) {
    QList<QKeySequence> keys;
    for (const CAcceleratorTemplate& accelerator : GetAcceleratorTemplate(IDR_MAINFRAME)) {
        if (accelerator.nCmd == nID) {
            keys.append(
                QKeySequence::fromString(ToQ(accelerator.keys), QKeySequence::PortableText));
        }
    }
    if (keys.isEmpty()) {
        return;
    }
    QAction* pAction = GetCommandAction(nID);
    if (pAction == nullptr) {
        pAction = MakeCommandAction(nID, PromptTooltip(nID));
    }
    pAction->setShortcuts(keys);
}

void CMainFrame::SetCommandHandler(int nID, std::function<void()> handler) {
    m_handlers[nID] = std::move(handler);
    // Must come before the enabling below: BindKeys may create the action, which starts disabled
    // and would stay so.
    BindKeys(nID);
    if (QAction* pAction = GetCommandAction(nID)) {
        pAction->setEnabled(true);
    }
    if (QAction* pButton = GetToolbarButton(nID)) {
        pButton->setEnabled(true);
    }
}

// Returns false when the number has no handler or an empty one, true once the handler was run.
bool CMainFrame::OnCmdMsg(int nID, HandlerKind kind) {
    const auto it = m_handlers.find(nID);
    if (it == m_handlers.end() || !it->second) {
        return false;
    }
    // A copy: the handler may replace itself or close the window.
    const std::function<void()> handler = it->second;
    RunHandler(kind, handler);
    return true;
}

// An empty handler turns dropping off again.
void CMainFrame::DragAcceptFiles(std::function<void(const std::string&)> handler) {
    m_dropHandler = std::move(handler);
    setAcceptDrops(static_cast<bool>(m_dropHandler));
}

// Activating the layout applies it at once instead of in a later pass of the event loop, so sizes
// read straight afterwards are current.
void CMainFrame::RecalcLayout() {
    if (QLayout* pLayout = layout()) {
        pLayout->invalidate();
        pLayout->activate();
    }
}

void CMainFrame::SizeToView() {
    QSize wanted = size();
    if (m_pView && m_pViewArea != nullptr) {
        RecalcLayout();
        // The client area as it is without scroll bars, grown to the form.
        wanted += m_pView->GetTemplateSize() - m_pViewArea->maximumViewportSize();
    }
    const QRect available = screen()->availableGeometry();
    resize(wanted.boundedTo(available.size()));
    move(available.center() - QPoint(width() / 2, height() / 2));
    RecalcLayout();
}

// Shrinks the window if it is too large, then moves it the least distance that brings it inside
// the free area. A maximized or full-screen window is left alone.
void CMainFrame::FitIntoScreen() {
    if (isMaximized() || isFullScreen()) {
        return;
    }
    const QRect available = screen()->availableGeometry();
    // The window system's frame, known once the window is shown.
    const QSize decoration = frameGeometry().size() - size();
    const QSize inner = size().boundedTo(available.size() - decoration);
    if (inner != size()) {
        resize(inner);
    }
    const QRect frame = frameGeometry();
    // QRect's right() is the last pixel inside, hence the + 1. With a free area from 0 to 1919 and
    // a frame 800 wide, the largest x is 1120, so a window at 1500 moves there. The max keeps the
    // upper bound from falling below the lower, which std::clamp requires; a frame that is too
    // wide lands at the left edge.
    const int x = std::clamp(frame.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - frame.width()));
    const int y = std::clamp(frame.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != frame.topLeft()) {
        move(x, y);
    }
}

void CMainFrame::SaveWindowState(QSettings& settings) const {
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("State"), saveState());
    // Stored separately because saveState covers toolbars and dock widgets, not the status bar.
    // isHidden tells whether the bar itself was hidden, even while the whole window is not on
    // screen; isVisible would be false then.
    settings.setValue(QStringLiteral("StatusBar"), !m_pStatusBar->isHidden());
}

// Applies just the values that are stored, so a first start keeps the defaults. The result speaks
// for the geometry alone: on false the caller still has to size the window, though the bars may
// have been restored.
bool CMainFrame::RestoreWindowState(const QSettings& settings) {
    const QByteArray state = settings.value(QStringLiteral("State")).toByteArray();
    if (!state.isEmpty()) {
        restoreState(state);
    }
    const QVariant statusBar = settings.value(QStringLiteral("StatusBar"));
    if (statusBar.isValid()) {
        m_pStatusBar->setVisible(statusBar.toBool());
    }
    OnUpdateViewMenu();
    const QByteArray geometry = settings.value(QStringLiteral("Geometry")).toByteArray();
    return !geometry.isEmpty() && restoreGeometry(geometry);
}

void CMainFrame::SetRecentFiles(std::function<std::vector<std::string>()> list,
                                std::function<void(const std::string&)> open) {
    m_recentList = std::move(list);
    m_openRecent = std::move(open);
    UpdateRecentFiles();
}

// Asks for the list again each time and rebuilds the entries. The template's own item marks their
// place: it shows when there are no files and is hidden otherwise, but stays in the menu.
void CMainFrame::UpdateRecentFiles() {
    QAction* pPlace = GetCommandAction(ID_FILE_MRU_FILE1);
    if (pPlace == nullptr) {
        return;
    }
    for (QAction* pAction : m_recentActions) {
        // Deleting an action also takes it out of the menu.
        delete pAction;
    }
    m_recentActions.clear();
    const std::vector<std::string> files =
        m_recentList ? m_recentList() : std::vector<std::string>();
    pPlace->setVisible(files.empty());
    QMenu* pMenu = nullptr;
    // The frame is among the associated objects too, since MakeCommandAction adds the action to
    // it, so the menu has to be picked out by type.
    for (QObject* pOwner : pPlace->associatedObjects()) {
        if (auto* pOwnerMenu = qobject_cast<QMenu*>(pOwner)) {
            pMenu = pOwnerMenu;
        }
    }
    if (pMenu == nullptr) {
        return;
    }
    int n = 0;
    for (const std::string& file : files) {
        // The first file becomes "&1 " and its path, with the digit as its access key. The path is
        // filled in last, so a "%1" inside a file name is not taken for a placeholder.
        auto* pAction = new QAction(QStringLiteral("&%1 %2").arg(n + 1).arg(ToQ(file)), pMenu);
        pAction->setStatusTip(ToQ(PromptStatusText(ID_FILE_MRU_FIRST + n)));
        ++n;
        connect(pAction, &QAction::triggered, this, [this, file] {
            if (m_openRecent) {
                const auto open = m_openRecent;
                RunHandler(HandlerKind::Command, [&] { open(file); });
            }
        });
        // Inserting before the same fixed item each time keeps the list's order.
        pMenu->insertAction(pPlace, pAction);
        m_recentActions.push_back(pAction);
    }
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    // A changed script, changes the Data page has not saved, or the SQL page's
    // open transaction may keep the window open.
    bool bClose = true;
    // A close query, when set, takes the place of the view's CanClose; it is not asked in
    // addition. With neither a query nor a view the window closes.
    if (m_closeQuery) {
        const auto query = m_closeQuery;
        RunHandler(HandlerKind::Other, [&] { bClose = query(); });
    } else if (m_pView) {
        RunHandler(HandlerKind::Other, [&] { bClose = m_pView->CanClose(); });
    }
    if (!bClose) {
        pEvent->ignore();
        return;
    }
    // Sent once closing is agreed and before the window is deleted, so receivers can still read
    // its state.
    emit closing();
    QMainWindow::closeEvent(pEvent);
}

void CMainFrame::OnViewToolbar() {
    // isHidden is true exactly when the bar was hidden itself, so passing it to setVisible toggles
    // the bar.
    m_pToolBar->setVisible(m_pToolBar->isHidden());
    OnUpdateViewMenu();
}

void CMainFrame::OnViewStatusBar() {
    m_pStatusBar->setVisible(m_pStatusBar->isHidden());
    OnUpdateViewMenu();
}

// Triggering a checkable action flips its tick by itself; this sets the tick from the bar's real
// state. setChecked does not emit triggered, so the command is not run again.
void CMainFrame::OnUpdateViewMenu() {
    if (QAction* pAction = GetCommandAction(ID_VIEW_TOOLBAR)) {
        pAction->setChecked(m_pToolBar != nullptr && !m_pToolBar->isHidden());
    }
    if (QAction* pAction = GetCommandAction(ID_VIEW_STATUS_BAR)) {
        pAction->setChecked(m_pStatusBar != nullptr && !m_pStatusBar->isHidden());
    }
}

void CMainFrame::UpdateIndicators() {
    for (const CIndicator& indicator : kIndicators) {
        QLabel* pPane = GetIndicatorPane(indicator.nID);
        if (pPane == nullptr) {
            continue;
        }
        // A key that is off (or a state nobody can tell) leaves its pane blank.
        const bool bOn = GetKeyboardLock(indicator.lock).value_or(false);
        pPane->setText(bOn ? pPane->objectName() : QString());
    }
}

// Qt delivers a drop only if the drag was accepted on entering, so without a handler or a local
// file the drag is refused here.
void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent) {
    if (m_dropHandler && !LocalFiles(pEvent->mimeData()).empty()) {
        pEvent->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* pEvent) {
    const std::vector<std::string> files = LocalFiles(pEvent->mimeData());
    if (!m_dropHandler || files.empty()) {
        return;
    }
    pEvent->acceptProposedAction();
    activateWindow();
    raise();
    // Copied so that a handler calling DragAcceptFiles does not replace the function while it
    // runs. Each file gets its own RunHandler call, in the order of the drop.
    const auto handler = m_dropHandler;
    for (const std::string& file : files) {
        RunHandler(HandlerKind::Other, [&] { handler(file); });
    }
}

// The event is only watched: the base class's answer is returned, so the key still reaches its
// widget.
bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (IsLockKey(pEvent)) {
        UpdateIndicators();
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::changeEvent(QEvent* pEvent) {
    QMainWindow::changeEvent(pEvent);
    // A lock key may have been pressed while another application was active, where the filter does
    // not see it, so the panes are read again when activation changes.
    if (pEvent->type() == QEvent::ActivationChange) {
        UpdateIndicators();
    }
}

}  // namespace kestrel
