/*
 * Gives a page with a list and two buttons its columns, button handlers, geometry and column
 * widths. The functions keep no state: each works on the page and list passed in. The columns must
 * be set up before SetPageColumnWidths, which addresses them by position, and the widths have to
 * be set again whenever the rows or the page size change.
 */
#include "schema/ListPage.h"

#include <QPushButton>

#include "framework/ui/CFormWindow.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/ReportView.h"
#include "framework/ui/RowText.h"

namespace kestrel {

void SetUpPageList(CListCtrl& list, std::initializer_list<const char*> headings) {
    list.SetExtendedStyle(CListCtrl::FullRowSelect | CListCtrl::GridLines);
    AddCopyCommands(list);
    int nCol = 0;
    for (const char* heading : headings) {
        list.InsertColumn(nCol++, heading);
    }
}

void ConnectListPage(CFormWindow& page, CListCtrl& list, std::function<void()> onAdd,
                     std::function<void()> onDelete) {
    Connect(page.Item<QPushButton>(IDC_ADD), &QPushButton::clicked, &page, std::move(onAdd));
    Connect(page.Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, &page, std::move(onDelete));
    Connect(&list, &CListCtrl::itemStateChanged, &page, [&page] { page.CommandsChanged(); });
}

void LayOutListPage(CFormWindow& page, CListCtrl& list, QSize button, int cx, int cy) {
    const int bw = button.width();
    const int bh = button.height();
    // With cy 300 and buttons 25 high, the list is 251 high and ends at 259; the buttons run from
    // 267 to 292, leaving 8 pixels above and below.
    list.setGeometry(8, 8, cx - 16, cy - bh - 24);
    page.GetDlgItem(IDC_ADD)->move(8, cy - bh - 8);
    page.GetDlgItem(IDC_DELETE)->move(bw + 16, cy - bh - 8);
}

void SetPageColumnWidths(CListCtrl& list, std::initializer_list<int> ruleWidths) {
    const int nCap = ColumnWidthCap(list);
    int nCol = 0;
    for (const int nRule : ruleWidths) {
        list.SetColumnWidth(
            nCol, std::max(nRule, FittingColumnWidth(list, nCol, list.GetItemCount(), nCap)));
        ++nCol;
    }
}

}  // namespace kestrel
