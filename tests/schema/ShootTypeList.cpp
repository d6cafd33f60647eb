// Not a test: a screenshot of the Create table dialog with its type list
// dropped down, taken from the screen of a real window (run it under Xvfb;
// scripts/screenshots does, on a throw-away PostgreSQL server).
//   KESTREL_CONNECT=<ODBC connect string> kestrel_shoot_type_list <png file>

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/CMODBC.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/WindowText.h"
#include "schema/CCreateTableDlg.h"
#include "tests/common/UiTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Lets the window system draw what changed.
void Settle() {
    for (int i = 0; i < 25; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CApplication app(argc, argv);
    const char* connect = std::getenv("KESTREL_CONNECT");  // not an argument: it holds a password
    if (argc < 2 || connect == nullptr) {
        std::fprintf(stderr,
                     "usage: KESTREL_CONNECT=<connect string> kestrel_shoot_type_list <png>\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    CMODBC db;
    if (!db.OpenEx(connect, CDatabase::noOdbcDialog)) {
        return 1;
    }

    bool bSaved = false;
    CModalScript script;
    CCreateTableDlg dlg(&db);
    script.Then([&](QDialog& d) {
        d.move(16, 16);
        SetWindowText(dlg.GetDlgItem(IDC_TABLE_NAME), "events");
        const struct {
            const char* name;
            const char* type;
            const char* size;
        } rows[] = {{"id", "int4", ""}, {"title", "varchar", "120"}, {"amount", "numeric", ""}};
        for (const auto& row : rows) {
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), row.name);
            Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), row.type);
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), row.size);
            dlg.OnAdd();
        }
        SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), "happened");
        auto* types = dlg.Item<CComboBox>(IDC_FIELD_TYPE);  // none chosen since Add
        Settle();
        types->showPopup();
        Settle();
        // The dialog and the dropped-down list, which is a window of its own.
        const QRect area = d.frameGeometry().united(types->view()->window()->frameGeometry());
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        bSaved = screen.copy(area.adjusted(-4, -4, 4, 4)).save(file);
        types->hidePopup();
        return IDCANCEL;
    });
    dlg.DoModal();
    std::printf("%s%s\n", qPrintable(file), bSaved ? "" : ": not written");
    return bSaved ? 0 : 1;
}
