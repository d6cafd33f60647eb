#pragma once
// The "Data" page (form 135): the rows of the open table or of the user's own
// SELECT; adds a row through the record dialog and deletes the highlighted one.
//
// The rows live in a compact table model shown by a table view (in place of
// control 1030), so large tables list quickly and in bounded memory. Listing
// that takes a while shows a progress dialog with Cancel; the rows read until
// then stay listed and the page says that the listing was stopped.

#include <QLabel>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "db/CTableName.h"
#include "framework/odbc/CODBCFieldInfo.h"
#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CMODBC;
class CGenRecordset;

class CDataPage : public CFormWindow {
    Q_OBJECT

public:
    CDataPage();
    ~CDataPage() override;

    // Lists the rows of the table pDB has open, from its recordset's current
    // row on. With a table the page also takes it as its table (and the rows as
    // that table's own) and shows "SELECT * FROM <table>" in its box.
    void Refresh(CMODBC* pDB, const CTableName* pTable = nullptr);
    // Empties the list (the headings stay) and the statement box; table and
    // database stay.
    void Clear();

    // Apply: runs the box's statement (or the page's table) as the open table.
    // The box's text is the user's own statement; a name of the table list or
    // a typed table name lists that table.
    void OnApply();
    // Add...: the record dialog, then the list is reloaded.
    void OnAddRecord();
    // Delete: deletes the first highlighted row after confirmation.
    void OnDeleteRecord();
    // The list's selection changed.
    void OnItemChangedList();

    CRowListView& GetRowList() { return m_list; }
    const CRowModel& GetRowModel() const { return m_model; }
    // True when the last listing was cancelled before its end.
    bool WasListingStopped() const { return !m_note.isHidden(); }
    // The note the page shows when the listing was stopped (empty otherwise).
    std::string GetListingNote() const;

protected:
    bool OnInitDialog() override;
    void OnSize(int cx, int cy) override;

private:
    void ListRows(CGenRecordset& rs);
    // After the list was emptied: no stopped-listing note, buttons for no selection.
    void ListEmptied();
    // The statement "SELECT * FROM <table>" for a table.
    std::string SelectAllText(const CTableName& table) const;
    // The statement the box's text runs, and whether it lists the page's table.
    std::string StatementForText(const std::string& text, bool& bPageTable) const;
    // Opens a statement as pDB's open table and lists it; when the data source
    // refuses it, what was listed before is opened and listed again.
    void OpenAndList(const std::string& statement, bool bPageTable);
    void Reopen(const std::string& saved);
    // The row as listed: each cell's text, nothing for NULL.
    std::vector<std::optional<std::string>> RowValues(int nRow) const;

    CMODBC* m_pDB = nullptr;
    CRowModel m_model;  // declared before the view, which shows it
    CRowListView m_list;
    QLabel m_note;  // says that the listing was stopped
    std::string m_strSelect;
    CTableName m_table;                           // the page's table
    std::string m_strListed;                      // the statement of the rows listed
    bool m_bListedTable = false;                  // the rows listed are the page's table itself
    std::vector<CODBCFieldInfo> m_aListedColumns;  // the columns of the rows listed
    QSize m_applySize;        // client size of the Apply button
    QSize m_labelSize;        // client size of the "&Select:" label
};

}  // namespace kestrel
