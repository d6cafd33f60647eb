#pragma once
// The "Data" page (form 135): the rows of the chosen table or of the user's own
// SELECT; adds a row through the record dialog and deletes the highlighted rows.
//
// The rows live in a compact table model shown by a table view (in place of
// control 1030), so large tables list quickly and in bounded memory. They are
// read in the background and shown as they arrive (CDataListing).
//
// A click on a heading sorts by that column (again: the other way): the
// page's table is listed again with ORDER BY, so the data source sorts (NULL
// first ascending, last descending, on every engine); the rows of the user's
// own statement are sorted where they are, on a thread of their own
// (CRowsArranging). The filter line under the headings narrows the rows the
// same two ways (the table listed again with WHERE, a statement's rows
// filtered where they are; RowFilter says what a box's text means, CFilterLine
// keeps the boxes to it), together with the sort. What is listed, sorted and
// filtered, and the statements that follow, are CListingChoice's. Find
// (Ctrl+F, F3) searches the rows listed (CFindBar). The rows can be copied
// (Ctrl+C, with headings Ctrl+Shift+C) and exported to a CSV file
// (CCsvWriter); the Delete key deletes the highlighted rows as Delete does
// (CRowWriter). The rows' keys and context menu are CRowListActions'.

#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <memory>
#include <string>
#include <vector>

#include "data/CDataEditing.h"
#include "data/CDataListing.h"
#include "data/CFilterLine.h"
#include "data/CFindBar.h"
#include "data/CListingChoice.h"
#include "data/CRowListView.h"
#include "data/CRowModel.h"
#include "data/CRowsArranging.h"
#include "data/CRowsExport.h"
#include "db/COpenTable.h"
#include "db/CTableName.h"
#include "framework/odbc/CODBCFieldInfo.h"
#include "framework/ui/CFormWindow.h"

namespace kestrel {

class CMODBC;
class CRowFilter;
class CRowListActions;

class CDataPage : public CFormWindow {
    Q_OBJECT

public:
    // How long an export runs before its progress shows, and what runs after
    // each update of the progress (CRowsExport). Returns the previous policy.
    using CExportPolicy = CRowsExport::CPolicy;
    static CExportPolicy SetExportPolicy(CExportPolicy policy) {
        return CRowsExport::SetPolicy(std::move(policy));
    }

    CDataPage();
    ~CDataPage() override;

    // The chosen table as it was opened: it becomes the page's table, its rows
    // are listed (from its recordset's current row on) in the background, and
    // the box shows "SELECT * FROM <table>". pDB is where the page's commands go.
    // Whoever calls it has asked about pending changes (ConfirmLeavingChanges).
    void Refresh(CMODBC* pDB, const COpenTable& table);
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
    bool IsListing() const { return m_listing.IsListing(); }
    // True while the rows listed are being sorted or filtered where they are
    // (they show as they were until then).
    bool IsSorting() const { return m_model.IsSorting(); }
    // Cancel of a sort or filter that runs: the rows stay as they were.
    void OnCancelSort();

    // Apply: runs the box's statement (or the page's table) and lists it.
    // The box's text is the user's own statement; a name of the table list or
    // a typed table name lists that table.
    void OnApply();
    // Add...: the record dialog, then the list is reloaded.
    void OnAddRecord();
    // Edit... (and Enter on a row): the record dialog with the row's values;
    // OK changes the row as editing in place does, and saves it.
    void OnEditRecord();
    // Save: every pending change, in one transaction; true when saved (or none).
    bool OnSaveChanges();
    // Discard: the pending changes go.
    void OnDiscardChanges();
    // Undo: the last pending change is taken back.
    void OnUndoChange();
    // Before the rows go (what the user is about to do, "choosing another
    // table"): with changes pending, asks Save, Discard or Cancel. False: stay.
    bool ConfirmLeavingChanges(const std::string& what);
    bool HasPendingChanges() const { return m_editing.HasPending(); }
    const CDataEditing& GetEditing() const { return m_editing; }
    CDataEditing& GetEditing() { return m_editing; }
    // Delete: deletes the highlighted rows after confirmation, in one transaction.
    void OnDeleteRecord();
    // The list's selection changed.
    void OnItemChangedList();
    // A click on heading nColumn: sorted by it, ascending; again, descending.
    void OnSortColumn(int nColumn);
    // Lists again what is listed (its sort and filter kept).
    void OnRefresh();
    // The filter line's texts are applied (after a pause in typing; bAtOnce:
    // Enter or Escape in a box). A text that cannot be a filter is said (a
    // message box too when bAtOnce) and nothing is sent. The page's table is
    // listed again with the boxes' WHERE (its sort kept), after asking about
    // pending changes; a statement's rows are filtered where they are.
    void OnFilterEdited(bool bAtOnce);
    // The filter's texts, one a column, and what they say (nullptr: no filter).
    const std::vector<std::string>& GetFilterTexts() const { return m_choice.GetFilterTexts(); }
    const std::shared_ptr<const CRowFilter>& GetFilter() const { return m_choice.GetFilter(); }
    // Find... (Ctrl+F): the find bar, its box focused; Find next (F3) and
    // previous (Shift+F3).
    void OnFind();
    void OnFindNext(bool bForward);
    // Filter this column (Ctrl+Shift+F in the rows): the focus goes to the
    // current column's box (Down in it goes back).
    void OnFilterColumn();
    CFindBar& GetFindBar() { return m_findBar; }
    // Export rows...: the rows listed (or the highlighted ones) to a CSV file
    // chosen in a save dialog.
    void OnExportRows();
    // Writes rows (the rows shown, all when none are given) to a CSV file
    // (CCsvWriter), with progress and Cancel for a long export; a failure is
    // said with the system's reason. True when written.
    bool ExportRows(const std::string& strPath, const std::vector<int>* pRows);
    // The column the rows are sorted by (-1: none) and whether descending.
    int GetSortColumn() const { return m_choice.GetSortColumn(); }
    bool IsSortDescending() const { return m_choice.IsSortDescending(); }
    // The statement of the rows listed, its parameters (the filter's values),
    // and whether they are the page's table.
    const std::string& GetListedStatement() const { return m_choice.GetStatement(); }
    const std::vector<CSqlParam>& GetListedParams() const { return m_choice.GetParams(); }
    bool IsListedTable() const { return m_choice.IsTable(); }
    const CTableName& GetTable() const { return m_choice.GetTable(); }

    CRowListView& GetRowList() { return m_list; }
    const CRowListView& GetRowList() const { return m_list; }
    const CRowModel& GetRowModel() const { return m_model; }
    const CDataListing& GetListing() const { return m_listing; }
    // True when the last listing was stopped before its end.
    bool WasListingStopped() const { return m_listing.WasStopped(); }
    // The note the page shows when the listing was stopped (empty otherwise).
    std::string GetListingNote() const;
    // What the page says of the listing ("Listing... 100 rows", "2 rows").
    std::string GetListingStatus() const { return m_listing.GetStatus(); }
    // The whole note: that, and what follows it ("2 rows — filtered, 1 changed").
    std::string GetNote() const;

    void AddCommandState(CCommandState& state) const override;
    void UpdateCommands(const CCommandState& state) override;

signals:
    // A listing ended (its last row, Stop, a failure or the memory budget),
    // and a statement's rows sorted if they were to be.
    void listingEnded();
    // A sort or filter of a statement's rows ended (done, or not for want of memory).
    void sortEnded();

protected:
    bool OnInitDialog() override;
    void OnSize(int cx, int cy) override;
    // Stop or Cancel shown or hidden: the note gives up or takes their place.
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    // Lists what was opened; bPageTable: the rows are the page's table itself.
    void List(const COpenTable& opened, const std::string& statement, bool bPageTable,
              std::vector<CSqlParam> params);
    // What the page does when its listing has ended.
    void OnListingEnded();
    // Lets the rows go (with bColumnsToo, the columns as well), and the
    // memory the view kept for them.
    void ForgetRows(bool bColumnsToo);
    // After the list was emptied: no stopped-listing note, commands for no selection.
    void ListEmptied();
    // The box shows the statement of the rows listed.
    void ShowSelect(const std::string& statement);
    // Opens a statement and lists it; when the data source refuses it, what
    // was listed before is opened and listed again (false).
    bool OpenAndList(const std::string& statement, bool bPageTable,
                     std::vector<CSqlParam> params = {});
    // The page's table listed again with the sort and filter chosen, the box
    // showing its statement; false when the data source refused it (said).
    bool ListTableArranged();
    // The statement was cancelled (or given up waiting for): no rows listed,
    // the note says so and its tool tip why.
    void NothingListed(const std::string& note, const std::string& why);
    COpenTable Reopen(const std::string& saved, const std::vector<CSqlParam>& params);
    // The sort and the filter go (the boxes emptied).
    void ForgetArrangement();
    // The note's end: the filter, a refused filter text, the pending changes.
    void UpdateNoteSuffix();
    // The pending changes in the note and the row header.
    void OnEditsChanged();

    CMODBC* m_pDB = nullptr;
    CRowModel m_model;  // declared before the view, which shows it
    CRowListView m_list;
    QLabel m_note;  // the listing's status
    QPushButton m_stop;
    QPushButton m_cancelSort;  // while a statement's rows are sorted
    CDataListing m_listing;
    CDataEditing m_editing;
    CFindBar m_findBar;
    QPushButton m_save;        // Save the pending changes
    QPushButton m_discard;     // ... or let them go
    COpenTable m_tableOpened;  // the page's table as the view opened it
    std::string m_strSelect;
    CListingChoice m_choice;  // what is listed, sorted and filtered
    CFilterLine m_filterLine;
    CRowsArranging m_arranging;
    std::unique_ptr<CRowListActions> m_pActions;
    QSize m_applySize;  // client size of the Apply button
    QSize m_labelSize;  // client size of the "&Select:" label
};

}  // namespace kestrel
