#pragma once
// The Data page's rows as a table model: one column per result column, headed
// by its name, one row per result row, every cell text. Rows are appended to a
// compact store and shown to the view in batches (Commit), so listing a large
// result costs one notification per batch, not one per cell. A NULL shows as a
// "NULL" in italics (never stored as that text; CRowListView draws it). The
// rows listed can be filtered (CRowFilter) and sorted by a column: the stored
// rows shown, in their order (4 bytes a row), the texts stay put, made on a
// thread of its own (CArrangeRun) so that the window keeps answering while a
// million rows are filtered or sorted. The longest texts of each column are
// noted as rows come (CLongestTexts), so that widths can be fitted to them
// cheaply. Find searches the cells shown in the store itself.

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/CArrangeRun.h"
#include "data/CLongestTexts.h"
#include "data/CRowEdits.h"
#include "data/CRowStore.h"

namespace kestrel {

class CRowFilter;
class CTextFinder;

class CRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // A listed column: its name and SQL type as the driver described it.
    using CColumn = CRowColumn;
    // Which of the rows listed show, and in which order: those that pass the
    // filter (every row without one), in the listing's order or sorted by a
    // column (-1: none).
    using CArrangement = CRowArrangement;

    explicit CRowModel(QObject* pParent = nullptr);
    ~CRowModel() override;

    // Removes every column and row.
    void Reset();
    // Removes every row; the columns stay.
    void DeleteAllRows();
    // Sets the columns of an empty list (any rows go).
    void SetColumns(std::vector<CColumn> columns);
    const std::vector<CColumn>& GetColumns() const { return m_columns; }

    // Appending rows: AddCell for each column, then EndRow. They show in the
    // view once committed. Whatever changes the rows cancels a sort that runs.
    void AddCell(std::string_view text);
    void AddNullCell();
    void EndRow();
    void Commit();
    // Appends a batch of rows. The first rows show at once; later ones are
    // shown together at most every kCommitInterval (or at Commit), so that a
    // fast listing costs the view a few updates a second, not one a batch.
    void AppendRows(const CRowBatch& batch);
    static constexpr int kCommitIntervalMs = 250;

    // The rows shown (those the filter lets through).
    int GetRowCount() const { return m_nShownRows; }
    // The rows listed, shown or not.
    std::size_t GetListedRowCount() const { return m_nListedRows; }
    // A cell's text as stored (NULL as empty); empty out of range. Rows are
    // numbered as shown (filtered and sorted, when they are).
    std::string GetCellText(int nRow, int nColumn) const;
    std::string_view GetCellView(int nRow, int nColumn, bool* pNull = nullptr) const;
    bool IsCellNull(int nRow, int nColumn) const;
    const CRowStore& GetStore() const { return m_store; }
    // The stored row shown at row nRow (its number in GetStore()).
    std::size_t GetStoreRow(int nRow) const { return StoreRow(nRow); }

    // Shows the rows that pass the filter, sorted by a column: numbers by
    // value, texts by the locale's letters (case ignored first), NULL before
    // everything (after, descending); equal values keep their listing order.
    // The selection goes. On the window's thread.
    void ArrangeRows(CArrangement arrangement);
    // The same, made on a thread of its own while the rows show as they are;
    // done runs on the window's thread once they show so (true), or when
    // they could not be arranged (false: no memory for it). One started while
    // another runs takes its place; a cancelled one calls nothing.
    void StartArrange(CArrangement arrangement, std::function<void(bool bDone)> done);
    // How the rows show now (not what a run that has not ended will show).
    const CArrangement& GetArrangement() const { return m_arrangement; }
    // The filter kept, sorted by a column (ArrangeRows, StartArrange).
    void SortRows(int nColumn, bool bDescending);
    void StartSort(int nColumn, bool bDescending, std::function<void(bool bSorted)> done);
    // True while rows are being filtered or sorted on their thread.
    bool IsSorting() const { return m_pRun != nullptr; }
    // Cancels the filter or sort that runs and waits for its thread (it ends at once).
    void CancelSort();
    bool IsSorted() const { return m_arrangement.nSortColumn >= 0; }
    bool IsFiltered() const { return m_arrangement.pFilter != nullptr; }

    // Find: the first cell from nFrom on toward nTo (nTo itself not; backward
    // when nTo < nFrom) whose shown text holds the finder's text, or -1.
    // Cells are numbered row by row as shown: nRow * columns.size() + the
    // column's place in columns. NULL holds no text.
    std::int64_t FindCell(const CTextFinder& finder, const std::vector<int>& columns,
                          std::int64_t nFrom, std::int64_t nTo) const;

    // The longest texts (in bytes) of a column among the rows so far: a few
    // candidates for the widest, to measure instead of every row.
    std::vector<std::string_view> GetLongestTexts(int nColumn) const;
    // What a cell shows of a text: at most 16 KiB, line breaks and tabs as blanks.
    static QString DisplayText(std::string_view text);

    // Changing values in place. The columns that can be changed (none: the
    // rows are read-only); a pending change shows in its cell at once, and
    // Set/Undo/Discard say so (editsChanged). Every change of the rows forgets
    // the changes too (the page asks before it lists again).
    void SetEditableColumns(std::vector<bool> columns);
    bool IsColumnEditable(int nColumn) const;
    // A cell's value as it shows: pending, else saved, else listed (nothing: NULL).
    CRowEdits::Value GetShownValue(int nRow, int nColumn) const;
    // A cell's value as the data source holds it, as far as Kestrel knows:
    // saved since listed, else listed.
    CRowEdits::Value GetCurrentValue(int nRow, int nColumn) const;
    // A stored row's cells as they show (the export's rows), and as the data
    // source holds them as far as Kestrel knows (shown or not).
    CRowEdits::Value GetShownStoredValue(std::size_t nStoreRow, int nColumn) const;
    CRowEdits::Value GetCurrentStoredValue(std::size_t nStoreRow, int nColumn) const;
    // Changes a cell (nothing: NULL), also one the user cannot edit in place
    // (a binary value loaded from a file); false out of range.
    bool SetCellValue(int nRow, int nColumn, CRowEdits::Value value);
    const CRowEdits& GetEdits() const { return m_edits; }
    // Takes back the last pending change; its cell (as shown) in *pRow, *pColumn.
    bool UndoEdit(int* pRow = nullptr, int* pColumn = nullptr);
    void DiscardEdits();
    // The pending changes of these stored rows are in the data source now.
    void EditsSaved(const std::vector<std::size_t>& rows);
    // The shown row of a stored row (-1 when it shows nowhere).
    int ShownRowOf(std::size_t nStoreRow) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // Pending changes were made, taken back, discarded or saved.
    void editsChanged();
    // The stored rows are about to go (Reset, DeleteAllRows, SetColumns):
    // whoever reads them by their stored numbers stops.
    void rowsForgotten();

private:
    // Shows the rows an arrangement made of the first nArranged rows listed
    // (those listed since follow, if they pass the filter).
    void ApplyOrder(CArrangement arrangement, std::vector<std::uint32_t> order,
                    std::size_t nArranged);
    // The values shown of the rows whose cells show other than listed, for a filter.
    std::shared_ptr<const CChangedValues> ChangedValues() const;
    void ForgetArrangement();
    // Whether a stored row passes the filter, as it shows.
    bool PassesFilter(const CRowFilter& filter, std::size_t nStoreRow) const;
    void ForgetEdits();
    // A changed cell and its row's mark show again.
    void EmitCellChanged(int nRow, int nColumn);

    // The stored row shown at row nRow.
    std::size_t StoreRow(int nRow) const {
        return m_bOrdered ? m_order[static_cast<std::size_t>(nRow)]
                          : static_cast<std::size_t>(nRow);
    }

    std::vector<CColumn> m_columns;
    CRowStore m_store;
    QTimer m_commitTimer;                // shows the rows appended since the last commit
    QElapsedTimer m_sinceCommit;         // since the view was last told of new rows
    int m_nShownRows = 0;                // rows the view shows
    std::size_t m_nListedRows = 0;       // stored rows the view was told of, shown or not
    CArrangement m_arrangement;          // how they show
    bool m_bOrdered = false;             // m_order says which stored rows show
    std::vector<std::uint32_t> m_order;  // the stored row of each shown row (when m_bOrdered)
    CRowEdits m_edits;
    std::vector<bool> m_editableColumns;
    std::shared_ptr<CArrangeRun> m_pRun;  // the filter or sort that runs
    CLongestTexts m_longest;
};

}  // namespace kestrel
