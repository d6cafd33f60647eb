// Draws every form and dialog template into PNG files, for looking at the
// layout: kestrel_render_forms [folder] (default /tmp). Lists get a few columns
// and rows and the tab control its three tabs, so that nothing hides clipping.

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <string>

#include "framework/ui/CApplication.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CDialog.h"
#include "framework/ui/CFormWindow.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CTabCtrl.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"

using namespace kestrel;

namespace {

template <class Form>
void Fill(Form& form) {
    for (const CControlTemplate& control : GetDialogTemplate(form.GetTemplateID()).controls) {
        QWidget* widget = form.GetDlgItem(control.nID);
        if (auto* list = qobject_cast<CListCtrl*>(widget)) {
            list->SetExtendedStyle(CListCtrl::FullRowSelect | CListCtrl::GridLines);
            list->InsertColumn(0, "Name", CListCtrl::ColumnFormat::Left, 90);
            list->InsertColumn(1, "Type", CListCtrl::ColumnFormat::Left, 70);
            for (int row = 0; row < 3; ++row) {
                list->InsertItem(row, "Row " + std::to_string(row));
                list->SetItemText(row, 1, "VARCHAR");
            }
        } else if (auto* box = qobject_cast<CListBox*>(widget)) {
            box->AddString("FirstName");
            box->AddString("LastName");
        } else if (auto* combo = qobject_cast<CComboBox*>(widget)) {
            combo->AddString("Kestrel Sample");
            combo->SetCurSel(0);
        } else if (auto* tabs = qobject_cast<CTabCtrl*>(widget)) {
            tabs->InsertItem(0, "Fields");
            tabs->InsertItem(1, "Indices");
            tabs->InsertItem(2, "Data");
        }
    }
}

void Save(QWidget& widget, const QString& file) {
    widget.show();
    QCoreApplication::processEvents();
    const QPixmap image = widget.grab();
    std::printf("%s %dx%d %s\n", qPrintable(file), image.width(), image.height(),
                image.save(file) ? "written" : "FAILED");
}

}  // namespace

// The main form as the view lays it out: the tab control stretched to m pixels
// from the right and bottom edges, a page under tab 0, 2m narrower and 8m lower.
void SaveView(const QString& file) {
    CFormWindow view(IDD_KESTREL_FORM);
    Fill(view);
    view.resize(view.GetTemplateSize() + QSize(60, 40));
    auto* tabs = view.Item<CTabCtrl>(IDC_TABS);
    const int m = tabs->x();
    tabs->resize(view.width() - 2 * m, view.height() - tabs->y() - m);
    CFormWindow page(IDD_FIELDS_PAGE);
    Fill(page);
    page.Create(tabs);
    const QRect r = tabs->GetItemRect(0);
    page.setGeometry(r.left() + 2, r.bottom() + 2, tabs->width() - 2 * m, tabs->height() - 8 * m);
    page.show();
    Save(view, file);
}

int main(int argc, char** argv) {
    CApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    QDir().mkpath(folder);
    for (const int nID : GetDialogTemplateIds()) {
        const QString file = folder + QStringLiteral("/form-%1.png").arg(nID);
        if (GetDialogTemplate(nID).child) {
            CFormWindow form(nID);
            Fill(form);
            Save(form, file);
        } else {
            CDialog dialog(nID);
            Fill(dialog);
            Save(dialog, file);
        }
    }
    SaveView(folder + QStringLiteral("/form-101-view.png"));
    return 0;
}
