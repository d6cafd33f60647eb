#include "schema/CIndicesPage.h"

#include "db/CMODBC.h"

namespace kestrel {

CIndicesPage::CIndicesPage() : CFormWindow(IDD_INDICES_PAGE) {}

void CIndicesPage::Refresh(CMODBC* pDB) { m_pDB = pDB; }

void CIndicesPage::Clear() {}

}  // namespace kestrel
