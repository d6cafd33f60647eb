#pragma once
// The changes made to listed rows: those pending (typed, not saved yet), in
// the order they were made, so the last can be taken back, and those saved
// since the rows were listed (the data source holds them now, the store still
// the listed text). Rows are the row store's numbers, so the changes stay
// with their rows whatever order the rows show in. Qt-free.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrel {

class CRowEdits {
public:
    // A cell's value: its text, nothing for NULL.
    using Value = std::optional<std::string>;

    // A pending change of one cell to value; as is (the cell's value now,
    // saved or listed) drops the change instead. Taken back by Undo.
    void Set(std::size_t nRow, int nColumn, Value value, const Value& current);
    // The pending value of a cell, or nullptr when it has none.
    const Value* FindPending(std::size_t nRow, int nColumn) const;
    // The value saved to a cell since it was listed, or nullptr.
    const Value* FindSaved(std::size_t nRow, int nColumn) const;

    bool HasPending() const { return !m_pending.empty(); }
    // True when no cell shows other than listed (nothing pending or saved).
    bool IsEmpty() const { return m_pending.empty() && m_saved.empty(); }
    // True when a cell of the row shows other than listed.
    bool HasRowChanges(std::size_t nRow) const {
        return m_pending.count(nRow) != 0 || m_saved.count(nRow) != 0;
    }
    // The rows with a cell that shows other than listed.
    std::vector<std::size_t> GetChangedRows() const;
    bool IsRowPending(std::size_t nRow) const { return m_pending.count(nRow) != 0; }
    std::size_t GetPendingRowCount() const { return m_pending.size(); }
    // The rows with pending changes, in the order their first change was made.
    std::vector<std::size_t> GetPendingRows() const;
    // The pending changes of a row: column and value.
    const std::map<int, Value>& GetPendingRow(std::size_t nRow) const;

    // Takes back the last pending change; false when there is none. The
    // row and column it was in come back in *pRow, *pColumn.
    bool Undo(std::size_t* pRow = nullptr, int* pColumn = nullptr);
    // Drops every pending change.
    void Discard();
    // The pending changes of the rows given are in the data source now.
    void MarkSaved(const std::vector<std::size_t>& rows);
    // Forgets everything (the rows go).
    void Clear();

private:
    struct CStep {
        std::size_t nRow;
        int nColumn;
        bool bHad;       // the cell had a pending change before this one
        Value previous;  // ... which was this
    };

    std::unordered_map<std::size_t, std::map<int, Value>> m_pending;
    std::unordered_map<std::size_t, std::map<int, Value>> m_saved;
    std::vector<std::size_t> m_order;  // rows in the order first changed (may hold gone ones)
    std::vector<CStep> m_undo;
};

}  // namespace kestrel
