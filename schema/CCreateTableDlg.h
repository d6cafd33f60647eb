#pragma once
// The "Create table" dialog (form 131): a table name and an ordered list of
// field definitions, made into one CREATE TABLE statement on OK. A field
// marked "Primary key" is part of the table's primary key (one or several
// fields, in the list's order), and so never NULL.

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
    enum { colName, colType, colSize, colNullable, colKey };

    // Button handlers.
    void OnAdd();
    void OnDelete();
    void OnUp();
    void OnDown();
    void OnOK() override;

    // After OK: the table's name as typed, and the statement that made it.
    const std::string& GetTableName() const { return m_strTable; }
    const std::string& GetStatement() const { return m_strSQL; }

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

    // The Primary key check box: a key field is never NULL, so Nullable goes off.
    void OnPrimaryKey();

    CListCtrl* m_pFieldList;
    bool m_bPrimaryKey = false;  // the Primary key check box
    std::string m_strTable;      // the table name edit
    std::string m_strSQL;        // the statement OK built
};

}  // namespace kestrel
