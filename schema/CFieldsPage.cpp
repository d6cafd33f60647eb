#include "schema/CFieldsPage.h"

#include "db/CMODBC.h"
#include "db/ColumnSql.h"
#include "framework/odbc/CException.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "schema/CAddFieldDlg.h"
#include "schema/ITableHost.h"
#include "schema/ListPage.h"
#include "schema/ShowFailure.h"

namespace kestrel {

namespace {
enum { colName, colType, colSize, colKey };

// What the Key column says of a field: "Primary key", the columns it refers
// to ("→ customers.id"), or both.
std::string KeyText(const CFieldEntry& field) {
    std::string text = field.bPrimaryKey ? "Primary key" : "";
    if (!field.strReferences.empty()) {
        text += (text.empty() ? "\u2192 " : ", \u2192 ") + field.strReferences;
    }
    return text;
}
}  // namespace

CFieldsPage::CFieldsPage()
    : CFormWindow(IDD_FIELDS_PAGE), m_pFieldList(Item<CListCtrl>(IDC_FIELD_LIST)) {
    ConnectListPage(
        *this, *m_pFieldList, [this] { OnAdd(); }, [this] { OnDelete(); });
}

void CFieldsPage::AddCommandState(CCommandState& state) const {
    state.bFieldHighlighted = m_pFieldList->GetFirstSelectedItem() >= 0;
}

void CFieldsPage::UpdateCommands(const CCommandState& state) {
    GetDlgItem(IDC_ADD)->setEnabled(state.IsEnabled(ECommand::AddField));
    GetDlgItem(IDC_DELETE)->setEnabled(state.IsEnabled(ECommand::DropField));
}

bool CFieldsPage::OnInitDialog() {
    SetUpPageList(*m_pFieldList, {"Name", "Type", "Size", "Key"});
    OnSize(width(), height());
    return true;
}

void CFieldsPage::OnSize(int cx, int cy) {
    LayOutListPage(*this, *m_pFieldList, GetDlgItem(IDC_ADD)->size(), cx, cy);
    // The design's three columns made room for the keys.
    SetPageColumnWidths(*m_pFieldList,
                        {cx / 3, cx / 5 - 6, cx / 8 - 6, cx - cx / 3 - cx / 5 - cx / 8 - 14});
}

void CFieldsPage::Refresh(CMODBC* pDB, const COpenTable& table) {
    m_pDB = pDB;
    m_table = table.GetTable();
    m_pFieldList->DeleteAllItems();
    CommandsChanged();
    for (int i = 0; i < table.GetFieldCount(); ++i) {
        const CFieldEntry field = table.GetField(i);
        const int nRow = m_pFieldList->InsertItem(i, field.strName);
        m_pFieldList->SetItemText(nRow, colType, field.strTypeName);
        m_pFieldList->SetItemText(nRow, colSize,
                                  field.nSize > 0 ? std::to_string(field.nSize) : "N/A");
        m_pFieldList->SetItemText(nRow, colKey, KeyText(field));
    }
    // A long name or type widens its column.
    OnSize(width(), height());
}

void CFieldsPage::Clear() {
    m_pFieldList->DeleteAllItems();
    CommandsChanged();
}

void CFieldsPage::OnAdd() {
    if (m_pDB == nullptr) {
        return;  // no table chosen yet
    }
    CAddFieldDlg dlg(m_pDB);
    if (dlg.DoModal() != IDOK || !ConfirmLeavingChanges("adding the field")) {
        return;
    }
    // The table goes in as exactly the table of the list; the type under the
    // name the data source takes in statements.
    std::string sql =
        FormatText("ALTER TABLE %s ADD %s %s",
                   {m_pDB->TableForSql(m_table), TypedNameForSql(*m_pDB, dlg.GetFieldName()),
                    TypeForSql(*m_pDB, dlg.GetFieldType())});
    // The dialog took only a plain size (IsSizeText).
    if (!dlg.GetFieldSize().empty()) {
        sql += "(" + dlg.GetFieldSize() + ")";
    }

    m_pDB->CloseTable();
    RunShowingFailure<CException>(this, [&] { m_pDB->ExecuteSQL(sql); });
    // Reopens the table as it is now, whether the field came or not.
    ReselectTable();
}

void CFieldsPage::OnDelete() {
    const int nRow = m_pFieldList->GetFirstSelectedItem();
    if (nRow < 0) {
        return;  // rows come only with Refresh, which sets the database
    }
    const std::string field = m_pFieldList->GetItemText(nRow, colName);
    if (!CMessageService::Confirm(
            FormatText("Are you sure you want to remove field '%s' from the table?", {field}), this,
            true) ||
        !ConfirmLeavingChanges("removing the field")) {
        return;
    }
    const std::string sql = FormatText("ALTER TABLE %s DROP %s",
                                       {m_pDB->TableForSql(m_table), m_pDB->ExactSqlName(field)});
    m_pDB->CloseTable();
    m_pDB->ExecuteSQL(sql);  // a failure reaches the top-level report; the table stays closed
    ReselectTable();
}

bool CFieldsPage::ConfirmLeavingChanges(const std::string& what) {
    ITableHost* pHost = FindTableHost(this);
    return pHost == nullptr || pHost->ConfirmLeavingChanges(what);
}

void CFieldsPage::ReselectTable() {
    if (ITableHost* pHost = FindTableHost(this)) {
        pHost->OnSelchangeTable();
    }
}

}  // namespace kestrel
