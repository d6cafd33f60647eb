#pragma once
// The "Add Field" dialog (form 137): one field definition for the Fields page,
// which builds the ALTER TABLE statement from it. Sends no statement itself.

#include <string>

#include "schema/CFieldDefinitionDlg.h"

namespace kestrel {

class CAddFieldDlg : public CFieldDefinitionDlg {
    Q_OBJECT

public:
    explicit CAddFieldDlg(CMODBC* pDB, QWidget* pParent = nullptr);

    // After OK: the type as listed in the type box.
    const std::string& GetFieldType() const { return m_strFieldType; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // OK is enabled exactly when the definition is complete.
    void UpdateControls() override;

private:
    std::string m_strFieldType;  // as listed in the type box
};

}  // namespace kestrel
