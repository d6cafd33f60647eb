// The application, main frame and document: the window's parts, the keys that
// are bound and those that are not, the View toggles, new/open/save of the
// document (the SQL page's script), the recent-file list, the print dialogs
// and the about command.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "app/CAboutDlg.h"
#include "app/CKestrelDoc.h"
#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/odbc/CDatabase.h"
#include "framework/ui/CAppSettings.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CPrintPreviewDlg.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/QtText.h"
#include "resources/MenuTemplate.h"
#include "resources/ResourceIds.h"
#include "sql/CSqlPage.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/TestDatabase.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The window's actions bound to keys; a control's own keys (a list's Copy,
// bound to the list alone) are the control's, not the window's.
std::vector<QAction*> ActionsWithKeys(CMainFrame& frame, const QKeySequence& keys) {
    std::vector<QAction*> found;
    for (QAction* pAction : frame.findChildren<QAction*>()) {
        // An action's second key counts as well as its first, since shortcuts() holds both.
        if (pAction->shortcuts().contains(keys) &&
            pAction->shortcutContext() != Qt::WidgetShortcut) {
            found.push_back(pAction);
        }
    }
    return found;
}

// A hook that answers a file dialog with a file name (or cancels with an empty one).
CModalScript::Hook AnswerFile(const std::string& path) {
    return [path](QDialog& dialog) {
        auto* pFiles = dynamic_cast<QFileDialog*>(&dialog);
        // EXPECT and not ASSERT, because gtest's ASSERT returns without a value and this lambda
        // must return the dialog's result. The branch below then closes a dialog of the wrong
        // kind, so that its modal run ends.
        EXPECT_NE(pFiles, nullptr);
        if (pFiles == nullptr || path.empty()) {
            dialog.reject();
            return int(QDialog::Rejected);
        }
        pFiles->selectFile(ToQ(path));
        dialog.accept();  // as the dialog's own button does
        return int(QDialog::Accepted);
    };
}

// Replaces a file that exists. The temporary stream is closed at the end of the statement, so the
// text can be read back as soon as the call returns.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// QFileInfo gives 0 for a missing file too, so a test that expects an empty file has to check that
// it exists as well.
std::uintmax_t SizeOf(const std::string& path) {
    return static_cast<std::uintmax_t>(QFileInfo(ToQ(path)).size());
}

// Call it before constructing CKestrel, which takes the recent files and the preview setting from
// the store when it starts.
void ClearSettings() {
    CAppSettings::Open()->clear();
}

// Qt runs a window's shortcuts only while that window is active, so tests that send keys to the
// frame call this first. A failed ASSERT leaves this helper, not the test that called it.
void ActivateFrame(CMainFrame& frame) {
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
}

}  // namespace

TEST(MainFrame, HasTheMenuToolbarAndStatusBarOfItsResources) {
    CKestrel kestrel({});
    ASSERT_TRUE(kestrel.Started());
    CMainFrame& frame = kestrel.Frame();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kestrel"));
    EXPECT_TRUE(frame.isVisible());

    // Menus and items as the resource gives them, each with its status-bar prompt.
    const auto& menu = GetMenuTemplate(IDR_MAINFRAME);
    const QList<QAction*> popups = frame.menuBar()->actions();
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(menu.size()));
    for (std::size_t i = 0; i < menu.size(); ++i) {
        EXPECT_EQ(FromQ(popups[static_cast<qsizetype>(i)]->text()), menu[i].text);
        const QList<QAction*> items = popups[static_cast<qsizetype>(i)]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<qsizetype>(menu[i].items.size()));
        for (std::size_t j = 0; j < menu[i].items.size(); ++j) {
            QAction* pItem = items[static_cast<qsizetype>(j)];
            const CMenuItemTemplate& expected = menu[i].items[j];
            EXPECT_EQ(pItem->isSeparator(), expected.nID == 0);
            if (expected.nID != 0) {
                EXPECT_EQ(FromQ(pItem->text()), expected.text);
                EXPECT_EQ(pItem, frame.GetCommandAction(expected.nID));
                // Each has a handler; Export rows waits for rows to be listed,
                // the recent files' place for a recent file, Import rows and
                // Refresh tables for a data source.
                const bool bWaits =
                    expected.nID == ID_FILE_EXPORT_ROWS || expected.nID == ID_FILE_MRU_FILE1 ||
                    expected.nID == ID_FILE_IMPORT_ROWS || expected.nID == ID_VIEW_REFRESH_TABLES;
                EXPECT_EQ(pItem->isEnabled(), !bWaits) << expected.text;
                EXPECT_FALSE(pItem->statusTip().isEmpty()) << expected.text;
            }
        }
    }
    EXPECT_EQ(frame.GetCommandAction(ID_FILE_PRINT)->statusTip(),
              QStringLiteral("Print the active document"));

    // Print, a separator, About; tooltips and prompts; docked at the top, movable anywhere.
    QToolBar* pToolBar = frame.GetToolBar();
    const QList<QAction*> buttons = pToolBar->actions();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0], frame.GetToolbarButton(ID_FILE_PRINT));
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_EQ(buttons[2], frame.GetToolbarButton(ID_APP_ABOUT));
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Print"));
    EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("About"));
    EXPECT_EQ(buttons[2]->statusTip(),
              QStringLiteral("Display program information, version number and copyright"));
    EXPECT_FALSE(buttons[0]->icon().isNull());
    EXPECT_EQ(frame.toolBarArea(pToolBar), Qt::TopToolBarArea);
    EXPECT_TRUE(pToolBar->isMovable());
    EXPECT_TRUE(pToolBar->isFloatable());
    EXPECT_EQ(pToolBar->allowedAreas(), Qt::AllToolBarAreas);

    // "Ready", then CAP, NUM and SCRL.
    EXPECT_EQ(frame.GetMessagePane()->text(), QStringLiteral("Ready"));
    EXPECT_EQ(frame.GetIndicatorPane(ID_INDICATOR_CAPS)->objectName(), QStringLiteral("CAP"));
    EXPECT_EQ(frame.GetIndicatorPane(ID_INDICATOR_NUM)->objectName(), QStringLiteral("NUM"));
    EXPECT_EQ(frame.GetIndicatorPane(ID_INDICATOR_SCRL)->objectName(), QStringLiteral("SCRL"));
    EXPECT_EQ(frame.statusBar(), frame.GetStatusBarWindow());
}

TEST(MainFrame, BindsOnlyTheKeysOfHandledCommands) {
    CKestrel kestrel({});
    CMainFrame& frame = kestrel.Frame();
    for (const char* keys : {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+P", "F5", "Ctrl+Tab",
                             "Ctrl+PgDown", "Ctrl+Shift+Tab", "Ctrl+PgUp", "Ctrl+Q"}) {
        // Exactly one and not at least one: with two enabled actions on the same key in a window,
        // Qt reports the key as ambiguous and triggers neither.
        EXPECT_EQ(ActionsWithKeys(frame, QKeySequence(QLatin1String(keys))).size(), 1U) << keys;
    }
    // Left to the control with the focus.
    for (const char* keys : {"Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+Z", "Ctrl+Ins", "Shift+Ins",
                             "Shift+Del", "Alt+Backspace", "F6", "Shift+F6"}) {
        EXPECT_TRUE(ActionsWithKeys(frame, QKeySequence(QLatin1String(keys))).empty()) << keys;
    }
}

// Each menu's items have access keys of their own (no two alike), and so do
// the menus of the menu bar; the menus as the window shows them, the rows'
// context menu of the Data page too.
TEST(MainFrame, EveryMenuHasAccessKeysOfItsOwn) {
    // The access key of a text: the character after a single '&', lower case.
    const auto accessKey = [](const QString& text) -> QChar {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] == u'&') {
                if (text[i + 1] != u'&') {
                    return text[i + 1].toLower();
                }
                ++i;
            }
        }
        return {};
    };
    const auto expectOwnKeys = [&](const QList<QAction*>& actions, const QString& menu) {
        std::map<QChar, QString> taken;
        for (const QAction* pAction : actions) {
            if (pAction->isSeparator()) {
                continue;
            }
            const QChar key = accessKey(pAction->text());
            EXPECT_FALSE(key.isNull()) << FromQ(menu) << ": " << FromQ(pAction->text());
            const auto [it, bNew] = taken.emplace(key, pAction->text());
            EXPECT_TRUE(bNew) << FromQ(menu) << ": " << FromQ(pAction->text()) << " and "
                              << FromQ(it->second) << " share " << FromQ(QString(key));
        }
    };

    CKestrel kestrel({});
    CMainFrame& frame = kestrel.Frame();
    const QList<QAction*> popups = frame.menuBar()->actions();
    ASSERT_EQ(popups.size(), static_cast<qsizetype>(GetMenuTemplate(IDR_MAINFRAME).size()));
    expectOwnKeys(popups, QStringLiteral("the menu bar"));
    for (const QAction* pPopup : popups) {
        expectOwnKeys(pPopup->menu()->actions(), pPopup->text());
    }
    expectOwnKeys(kestrel.View().GetDataPage().GetRowList().actions(), QStringLiteral("the rows"));
    // The File menu's items as the design names them, Import and Export with
    // keys of their own; the script's commands first.
    const QList<QAction*> file = popups.front()->menu()->actions();
    EXPECT_EQ(accessKey(file[0]->text()), QChar(u'n'));
    EXPECT_EQ(accessKey(frame.GetCommandAction(ID_FILE_IMPORT_ROWS)->text()), QChar(u'i'));
    EXPECT_EQ(accessKey(frame.GetCommandAction(ID_FILE_EXPORT_ROWS)->text()), QChar(u'e'));
    EXPECT_EQ(frame.GetCommandAction(ID_FILE_PRINT_SETUP)->text(),
              QStringLiteral("P&rint Setup..."));
}

// Ctrl+Q quits as Exit does, wherever the focus is in the window.
TEST(MainFrame, CtrlQQuitsAsExitDoes) {
    CSqliteSource source("Frame Quit", {"CREATE TABLE t (id INTEGER)"});
    CKestrel kestrel({source.Describe()});
    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    ActivateFrame(kestrel.Frame());
    // QPointer turns null when its object is deleted, so the last check tells a destroyed view
    // from one merely hidden.
    QPointer<CKestrelView> pView = &kestrel.View();
    EXPECT_EQ(kestrel.Frame().GetCommandAction(ID_APP_EXIT)->shortcuts(),
              QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Q"))});

    // The frame may be the last window open, and closing it would then tell the test program's own
    // QApplication to quit. The old setting is kept and put back for the tests that follow.
    const bool bQuit = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The key goes to the data source box and not to the frame, which shows that the shortcut
    // works from a control inside the window.
    kestrel.Sources().setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    // Objects given to deleteLater wait for an event loop, and none runs here. Sending the
    // deferred deletions by hand, for every receiver (nullptr), destroys them before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QGuiApplication::setQuitOnLastWindowClosed(bQuit);

    EXPECT_EQ(kestrel.App().GetMainFrame(), nullptr);
    EXPECT_TRUE(pView.isNull());
}

TEST(MainFrame, ViewCommandsToggleTheBarsAndTheirCheckMarks) {
    CKestrel kestrel({});
    CMainFrame& frame = kestrel.Frame();
    // Pairs the command with the bar it has to switch, so that a command wired to the other bar
    // fails.
    const std::pair<int, QWidget*> bars[] = {{ID_VIEW_TOOLBAR, frame.GetToolBar()},
                                             {ID_VIEW_STATUS_BAR, frame.GetStatusBarWindow()}};
    for (const auto& [nID, pBar] : bars) {
        QAction* pItem = frame.GetCommandAction(nID);
        // An action that is not checkable reports unchecked whatever happens, so the checks below
        // would say nothing about it.
        ASSERT_TRUE(pItem->isCheckable());
        EXPECT_TRUE(pItem->isChecked());
        EXPECT_TRUE(pBar->isVisible());
        pItem->trigger();
        EXPECT_FALSE(pBar->isVisible());
        EXPECT_FALSE(pItem->isChecked());
        // The second trigger undoes the first, so the bar ends as it began.
        pItem->trigger();
        EXPECT_TRUE(pBar->isVisible());
        EXPECT_TRUE(pItem->isChecked());
    }
}

TEST(MainFrame, ExitClosesTheWindowWithTheViewAndItsConnection) {
    CSqliteSource source("Frame Exit", {"CREATE TABLE t (id INTEGER)"});
    CKestrel kestrel({source.Describe()});
    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    ASSERT_TRUE(kestrel.View().GetDatabase().IsOpen());
    QPointer<CKestrelView> pView = &kestrel.View();

    const bool bQuit = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    kestrel.Frame().GetCommandAction(ID_APP_EXIT)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QGuiApplication::setQuitOnLastWindowClosed(bQuit);

    EXPECT_EQ(kestrel.App().GetMainFrame(), nullptr);
    EXPECT_TRUE(pView.isNull());
}

// An empty script saved is an empty file.
TEST(KestrelDoc, CtrlSWritesAnEmptyFileAndTheCaptionStaysKestrel) {
    ClearSettings();
    CTempFolder folder;
    const std::string saved = folder.File("saved.kestrel");
    CKestrel kestrel({});
    CMainFrame& frame = kestrel.Frame();
    ActivateFrame(frame);

    // The first time the name is asked for.
    CModalScript script;
    // The answer is queued before the key is sent: the file dialog runs modally inside keyClick,
    // which comes back only after the dialog has closed.
    script.Then(AnswerFile(saved));
    QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(script.Runs(), 1U);
    // Must come before the size check, which a missing file would pass with 0.
    ASSERT_TRUE(QFileInfo::exists(ToQ(saved)));
    EXPECT_EQ(SizeOf(saved), 0U);
    EXPECT_EQ(kestrel.App().GetDocument()->GetPathName(), saved);
    EXPECT_EQ(kestrel.App().GetRecentFileList().front(), saved);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kestrel"));

    // Then it saves to the same file without asking.
    QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
    // Still 1 from the first save, so no second dialog ran.
    EXPECT_EQ(script.Runs(), 1U);
    EXPECT_EQ(SizeOf(saved), 0U);

    // A new document (Ctrl+N) has no file again: Save asks.
    QTest::keyClick(&frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(kestrel.App().GetDocument()->GetPathName().empty());
    // The empty path makes the hook cancel. That is enough here, as the test needs to see only
    // that a dialog came up.
    script.Then(AnswerFile(""));
    QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(script.Runs(), 2U);
    EXPECT_EQ(script.Unexpected(), 0U);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kestrel"));
}

// The document is the SQL page's script: Open reads the file into it (the
// data source and its table stay chosen), Save writes it back whole.
TEST(KestrelDoc, OpenReadsTheScriptAndSaveWritesItBack) {
    ClearSettings();
    CTempFolder folder;
    const std::string notes = folder.File("notes.sql");
    WriteFile(notes, "SELECT 1;\n");
    CSqliteSource source("Doc Open", {"CREATE TABLE t (id INTEGER)"});
    CKestrel kestrel({source.Describe()});
    CKestrelView& view = kestrel.View();
    ASSERT_TRUE(Choose(kestrel.Sources(), source.name));
    ASSERT_TRUE(view.GetDlgItem(IDC_TABLE)->isEnabled());

    CModalScript script;
    script.Then(AnswerFile(notes));
    kestrel.Frame().GetCommandAction(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(kestrel.App().GetDocument()->GetPathName(), notes);
    EXPECT_EQ(kestrel.App().GetRecentFileList().front(), notes);
    EXPECT_EQ(kestrel.Frame().windowTitle(), QStringLiteral("Kestrel"));
    EXPECT_EQ(view.GetSqlPage().GetText(), "SELECT 1;\n");
    // The view's initial update ran again; the connection and its table list stay.
    EXPECT_TRUE(view.GetDlgItem(IDC_TABLE)->isEnabled());
    EXPECT_TRUE(view.GetDatabase().IsOpen());

    // Save writes the script to its file without asking.
    view.GetSqlPage().SetText("SELECT 2;\n");
    view.GetSqlPage().SetModified(true);
    kestrel.Frame().GetCommandAction(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(script.Runs(), 1U);
    EXPECT_EQ(SizeOf(notes), 10U);
    EXPECT_FALSE(view.GetSqlPage().IsModified());
    // Save As asks for a name; cancelled, nothing is written.
    script.Then(AnswerFile(""));
    kestrel.Frame().GetCommandAction(ID_FILE_SAVE_AS)->trigger();
    EXPECT_EQ(script.Runs(), 2U);

    // A file that cannot be opened is reported and changes nothing.
    CScriptedMessages messages;
    EXPECT_FALSE(kestrel.App().OpenDocumentFile(folder.File("missing.txt")));
    ASSERT_EQ(messages.Count(), 1U);
    EXPECT_EQ(messages.Last().icon, MsgIcon::Exclamation);
    EXPECT_EQ(kestrel.App().GetDocument()->GetPathName(), notes);
    EXPECT_EQ(view.GetSqlPage().GetText(), "SELECT 2;\n");
}

TEST(KestrelApp, AFileOnTheCommandLineOrDroppedBecomesTheDocument) {
    ClearSettings();
    CTempFolder folder;
    const std::string named = folder.File("named.txt");
    const std::string dropped = folder.File("dropped.txt");
    WriteFile(named, "x");
    WriteFile(dropped, "y");
    {
        // The block ends this instance before the failing one further down is built, so two main
        // frames do not exist together.
        CKestrel kestrel({}, {named});
        ASSERT_TRUE(kestrel.Started());
        EXPECT_EQ(kestrel.App().GetDocument()->GetPathName(), named);
        EXPECT_EQ(kestrel.Frame().windowTitle(), QStringLiteral("Kestrel"));
        ASSERT_TRUE(kestrel.Frame().acceptDrops());

        // Both events keep a bare pointer to this data, so it has to outlive them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(ToQ(dropped))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // In a real drag Qt delivers the drop only if the drag was accepted on entering. The
        // events are sent by hand here, so the acceptance is checked separately.
        QCoreApplication::sendEvent(&kestrel.Frame(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&kestrel.Frame(), &drop);
        EXPECT_EQ(kestrel.App().GetDocument()->GetPathName(), dropped);
        // Newest first: the dropped file stands before the one from the command line.
        EXPECT_EQ(kestrel.App().GetRecentFileList(), (std::vector<std::string>{dropped, named}));
        // Opening by drop left the single byte "y" in place.
        EXPECT_EQ(SizeOf(dropped), 1U);
    }
    // A file that cannot be opened ends the start-up after saying so.
    CScriptedMessages messages;
    CKestrel failed({}, {folder.File("missing.txt")});
    EXPECT_FALSE(failed.Started());
    EXPECT_EQ(failed.App().GetMainFrame(), nullptr);
    EXPECT_EQ(messages.Count(), 1U);
}

TEST(KestrelApp, KeepsFourRecentFilesAndThePreviewSettingUnderLarkspurKestrel) {
    ClearSettings();
    CTempFolder folder;
    std::vector<std::string> files;
    for (int i = 1; i <= 5; ++i) {
        // Appended, not "f" + ...: GCC 12 at -O3 warns (-Wrestrict) about that inlined insert.
        std::string name = "f";
        name += std::to_string(i);
        files.push_back(folder.File(name));
        WriteFile(files.back(), "");
    }
    {
        CKestrel kestrel({});
        for (const std::string& file : files) {
            ASSERT_TRUE(kestrel.App().OpenDocumentFile(file));
        }
        ASSERT_TRUE(kestrel.App().OpenDocumentFile(files[2]));  // to the top again
        kestrel.App().SetNumPreviewPages(2);
        EXPECT_EQ(kestrel.App().ExitInstance(), 0);
    }
    auto settings = CAppSettings::Open();
    EXPECT_EQ(settings->organizationName(), QStringLiteral("Larkspur"));
    EXPECT_EQ(settings->applicationName(), QStringLiteral("Kestrel"));
    const std::vector<std::string> expected = {files[2], files[4], files[3], files[1]};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(
            CAppSettings::GetProfileString("Recent File List", "File" + std::to_string(i), ""),
            expected[static_cast<std::size_t>(i - 1)]);
    }
    EXPECT_EQ(CAppSettings::GetProfileString("Recent File List", "File5", "none"), "none");
    EXPECT_EQ(CAppSettings::GetProfileInt("Settings", "PreviewPages", 0), 2);

    CKestrel again({});
    EXPECT_EQ(again.App().GetRecentFileList(), expected);
    EXPECT_EQ(again.App().GetNumPreviewPages(), 2);
}

TEST(KestrelApp, PrintCommandsRunTheirDialogs) {
    CKestrel kestrel({});
    CMainFrame& frame = kestrel.Frame();
    CModalScript script;
    std::vector<std::string> kinds;
    // One hook serves all four commands: it notes which kind of dialog came up and rejects it, so
    // nothing is printed and the trigger can return.
    const auto note = [&kinds](QDialog& dialog) {
        // qobject_cast gives null for another class, so the first match names the dialog; "other"
        // would make the comparison below fail.
        kinds.push_back(qobject_cast<QPrintDialog*>(&dialog)       ? "print"
                        : qobject_cast<CPrintPreviewDlg*>(&dialog) ? "preview"
                        : qobject_cast<QPageSetupDialog*>(&dialog) ? "setup"
                                                                   : "other");
        dialog.reject();
        return int(QDialog::Rejected);
    };
    // One answer for each of the four triggers below, used up in order.
    script.Then(note).Then(note).Then(note).Then(note);
    frame.GetCommandAction(ID_FILE_PRINT)->trigger();
    frame.GetToolbarButton(ID_FILE_PRINT)->trigger();
    frame.GetCommandAction(ID_FILE_PRINT_PREVIEW)->trigger();
    frame.GetCommandAction(ID_FILE_PRINT_SETUP)->trigger();
    // Comparing the whole list checks the order too: the menu item and the toolbar button both
    // bring up the print dialog.
    EXPECT_EQ(kinds, (std::vector<std::string>{"print", "print", "preview", "setup"}));
    // Stays 0 as long as no dialog appears beyond the four queued answers.
    EXPECT_EQ(script.Unexpected(), 0U);
}

TEST(KestrelApp, AboutRunsTheAboutBoxFromMenuAndToolbar) {
    CKestrel kestrel({});
    CModalScript script;
    const auto check = [](QDialog& dialog) {
        auto* pAbout = dynamic_cast<CAboutDlg*>(&dialog);
        EXPECT_NE(pAbout, nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Kestrel"));
        // Closes the box through its OK button, so the button's own wiring is exercised too.
        CModalScript::Press(dialog, IDOK);
        return int(QDialog::Accepted);
    };
    // Two answers, one for the menu item and one for the toolbar button.
    script.Then(check).Then(check);
    kestrel.Frame().GetCommandAction(ID_APP_ABOUT)->trigger();
    kestrel.Frame().GetToolbarButton(ID_APP_ABOUT)->trigger();
    // The checks inside the hook count for nothing if no dialog opens, so the number of runs is
    // checked as well.
    EXPECT_EQ(script.Runs(), 2U);
}

// Started without a locale (no LANG, LC_ALL or LC_CTYPE), Kestrel reads text as
// UTF-8, and a PostgreSQL connection, whose driver takes the environment's
// locale again while it connects, leaves it so.
TEST(KestrelApp, TextStaysUtf8AfterADriverTakesTheEnvironmentsLocale) {
    // The environment and locale come back at the end, also when an assertion ends the test.
    struct CSavedLocale {
        std::string before = std::setlocale(LC_CTYPE, nullptr);
        std::map<std::string, std::optional<std::string>> saved;
        ~CSavedLocale() {
            for (const auto& [name, value] : saved) {
                if (value) {
                    setenv(name.c_str(), value->c_str(), 1);
                } else {
                    unsetenv(name.c_str());
                }
            }
            std::setlocale(LC_CTYPE, before.c_str());
        }
    } locale;
    for (const char* name : {"LANG", "LC_ALL", "LC_CTYPE"}) {
        const char* value = std::getenv(name);
        locale.saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        unsetenv(name);
    }
    std::setlocale(LC_CTYPE, "C");
    CApplication::TakeTextLocale();
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    {
        CDatabase db;
        ASSERT_TRUE(
            db.OpenEx(ServerConnectString(Engine::PostgreSQL).c_str(), CDatabase::noOdbcDialog));
        db.Close();
    }
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
}
