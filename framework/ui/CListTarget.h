#pragma once
// A widget as the Qt-free layers' list target: a CComboBox is a combo box, a
// CListBox a list box, anything else "other" (which the listings refuse).

#include <string>

#include "framework/odbc/ListTarget.h"

class QWidget;

namespace kestrel {

class CComboBox;
class CListBox;

class CListTarget final : public IListTarget {
public:
    explicit CListTarget(QWidget* pWidget);

    Kind GetKind() const override;
    void ResetContent() override;
    void AddString(const std::string& text) override;
    void AddItem(const std::string& text, std::intptr_t nData) override;

private:
    CComboBox* m_pCombo = nullptr;
    CListBox* m_pList = nullptr;
};

}  // namespace kestrel
