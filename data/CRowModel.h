#pragma once
// The Data page's rows as a table model: one column per result column, headed
// by its name, one row per result row, every cell text. Rows are appended to a
// compact store and shown to the view in batches (Commit), so listing a large
// result costs one notification per batch, not one per cell. A NULL shows as a
// greyed "NULL" (never stored as that text). The rows listed can be sorted by
// a column: a permutation of row numbers (4 bytes a row), the texts stay put.

#include <sql.h>

#include <QAbstractTableModel>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/CRowStore.h"

namespace kestrel {

class CRowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // A listed column: its name and SQL type as the driver described it.
    struct CColumn {
        std::string strName;
        SQLSMALLINT nSQLType = SQL_UNKNOWN_TYPE;
    };

    explicit CRowModel(QObject* pParent = nullptr);

    // Removes every column and row.
    void Reset();
    // Removes every row; the columns stay.
    void DeleteAllRows();
    // Sets the columns of an empty list (any rows go).
    void SetColumns(std::vector<CColumn> columns);
    const std::vector<CColumn>& GetColumns() const { return m_columns; }

    // Appending rows: AddCell for each column, then EndRow. They show in the
    // view once committed.
    void AddCell(std::string_view text) { m_store.AddCell(text); }
    void AddNullCell() { m_store.AddNullCell(); }
    void EndRow() { m_store.EndRow(); }
    void Commit();
    // Appends a batch of rows and shows them.
    void AppendRows(const CRowBatch& batch) {
        m_store.AppendRows(batch);
        Commit();
    }

    int GetRowCount() const { return m_nShownRows; }
    // A cell's text as stored (NULL as empty); empty out of range. Rows are
    // numbered as shown (sorted, when they are).
    std::string GetCellText(int nRow, int nColumn) const;
    std::string_view GetCellView(int nRow, int nColumn, bool* pNull = nullptr) const;
    bool IsCellNull(int nRow, int nColumn) const;
    const CRowStore& GetStore() const { return m_store; }

    // Shows the rows sorted by a column: numbers by value, texts by the
    // locale's letters (case ignored first), NULL before everything (after,
    // descending); equal values keep their listing order. The selection goes.
    void SortRows(int nColumn, bool bDescending);
    // The listing's own order again.
    void UnsortRows();
    bool IsSorted() const { return !m_order.empty(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The stored row shown at row nRow.
    std::size_t StoreRow(int nRow) const {
        return m_order.empty() ? static_cast<std::size_t>(nRow)
                               : m_order[static_cast<std::size_t>(nRow)];
    }

    std::vector<CColumn> m_columns;
    CRowStore m_store;
    int m_nShownRows = 0;                // rows the view knows of
    std::vector<std::uint32_t> m_order;  // the stored row of each shown row; empty: listing order
};

}  // namespace kestrel
