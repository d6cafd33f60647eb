#pragma once
// The "Data" page (form 135): the rows of the open table or of the user's own
// SELECT; adds a row through the record dialog and deletes the highlighted one.

#include <string>

#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CMODBC;

class CDataPage : public CFormWindow {
    Q_OBJECT

public:
    CDataPage();

    // Lists the rows of the table pDB has open. With a table name the page
    // also takes it as its table and shows "SELECT * FROM <table>" in its box.
    void Refresh(CMODBC* pDB, const char* lpszTable = nullptr);
    // Empties the list and the statement box; table and database stay.
    void Clear();

private:
    CMODBC* m_pDB = nullptr;
    std::string m_strTable;
    std::string m_strSelect;
};

}  // namespace kestrel
