/*
 * Collects field definitions for a new table and runs the CREATE TABLE statement made from them.
 * The entry fields hold one definition at a time; OnAdd checks it and appends it as a row, and the
 * rows of the list control are the only store of the finished definitions. Deleting and moving
 * therefore work directly on rows, and OnOK reads the columns back from the cell texts.
 * UpdateControls copies the entry fields into the members and then sets the buttons, so handlers
 * call it after a change.
 */
#include "schema/CCreateTableDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "db/CMODBC.h"
#include "db/ColumnSql.h"
#include "framework/odbc/CException.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListCtrl.h"
#include "framework/ui/CMessageService.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"
#include "schema/ShowFailure.h"

namespace kestrel {

CCreateTableDlg::CCreateTableDlg(CMODBC* pDB, QWidget* pParent)
    : CFieldDefinitionDlg(IDD_CREATE_TABLE, pDB, true, pParent),
      m_pFieldList(Item<CListCtrl>(IDC_FIELDDEF_LIST)) {
    Connect(Item<QLineEdit>(IDC_TABLE_NAME), &QLineEdit::textChanged, this,
            [this] { UpdateControls(); });
    // A click in the list, and a selection moved with the keys, re-enable the row buttons.
    Connect(m_pFieldList, &CListCtrl::listClicked, this, [this] { UpdateControls(); });
    Connect(m_pFieldList, &CListCtrl::itemStateChanged, this, [this] { UpdateControls(); });
    Connect(Item<QPushButton>(IDC_ADD), &QPushButton::clicked, this, [this] { OnAdd(); });
    Connect(Item<QPushButton>(IDC_DELETE), &QPushButton::clicked, this, [this] { OnDelete(); });
    Connect(Item<QPushButton>(IDC_UP), &QPushButton::clicked, this, [this] { OnUp(); });
    Connect(Item<QPushButton>(IDC_DOWN), &QPushButton::clicked, this, [this] { OnDown(); });
    // clicked is sent for the user's clicks but not for setChecked, so code that changes this box
    // must adjust the Nullable box itself, as OnAdd does.
    Connect(Item<QCheckBox>(IDC_PRIMARY_KEY), &QCheckBox::clicked, this,
            [this] { OnPrimaryKey(); });
}

bool CCreateTableDlg::OnInitDialog() {
    Item<QLineEdit>(IDC_TABLE_NAME)->setText(ToQ(m_strTable));
    WriteDefinition();

    m_pFieldList->SetExtendedStyle(CListCtrl::FullRowSelect | CListCtrl::GridLines);
    const int w = m_pFieldList->GetClientWidth();
    // The design's four columns made room for the key.
    m_pFieldList->InsertColumn(colName, "Name", CListCtrl::ColumnFormat::Left, w / 3);
    m_pFieldList->InsertColumn(colType, "Type", CListCtrl::ColumnFormat::Left, w / 4);
    m_pFieldList->InsertColumn(colSize, "Size", CListCtrl::ColumnFormat::Left, w / 7);
    m_pFieldList->InsertColumn(colNullable, "Nullable", CListCtrl::ColumnFormat::Left, w / 7);
    // The last column takes what integer division leaves over, so the widths add up to w: for 700
    // they are 233, 175, 100, 100 and 92.
    m_pFieldList->InsertColumn(colKey, "Key", CListCtrl::ColumnFormat::Left,
                               w - w / 3 - w / 4 - 2 * (w / 7));

    FillTypeBox();
    UpdateControls();
    return true;
}

// Brings the members up to date with the controls. UpdateControls, OnAdd and OnOK start with it,
// so they judge what is on the screen now.
void CCreateTableDlg::ReadFields() {
    ReadDefinition();
    m_bPrimaryKey = Item<QCheckBox>(IDC_PRIMARY_KEY)->isChecked();
    m_strTable = FromQ(Item<QLineEdit>(IDC_TABLE_NAME)->text());
}

// A key field can't be nullable, so checking the box clears and locks Nullable. Unchecking it only
// unlocks Nullable, which stays cleared until the user sets it.
void CCreateTableDlg::OnPrimaryKey() {
    auto* pNullable = Item<QCheckBox>(IDC_NULLABLE);
    const bool bKey = Item<QCheckBox>(IDC_PRIMARY_KEY)->isChecked();
    if (bKey) {
        pNullable->setChecked(false);
    }
    pNullable->setEnabled(!bKey);
    UpdateControls();
}

void CCreateTableDlg::UpdateControls() {
    ReadFields();
    Item<QPushButton>(IDOK)->setEnabled(!m_strTable.empty() && m_pFieldList->GetItemCount() > 0);
    Item<QPushButton>(IDC_ADD)->setEnabled(IsDefinitionComplete());
    // Up and Down need only a selected row, wherever it is; MoveRow ignores a step past either
    // end.
    const bool bSelected = m_pFieldList->GetFirstSelectedItem() >= 0;
    Item<QPushButton>(IDC_UP)->setEnabled(bSelected);
    Item<QPushButton>(IDC_DOWN)->setEnabled(bSelected);
    Item<QPushButton>(IDC_DELETE)->setEnabled(bSelected);
}

// Nothing is written to the list until every check has passed. After a failure the entries stay as
// they are and the focus goes to the field that the message is about.
void CCreateTableDlg::OnAdd() {
    ReadFields();
    std::string message;
    QWidget* pTarget = nullptr;

    // Each check that fails replaces an earlier one's message: the last one is shown.
    if (m_strFieldName.empty()) {
        message = "Field name can not be blank";
        pTarget = m_pNameEdit;
    } else if (m_pTypeBox->GetCurSel() < 0) {
        message = "Please select a field type";
        pTarget = m_pTypeBox;
    }
    const std::string type = SelectedType();
    const bool bSized = SelectedTypeNeedsSize();
    // The same size rule as the Add Field dialog's OK.
    if (std::string sizeMessage = FieldSizeMessage(); !sizeMessage.empty()) {
        message = std::move(sizeMessage);
        pTarget = m_pSizeEdit;
    }
    // Names are compared without regard to case, so "ID" is refused when "Id" is already listed.
    for (int i = 0; i < m_pFieldList->GetItemCount(); ++i) {
        if (EqualsNoCase(m_pFieldList->GetItemText(i, colName), m_strFieldName)) {
            message = FormatText("Field '%s' already defined", {m_strFieldName});
            pTarget = m_pNameEdit;
        }
    }
    if (!message.empty()) {
        CMessageService::ShowPlain(message, this);
        GotoDlgCtrl(pTarget);
        return;
    }

    const int nRow = m_pFieldList->InsertItem(m_pFieldList->GetItemCount(), m_strFieldName);
    m_pFieldList->SetItemText(nRow, colType, type);
    // The size is copied only for a type that needs one, so whatever the size field holds for
    // another type doesn't reach the list or the statement.
    if (bSized) {
        m_pFieldList->SetItemText(nRow, colSize, m_strFieldSize);
    }
    // OnOK compares these two cells with "Y", so the text must stay the same in both places; "N"
    // and the empty text both count as no.
    m_pFieldList->SetItemText(nRow, colNullable, m_bNullable && !m_bPrimaryKey ? "Y" : "N");
    m_pFieldList->SetItemText(nRow, colKey, m_bPrimaryKey ? "Y" : "");

    // Ready for the next definition. The size field keeps its state until a type is chosen.
    m_strFieldName.clear();
    m_strFieldSize.clear();
    m_pTypeBox->SetCurSel(-1);
    m_bNullable = true;
    m_bPrimaryKey = false;
    // This doesn't run OnPrimaryKey, so the next line must unlock Nullable, which a key field had
    // locked.
    Item<QCheckBox>(IDC_PRIMARY_KEY)->setChecked(false);
    Item<QCheckBox>(IDC_NULLABLE)->setEnabled(true);
    WriteDefinition();
    GotoDlgCtrl(m_pNameEdit);
    UpdateControls();
}

void CCreateTableDlg::OnDelete() {
    const int nRow = m_pFieldList->GetFirstSelectedItem();
    if (nRow < 0) {
        CMessageService::ShowPlain("Please select a field to delete first", this);
        return;
    }
    // UpdateControls has to follow, because deleting the last remaining row must disable OK again.
    m_pFieldList->DeleteItem(nRow);
    UpdateControls();
}

void CCreateTableDlg::OnUp() {
    MoveRow(-1, "Please select a field to move up first");
}

void CCreateTableDlg::OnDown() {
    MoveRow(1, "Please select a field to move down first");
}

// Moves the selected row by nStep places by taking out its texts and inserting them as a new row.
// lpszNoneMessage is shown when no row is selected.
void CCreateTableDlg::MoveRow(int nStep, const char* lpszNoneMessage) {
    const int nRow = m_pFieldList->GetFirstSelectedItem();
    if (nRow < 0) {
        CMessageService::ShowPlain(lpszNoneMessage, this);
        return;
    }
    const int nTo = nRow + nStep;
    // The first row can't go up (0 - 1 is -1) and, of three rows, the last can't go down (2 + 1 is
    // 3); both are left alone without a message.
    if (nTo < 0 || nTo >= m_pFieldList->GetItemCount()) {
        return;
    }
    // The size must match the five columns inserted in OnInitDialog: a further column left out
    // here would lose its text whenever its row moved.
    std::array<std::string, 5> texts;
    for (int col = 0; col < static_cast<int>(texts.size()); ++col) {
        texts[col] = m_pFieldList->GetItemText(nRow, col);
    }
    // Deleting first makes nTo the final row number. Moving row 1 of three down gives nTo 2; two
    // rows remain, and inserting at 2 puts it last.
    m_pFieldList->DeleteItem(nRow);
    m_pFieldList->InsertItem(nTo, texts[0]);
    for (int col = 1; col < static_cast<int>(texts.size()); ++col) {
        m_pFieldList->SetItemText(nTo, col, texts[col]);
    }
    // The inserted row is a new one, so it has to be selected for a further click on Up or Down to
    // move the same field again.
    m_pFieldList->SetItemSelected(nTo, true);
}

// Only the rows of the list go into the statement; a definition still in the entry fields that was
// never added is left out. The two checks repeat the conditions under which UpdateControls enables
// OK.
void CCreateTableDlg::OnOK() {
    ReadFields();
    if (m_strTable.empty()) {
        CMessageService::ShowPlain("Please select a tablename first", this);
        GotoDlgCtrl(GetDlgItem(IDC_TABLE_NAME));
        return;
    }
    if (m_pFieldList->GetItemCount() == 0) {
        CMessageService::ShowPlain("Please enter atleast one field", this);
        GotoDlgCtrl(m_pNameEdit);
        return;
    }

    // Typed names go in as typed when they are identifiers (the table's also
    // when it is a schema-qualified chain of them), else quoted; the sizes in
    // the list passed the size check of Add.
    std::vector<CColumnDefinition> columns;
    // Going through the rows from the top hands the columns over in the order the user arranged
    // with Up and Down.
    for (int i = 0; i < m_pFieldList->GetItemCount(); ++i) {
        columns.push_back({m_pFieldList->GetItemText(i, colName),
                           m_pFieldList->GetItemText(i, colType),
                           m_pFieldList->GetItemText(i, colSize),
                           m_pFieldList->GetItemText(i, colNullable) == "Y",
                           m_pFieldList->GetItemText(i, colKey) == "Y"});
    }
    m_strSQL = CreateTableSql(*m_pDB, m_strTable, columns);

    // A refused statement leaves the dialog open with everything in it, to be corrected.
    if (!RunShowingFailure<CException>(this, [this] { m_pDB->ExecuteSQL(m_strSQL); })) {
        return;
    }
    // Reached only after the statement has run, so the base class's OK handling never follows a
    // refused statement.
    CFieldDefinitionDlg::OnOK();
}

}  // namespace kestrel
