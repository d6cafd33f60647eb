#include "schema/CFieldDefinitionDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "db/CMODBC.h"
#include "db/ColumnSql.h"
#include "framework/odbc/TextUtil.h"
#include "framework/ui/CComboBox.h"
#include "framework/ui/CListTarget.h"
#include "framework/ui/HandlerGuard.h"
#include "framework/ui/QtText.h"

namespace kestrel {

CFieldDefinitionDlg::CFieldDefinitionDlg(int nTemplateID, CMODBC* pDB, bool bNullable,
                                         QWidget* pParent)
    : CDialog(nTemplateID, pParent),
      m_pDB(pDB),
      m_pTypeBox(Item<CComboBox>(IDC_FIELD_TYPE)),
      m_pNameEdit(Item<QLineEdit>(IDC_FIELD_NAME)),
      m_pSizeEdit(Item<QLineEdit>(IDC_FIELD_SIZE)),
      m_pSizeLabel(Item<QLabel>(IDC_FIELD_SIZE_LABEL)),
      m_bNullable(bNullable) {
    Connect(m_pTypeBox, &CComboBox::selChange, this, [this] { OnSelchangeType(); });
    Connect(m_pNameEdit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    Connect(m_pSizeEdit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
}

void CFieldDefinitionDlg::FillTypeBox() {
    CListTarget types(m_pTypeBox);
    m_pDB->FillTypeList(types);
}

bool CFieldDefinitionDlg::SelectedTypeNeedsSize() const {
    if (m_pTypeBox->GetCurSel() < 0) {
        return false;
    }
    return m_pDB->TypeNeedsSize(SelectedType());
}

bool CFieldDefinitionDlg::SelectedTypeRequiresSize() const {
    if (m_pTypeBox->GetCurSel() < 0) {
        return false;
    }
    return m_pDB->TypeRequiresSize(SelectedType());
}

std::string CFieldDefinitionDlg::SelectedType() const {
    const int nSel = m_pTypeBox->GetCurSel();
    return nSel < 0 ? std::string() : m_pTypeBox->GetLBText(nSel);
}

void CFieldDefinitionDlg::OnSelchangeType() {
    const bool bNeeds = SelectedTypeNeedsSize();
    if (m_pTypeBox->GetCurSel() < 0) {
        return;
    }
    QString label = ToQ(m_pDB->GetTypeCreateParams(SelectedType()));
    if (!label.isEmpty()) {
        label[0] = label[0].toUpper();  // "max length" becomes "Max length"
    }
    m_pSizeEdit->setVisible(bNeeds);
    m_pSizeLabel->setVisible(bNeeds);
    m_pSizeLabel->setText(label);
    // The label is the driver's word for the parameters; say when they may stay empty.
    m_pSizeEdit->setPlaceholderText(
        bNeeds && !SelectedTypeRequiresSize() ? QStringLiteral("optional") : QString());
    UpdateControls();
}

bool CFieldDefinitionDlg::IsSizeFieldShown() const {
    // Explicitly hidden or not, whether or not the dialog itself shows yet.
    return !m_pSizeEdit->isHidden();
}

void CFieldDefinitionDlg::ReadDefinition() {
    m_strFieldName = FromQ(m_pNameEdit->text());
    m_bNullable = Item<QCheckBox>(IDC_NULLABLE)->isChecked();
    m_strFieldSize = FromQ(m_pSizeEdit->text());
}

void CFieldDefinitionDlg::WriteDefinition() {
    // An edit's change would read the controls back into the members while
    // they are being written: the edits stay silent (the callers update after).
    const QSignalBlocker nameSilent(m_pNameEdit);
    const QSignalBlocker sizeSilent(m_pSizeEdit);
    m_pNameEdit->setText(ToQ(m_strFieldName));
    Item<QCheckBox>(IDC_NULLABLE)->setChecked(m_bNullable);
    m_pSizeEdit->setText(ToQ(m_strFieldSize));
}

bool CFieldDefinitionDlg::IsDefinitionComplete() const {
    return !m_strFieldName.empty() && m_pTypeBox->GetCurSel() >= 0 &&
           (!IsSizeFieldShown() || LeadingInteger(m_strFieldSize) != 0 ||
            (m_strFieldSize.empty() && !SelectedTypeRequiresSize()));
}

std::string CFieldDefinitionDlg::FieldSizeMessage() const {
    if (!SelectedTypeNeedsSize() || (m_strFieldSize.empty() && !SelectedTypeRequiresSize())) {
        return {};
    }
    std::string message;
    // The size goes into the statement as typed: only digits, or digits,digits.
    if (!IsSizeText(m_strFieldSize)) {
        message = kSizeTextMessage;
    }
    // The upper bound is the type's COLUMN_SIZE: the driver's, or the server's
    // own limit where the server allows more than its driver reports
    // (psqlODBC's varchar gives its MaxVarcharSize setting), so the message
    // says where it comes from. A driver that gives no column size (0, or
    // SQL_NO_TOTAL) sets no upper bound.
    const std::string type = SelectedType();
    const std::int32_t nMax = m_pDB->GetTypeSize(type);
    const long nValue = LeadingInteger(m_strFieldSize);
    if (nMax > 0 && (nValue < 1 || nValue > nMax)) {
        const CTypeInfo* pType = m_pDB->GetTypeList().Find(type);
        const std::string source = pType != nullptr && !pType->m_strSizeSource.empty()
                                       ? pType->m_strSizeSource + " allows"
                                       : std::string("the ODBC driver reports");
        message = FormatText("Field size must be between 1 and %s, the largest size %s for %s",
                             {std::to_string(nMax), source, type});
    } else if (nValue < 1) {
        message = "Field size must be at least 1";
    }
    return message;
}

}  // namespace kestrel
