#pragma once
// The "Data" page (form 135): the rows of the open table or of the user's own
// SELECT; adds a row through the record dialog and deletes the highlighted one.
//
// The rows live in a compact table model shown by a table view (in place of
// control 1030), so large tables list quickly and in bounded memory. They are
// read in the background and shown as they arrive; the page says "Listing...
// N rows" with Stop meanwhile, then the count. A stopped listing keeps the
// rows read until then and says so; so does one that reached the memory budget.

#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/CListing.h"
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
    // row on, in the background. With a table the page also takes it as its
    // table (and the rows as that table's own) and shows "SELECT * FROM
    // <table>" in its box.
    void Refresh(CMODBC* pDB, const CTableName* pTable = nullptr);
    // Empties the list (the headings stay) and the statement box; table and
    // database stay. A listing that runs is stopped.
    void Clear();
    // Stop: the listing ends after the row it reads; the rows read stay.
    void OnStopListing();
    // True while rows are being read.
    bool IsListing() const { return m_pListing != nullptr; }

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
    // True when the last listing was stopped before its end.
    bool WasListingStopped() const { return m_bStopped; }
    // The note the page shows when the listing was stopped (empty otherwise).
    std::string GetListingNote() const;
    // What the page says of the listing ("Listing... 100 rows", "2 rows").
    std::string GetListingStatus() const;

protected:
    bool OnInitDialog() override;
    void OnSize(int cx, int cy) override;

private:
    // Reads the rows of the recordset in the background.
    void StartListing();
    // What a listing hands on; only the current one's counts.
    void OnListingBatch(std::uint64_t nListing, const CRowBatch& batch);
    void OnListingEnded(std::uint64_t nListing, const CListing::CEnd& end);
    // Lets the listing go: it stops, and nothing of it reaches the page any more.
    void DropListing();
    void SetStatus(const std::string& text);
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
    QLabel m_note;  // the listing's status
    QPushButton m_stop;
    std::shared_ptr<CListing> m_pListing;  // while rows are being read
    std::uint64_t m_nListing = 0;          // the number of the last listing started
    bool m_bStopped = false;               // the last listing was stopped before its end
    std::string m_strSelect;
    CTableName m_table;                           // the page's table
    std::string m_strListed;                      // the statement of the rows listed
    bool m_bListedTable = false;                  // the rows listed are the page's table itself
    std::vector<CODBCFieldInfo> m_aListedColumns;  // the columns of the rows listed
    QSize m_applySize;        // client size of the Apply button
    QSize m_labelSize;        // client size of the "&Select:" label
};

}  // namespace kestrel
