/*
 * Passes list calls on to a combo box or a list box, whichever the constructor's casts find; the
 * combo box is asked first, and with neither the calls do nothing.
 */
#include "framework/ui/CListTarget.h"

#include "framework/ui/CComboBox.h"
#include "framework/ui/CListBox.h"

namespace kestrel {

CListTarget::CListTarget(QWidget* pWidget)
    : m_pCombo(qobject_cast<CComboBox*>(pWidget)), m_pList(qobject_cast<CListBox*>(pWidget)) {}

IListTarget::Kind CListTarget::GetKind() const {
    if (m_pCombo != nullptr) {
        return Kind::ComboBox;
    }
    return m_pList != nullptr ? Kind::ListBox : Kind::Other;
}

void CListTarget::ResetContent() {
    if (m_pCombo != nullptr) {
        m_pCombo->ResetContent();
    } else if (m_pList != nullptr) {
        m_pList->ResetContent();
    }
}

void CListTarget::AddString(const std::string& text) {
    if (m_pCombo != nullptr) {
        m_pCombo->AddString(text);
    } else if (m_pList != nullptr) {
        m_pList->AddString(text);
    }
}

void CListTarget::AddItem(const std::string& text, std::intptr_t nData) {
    if (m_pCombo != nullptr) {
        // The text goes in first, since SetItemData needs the index that AddString returns.
        m_pCombo->SetItemData(m_pCombo->AddString(text), nData);
    } else if (m_pList != nullptr) {
        m_pList->AddString(text);
    }
}

}  // namespace kestrel
