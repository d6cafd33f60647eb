#pragma once
// The "Fields" page (form 130): the open table's fields with type and size;
// adds a field with ALTER TABLE ... ADD and drops the selected one. After a
// change its host (the main view) chooses the table again, which reopens it
// and refreshes every page.

#include <string>

#include "db/CTableName.h"

#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CListCtrl;
class CMODBC;

class CFieldsPage : public CFormWindow {
    Q_OBJECT

public:
    CFieldsPage();

    // Opens the table in pDB (replacing the open one) and lists its fields.
    // Errors of the database object pass to the caller.
    void Refresh(CMODBC* pDB, const CTableName& table);
    // Empties the list; the remembered table and database stay.
    void Clear();

    // Button handlers: add a field with the Add Field dialog, drop the selected
    // one. Delete is enabled exactly while a row is selected.
    void OnAdd();
    void OnDelete();

protected:
    bool OnInitDialog() override;
    void OnSize(int cx, int cy) override;

private:
    void ReselectTable();

    CListCtrl* m_pFieldList;
    CTableName m_table;       // the table of the last Refresh
    CMODBC* m_pDB = nullptr;  // not owned; set by Refresh
};

}  // namespace kestrel
