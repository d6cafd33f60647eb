#pragma once
// The "Create table" dialog (form 131): a table name and an ordered list of
// field definitions, made into one CREATE TABLE statement on OK.

#include <QWidget>
#include <string>

#include "schema/CFieldDefinitionDlg.h"

namespace kestrel {

class CListCtrl;

class CCreateTableDlg : public CFieldDefinitionDlg {
    Q_OBJECT

public:
    // Ends with IDOK exactly when the table was created.
    explicit CCreateTableDlg(CMODBC* pDB, QWidget* pParent = nullptr);

    // Columns of the field list.
    enum { colName, colType, colSize, colNullable };

    // Button handlers.
    void OnAdd();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnOK() override;

    // After OK: the table's name as typed.
    const std::string& GetTableName() const { return m_strTable; }

protected:
    bool OnInitDialog() override;
    // OK: a table name and a row; Add: a complete definition; Delete, Up and
    // Down: a selected row.
    void UpdateControls() override;

private:
    // Reads the field definition and the table name into the members.
    void ReadFields();
    // Moves the first selected row by nStep rows, if it can move.
    void MoveRow(int nStep, const char* lpszNoneMessage);

    CListCtrl* m_pFieldList;
    std::string m_strTable;  // the table name edit
    std::string m_strSQL;    // the statement OK built
};

}  // namespace kestrel
