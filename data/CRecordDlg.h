#pragma once
// The record dialog (template 136): the table's fields as name/value pairs and
// a box below the list in which the selected field's value is typed. OK inserts
// the new row through the dialog's own recordset, so the values reach the data
// source as bound parameters. Typing on a highlighted field edits its value in
// the box, where Up and Down go to the next field; Tab goes list, box, OK, Cancel.
// Made with a row's values it edits that row: OK ends with the values as they
// are then (GetValues), which the Data page saves as changes made in place.

#include <memory>
#include <string>
#include <vector>

#include <optional>

#include "db/CTableName.h"
#include "framework/odbc/CODBCFieldInfo.h"
#include "framework/ui/CDialog.h"

class QKeyEvent;
class QLineEdit;

namespace kestrel {

class CMODBC;
class CGenRecordset;
class CListCtrl;

class CRecordDlg : public CDialog {
    Q_OBJECT

public:
    CRecordDlg(CMODBC* pDB, CTableName table, QWidget* pParent = nullptr);
    // Editing a row: its columns as listed and its values (nothing: NULL).
    CRecordDlg(CMODBC* pDB, CTableName table, std::vector<CODBCFieldInfo> columns,
               std::vector<std::optional<std::string>> values, QWidget* pParent = nullptr);
    ~CRecordDlg() override;

    // The list's selection changed: the first selected row's value goes to the box.
    void OnItemChangedList();
    // The box's text changed: it becomes the first selected row's value.
    void OnChangeValue();
    // A key typed in the field list: text typed on a highlighted field starts
    // editing its value in the box (the typed text replaces it), F2 edits it
    // where it ends; Space and the list's own keys stay the list's. True when taken.
    bool OnListKey(QKeyEvent& event);

    // The recordset that adds the row (null before initialisation and after closing).
    CGenRecordset* GetRecordset() const { return m_pSet.get(); }
    // Editing a row: its values as the dialog has them (a field not typed in keeps its value).
    const std::vector<std::optional<std::string>>& GetValues() const { return m_values; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void OnOK() override;
    void OnCancel() override;

private:
    // The column names the list shows: the recordset's own, in its order.
    std::vector<std::string> FieldNames() const;
    void ReleaseRecordset();
    // The recordset that inserts the new row, opened on the table's columns.
    void OpenForInsert();

    CMODBC* m_pDB;
    CTableName m_table;
    std::shared_ptr<CGenRecordset> m_pSet;
    CListCtrl* m_pList;
    QLineEdit* m_pEdit;
    bool m_bEditing = false;  // a row's values, not a new row
    std::vector<CODBCFieldInfo> m_columns;
    std::vector<std::optional<std::string>> m_values;
};

}  // namespace kestrel
