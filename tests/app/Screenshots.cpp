// Takes the screenshots kept in docs/screenshots from real windows: Kestrel's
// main window on a data source, its three pages and its dialogs, each filled a
// little as a user would, captured from the screen (run it under Xvfb; see
// scripts/screenshots).
//
//   kestrel_screenshots FOLDER [DATA_SOURCE [TABLE]]

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <cstdio>

#include "app/CKestrelApp.h"
#include "app/CKestrelView.h"
#include "app/CMainFrame.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/MainWindow.h"
#include "framework/ui/WindowText.h"
#include "resources/ResourceIds.h"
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

// Captures the screen where the window is: what the X server shows there.
void Shoot(QWidget& window, const char* name) {
    Settle();
    const QRect area = window.frameGeometry();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = g_folder + QLatin1Char('/') + QLatin1String(name) + QLatin1String(".png");
    if (screen.copy(area).save(path)) {
        std::printf("%s\n", qPrintable(path));
    } else {
        std::fprintf(stderr, "kestrel_screenshots: could not write %s\n", qPrintable(path));
    }
}

}  // namespace

int main(int argc, char** argv) {
    CApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrel_screenshots FOLDER [DATA_SOURCE [TABLE]]\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);
    const char* dataSource = argc > 2 ? argv[2] : "Kestrel Sample";
    const char* table = argc > 3 ? argv[3] : "customers";

    CKestrelApp theApp;
    if (!theApp.InitInstance({QCoreApplication::applicationFilePath()})) {
        return 1;
    }
    CMainFrame& frame = *theApp.GetMainFrame();
    SetMainWindow(&frame);
    CKestrelView& view = *theApp.GetView();
    frame.move(0, 0);
    Settle();
    if (!Choose(*view.Item<CComboBox>(IDC_DATASOURCE), dataSource) ||
        !Choose(*view.Item<CComboBox>(IDC_TABLE), table)) {
        std::fprintf(stderr, "kestrel_screenshots: no data source \"%s\" with a table \"%s\"\n",
                     dataSource, table);
        return 1;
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
    view.m_fieldsPage.OnAdd();

    view.m_tabs->SetCurSel(1);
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
    view.m_indicesPage.OnAdd();

    view.m_tabs->SetCurSel(2);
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
    view.m_dataPage.OnAddRecord();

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
    return script.Pending() == 0 && script.Unexpected() == 0 ? 0 : 1;
}
