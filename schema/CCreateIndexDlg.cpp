/*
 * Lets the user pick and order a table's columns in two lists and turns the choice into a CREATE
 * INDEX statement. Each column name is in exactly one list at a time: the handlers move entries
 * between the available and the selected list, and the order of the selected list becomes the
 * column order of the index. The handlers finish with UpdateControls, which works out from the
 * lists and the index name which buttons apply. OnOK builds the statement, runs it and opens the
 * table again, and closes the dialog only when all of that succeeded.
 */
#include "schema/CCreateIndexDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "db/CMODBC.h"
#include "db/ColumnSql.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CListBox.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "schema/ShowFailure.h"

namespace kestrel {

namespace {

// Moves entry nPos of one list to the end of the other.
void MoveEntry(CListBox& from, CListBox& to, int nPos) {
    // The text is copied before the deletion, since afterwards nPos would stand for the following
    // entry or for none.
    to.AddString(from.GetText(nPos));
    from.DeleteString(nPos);
}

// Selects the entry at nPos in a list that lost one, or its new last entry.
void SelectAfterRemoval(CListBox& list, int nPos) {
    // With A, B, C and B removed at 1, two entries remain and 1 selects C. With C removed at 2, 2
    // is past the end and the new last entry, B at 1, is selected. An emptied list gets no
    // selection.
    if (list.GetCount() > 0) {
        list.SetCurSel(nPos < list.GetCount() ? nPos : list.GetCount() - 1);
    }
}

}  // namespace

CCreateIndexDlg::CCreateIndexDlg(CMODBC* pDB, COpenTable table, QWidget* pParent)
    : CDialog(IDD_CREATE_INDEX, pParent),
      m_pAvailable(Item<CListBox>(IDC_AVAILABLE)),
      m_pSelected(Item<CListBox>(IDC_SELECTED)),
      m_pDB(pDB),
      m_table(std::move(table)) {
    // The buttons and double clicks share handlers that act on the list's current selection, so no
    // position is passed along.
    Connect(Item<QPushButton>(IDC_ADD_ONE), &QPushButton::clicked, this, [this] { OnAddOne(); });
    Connect(Item<QPushButton>(IDC_REMOVE_ONE), &QPushButton::clicked, this,
            [this] { OnRemoveOne(); });
    Connect(Item<QPushButton>(IDC_ADD_ALL), &QPushButton::clicked, this, [this] { OnAddAll(); });
    Connect(Item<QPushButton>(IDC_REMOVE_ALL), &QPushButton::clicked, this,
            [this] { OnRemoveAll(); });
    Connect(Item<QPushButton>(IDC_UP), &QPushButton::clicked, this, [this] { OnUp(); });
    Connect(Item<QPushButton>(IDC_DOWN), &QPushButton::clicked, this, [this] { OnDown(); });
    Connect(m_pAvailable, &CListBox::dblClk, this, [this] { OnAddOne(); });
    Connect(m_pSelected, &CListBox::dblClk, this, [this] { OnRemoveOne(); });
    Connect(m_pAvailable, &CListBox::selChange, this, [this] { UpdateControls(); });
    Connect(m_pSelected, &CListBox::selChange, this, [this] { UpdateControls(); });
    Connect(Item<QLineEdit>(IDC_INDEX_NAME), &QLineEdit::textChanged, this,
            [this] { OnChangeIndexName(); });
}

bool CCreateIndexDlg::OnInitDialog() {
    // The chosen table and its columns, whatever the Data page has open.
    m_strTable = m_table.GetTable().GetShown();
    Item<QLabel>(IDC_TABLE_NAME)->setText(ToQ(m_strTable));
    Item<QLineEdit>(IDC_INDEX_NAME)->setText(ToQ(m_strIndexName));
    Item<QCheckBox>(IDC_UNIQUE)->setChecked(m_bUnique);
    for (const CODBCFieldInfo& column : m_table.GetColumns()) {
        m_pAvailable->AddString(column.m_strName);
    }
    // The first call sets the buttons for the starting state; setting an unchanged name in the
    // edit sends no textChanged that would do it.
    UpdateControls();
    return true;
}

// The name is taken from m_strIndexName and not from the edit, so whoever changes the name must
// update the member first, as OnChangeIndexName does.
void CCreateIndexDlg::UpdateControls() {
    const int nSel = m_pSelected->GetCurSel();
    Item<QPushButton>(IDC_ADD_ALL)->setEnabled(m_pAvailable->GetCount() > 0);
    Item<QPushButton>(IDC_ADD_ONE)->setEnabled(m_pAvailable->GetCurSel() >= 0);
    Item<QPushButton>(IDC_REMOVE_ALL)->setEnabled(m_pSelected->GetCount() > 0);
    Item<QPushButton>(IDC_REMOVE_ONE)->setEnabled(nSel >= 0);
    Item<QPushButton>(IDC_UP)->setEnabled(nSel > 0);
    // With three entries, position 2 disables Down because 2 < 2 fails, and position 0 disables
    // Up. No selection is negative and disables both.
    Item<QPushButton>(IDC_DOWN)->setEnabled(nSel >= 0 && nSel < m_pSelected->GetCount() - 1);
    Item<QPushButton>(IDOK)->setEnabled(!m_strIndexName.empty() && m_pSelected->GetCount() > 0);
}

void CCreateIndexDlg::OnChangeIndexName() {
    m_strIndexName = FromQ(Item<QLineEdit>(IDC_INDEX_NAME)->text());
    UpdateControls();
}

// The entry that moves up into the gap is selected, so repeated clicks on ">" take one column
// after another.
void CCreateIndexDlg::OnAddOne() {
    const int nPos = m_pAvailable->GetCurSel();
    if (nPos >= 0) {
        MoveEntry(*m_pAvailable, *m_pSelected, nPos);
        SelectAfterRemoval(*m_pAvailable, nPos);
    }
    UpdateControls();
}

void CCreateIndexDlg::OnRemoveOne() {
    const int nPos = m_pSelected->GetCurSel();
    if (nPos >= 0) {
        MoveEntry(*m_pSelected, *m_pAvailable, nPos);
        SelectAfterRemoval(*m_pSelected, nPos);
    }
    UpdateControls();
}

void CCreateIndexDlg::OnAddAll() {
    // Taking entry 0 each time keeps the columns in their order, and the loop ends because the
    // list shrinks by one on each pass.
    while (m_pAvailable->GetCount() > 0) {
        MoveEntry(*m_pAvailable, *m_pSelected, 0);
    }
    UpdateControls();
}

void CCreateIndexDlg::OnRemoveAll() {
    while (m_pSelected->GetCount() > 0) {
        MoveEntry(*m_pSelected, *m_pAvailable, 0);
    }
    UpdateControls();
}

void CCreateIndexDlg::OnUp() {
    MoveSelected(-1);
}

void CCreateIndexDlg::OnDown() {
    MoveSelected(1);
}

// Both positions are checked: without a selection, a step of 1 from -1 would give 0, which looks
// like a valid target.
void CCreateIndexDlg::MoveSelected(int nStep) {
    const int nPos = m_pSelected->GetCurSel();
    const int nTo = nPos + nStep;
    if (nPos >= 0 && nTo >= 0 && nTo < m_pSelected->GetCount()) {
        const std::string text = m_pSelected->GetText(nPos);
        // Once the entry is out, nTo is its final position in either direction: moving A down in
        // A, B, C leaves B, C, and inserting at 1 gives B, A, C.
        m_pSelected->DeleteString(nPos);
        m_pSelected->InsertString(nTo, text);
        m_pSelected->SetCurSel(nTo);
    }
    UpdateControls();
}

void CCreateIndexDlg::OnOK() {
    // The chosen table, which is what is reopened.
    const CTableName& table = m_table.GetTable();
    m_strIndexName = FromQ(Item<QLineEdit>(IDC_INDEX_NAME)->text());
    m_bUnique = Item<QCheckBox>(IDC_UNIQUE)->isChecked();

    // The index name was typed; the table and the fields were listed by the data source.
    m_strSQL = FormatText("CREATE %sINDEX %s on %s(",
                          {m_bUnique ? "UNIQUE " : "", TypedNameForSql(*m_pDB, m_strIndexName),
                           m_pDB->TableForSql(table)});
    // The list order is kept, so with A and B selected the statement ends in "(A, B )", apart from
    // any quoting of the names.
    for (int i = 0; i < m_pSelected->GetCount(); ++i) {
        if (i > 0) {
            m_strSQL += ", ";
        }
        m_strSQL += m_pDB->ExactSqlName(m_pSelected->GetText(i));
    }
    m_strSQL += " )";

    // A refused statement leaves the dialog open with its inputs, to be corrected.
    if (!RunShowingFailure<CDBException>(this, [&] {
            // The steps run in this order, and an exception from one skips the rest, so m_reopened
            // is assigned only after the statement was accepted.
            m_pDB->CloseTable();
            m_pDB->ExecuteSQL(m_strSQL);
            m_reopened = m_pDB->OpenTable(table);
            m_pDB->EndTableReading();
        })) {
        return;
    }
    CDialog::OnOK();
}

}  // namespace kestrel
