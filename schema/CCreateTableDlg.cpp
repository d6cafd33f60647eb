#include "schema/CCreateTableDlg.h"

#include "db/CMODBC.h"

namespace kestrel {

CCreateTableDlg::CCreateTableDlg(CMODBC* pDB, QWidget* pParent)
    : CDialog(IDD_CREATE_TABLE, pParent), m_pDB(pDB) {}

}  // namespace kestrel
