#include "app/CTableChoice.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

#include "data/CDataPage.h"
#include "db/CMODBC.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CFormWindow.h"
#include "framework/ui/CListTarget.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/CWaitCursor.h"
#include "framework/ui/QtText.h"
#include "resources/ResourceIds.h"
#include "schema/CCreateTableDlg.h"
#include "schema/CFieldsPage.h"
#include "schema/CIndicesPage.h"
#include "sql/CSqlPage.h"

namespace kestrel {

CTableChoice::CTableChoice(CMODBC& db, CFormWindow& form, CPages pages, CView view)
    : m_db(db), m_form(form), m_pages(pages), m_view(std::move(view)) {}

void CTableChoice::EnableTableCommands(bool bEnable) {
    m_bChosen = bEnable;
    m_view.updateCommands();
    m_view.updateHint();
}

std::optional<CTableName> CTableChoice::Selected() const {
    if (m_pCombo == nullptr) {
        return std::nullopt;
    }
    const int i = m_pCombo->GetCurSel();
    if (i < 0) {
        return std::nullopt;
    }
    // The entry names its table by position; its text only where it carries none.
    const CTableName* pTable = m_db.GetListedTable(m_pCombo->GetItemData(i));
    if (pTable == nullptr) {
        pTable = m_db.FindListedTable(m_pCombo->GetLBText(i));
    }
    return pTable != nullptr ? std::optional<CTableName>(*pTable) : std::nullopt;
}

std::string CTableChoice::ShownText() const {
    return m_nShownEntry >= 0 ? m_pCombo->GetLBText(m_nShownEntry) : "";
}

void CTableChoice::Fill() {
    CListTarget tables(m_form.GetDlgItem(IDC_TABLE));
    m_db.FillTableList(tables);
    m_pages.sql.SetTables(m_db.GetListedTables());
    m_view.updateHint();
}

void CTableChoice::Forget() {
    m_table = COpenTable();
    m_nShownEntry = -1;
    if (m_pCombo != nullptr) {
        m_pCombo->ResetContent();
    }
}

void CTableChoice::Choose() {
    const std::optional<CTableName> table = Selected();
    if (!table) {
        return;
    }
    if (!m_pages.data.ConfirmLeavingChanges("choosing another table")) {
        m_pCombo->SetCurSel(m_nShownEntry);
        return;
    }
    m_nShownEntry = m_pCombo->GetCurSel();
    EnableTableCommands(true);
    // Listing every row of a large table takes a while.
    CWaitCursor wait;
    // Opened once; each page gets what it shows.
    m_table = m_db.OpenTable(*table);
    m_pages.fields.Refresh(&m_db, m_table);
    m_pages.indices.Refresh(&m_db, m_table);
    m_pages.data.Refresh(&m_db, m_table);
}

void CTableChoice::ChooseShown(const std::string& text) {
    if (const int nEntry = m_pCombo->FindStringExact(-1, text); nEntry >= 0) {
        m_pCombo->SetCurSel(nEntry);
        Choose();
    }
}

void CTableChoice::ChooseNew(const std::string& typed) {
    // The new table is chosen: as typed, else as the data source folded its
    // name's case, else without the quotes it was typed with.
    const std::string bare = BareName(typed, m_db.GetIdentifierQuote());
    int nEntry = -1;
    for (const std::string& name : {typed, bare}) {
        for (int i = 0; i < m_pCombo->GetCount() && nEntry < 0; ++i) {
            if (m_pCombo->GetLBText(i) == name) {
                nEntry = i;
            }
        }
        if (nEntry < 0) {
            nEntry = m_pCombo->FindStringExact(-1, name);
        }
        if (nEntry >= 0) {
            break;
        }
    }
    if (nEntry < 0) {
        m_nShownEntry = -1;
        EnableTableCommands(false);
        return;
    }
    m_pCombo->SetCurSel(nEntry);
    Choose();
}

void CTableChoice::Create() {
    CCreateTableDlg dlg(&m_db);
    if (dlg.DoModal() != IDOK) {
        return;
    }
    Fill();
    ChooseNew(dlg.GetTableName());
}

void CTableChoice::Delete() {
    const std::optional<CTableName> name = ConfirmSelected(
        "deleting the table", "Are you sure you want to delete (not empty) table '%s'?");
    if (!name) {
        return;
    }
    m_pCombo->SetCurSel(-1);
    m_nShownEntry = -1;
    // No table is chosen now: nothing for Delete, Empty or the pages to act on.
    LetGoOfTable();
    m_db.DropTable(*name);
    Fill();
    ClearPages();
}

void CTableChoice::Empty() {
    const std::optional<CTableName> name = ConfirmSelected(
        "emptying the table", "Are you sure you want to empty (remove all data) table '%s'?");
    if (!name) {
        return;
    }
    m_db.CloseTable();
    m_db.EmptyTable(*name);
    m_table = m_db.OpenTable(*name);
    m_db.EndTableReading();
    m_pages.data.Clear();
}

std::optional<CTableName> CTableChoice::Relist() {
    const std::optional<CTableName> chosen = Selected();
    {
        CWaitCursor wait;
        Fill();
    }
    if (!chosen) {
        return std::nullopt;
    }
    // The chosen table stays chosen (and its pages as they are) while it is
    // listed; it is the same table when the catalog lists the same identity.
    if (const int nEntry = EntryOf(*chosen); nEntry >= 0) {
        m_pCombo->SetCurSel(nEntry);
        m_nShownEntry = nEntry;
        m_view.updateCommands();
        return std::nullopt;
    }
    // It is gone: nothing is chosen, nothing of it stays on show.
    m_nShownEntry = -1;
    LetGoOfTable();
    ClearPages();
    return chosen;
}

void CTableChoice::OnSchemaChanged(const QStringList& statements) {
    const std::optional<CTableName> chosen = m_bChosen ? Selected() : std::optional<CTableName>();
    // Listed again (the chosen table kept, or let go of when it is gone).
    if (Relist() || !chosen) {
        return;
    }
    // Its pages are read again when a statement names it (its structure may
    // have changed): the name as a whole word, not inside another one.
    const QRegularExpression named(
        "(?<!\\w)" + QRegularExpression::escape(ToQ(chosen->m_strName)) + "(?!\\w)",
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (std::any_of(statements.begin(), statements.end(),
                    [&](const QString& sql) { return named.match(sql).hasMatch(); })) {
        Choose();
    }
}

int CTableChoice::EntryOf(const CTableName& table) const {
    for (int i = 0; i < m_pCombo->GetCount(); ++i) {
        const CTableName* pTable = m_db.GetListedTable(m_pCombo->GetItemData(i));
        if (pTable != nullptr && *pTable == table) {
            return i;
        }
    }
    return -1;
}

std::optional<CTableName> CTableChoice::ConfirmSelected(const std::string& what,
                                                        const char* lpszQuestion) {
    if (!m_pages.data.ConfirmLeavingChanges(what)) {
        return std::nullopt;
    }
    std::optional<CTableName> table = Selected();
    // Yes loses the table or its rows: No is the default.
    if (!table ||
        !CMessageService::Confirm(FormatText(lpszQuestion, {table->GetShown()}), &m_form, true)) {
        return std::nullopt;
    }
    return table;
}

void CTableChoice::LetGoOfTable() {
    EnableTableCommands(false);
    m_table = COpenTable();
    m_db.CloseTable();
}

void CTableChoice::ClearPages() {
    m_pages.fields.Clear();
    m_pages.indices.Clear();
    m_pages.data.Clear();
    m_view.updateHint();
}

}  // namespace kestrel
