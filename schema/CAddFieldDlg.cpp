#include "schema/CAddFieldDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "framework/ui/CMessageService.h"
#include "schema/SchemaSql.h"

namespace kestrel {

CAddFieldDlg::CAddFieldDlg(CMODBC* pDB, QWidget* pParent)
    : CFieldDefinitionDlg(IDD_ADD_FIELD, pDB, false, pParent) {}

bool CAddFieldDlg::OnInitDialog() {
    WriteDefinition();
    FillTypeBox();
    UpdateControls();
    return true;
}

void CAddFieldDlg::UpdateControls() {
    ReadDefinition();
    Item<QPushButton>(IDOK)->setEnabled(IsDefinitionComplete());
}

void CAddFieldDlg::OnOK() {
    m_strFieldType = SelectedType();
    ReadDefinition();
    if (!IsSizeFieldShown()) {
        m_strFieldSize.clear();
    } else if (!IsSizeText(m_strFieldSize)) {
        // The size goes into the statement as typed: only digits, or digits,digits.
        CMessageService::ShowPlain(kSizeTextMessage, this);
        GotoDlgCtrl(m_pSizeEdit);
        return;
    }
    CFieldDefinitionDlg::OnOK();
}

}  // namespace kestrel
