#include "schema/CIndicesPage.h"

#include "db/CMODBC.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "schema/CCreateIndexDlg.h"
#include "schema/ListPage.h"

namespace kestrel {

namespace {
enum { colName, colColumns, colUnique, colKey };
}

CIndicesPage::CIndicesPage()
    : CFormWindow(IDD_INDICES_PAGE), m_pIndexList(Item<CListCtrl>(IDC_INDEX_LIST)) {
    // Delete follows the user's selection: a list filled again keeps it as it was.
    Connect(m_pIndexList, &CListCtrl::itemStateChanged, this,
            [this] { m_bIndexHighlighted = m_pIndexList->GetFirstSelectedItem() >= 0; });
    ConnectListPage(
        *this, *m_pIndexList, [this] { OnAdd(); }, [this] { OnDelete(); });
}

void CIndicesPage::AddCommandState(CCommandState& state) const {
    state.bIndexHighlighted = m_bIndexHighlighted;
}

void CIndicesPage::UpdateCommands(const CCommandState& state) {
    GetDlgItem(IDC_ADD)->setEnabled(state.IsEnabled(ECommand::CreateIndex));
    GetDlgItem(IDC_DELETE)->setEnabled(state.IsEnabled(ECommand::DropIndex));
}

bool CIndicesPage::OnInitDialog() {
    SetUpPageList(*m_pIndexList, {"Name", "Columns", "Unique", "Key"});
    m_buttonSize = GetDlgItem(IDC_DELETE)->size();
    return true;
}

void CIndicesPage::OnSize(int cx, int cy) {
    if (!m_buttonSize.isValid()) {
        return;  // not initialised yet
    }
    LayOutListPage(*this, *m_pIndexList, m_buttonSize, cx, cy);
    // The design's three columns made room for the primary key's mark.
    SetPageColumnWidths(*m_pIndexList, {cx / 3, cx / 3 - 6, cx / 6 - 4,
                                        cx - cx / 3 - (cx / 3 - 6) - (cx / 6 - 4) - 22});
}

void CIndicesPage::Refresh(CMODBC* pDB, const COpenTable& table) {
    m_pDB = pDB;
    m_table = table;
    m_pIndexList->DeleteAllItems();
    int i = 0;
    for (const CIndexEntry& index : table.GetIndices()) {
        const int nRow = m_pIndexList->InsertItem(
            i++, index.strName.empty() ? index.strQualifier : index.strName);
        m_pIndexList->SetItemText(nRow, colColumns, index.strColumns);
        m_pIndexList->SetItemText(nRow, colUnique, index.bUnique ? "Y" : "N");
        m_pIndexList->SetItemText(nRow, colKey, index.bPrimaryKey ? "Primary" : "");
    }
    CommandsChanged();
    // A long name or column list widens its column.
    OnSize(width(), height());
}

void CIndicesPage::Clear() {
    m_pIndexList->DeleteAllItems();
    CommandsChanged();
}

void CIndicesPage::OnAdd() {
    if (m_pDB == nullptr) {
        return;  // no table chosen yet
    }
    CCreateIndexDlg dlg(m_pDB, m_table);
    if (dlg.DoModal() == IDOK) {
        Refresh(m_pDB,
                dlg.GetReopened());  // the dialog has created the index and reopened the table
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
    m_pDB->CloseTable();
    m_pDB->DropIndex(m_table, index);
    const COpenTable reopened = m_pDB->OpenTable(m_table.GetTable());
    m_pDB->EndTableReading();
    Refresh(m_pDB, reopened);
}

}  // namespace kestrel
