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
#include <string>

#include "data/CRowListView.h"
#include "data/CRowModel.h"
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
    // row on. With a table name the page also takes it as its table and shows
    // "SELECT * FROM <table>" in its box.
    void Refresh(CMODBC* pDB, const char* lpszTable = nullptr);
    // Empties the list (the headings stay) and the statement box; table and
    // database stay.
    void Clear();

    // Apply: runs the box's statement (or the page's table) as the open table.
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
    // The statement "SELECT * FROM <table>" for the page's table.
    std::string SelectAllText() const;
    // The condition of Delete for the highlighted row, or throws when the row
    // cannot be told apart safely.
    std::string DeleteCondition(int nRow) const;
    // True when the rows listed were read from the page's table.
    bool ListedFromPageTable() const;

    CMODBC* m_pDB = nullptr;
    CRowModel m_model;  // declared before the view, which shows it
    CRowListView m_list;
    QLabel m_note;  // says that the listing was stopped
    std::string m_strSelect;
    std::string m_strTable;
    std::string m_strListed;  // the open table's text when the rows were listed
    QSize m_applySize;        // client size of the Apply button
    QSize m_labelSize;        // client size of the "&Select:" label
};

}  // namespace kestrel
