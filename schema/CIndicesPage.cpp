/*
 * Lists the open table's indices, one row for each, and carries out Add and Delete on them.
 * Refresh reads the rows and remembers the database object that both button handlers use later;
 * each handler ends in another Refresh once its change has gone through. Layout does nothing until
 * OnInitDialog has measured a button.
 */
#include "schema/CIndicesPage.h"

#include "db/CMODBC.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "schema/CCreateIndexDlg.h"
#include "schema/ListPage.h"

namespace kestrel {

namespace {
enum { colName, colColumns, colUnique };
}

CIndicesPage::CIndicesPage()
    : CFormWindow(IDD_INDICES_PAGE), m_pIndexList(Item<CListCtrl>(IDC_INDEX_LIST)) {
    ConnectListPage(
        *this, *m_pIndexList, [this] { OnAdd(); }, [this] { OnDelete(); });
}

bool CIndicesPage::OnInitDialog() {
    SetUpPageList(*m_pIndexList, {"Name", "Columns", "Unique"});
    m_buttonSize = GetDlgItem(IDC_DELETE)->size();
    return true;
}

void CIndicesPage::OnSize(int cx, int cy) {
    // A default QSize is -1 by -1 and so invalid until OnInitDialog stores the real size.
    if (!m_buttonSize.isValid()) {
        return;  // not initialised yet
    }
    LayOutListPage(*this, *m_pIndexList, m_buttonSize, cx, cy);
    // For cx 600 the rule gives 200, 282 and 96: 578 in a list 584 wide.
    SetPageColumnWidths(*m_pIndexList, {cx / 3, cx / 2 - 18, cx / 6 - 4});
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
        // OnDelete passes this cell's text to DropIndex, so a qualifier shown for a nameless entry
        // is used as the index name there.
        const int nRow = m_pIndexList->InsertItem(i, name.empty() ? qualifier : name);
        m_pIndexList->SetItemText(nRow, colColumns, columns);
        m_pIndexList->SetItemText(nRow, colUnique, bUnique ? "Y" : "N");
    }
    // Set after the loop: if reading an index throws, the earlier pointer stays.
    m_pDB = pDB;
    // A long name or column list widens its column.
    OnSize(width(), height());
}

void CIndicesPage::Clear() {
    m_pIndexList->DeleteAllItems();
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
    if (nRow < 0) {  // rows come only with Refresh, which sets the database
        CMessageService::ShowPlain("Please select an index to delete first", this);
        return;
    }
    const std::string index = m_pIndexList->GetItemText(nRow, colName);
    if (!CMessageService::Confirm(
            FormatText("Are you sure you want to delete index '%s'?", {index}), this, true)) {
        return;
    }
    // A failure reaches the top-level report; the table then stays closed.
    const CTableName table = m_pDB->GetTable();
    m_pDB->CloseTable();
    m_pDB->DropIndex(index);
    // Refresh lists the indices of the table that is open, so the copied table name is opened
    // again first.
    m_pDB->OpenTable(table);
    m_pDB->EndTableReading();
    Refresh(m_pDB);
}

}  // namespace kestrel
