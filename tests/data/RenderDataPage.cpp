// Draws the Data page and the record dialog on a SQLite database into PNG
// files, for looking at them: kestrel_render_data <database file> [table] [folder]
// (default table "customers", folder /tmp). A third picture shows the page
// after a listing that was stopped.

#include <QDir>
#include <QProgressDialog>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "data/CDataPage.h"
#include "data/CRecordDlg.h"
#include "db/CMODBC.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/WindowText.h"
#include "tests/common/ListedTable.h"
#include "tests/common/UiTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

int main(int argc, char** argv) {
    CApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <sqlite database> [table] [folder]\n", argv[0]);
        return 2;
    }
    const std::string table = argc > 2 ? argv[2] : "customers";
    const std::string folder = argc > 3 ? argv[3] : "/tmp";
    QDir().mkpath(QString::fromLocal8Bit(folder.c_str()));

    CMODBC db;
    const std::string connect = std::string("Driver={SQLite3};Database=") + argv[1] + ";";
    db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);

    // The page as the view shows it: some rows, one highlighted.
    CDataPage page;
    page.Create(nullptr);
    MoveWindow(&page, QRect(0, 0, 640, 330));
    const CTableName listed = ListedTable(db, table);
    page.Refresh(&db, db.OpenTable(listed));
    WaitUntil([&] { return !page.IsListing(); });
    page.GetRowList().SetRowSelected(2, true);
    SavePng(page, folder + "/data-page.png");

    // The record dialog with a value being typed.
    {
        CModalScript script;
        script.Then([&](QDialog& d) {
            auto& dlg = dynamic_cast<CRecordDlg&>(d);
            dlg.Item<CListCtrl>(IDC_FIELD_LIST)->SetItemSelected(1, true);
            SetWindowText(dlg.GetDlgItem(IDC_VALUE), "Larkspur  ");
            SavePng(dlg, folder + "/record-dialog.png");
            return IDCANCEL;
        });
        CRecordDlg dlg(&db, listed);
        dlg.DoModal();
    }

    // A listing of many rows, stopped with Stop once the first ones show.
    SetWindowText(page.GetDlgItem(IDC_SELECT),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                  "SELECT i, 'row ' || i AS label FROM n");
    page.OnApply();
    WaitUntil([&] { return page.GetRowModel().GetRowCount() > 0; });
    SavePng(page, folder + "/data-page-listing.png");
    page.OnStopListing();
    WaitUntil([&] { return !page.IsListing(); });
    SavePng(page, folder + "/data-page-stopped.png");
    return 0;
}
