// Not a test: draws the table-structure dialogs and pages, filled from a real
// SQLite database, into PNG files to look at.
//   kestrel_render_schema <sqlite file> [folder]   (folder defaults to /tmp)
// The file is expected to hold the sample database (scripts/sample/sample.sql).

#include <QCheckBox>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "db/CMODBC.h"
#include "framework/ui/CApplication.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CModalScript.h"
#include "framework/ui/CTabCtrl.h"
#include "framework/ui/WindowText.h"
#include "schema/CAddFieldDlg.h"
#include "schema/CCreateIndexDlg.h"
#include "schema/CCreateTableDlg.h"
#include "schema/CFieldsPage.h"
#include "schema/CIndicesPage.h"
#include "tests/common/ListedTable.h"
#include "tests/common/UiTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

// Opens the given SQLite file over ODBC and saves six pictures: the two pages, then four dialogs.
// The pages are filled and drawn directly. Each dialog is filled by a callback queued in script
// before DoModal, which runs it while the dialog is open; the callback saves the picture and
// returns IDCANCEL, so nothing entered is sent to the database. The type list altered for the
// second Add Field picture stays altered for the dialogs after it. Exit code 2 means a missing
// argument, 1 a failed connection.
int main(int argc, char** argv) {
    CApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrel_render_schema <sqlite file> [folder]\n");
        return 2;
    }
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    CMODBC db;
    // For the argument sample.db this gives "Driver={SQLite3};Database=sample.db;", so a driver
    // must be registered with ODBC under the name SQLite3.
    const std::string connect = std::string("Driver={SQLite3};Database=") + argv[1] + ";";
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) {
        return 1;
    }
    CModalScript script;

    // The pages as the main view holds them: children of its tab control, at
    // the size the view gives them in a window of the main form's own size.
    QWidget view;
    view.resize(555, 372);
    CTabCtrl tabs(&view);
    // This leaves 4 pixels at the left, right and bottom of the view: 4 + 547 + 4 is 555, and 94 +
    // 274 + 4 is 372.
    tabs.setGeometry(4, 94, 547, 274);
    tabs.InsertItem(0, "Fields");
    tabs.InsertItem(1, "Indices");
    tabs.InsertItem(2, "Data");
    CFieldsPage fields;
    CIndicesPage indices;
    fields.Create(&tabs);
    indices.Create(&tabs);
    // The height of a tab is measured, not assumed, so the tabs have to be inserted before the
    // pages are placed below them.
    const QRect r = tabs.GetItemRect(0);
    MoveWindow(&fields, QRect(r.left() + 2, r.bottom() + 2, 539, 242));
    MoveWindow(&indices, QRect(r.left() + 2, r.bottom() + 2, 539, 242));
    const COpenTable customers = db.OpenTable(ListedTable(db, "customers"));
    fields.Refresh(&db, customers);
    indices.Refresh(&db, customers);
    // Selected only after Refresh, since refilling a list drops its selection. Rows count from 0,
    // so this is the second field.
    fields.Item<CListCtrl>(IDC_FIELD_LIST)->SetItemSelected(1, true);
    indices.Item<CListCtrl>(IDC_INDEX_LIST)->SetItemSelected(0, true);
    view.show();
    fields.show();
    SavePng(fields, folder + "/fields-page.png");
    // Both pages occupy the same rectangle, so one is hidden before the other is shown.
    fields.hide();
    indices.show();
    SavePng(indices, folder + "/indices-page.png");

    {
        CAddFieldDlg dlg(&db);
        script.Then([&](QDialog&) {
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), "notes");
            Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), "varchar");
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), "200");
            dlg.Item<QCheckBox>(IDC_NULLABLE)->setChecked(true);
            SavePng(dlg, folder + "/add-field.png");
            return IDCANCEL;
        });
        dlg.DoModal();
    }
    {
        // The longest parameter text of the three engines (PostgreSQL's).
        std::vector<CTypeInfo> types = db.GetTypeList().GetTypes();
        // Works on a copy of the list and by reference, so the change reaches the dialogs only
        // through ReplaceTypes below.
        for (CTypeInfo& type : types) {
            if (type.m_strLocalTypeName == "numeric") {
                type.m_strCreateParams = "precision, scale";
            }
        }
        db.ReplaceTypes(std::move(types));
        CAddFieldDlg dlg(&db);
        script.Then([&](QDialog&) {
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), "price");
            Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), "numeric");
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), "10,2");
            SavePng(dlg, folder + "/add-field-precision.png");
            return IDCANCEL;
        });
        dlg.DoModal();
    }
    {
        CCreateTableDlg dlg(&db);
        script.Then([&](QDialog&) {
            SetWindowText(dlg.GetDlgItem(IDC_TABLE_NAME), "suppliers");
            const struct {
                const char* name;
                const char* type;
                const char* size;
                bool bNullable;
            } rows[] = {{"id", "integer", "", false},
                        {"name", "varchar", "60", false},
                        {"country", "varchar", "40", true},
                        {"rating", "numeric", "", true}};
            for (const auto& row : rows) {
                SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), row.name);
                Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), row.type);
                if (*row.size != '\0') {
                    SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), row.size);
                }
                // setChecked gives the state the row asks for whatever the previous row left
                // behind, where click() would only toggle it.
                dlg.Item<QCheckBox>(IDC_NULLABLE)->setChecked(row.bNullable);
                dlg.OnAdd();
            }
            // The fifth field is entered but not added, so the picture shows filled input controls
            // beside the rows added above.
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_NAME), "email");
            Choose(*dlg.Item<CComboBox>(IDC_FIELD_TYPE), "varchar");
            SetWindowText(dlg.GetDlgItem(IDC_FIELD_SIZE), "80");
            dlg.Item<CListCtrl>(IDC_FIELDDEF_LIST)->SetItemSelected(1, true);
            SavePng(dlg, folder + "/create-table.png");
            return IDCANCEL;
        });
        dlg.DoModal();
    }
    {
        CCreateIndexDlg dlg(&db, customers);
        script.Then([&](QDialog&) {
            SetWindowText(dlg.GetDlgItem(IDC_INDEX_NAME), "ix_customers_place");
            auto* available = dlg.Item<CListBox>(IDC_AVAILABLE);
            for (const char* field : {"country", "city"}) {
                // Looked up by name for each field, because adding one moves it out of this list
                // and shifts the positions of those after it.
                available->SetCurSel(available->FindStringExact(-1, field));
                dlg.OnAddOne();
            }
            // Row 1 is city, the second field added.
            dlg.Item<CListBox>(IDC_SELECTED)->SetCurSel(1);
            available->SetCurSel(0);
            dlg.Item<QCheckBox>(IDC_UNIQUE)->setChecked(false);
            // Re-derive the buttons after the selections set by program.
            emit dlg.Item<CListBox>(IDC_SELECTED)->selChange();
            SavePng(dlg, folder + "/create-index.png");
            return IDCANCEL;
        });
        dlg.DoModal();
    }
    return 0;
}
