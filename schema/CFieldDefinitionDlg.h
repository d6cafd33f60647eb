#pragma once
// What the Add Field and Create table dialogs share: the controls of one field
// definition (name 1007, type 1008, size 1009 with its label 1015, Nullable
// 1010) and their rules. The type box lists the data source's shown type
// names; choosing a type that takes a size shows the size field, labelled with
// the type's parameters. Character and binary types need a size; for the
// others (a precision and scale, say) it may stay empty. A definition is
// complete with a name, a type and, when the size field shows, a size whose
// leading number (LeadingInteger: "10,2" is 10, none is 0) is not 0, or no
// size for a type that may do without. Both dialogs check a typed size alike
// (FieldSizeMessage).

#include <string>

#include "framework/ui/CDialog.h"

class QLabel;
class QLineEdit;

namespace kestrel {

class CComboBox;
class CMODBC;

class CFieldDefinitionDlg : public CDialog {
    Q_OBJECT

public:
    // The definition as typed (after OK): the name, the size (empty for a
    // type without one) and Nullable.
    const std::string& GetFieldName() const { return m_strFieldName; }
    const std::string& GetFieldSize() const { return m_strFieldSize; }
    bool IsNullable() const { return m_bNullable; }

protected:
    CFieldDefinitionDlg(int nTemplateID, CMODBC* pDB, bool bNullable, QWidget* pParent);

    // Fills the type box with the shown type names; none is chosen.
    void FillTypeBox();
    // Whether the chosen type takes a size; false when none is chosen.
    bool SelectedTypeNeedsSize() const;
    // Whether the chosen type must have a size; false when none is chosen.
    bool SelectedTypeRequiresSize() const;
    // The shown name of the chosen type; empty when none is chosen.
    std::string SelectedType() const;
    // The user chose a type: show or hide the size field, label it, re-enable.
    void OnSelchangeType();
    bool IsSizeFieldShown() const;

    // Reads the name, Nullable and size controls into the members.
    void ReadDefinition();
    // Writes the members back into the controls.
    void WriteDefinition();
    // Name not empty, a type chosen, and the size field hidden, or its value
    // not 0, or empty where the type may do without.
    bool IsDefinitionComplete() const;
    // Why m_strFieldSize will not do for the chosen type, or empty when it will
    // (or the type takes no size): not digits or digits,digits, or a leading
    // number outside 1 to the driver's column size. The range wins.
    std::string FieldSizeMessage() const;

    // Re-derives which buttons are enabled from the current input.
    virtual void UpdateControls() = 0;

    CMODBC* m_pDB;  // not owned
    CComboBox* m_pTypeBox;
    QLineEdit* m_pNameEdit;
    QLineEdit* m_pSizeEdit;
    QLabel* m_pSizeLabel;

    std::string m_strFieldName;
    bool m_bNullable;
    std::string m_strFieldSize;
};

}  // namespace kestrel
