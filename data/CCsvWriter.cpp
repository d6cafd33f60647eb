/*
 * Writes the headings and the chosen rows and columns as comma-separated lines ending in CRLF. A
 * cell's pending edit goes before its saved edit, and that before the store's value; AppendField
 * then converts and quotes it. The output goes through m_file, opened first and committed only
 * after every write succeeded.
 */
#include "data/CCsvWriter.h"

#include <vector>

#include <memory>

#include <algorithm>

#include "data/CRowEdits.h"
#include "data/CRowStore.h"

namespace kestrel {

// A null adds nothing and an empty text adds "", so the two stay distinct in the file.
void CCsvWriter::AppendField(std::string& line, std::string_view text, bool bNull) const {
    if (bNull) {
        return;
    }
    std::string converted;
    if (m_toUtf8) {
        converted = m_toUtf8(text);
        // The view now points into converted, so the quoting test and the loop see the converted
        // text.
        text = converted;
    }
    const bool bQuote = text.empty() || text.find_first_of(",\"\n\r") != std::string_view::npos;
    if (!bQuote) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        line += c;
        if (c == '"') {
            line += '"';
        }
    }
    line += '"';
}

bool CCsvWriter::Write(const std::vector<std::string>& headings, const CRowStore& store,
                       const std::vector<std::uint32_t>& rows, const std::vector<int>& columns,
                       const CRowEdits* pEdits) {
    m_nRows = 0;
    // The callback ignores the file's own figure and passes on the row count; without m_progress
    // it answers true.
    m_file.SetProgress([this](std::uint64_t) { return !m_progress || m_progress(m_nRows); });
    if (!m_file.Open()) {
        return false;
    }
    std::string line;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        AppendField(line, headings[i], false);
    }
    line += "\r\n";
    if (!m_file.Write(line)) {
        return false;
    }
    // Each row's cells read once (a cell read alone walks its row from the start).
    const std::size_t nStoreColumns = static_cast<std::size_t>(std::max(store.GetColumnCount(), 1));
    std::vector<std::string_view> cells(nStoreColumns);
    // An array, because std::vector<bool> cannot supply a bool pointer.
    std::unique_ptr<bool[]> nulls(new bool[nStoreColumns]);
    for (const std::uint32_t nRow : rows) {
        line.clear();
        store.GetRowCells(nRow, cells.data(), nulls.get());
        // Asked once per row, so unchanged rows skip the lookups for each cell.
        const bool bChanges = pEdits != nullptr && pEdits->HasRowChanges(nRow);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                line += ',';
            }
            const CRowEdits::Value* pChanged = nullptr;
            if (bChanges) {
                pChanged = pEdits->FindPending(nRow, columns[i]);
                if (pChanged == nullptr) {
                    pChanged = pEdits->FindSaved(nRow, columns[i]);
                }
            }
            if (pChanged != nullptr) {
                AppendField(
                    line, pChanged->has_value() ? std::string_view(**pChanged) : std::string_view(),
                    !pChanged->has_value());
                continue;
            }
            const auto nColumn = static_cast<std::size_t>(columns[i]);
            // A negative column becomes a huge value in the cast and fails this test as well;
            // without an edit such cells are written as "".
            if (nColumn < static_cast<std::size_t>(store.GetColumnCount())) {
                AppendField(line, cells[nColumn], nulls[nColumn]);
            } else {
                AppendField(line, {}, false);
            }
        }
        line += "\r\n";
        // Counted before the write, so progress reported during it includes this row.
        ++m_nRows;
        if (!m_file.Write(line)) {
            return false;
        }
    }
    return m_file.Commit();
}

}  // namespace kestrel
