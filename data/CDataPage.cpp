#include "data/CDataPage.h"

#include "db/CMODBC.h"

namespace kestrel {

CDataPage::CDataPage() : CFormWindow(IDD_DATA_PAGE) {}

void CDataPage::Refresh(CMODBC* pDB, const char* lpszTable) {
    m_pDB = pDB;
    if (lpszTable != nullptr) {
        m_strTable = lpszTable;
    }
}

void CDataPage::Clear() { m_strSelect.clear(); }

}  // namespace kestrel
