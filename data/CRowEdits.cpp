#include "data/CRowEdits.h"

#include <unordered_set>

#include <algorithm>

namespace kestrel {

void CRowEdits::Set(std::size_t nRow, int nColumn, Value value, const Value& current) {
    auto row = m_pending.find(nRow);
    CStep step{nRow, nColumn, false, std::nullopt};
    if (row != m_pending.end()) {
        if (const auto cell = row->second.find(nColumn); cell != row->second.end()) {
            step.bHad = true;
            step.previous = cell->second;
        }
    }
    if (value == current) {
        if (!step.bHad) {
            return;  // nothing changes
        }
        row->second.erase(nColumn);
        if (row->second.empty()) {
            m_pending.erase(row);
        }
    } else {
        if (row == m_pending.end()) {
            row = m_pending.emplace(nRow, std::map<int, Value>()).first;
            m_order.push_back(nRow);
        }
        row->second[nColumn] = std::move(value);
    }
    m_undo.push_back(std::move(step));
}

namespace {

// A cell's value among the rows' values, or nullptr.
const CRowEdits::Value* FindCell(
    const std::unordered_map<std::size_t, std::map<int, CRowEdits::Value>>& rows, std::size_t nRow,
    int nColumn) {
    const auto row = rows.find(nRow);
    if (row == rows.end()) {
        return nullptr;
    }
    const auto cell = row->second.find(nColumn);
    return cell != row->second.end() ? &cell->second : nullptr;
}

}  // namespace

const CRowEdits::Value* CRowEdits::FindPending(std::size_t nRow, int nColumn) const {
    return FindCell(m_pending, nRow, nColumn);
}

const CRowEdits::Value* CRowEdits::FindSaved(std::size_t nRow, int nColumn) const {
    return FindCell(m_saved, nRow, nColumn);
}

std::vector<std::size_t> CRowEdits::GetChangedRows() const {
    std::vector<std::size_t> rows;
    for (const auto& [nRow, cells] : m_pending) {
        rows.push_back(nRow);
    }
    for (const auto& [nRow, cells] : m_saved) {
        if (m_pending.count(nRow) == 0) {
            rows.push_back(nRow);
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<std::size_t> CRowEdits::GetPendingRows() const {
    std::vector<std::size_t> rows;
    std::unordered_set<std::size_t> seen;
    for (const std::size_t nRow : m_order) {
        if (m_pending.count(nRow) != 0 && seen.insert(nRow).second) {
            rows.push_back(nRow);
        }
    }
    return rows;
}

const std::map<int, CRowEdits::Value>& CRowEdits::GetPendingRow(std::size_t nRow) const {
    static const std::map<int, Value> s_none;
    const auto row = m_pending.find(nRow);
    return row != m_pending.end() ? row->second : s_none;
}

bool CRowEdits::Undo(std::size_t* pRow, int* pColumn) {
    if (m_undo.empty()) {
        return false;
    }
    CStep step = std::move(m_undo.back());
    m_undo.pop_back();
    if (step.bHad) {
        auto& row = m_pending[step.nRow];
        if (row.empty()) {
            m_order.push_back(step.nRow);
        }
        row[step.nColumn] = std::move(step.previous);
    } else if (const auto row = m_pending.find(step.nRow); row != m_pending.end()) {
        row->second.erase(step.nColumn);
        if (row->second.empty()) {
            m_pending.erase(row);
        }
    }
    if (pRow != nullptr) {
        *pRow = step.nRow;
    }
    if (pColumn != nullptr) {
        *pColumn = step.nColumn;
    }
    return true;
}

void CRowEdits::Discard() {
    m_pending.clear();
    m_order.clear();
    m_undo.clear();
}

void CRowEdits::MarkSaved(const std::vector<std::size_t>& rows) {
    for (const std::size_t nRow : rows) {
        const auto row = m_pending.find(nRow);
        if (row == m_pending.end()) {
            continue;
        }
        for (auto& [nColumn, value] : row->second) {
            m_saved[nRow][nColumn] = std::move(value);
        }
        m_pending.erase(row);
    }
    // What was saved cannot be taken back by Undo.
    m_undo.erase(std::remove_if(m_undo.begin(), m_undo.end(),
                                [this](const CStep& step) { return !IsRowPending(step.nRow); }),
                 m_undo.end());
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(),
                                 [this](std::size_t nRow) { return !IsRowPending(nRow); }),
                  m_order.end());
}

void CRowEdits::Clear() {
    Discard();
    m_saved.clear();
}

}  // namespace kestrel
