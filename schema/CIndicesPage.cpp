#include "schema/CIndicesPage.h"

#include <QPushButton>

#include "db/CMODBC.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "schema/CCreateIndexDlg.h"

namespace kestrel {

namespace {
enum { colName, colColumns, colUnique };
}

CIndicesPage::CIndicesPage()
    : CFormWindow(IDD_INDICES_PAGE), m_pIndexList(Item<CListCtrl>(IDC_INDEX_LIST)) {
    Connect(Item<QPushButton>(IDC_ADD), &QPushButton::clicked, this, [this] { OnAdd(); });
    Connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this, [this] { OnDelete(); });
    Connect(m_pIndexList, &CListCtrl::itemStateChanged, this, [this] { OnItemchangedList(); });
}

bool CIndicesPage::OnInitDialog() {
    m_pIndexList->SetExtendedStyle(CListCtrl::FullRowSelect | CListCtrl::GridLines);
    m_pIndexList->InsertColumn(colName, "Name");
    m_pIndexList->InsertColumn(colColumns, "Columns");
    m_pIndexList->InsertColumn(colUnique, "Unique");
    m_buttonSize = GetDlgItem(IDC_DELETE)->size();
    return true;
}

void CIndicesPage::OnSize(int cx, int cy) {
    if (!m_buttonSize.isValid()) {
        return;  // not initialised yet
    }
    const int bw = m_buttonSize.width();
    const int bh = m_buttonSize.height();
    m_pIndexList->setGeometry(8, 8, cx - 16, cy - bh - 24);
    m_pIndexList->SetColumnWidth(colName, cx / 3);
    m_pIndexList->SetColumnWidth(colColumns, cx / 2 - 18);
    m_pIndexList->SetColumnWidth(colUnique, cx / 6 - 4);
    GetDlgItem(IDC_ADD)->move(8, cy - bh - 8);
    GetDlgItem(IDC_DELETE)->move(bw + 16, cy - bh - 8);
}

void CIndicesPage::Refresh(CMODBC* pDB) {
    m_pIndexList->DeleteAllItems();
    for (int i = 0; i < pDB->GetIndexCount(); ++i) {
        std::string qualifier;
        std::string name;
        std::string type;
        std::string columns;
        bool bUnique = false;
        pDB->GetTableIndex(i, qualifier, name, type, columns, bUnique);
        const int nRow = m_pIndexList->InsertItem(i, name.empty() ? qualifier : name);
        m_pIndexList->SetItemText(nRow, colColumns, columns);
        m_pIndexList->SetItemText(nRow, colUnique, bUnique ? "Y" : "N");
    }
    m_pDB = pDB;
}

void CIndicesPage::Clear() {
    m_pIndexList->DeleteAllItems();
}

void CIndicesPage::OnItemchangedList() {
    Item<QPushButton>(IDC_DELETE)->setEnabled(m_pIndexList->GetFirstSelectedItem() >= 0);
}

void CIndicesPage::OnAdd() {
    if (m_pDB == nullptr) {
        return;  // no table chosen yet
    }
    CCreateIndexDlg dlg(m_pDB);
    if (dlg.DoModal() == IDOK) {
        Refresh(m_pDB);  // the dialog has created the index and reopened the table
    }
}

void CIndicesPage::OnDelete() {
    const int nRow = m_pIndexList->GetFirstSelectedItem();
    if (nRow < 0 || m_pDB == nullptr) {
        CMessageService::ShowPlain("Please select an index to delete first", this);
        return;
    }
    const std::string index = m_pIndexList->GetItemText(nRow, colName);
    if (!CMessageService::Confirm(
            FormatText("Are you sure you want to delete index '%s'?", {index}), this)) {
        return;
    }
    // A failure reaches the top-level report; the table then stays closed.
    const std::string table = m_pDB->m_strTable;
    m_pDB->CloseTable();
    m_pDB->DropIndex(index);
    m_pDB->OpenTable(table);
    Refresh(m_pDB);
}

}  // namespace kestrel
