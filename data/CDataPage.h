#pragma once
// The "Data" page (form 135): the rows of the open table or of the user's own
// SELECT; adds a row through the record dialog and deletes the highlighted rows.
//
// The rows live in a compact table model shown by a table view (in place of
// control 1030), so large tables list quickly and in bounded memory. They are
// read in the background and shown as they arrive; the page says "Listing...
// N rows" with Stop meanwhile, then the count. A stopped listing keeps the
// rows read until then and says so; so does one that reached the memory budget.
//
// A click on a heading sorts by that column (again: the other way): the
// page's table is listed again with ORDER BY, so the data source sorts (NULL
// first ascending, last descending, on every engine); the rows of the user's
// own statement are sorted where they are, on a thread of their own. The rows
// can be copied (Ctrl+C, with headings Ctrl+Shift+C) and exported to a CSV
// file, which is replaced whole or not at all; the Delete key deletes the
// highlighted rows as Delete does.

#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <chrono>
#include <cstdint>
#include <functional>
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

class QProgressDialog;

namespace kestrel {

class CMODBC;
class CGenRecordset;

class CDataPage : public CFormWindow {
    Q_OBJECT

public:
    // How long an export runs before its progress shows, and what runs after
    // each update of the progress (where a test presses Cancel).
    struct CExportPolicy {
        std::chrono::milliseconds delay{500};
        std::function<void(QProgressDialog&)> afterUpdate;
    };
    // Returns the previous policy.
    static CExportPolicy SetExportPolicy(CExportPolicy policy);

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
    // Forgets all it showed of a connection that goes: rows, headings, the
    // statement box, the page's table and sort. Until the next Refresh the
    // commands do nothing.
    void Forget();
    // Stop: the listing ends after the row it reads; the rows read stay.
    void OnStopListing();
    // True while rows are being read.
    bool IsListing() const { return m_pListing != nullptr; }
    // True while the rows listed are being sorted (they show as they were until then).
    bool IsSorting() const { return m_model.IsSorting(); }
    // Cancel of a sort that runs: the rows stay as they were.
    void OnCancelSort();

    // Apply: runs the box's statement (or the page's table) as the open table.
    // The box's text is the user's own statement; a name of the table list or
    // a typed table name lists that table.
    void OnApply();
    // Add...: the record dialog, then the list is reloaded.
    void OnAddRecord();
    // Delete: deletes the highlighted rows after confirmation, in one transaction.
    void OnDeleteRecord();
    // The list's selection changed.
    void OnItemChangedList();
    // A click on heading nColumn: sorted by it, ascending; again, descending.
    void OnSortColumn(int nColumn);
    // Lists again what is listed (its sort kept).
    void OnRefresh();
    // Export rows...: the rows listed (or the highlighted ones) to a CSV file
    // chosen in a save dialog.
    void OnExportRows();
    // Writes rows (the rows shown, all when none are given) to a CSV file:
    // RFC 4180, UTF-8, the headings first, NULL as an empty field and an empty
    // text as "". Progress with Cancel shows for a long export. The file is
    // replaced whole or not at all: after a failure (said with the system's
    // reason) or Cancel no file is left and one that was there is as it was.
    // True when written.
    bool ExportRows(const std::string& strPath, const std::vector<int>* pRows);
    // The column the rows are sorted by (-1: none) and whether descending.
    int GetSortColumn() const { return m_nSortColumn; }
    bool IsSortDescending() const { return m_bSortDescending; }
    // The statement of the rows listed, and whether they are the page's table.
    const std::string& GetListedStatement() const { return m_strListed; }
    bool IsListedTable() const { return m_bListedTable; }
    const CTableName& GetTable() const { return m_table; }

    CRowListView& GetRowList() { return m_list; }
    const CRowListView& GetRowList() const { return m_list; }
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
    // What the page shows when its listing has ended.
    void EndListing(const CListing::CEnd& end);
    // After Stop, a listing whose fetch the data source does not let go of:
    // the page takes it as stopped, and the listing ends on its own.
    void AbandonListing();
    // Lets the listing go: it stops, and nothing of it reaches the page any more.
    void DropListing();
    void SetStatus(const std::string& text);
    // After the list was emptied: no stopped-listing note, buttons for no selection.
    // Lets the rows go (with bColumnsToo, the columns as well), and the
    // memory the view kept for them.
    void ForgetRows(bool bColumnsToo);
    void ListEmptied();
    // The statement "SELECT * FROM <table>" for a table.
    std::string SelectAllText(const CTableName& table) const;
    // The statement the box's text runs, and whether it lists the page's table.
    std::string StatementForText(const std::string& text, bool& bPageTable) const;
    // Opens a statement as pDB's open table and lists it; when the data source
    // refuses it, what was listed before is opened and listed again (false).
    bool OpenAndList(const std::string& statement, bool bPageTable);
    // Column widths that fit the headings and the first rows, within a cap;
    // those the user has not sized.
    void FitColumnWidths();
    // Once the listing has ended: columns widened to the widest texts listed
    // (measured among the longest ones noted as rows came), unless sized by the user.
    void RefitColumnWidths();
    void SetColumnWidth(int nColumn, int nWidth);
    // The rows of the user's own statement sorted by the sort chosen, away
    // from the window's thread; the page says so meanwhile.
    void SortListedRows();
    // Writes stored rows (CRowStore numbers) to a CSV file (see ExportRows).
    bool ExportStoredRows(const std::string& strPath, const std::vector<std::uint32_t>& rows);
    // The sort shown by the heading's indicator; a statement's rows sorted.
    void ShowSortIndicator();
    void ForgetSort();
    void Reopen(const std::string& saved);
    // The statement was cancelled (or given up waiting for): no rows listed,
    // the note says so and its tool tip why.
    void NothingListed(const std::string& note, const std::string& why);
    // The row as listed: each cell's text, nothing for NULL.
    std::vector<std::optional<std::string>> RowValues(int nRow) const;

    CMODBC* m_pDB = nullptr;
    CRowModel m_model;  // declared before the view, which shows it
    CRowListView m_list;
    QLabel m_note;  // the listing's status
    QPushButton m_stop;
    QPushButton m_cancelSort;              // while a statement's rows are sorted
    std::shared_ptr<CListing> m_pListing;  // while rows are being read
    std::uint64_t m_nListing = 0;          // the number of the last listing started
    bool m_bStopped = false;               // the last listing was stopped before its end
    std::string m_strSelect;
    CTableName m_table;                            // the page's table
    std::string m_strListed;                       // the statement of the rows listed
    bool m_bListedTable = false;                   // the rows listed are the page's table itself
    std::vector<CODBCFieldInfo> m_aListedColumns;  // the columns of the rows listed
    int m_nSortColumn = -1;                        // the column sorted by, -1 for none
    bool m_bSortDescending = false;
    bool m_bSortWhenListed = false;  // a statement's rows are sorted when the listing ends
    bool m_bWidthsFitted = false;    // the columns were fitted to the first rows
    std::vector<bool> m_aUserWidth;  // for each column: the user has sized it
    bool m_bSizingColumns = false;   // the page sets widths (not the user)
    QString m_strNoteBeforeSort;     // the note (and its tool tip) a sort replaces meanwhile
    QString m_strTipBeforeSort;
    int m_nSortColumnBefore = -1;  // the sort shown before the one that runs
    bool m_bSortDescendingBefore = false;
    QSize m_applySize;  // client size of the Apply button
    QSize m_labelSize;  // client size of the "&Select:" label
};

}  // namespace kestrel
