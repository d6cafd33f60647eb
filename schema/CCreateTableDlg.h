#pragma once
// The "Create table" dialog (form 131): a table name and an ordered list of
// field definitions, made into one CREATE TABLE statement on OK.

#include <QWidget>

#include "framework/ui/CDialog.h"

namespace kestrel {

class CMODBC;

class CCreateTableDlg : public CDialog {
    Q_OBJECT

public:
    // Ends with IDOK exactly when the table was created.
    explicit CCreateTableDlg(CMODBC* pDB, QWidget* pParent = nullptr);

private:
    CMODBC* m_pDB;
};

}  // namespace kestrel
