/*
 * Collects one field definition from the dialog's controls and accepts it only when its size
 * passes the shared check or no size field is shown.
 */
#include "schema/CAddFieldDlg.h"

#include <QLineEdit>
#include <QPushButton>

#include "framework/ui/CMessageService.h"

namespace kestrel {

CAddFieldDlg::CAddFieldDlg(CMODBC* pDB, QWidget* pParent)
    : CFieldDefinitionDlg(IDD_ADD_FIELD, pDB, false, pParent) {}

bool CAddFieldDlg::OnInitDialog() {
    WriteDefinition();
    FillTypeBox();
    // The definition was written with the edits silent, so the OK button is set here.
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
    // A hidden size edit may still hold text typed for an earlier type; it must not reach the
    // caller.
    if (!IsSizeFieldShown()) {
        m_strFieldSize.clear();
    } else if (const std::string message = FieldSizeMessage(); !message.empty()) {
        // The same size rule as Create table's Add; the dialog stays open on the size.
        CMessageService::ShowPlain(message, this);
        GotoDlgCtrl(m_pSizeEdit);
        return;
    }
    CFieldDefinitionDlg::OnOK();
}

}  // namespace kestrel
