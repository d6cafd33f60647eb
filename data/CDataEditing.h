#pragma once
// Changing values where the Data page lists them. It decides which columns
// of a listing can change, and says why none can when that is so (no column
// tells the rows apart, rows of a statement that are not one table's, a
// data source open read-only). It keeps the pending changes (CRowModel's
// CRowEdits), saves them in one transaction through the row writer — each
// UPDATE names its row by what tells it apart and by the listed values of the
// columns it changes, so a change made meanwhile by someone else is never
// overwritten unseen — discards them, takes the last one back, sets NULL,
// and reads a value from a file or writes it to one. Before the rows go
// with changes pending, it asks: Save, Discard or Cancel. It deletes the
// highlighted rows the same way, each named by what tells it apart.

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "data/CRowEdits.h"
#include "data/CRowWriter.h"
#include "db/COpenTable.h"
#include "db/CTableName.h"
#include "framework/odbc/CODBCFieldInfo.h"

class QWidget;

namespace kestrel {

class CMODBC;
class CRowIdentity;
class CRowListView;
class CRowModel;

class CDataEditing : public QObject {
    Q_OBJECT

public:
    CDataEditing(CRowModel& model, CRowListView& list, QWidget* pOwner);

    // A new listing of pDB: the page's table (as the view opened it, for its
    // columns' types and indices), the columns listed, whether the rows are
    // the table itself, and whether the data source is read-only.
    void SetListing(CMODBC* pDB, const COpenTable& table,
                    const std::vector<CODBCFieldInfo>& columns, bool bListedTable, bool bReadOnly);
    // Nothing is listed any more.
    void Forget();

    // Why the rows cannot change (empty: they can).
    const std::string& GetReadOnlyReason() const { return m_strReadOnly; }
    bool HasPending() const;
    std::size_t GetPendingRowCount() const;

    // Saves every pending change in one transaction; true when they are saved
    // (or there were none). Nothing is written when any row fails: its
    // changes stay pending and the message says which row and why.
    bool Save();
    void Discard();
    // Takes back the last pending change; false when there is none.
    bool Undo();
    // Sets the highlighted cells (the current one's column) to NULL.
    void SetCurrentToNull();
    // The current cell's value to a file, or from one (binary values as bytes).
    void SaveValueToFile();
    void LoadValueFromFile();
    // Delete record: the rows shown at these places, each by what tells it
    // apart, in one transaction after one question (and a second when more
    // rows would go than were highlighted). True when the rows are to be
    // listed again (something was done, or the table changed meanwhile).
    bool DeleteRows(const std::vector<int>& selected);
    // Changes of one row, as the record dialog makes them (nothing: NULL).
    void SetRowValues(int nRow, const std::vector<std::optional<std::string>>& values);

    // Before the rows go (what: "choosing another table" ...): with changes
    // pending, asks Save, Discard or Cancel. True when the page may go on
    // (saved or discarded); false to stay as it is.
    bool ConfirmLeaving(const std::string& what);
    // The user asked to edit a cell that cannot change: says why.
    void RefuseEdit(int nColumn);
    // True when the column's cells can change; else says why (RefuseEdit).
    bool AllowEdit(int nColumn);

signals:
    // Pending changes came, went or were saved (the page's note and commands follow).
    void changed();
    // Rows were saved: how many.
    void saved(std::size_t nRows);

private:
    // The changes of the pending rows as the row writer takes them; false
    // (said) when a row cannot be told apart.
    bool MakeChanges(const CRowIdentity& identity, const std::vector<std::size_t>& rows,
                     std::vector<CRowWriter::CRowChange>& changes);
    // Says why an update did not go through; the changes stay pending.
    void ExplainFailure(const CRowWriter::CUpdated& updated, const CRowWriter::CRowChange& change,
                        std::size_t nStoreRow);
    // A row as the user sees it in messages: its place in the list and what
    // tells it apart ("row 5 (id = 3)").
    std::string RowName(std::size_t nStoreRow, const CRowCondition& identity) const;
    // The row's values as the data source holds them, as far as is known.
    std::vector<std::optional<std::string>> CurrentValues(std::size_t nStoreRow) const;
    bool IsBinaryColumn(int nColumn) const;

    CRowModel& m_model;
    CRowListView& m_list;
    QWidget* m_pOwner;
    CMODBC* m_pDB = nullptr;
    CTableName m_table;
    std::vector<CODBCFieldInfo> m_columns;
    bool m_bListedTable = false;
    std::vector<bool> m_changeable;  // columns whose values can change (binary ones from files)
    std::string m_strReadOnly;
};

}  // namespace kestrel
