#pragma once
// The "Fields" page (form 130): the open table's fields with type and size;
// adds a field with ALTER TABLE ... ADD and drops the selected one.

#include <string>

#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CMODBC;

class CFieldsPage : public CFormWindow {
    Q_OBJECT

public:
    CFieldsPage();

    // Opens the table in pDB (replacing the open one) and lists its fields.
    void Refresh(CMODBC* pDB, const std::string& strTable);
    // Empties the list; the remembered table and database stay.
    void Clear();

private:
    std::string m_strTable;
    CMODBC* m_pDB = nullptr;
};

}  // namespace kestrel
