#include "schema/CFieldsPage.h"

#include "db/CMODBC.h"

namespace kestrel {

CFieldsPage::CFieldsPage() : CFormWindow(IDD_FIELDS_PAGE) {}

void CFieldsPage::Refresh(CMODBC* pDB, const std::string& strTable) {
    m_pDB = pDB;
    m_strTable = strTable;
    m_pDB->OpenTable(strTable);
}

void CFieldsPage::Clear() {}

}  // namespace kestrel
