#pragma once
// The "Fields" page (form 130): the chosen table's fields with type and size;
// adds a field with ALTER TABLE ... ADD and drops the selected one. After a
// change its host (the main view) chooses the table again, which reopens it
// and refreshes every page.

#include <string>

#include "db/COpenTable.h"
#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CListCtrl;
class CMODBC;

class CFieldsPage : public CFormWindow {
    Q_OBJECT

public:
    CFieldsPage();

    // Lists the fields of the table as it was opened; pDB is where its
    // commands go.
    void Refresh(CMODBC* pDB, const COpenTable& table);
    // Empties the list; the table and database stay.
    void Clear();

    // Button handlers: add a field with the Add Field dialog, drop the selected one.
    void OnAdd();
    void OnDelete();

    void AddCommandState(CCommandState& state) const override;
    void UpdateCommands(const CCommandState& state) override;

protected:
    bool OnInitDialog() override;
    void OnSize(int cx, int cy) override;

private:
    void ReselectTable();
    // The host's question before the rows are listed again (none: yes).
    bool ConfirmLeavingChanges(const std::string& what);

    CListCtrl* m_pFieldList;
    CTableName m_table;       // the table of the last Refresh
    CMODBC* m_pDB = nullptr;  // not owned; set by Refresh
};

}  // namespace kestrel
