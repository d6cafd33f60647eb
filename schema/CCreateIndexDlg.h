#pragma once
// The "Create index" dialog (form 134): an index name, Unique, and an ordered
// choice of the open table's fields, made into one CREATE INDEX statement on
// OK; the table is then opened again. A statement the data source refuses is
// shown and the dialog stays open.

#include <string>

#include "db/COpenTable.h"
#include "framework/ui/CDialog.h"

namespace kestrel {

class CListBox;
class CMODBC;

class CCreateIndexDlg : public CDialog {
    Q_OBJECT

public:
    // An index of the open table. Ends with IDOK exactly when the index was
    // created and the table reopened (GetReopened).
    CCreateIndexDlg(CMODBC* pDB, COpenTable table, QWidget* pParent = nullptr);

    // The table as opened again after the index was created.
    const COpenTable& GetReopened() const { return m_reopened; }

    // Commands on the two lists.
    void OnAddOne();     // ">" and a double click in the available list
    void OnRemoveOne();  // "<" and a double click in the selected list
    void OnAddAll();     // ">>"
    void OnRemoveAll();  // "<<"
    void OnUp();
    void OnDown();
    void OnOK() override;

protected:
    bool OnInitDialog() override;
    void UpdateControls();

private:
    void OnChangeIndexName();
    // Moves the selected entry of the selected list by nStep places.
    void MoveSelected(int nStep);

    std::string m_strSQL;  // the statement OK built
    CListBox* m_pAvailable;
    CListBox* m_pSelected;
    std::string m_strTable;      // shown in 1005
    std::string m_strIndexName;  // the index name edit
    bool m_bUnique = false;      // the Unique box
    CMODBC* m_pDB;               // not owned
    COpenTable m_table;
    COpenTable m_reopened;
};

}  // namespace kestrel
