// Takes the screenshots kept in docs/screenshots from real windows: Kestrel's
// main window on a data source, its three pages and its dialogs, each filled a
// little as a user would (keys and relations, a view, the import dialog),
// the Data page's filter line and find bar, and its editing (a cell typed
// into, changes pending, a change made meanwhile refused, read-only),
// captured from the screen (run it under Xvfb; see scripts/screenshots).
//
//   kestrel_screenshots FOLDER [DATA_SOURCE [TABLE]]
//   kestrel_screenshots --main-window NAME FOLDER [DATA_SOURCE [TABLE]]
//       the main window alone, as NAME.png (for a run at another scale factor)
//   kestrel_screenshots --menu-entry DESKTOP_FILE ICON_FOLDER FOLDER
//       the menu entry of an installed desktop file, its icon found by name in
//       the icon themes under ICON_FOLDER (share/icons), as menu-entry.png
//   kestrel_screenshots --waits FOLDER LOGIN_SOURCE SOURCE TABLE
//       the login window of LOGIN_SOURCE (a server data source without its
//       password) while the user takes his time, as login-prompt.png; and
//       the Data page of SOURCE after its statement was cancelled, as
//       data-page-cancelled.png
//   kestrel_screenshots --sql FOLDER SOURCE
//       the SQL page on SOURCE (the sample): a script with its results, an
//       error in the middle, the history, as sql-page*.png

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "app/CKestrelApp.h"
#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "app/CStatementLogWnd.h"
#include "data/CCellDelegate.h"
#include "data/CDataPage.h"
#include "data/CFilterHeader.h"
#include "data/CFindBar.h"
#include "data/CImportDlg.h"
#include "framework/odbc/CDatabase.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CPrintPreviewDlg.h"
#include "framework/ui/CQtDriverWait.h"
#include "framework/ui/CScriptedMessages.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/WindowText.h"
#include "framework/ui/prompt/CQtConnectionPrompt.h"
#include "resources/ResourceIds.h"
#include "sql/CSqlEditor.h"
#include "sql/CSqlPage.h"
#include "sql/CSqlResultGrid.h"
#include "tests/common/UiTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

QString g_folder;

// Lets the window system draw what changed.
void Settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

// Captures the screen where the window is: what the X server shows there, in
// the screen's own pixels.
void Shoot(QWidget& window, const char* name) {
    Settle();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const qreal dpr = screen.devicePixelRatio();
    const QRect frame = window.frameGeometry();
    const QRect area(qRound(frame.x() * dpr), qRound(frame.y() * dpr), qRound(frame.width() * dpr),
                     qRound(frame.height() * dpr));
    const QString path = g_folder + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png");
    if (screen.copy(area).save(path)) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "kestrel_screenshots: could not write %s\n", qPrintable(path));
    }
}

// Shoots the window with the next message box over it once the box shows,
// then closes the box as Escape would.
void ShootNextMessageBox(QWidget& window, const char* name) {
    auto* pTimer = new QTimer(&window);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, &window, name] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (pBox == nullptr || !pBox->isVisible()) {
            return;
        }
        pTimer->stop();
        Shoot(window, name);
        pBox->reject();
        pTimer->deleteLater();
    });
    pTimer->start(50);
}

// The desktop menu's view of Kestrel: a menu with the entry's name and the
// icon its Icon key names, looked up in the icon themes as a desktop does,
// and the icon at the sizes menus and launchers use.
int ShootMenuEntry(const QString& desktopFile, const QString& iconFolder) {
    const QSettings entry(desktopFile, QSettings::IniFormat);
    const QString name = entry.value(QStringLiteral("Desktop Entry/Name")).toString();
    const QString comment = entry.value(QStringLiteral("Desktop Entry/Comment")).toString();
    const QString iconName = entry.value(QStringLiteral("Desktop Entry/Icon")).toString();
    // The installed icons first; the system's folders give the hicolor theme's index.
    QIcon::setThemeSearchPaths(QStringList{iconFolder} + QIcon::themeSearchPaths());
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon icon = QIcon::fromTheme(iconName);
    if (name.isEmpty() || icon.isNull()) {
        std::fprintf(stderr, "kestrel_screenshots: no name or no icon \"%s\" in %s\n",
                     qPrintable(iconName), qPrintable(desktopFile));
        return 1;
    }

    QWidget sheet;
    sheet.setWindowFlags(Qt::FramelessWindowHint);
    auto* pLayout = new QVBoxLayout(&sheet);
    auto* pMenuTitle = new QLabel(QStringLiteral("Development"));
    QFont bold = pMenuTitle->font();
    bold.setBold(true);
    pMenuTitle->setFont(bold);
    pLayout->addWidget(pMenuTitle);
    auto* pMenu = new QMenu(&sheet);
    pMenu->setWindowFlags(Qt::Widget);  // drawn in the sheet, as the desktop draws its menu
    QAction* pEntry = pMenu->addAction(icon, name);
    pMenu->setActiveAction(pEntry);
    pLayout->addWidget(pMenu, 0, Qt::AlignLeft);
    // The icon at the sizes of menus, panels and launchers, on a light and a dark panel.
    for (const char* background : {"#f4f4f4", "#2d2d30"}) {
        auto* pPanel = new QWidget;
        pPanel->setAutoFillBackground(true);
        QPalette panel = pPanel->palette();
        panel.setColor(QPalette::Window, QColor(QLatin1String(background)));
        pPanel->setPalette(panel);
        auto* pSizes = new QHBoxLayout(pPanel);
        for (const int side : {16, 24, 32, 48, 64, 128}) {
            auto* pIcon = new QLabel;
            pIcon->setPixmap(icon.pixmap(QSize(side, side)));
            pSizes->addWidget(pIcon, 0, Qt::AlignBottom);
        }
        pLayout->addWidget(pPanel);
    }
    auto* pCaption = new QLabel(name + QStringLiteral(" \u2014 ") + comment);
    pLayout->addWidget(pCaption);
    sheet.move(0, 0);
    sheet.show();
    Shoot(sheet, "menu-entry");
    return 0;
}

// Kestrel started as the user starts it, its window in the screen's corner.
bool Start(CKestrelApp& theApp) {
    if (!theApp.InitInstance({QCoreApplication::applicationFilePath()})) {
        return false;
    }
    SetMainWindow(theApp.GetMainFrame());
    theApp.GetMainFrame()->move(0, 0);
    Settle();
    return true;
}

// The waits: a login answered slowly, and a statement cancelled.
int ShootWaits(const QString& loginSource, const QString& source, const QString& table) {
    CQtConnectionPrompt prompt;
    IConnectionPrompt* pPrevious = SetConnectionPrompt(&prompt);
    CKestrelApp theApp;
    if (!Start(theApp)) {
        return 1;
    }
    CMainFrame& frame = *theApp.GetMainFrame();
    CKestrelView& view = *theApp.GetView();

    CModalScript script;
    // Longer than the progress window's delay: it must not come over the login.
    script.Then([&frame](QDialog& d) {
        for (int i = 0; i < 75; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        if (auto* pPassword = d.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))) {
            pPassword->setFocus();
            pPassword->setText(QStringLiteral("secret"));
        }
        Shoot(frame, "login-prompt");
        return static_cast<int>(QDialog::Rejected);
    });
    Choose(*view.Item<CComboBox>(IDC_DATASOURCE), loginSource.toStdString());

    if (!Choose(*view.Item<CComboBox>(IDC_DATASOURCE), source.toStdString()) ||
        !Choose(*view.Item<CComboBox>(IDC_TABLE), table.toStdString())) {
        std::fprintf(stderr, "kestrel_screenshots: no data source \"%s\" with a table \"%s\"\n",
                     qPrintable(source), qPrintable(table));
        return 1;
    }
    view.GetTabs()->SetCurSel(2);
    view.OnSelchangeTab();
    Settle();
    SetWindowText(view.GetDataPage().GetDlgItem(IDC_SELECT),
                  "SELECT pg_sleep(30), * FROM " + table.toStdString());
    CQtDriverWait::CPolicy policy;
    policy.onShown = [](QProgressDialog& dialog) {
        QTimer::singleShot(700, &dialog, [&dialog] {
            if (auto* pButton = dialog.findChild<QPushButton*>()) {
                pButton->click();
            }
        });
    };
    const CQtDriverWait::CPolicy previous = CQtDriverWait::SetPolicy(policy);
    view.GetDataPage().OnApply();
    CQtDriverWait::SetPolicy(previous);
    Shoot(frame, "data-page-cancelled");
    SetConnectionPrompt(pPrevious);
    return script.Pending() == 0 ? 0 : 1;
}

// The SQL page: a script and its results, one failing in the middle, the history.
int ShootSql(const QString& source) {
    CKestrelApp theApp;
    if (!Start(theApp)) {
        return 1;
    }
    CMainFrame& frame = *theApp.GetMainFrame();
    CKestrelView& view = *theApp.GetView();
    if (!Choose(*view.Item<CComboBox>(IDC_DATASOURCE), source.toStdString())) {
        return 1;
    }
    frame.resize(1000, 760);
    view.GetTabs()->SetCurSel(3);
    view.OnSelchangeTab();
    CSqlPage& page = view.GetSqlPage();
    const auto run = [&](const char* script) {
        page.GetEditor().setPlainText(QString::fromUtf8(script));
        page.OnRun();
        WaitUntil([&] { return !page.IsRunning(); });
        Settle();
    };
    run("-- A price list of its own, filled and read back; ';' in a string is no end\n"
        "CREATE TABLE price_list (code VARCHAR(10) PRIMARY KEY, label VARCHAR(40),\n"
        "                         price DECIMAL(8,2));\n"
        "INSERT INTO price_list VALUES ('A1', 'Paper; A4', 4.50), ('B2', 'Pens', 2.10),\n"
        "                              ('C3', 'Ink', NULL);\n"
        "UPDATE price_list SET price = price * 1.1 WHERE price IS NOT NULL;\n"
        "/* customers by country */\n"
        "SELECT country, COUNT(*) AS customers FROM customers GROUP BY country ORDER BY 2 DESC;\n"
        "SELECT * FROM price_list ORDER BY code;\n");
    page.GetResultTabs().setCurrentIndex(2);  // the second result: the price list
    Shoot(frame, "sql-page");
    page.GetResultTabs().setCurrentIndex(0);
    Shoot(frame, "sql-page-messages");

    run("INSERT INTO price_list VALUES ('D4', 'Stapler', 12.00);\n"
        "SELECT code, label FROM price_list WHERE price > 3;\n"
        "UPDATE price_list SET pricee = 0 WHERE code = 'A1';\n"
        "DELETE FROM price_list;\n");
    Shoot(frame, "sql-page-error");

    run("DROP TABLE price_list;");
    page.GetResultTabs().setCurrentWidget(
        page.GetResultTabs().widget(page.GetResultTabs().count() - 1));
    page.GetHistorySearch().setText(QStringLiteral("price_list"));
    Settle();
    Shoot(frame, "sql-page-history");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.size() == 4 && args[0] == QLatin1String("--menu-entry")) {
        g_folder = args[3];
        QDir().mkpath(g_folder);
        return ShootMenuEntry(args[1], args[2]);
    }
    if (args.size() == 5 && args[0] == QLatin1String("--waits")) {
        g_folder = args[1];
        QDir().mkpath(g_folder);
        return ShootWaits(args[2], args[3], args[4]);
    }
    if (args.size() == 3 && args[0] == QLatin1String("--sql")) {
        g_folder = args[1];
        QDir().mkpath(g_folder);
        return ShootSql(args[2]);
    }
    QString mainWindowOnly;
    if (args.size() >= 2 && args[0] == QLatin1String("--main-window")) {
        mainWindowOnly = args[1];
        args.remove(0, 2);
    }
    if (args.isEmpty()) {
        std::fprintf(
            stderr,
            "usage: kestrel_screenshots [--main-window NAME] FOLDER [DATA_SOURCE [TABLE]]\n"
            "       kestrel_screenshots --menu-entry DESKTOP_FILE ICON_FOLDER FOLDER\n");
        return 2;
    }
    g_folder = args[0];
    QDir().mkpath(g_folder);
    const QByteArray dataSourceText =
        (args.size() > 1 ? args[1] : QStringLiteral("Kestrel Sample")).toLocal8Bit();
    const QByteArray tableText =
        (args.size() > 2 ? args[2] : QStringLiteral("customers")).toLocal8Bit();
    const char* dataSource = dataSourceText.constData();
    const char* table = tableText.constData();

    CKestrelApp theApp;
    if (!Start(theApp)) {
        return 1;
    }
    CMainFrame& frame = *theApp.GetMainFrame();
    CKestrelView& view = *theApp.GetView();
    if (!Choose(*view.Item<CComboBox>(IDC_DATASOURCE), dataSource) ||
        !Choose(*view.Item<CComboBox>(IDC_TABLE), table)) {
        std::fprintf(stderr, "kestrel_screenshots: no data source \"%s\" with a table \"%s\"\n",
                     dataSource, table);
        return 1;
    }
    if (!mainWindowOnly.isEmpty()) {
        Shoot(frame, qPrintable(mainWindowOnly));
        return 0;
    }
    Shoot(frame, "main-window");
    Shoot(frame, "fields-page");

    CModalScript script;
    // Add Field on the Fields page: a sized type chosen.
    script.Then([](QDialog& d) {
        auto& dlg = static_cast<CDialog&>(d);
        SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), "phone");
        Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), "varchar");
        SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), "20");
        dlg.Item<QCheckBox>(IDC_NULLABLE)->setChecked(true);
        Shoot(dlg, "add-field");
        return IDCANCEL;
    });
    view.GetFieldsPage().OnAdd();

    view.GetTabs()->SetCurSel(1);
    view.OnSelchangeTab();
    Shoot(frame, "indices-page");
    // Create index: two fields chosen.
    script.Then([](QDialog& d) {
        auto& dlg = static_cast<CDialog&>(d);
        SetWindowText(dlg.GetDlgItem(IDC_INDEX_NAME), "ix_customers_country");
        dlg.Item<QCheckBox>(IDC_UNIQUE)->setChecked(false);
        CListBox* pAvailable = dlg.Item<CListBox>(IDC_AVAILABLE);
        for (const char* field : {"country", "city"}) {
            Pick(*pAvailable, pAvailable->FindStringExact(-1, field));
            CModalScript::Press(d, IDC_ADD_ONE);
        }
        Shoot(dlg, "create-index");
        return IDCANCEL;
    });
    view.GetIndicesPage().OnAdd();

    view.GetTabs()->SetCurSel(2);
    view.OnSelchangeTab();
    Shoot(frame, "data-page");
    // The record dialog: a value typed for the second field.
    script.Then([](QDialog& d) {
        auto& dlg = static_cast<CDialog&>(d);
        dlg.Item<CListCtrl>(IDC_FIELD_LIST)->SetItemSelected(1, true);
        SetWindowText(dlg.GetDlgItem(IDC_VALUE), "Ødegård");
        Shoot(dlg, "record-dialog");
        return IDCANCEL;
    });
    view.GetDataPage().OnAddRecord();

    // The rows sorted by city as a click on its heading does (the data source
    // sorts, NULL first), the NULL cells greyed.
    Settle();
    const int nCity = [&] {
        const auto& columns = view.GetDataPage().GetRowModel().GetColumns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].strName == "city") {
                return static_cast<int>(i);
            }
        }
        return 0;
    }();
    view.GetDataPage().OnSortColumn(nCity);
    Settle();
    Shoot(frame, "data-page-sorted");

    // The filter line in use, the sort kept: two boxes applied (the data
    // source filters the table), a third being typed into.
    {
        CDataPage& data = view.GetDataPage();
        const auto column = [&](const char* name) {
            const auto& columns = data.GetRowModel().GetColumns();
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].strName == name) {
                    return static_cast<int>(i);
                }
            }
            return 0;
        };
        CFilterHeader& boxes = data.GetRowList().GetFilterHeader();
        boxes.GetBox(column("country"))->setText(QStringLiteral("land"));
        boxes.GetBox(column("id"))->setText(QStringLiteral("<= 100"));
        data.OnFilterEdited(true);
        WaitUntil([&] { return !data.IsListing(); });
        QLineEdit* pTyping = boxes.GetBox(column("email"));
        pTyping->setFocus();
        pTyping->setText(QStringLiteral("*@exa"));
        Settle();
        Shoot(frame, "filter-line");
        boxes.SetTexts({});
        data.OnFilterEdited(true);
        WaitUntil([&] { return !data.IsListing(); });

        // Find: a text outside ASCII found with its case ignored, the second time.
        data.GetRowList().setCurrentIndex(data.GetRowModel().index(0, 0));
        data.OnFind();
        data.GetFindBar().GetBox().setText(QStringLiteral("øster"));
        data.OnFindNext(true);
        data.OnFindNext(true);
        WaitUntil([&] { return !data.GetFindBar().IsSearching(); });
        Settle();
        Shoot(frame, "find-bar");
        data.GetFindBar().Close();
    }

    // Print preview of the Data tab: its first page.
    script.Then([](QDialog& d) {
        d.resize(1000, 860);
        d.move(0, 0);
        Settle();
        Shoot(d, "print-preview");
        return IDCANCEL;
    });
    view.OnFilePrintPreview();

    // The statement log, with what the pictures above sent.
    frame.OnViewStatementLog();
    if (QWidget* pLog = frame.GetStatementLogWindow()) {
        pLog->resize(1100, 420);
        pLog->move(0, 0);
        Shoot(*pLog, "statement-log");
        pLog->close();
    }

    // Create table: three fields listed, a fourth being defined.
    script.Then([](QDialog& d) {
        auto& dlg = static_cast<CDialog&>(d);
        SetWindowText(dlg.GetDlgItem(IDC_TABLE_NAME), "suppliers");
        struct Field {
            const char* name;
            const char* type;
            const char* size;
            bool nullable;
        } fields[] = {{"id", "integer", "", false},
                      {"name", "varchar", "60", false},
                      {"country", "varchar", "40", true}};
        for (const Field& f : fields) {
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), f.name);
            Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), f.type);
            if (*f.size != '\0') {
                SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), f.size);
            }
            dlg.Item<QCheckBox>(IDC_NULLABLE)->setChecked(f.nullable);
            CModalScript::Press(d, IDC_ADD);
        }
        SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), "email");
        Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), "varchar");
        SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), "80");
        Shoot(dlg, "create-table");
        return IDCANCEL;
    });
    view.OnCreateTable();

    script.Then([](QDialog& d) {
        Shoot(static_cast<QWidget&>(d), "about-box");
        return IDCANCEL;
    });
    theApp.OnAppAbout();

    // A NULL beside the text "NULL", on a highlighted row and on plain ones.
    SetWindowText(view.GetDataPage().GetDlgItem(IDC_SELECT),
                  "SELECT id, last_name, city, 'NULL' AS note, email FROM customers WHERE id > 6");
    view.GetDataPage().OnApply();
    WaitUntil([&] { return !view.GetDataPage().IsListing(); });
    CRowListView& rows = view.GetDataPage().GetRowList();
    rows.clearSelection();
    rows.SetRowSelected(3, true);  // id 10: no city
    rows.setFocus();
    Shoot(frame, "data-page-null-selected");

    // The print preview of a long list while its pages are laid out.
    SetWindowText(view.GetDataPage().GetDlgItem(IDC_SELECT),
                  "SELECT c.id, c.last_name, c.first_name, c.city, c.country, c.email "
                  "FROM customers c CROSS JOIN orders o");
    view.GetDataPage().OnApply();
    WaitUntil([&] { return !view.GetDataPage().IsListing(); });
    {
        CScriptedMessages messages;
        messages.Answer(MsgResult::Yes);  // "... some hundreds of pages or more. Print them all?"
        script.Then([](QDialog& d) {
            d.resize(1000, 860);
            d.move(0, 0);
            auto& preview = dynamic_cast<CPrintPreviewDlg&>(d);
            WaitUntil([&] { return preview.GetLayoutProgress().isVisible(); });
            QCoreApplication::processEvents();
            Shoot(d, "print-preview-progress");
            return IDCANCEL;
        });
        view.OnFilePrintPreview();
    }

    // Editing in place on the table's own rows: a cell being typed into.
    Choose(*view.Item<CComboBox>(IDC_TABLE), "orders");
    Choose(*view.Item<CComboBox>(IDC_TABLE), table);
    CDataPage& page = view.GetDataPage();
    WaitUntil([&] { return !page.IsListing(); });
    const auto columnNamed = [&](const char* name) {
        const auto& columns = page.GetRowModel().GetColumns();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].strName == name) {
                return static_cast<int>(i);
            }
        }
        return 0;
    };
    CRowListView& list = page.GetRowList();
    frame.activateWindow();
    WaitUntil([&] { return frame.isActiveWindow(); });
    list.setFocus();
    list.setCurrentIndex(page.GetRowModel().index(1, columnNamed("city")));
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&list, &f2);
    if (auto* pEditor = qobject_cast<CCellEditor*>(QApplication::focusWidget())) {
        pEditor->setText(QStringLiteral("Trondheim"));
        pEditor->setModified(true);  // as typing does
        Shoot(frame, "data-page-editing");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(pEditor, &enter);
        Settle();
    }
    // Two rows changed, not yet saved: marked in the row heading, Save and Discard enabled.
    list.setCurrentIndex(page.GetRowModel().index(2, columnNamed("email")));
    page.GetEditing().SetCurrentToNull();
    list.setCurrentIndex(page.GetRowModel().index(1, columnNamed("city")));
    Shoot(frame, "data-page-pending");
    // Someone else changes the second row meanwhile: Save writes nothing and says so.
    {
        CDatabase other;
        other.OpenEx(("DSN=" + std::string(dataSource)).c_str(), CDatabase::noOdbcDialog);
        other.ExecuteSQL("UPDATE customers SET city = 'Bergen' WHERE id = 2");
    }
    ShootNextMessageBox(frame, "data-page-conflict");
    page.OnSaveChanges();
    page.GetEditing().Discard();
    page.OnRefresh();
    WaitUntil([&] { return !page.IsListing(); });

    // The read-only mode: the data source refuses changes, the commands are off.
    view.Item<QCheckBox>(IDC_READ_ONLY)->click();
    WaitUntil([&] { return !page.IsListing(); });
    list.setCurrentIndex(page.GetRowModel().index(1, columnNamed("city")));
    Shoot(frame, "read-only");
    view.Item<QCheckBox>(IDC_READ_ONLY)->click();

    // Keys and relations: the lines of the orders, a key of two fields each
    // referring to another table.
    view.GetTabs()->SetCurSel(0);
    view.OnSelchangeTab();
    Choose(*view.Item<CComboBox>(IDC_TABLE), "order_items");
    Shoot(frame, "fields-page-keys");
    view.GetTabs()->SetCurSel(1);
    view.OnSelchangeTab();
    Shoot(frame, "indices-page-keys");

    // The view after the tables in the list, and its rows.
    auto* pTables = view.Item<CComboBox>(IDC_TABLE);
    pTables->showPopup();
    Settle();
    Shoot(frame, "table-list-views");
    pTables->hidePopup();
    Choose(*pTables, "customer_orders (view)");
    view.GetTabs()->SetCurSel(2);
    view.OnSelchangeTab();
    WaitUntil([&] { return !view.GetDataPage().IsListing(); });
    Shoot(frame, "view-data-page");

    // File > Import rows...: a file of new customers (semicolons, a byte
    // order mark, quotes, a NULL), into the customers by their headings and
    // into a new table with the types guessed.
    const QString csv = QDir::temp().filePath(QStringLiteral("new customers.csv"));
    {
        QFile file(csv);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(
                "\xEF\xBB\xBF"
                "last_name;first_name;city;country;email;since\r\n"
                "Nakamura;Yuki;\"\xE6\x9D\xB1\xE4\xBA\xAC\";Japan;yuki.n@example.org;"
                "2026-03-01\r\n"
                "O'Brien;Se\xC3\xA1n;Dublin;Ireland;;2026-03-02\r\n"
                "Lef\xC3\xA8vre;\"Chlo\xC3\xA9\";Paris;France;chloe.l@example.org;"
                "2026-03-05\r\n"
                "\"Kowalski; Jr.\";Piotr;Krak\xC3\xB3w;Poland;piotr@example.org;"
                "2026-03-09\r\n");
        }
    }
    Choose(*pTables, "customers");
    const auto importInto = [&](const char* name, bool bNewTable) {
        script.Then([&](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(csv);
            return static_cast<int>(QDialog::Accepted);
        });
        script.Then([&, name, bNewTable](QDialog& d) {
            auto& dlg = dynamic_cast<CImportDlg&>(d);
            if (bNewTable) {
                Choose(*dlg.Item<CComboBox>(IDC_TARGET), "a new table");
                SetWindowText(dlg.GetDlgItem(IDC_NEW_TABLE), "new_customers");
                WaitUntil([&] { return !dlg.IsGuessing(); });
            }
            Shoot(dlg, name);
            return IDCANCEL;
        });
        view.OnFileImportRows();
    };
    importInto("import-preview", false);
    importInto("import-new-table", true);
    QFile::remove(csv);
    return script.Pending() == 0 && script.Unexpected() == 0 ? 0 : 1;
}
