#pragma once
// The cell texts of a listing, kept compactly: rows are appended to large
// blocks of characters, each cell as its length (a variable-length number)
// followed by its bytes, and a paged index holds where each row starts. Nothing
// is ever moved once stored, so growing never copies what is there (no
// doubling peaks), and a million short rows cost little more than their text.
// A NULL cell is kept apart from an empty text (its length is stored as 0,
// every text's as its length + 1).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// Rows made away from the store (on the listing's worker thread) in the
// store's own format, handed over in one piece.
class CRowBatch {
public:
    void AddCell(std::string_view text);
    void AddNullCell();
    void EndRow() {
        m_rowEnds.push_back(static_cast<std::uint32_t>(m_bytes.size()));
        m_nTextAtRowStart = m_nTextBytes;
    }
    // Forgets the cells added since the last EndRow.
    void DropUnendedRow() {
        m_bytes.resize(m_rowEnds.empty() ? 0 : m_rowEnds.back());
        m_nTextBytes = m_nTextAtRowStart;
    }

    // Room for a batch of about this size, so that filling it does not regrow it.
    void Reserve(std::size_t nBytes, std::size_t nRows) {
        m_bytes.reserve(nBytes);
        m_rowEnds.reserve(nRows);
    }

    std::size_t GetRowCount() const { return m_rowEnds.size(); }
    // The bytes held (cells and lengths).
    std::size_t GetBytes() const { return m_bytes.size(); }
    std::uint64_t GetTextBytes() const { return m_nTextBytes; }

private:
    friend class CRowStore;
    std::vector<char> m_bytes;
    std::vector<std::uint32_t> m_rowEnds;  // where each row ends in m_bytes
    std::uint64_t m_nTextBytes = 0;
    std::uint64_t m_nTextAtRowStart = 0;
};

class CRowStore {
public:
    CRowStore() = default;
    CRowStore(const CRowStore&) = delete;
    CRowStore& operator=(const CRowStore&) = delete;

    // Forgets every row and gives their memory back; the column count stays.
    void Clear();
    void SetColumnCount(int nColumns);
    int GetColumnCount() const { return m_nColumns; }

    // Appending a row: one AddCell per column, in order, then EndRow.
    void AddCell(std::string_view text);
    void AddNullCell();
    void EndRow();
    // Appends the rows of a batch (each with one cell per column).
    void AppendRows(const CRowBatch& batch);

    std::size_t GetRowCount() const { return m_nRows; }
    // The text of a cell; empty for a row or column out of range (and for NULL,
    // which *pNull tells apart). Valid until the next Clear.
    std::string_view GetCell(std::size_t nRow, int nColumn, bool* pNull = nullptr) const;
    // Every cell of a row at once: pCells and pNulls hold a place for each column.
    void GetRowCells(std::size_t nRow, std::string_view* pCells, bool* pNulls) const;

    // The bytes of text stored (lengths and index not counted).
    std::uint64_t GetTextBytes() const { return m_nTextBytes; }
    // The memory held: blocks and index pages.
    std::uint64_t GetMemoryBytes() const;

private:
    // Blocks are large and page-aligned: the system may back them with huge
    // pages, so filling a million rows takes few page faults. Large ones are
    // mapped on their own, so that their memory goes back to the system the
    // moment the rows go (nMapped: their size; 0 for a small block of the heap).
    struct CFreeBlock {
        CFreeBlock() noexcept : nMapped(0) {}
        explicit CFreeBlock(std::size_t n) noexcept : nMapped(n) {}
        void operator()(char* p) const noexcept;
        std::size_t nMapped;
    };
    struct CBlock {
        std::unique_ptr<char[], CFreeBlock> pData;
        std::size_t nSize = 0;
    };

    // Where a row starts: block number in the high 32 bits, offset in the low.
    std::uint64_t RowPosition(std::size_t nRow) const;
    void PushRowPosition(std::uint64_t position);
    // Appends one cell: its stored length (0 for NULL) and its bytes.
    void PutCell(std::size_t nStoredLength, std::string_view text);
    // Makes room for nBytes more in the row being built: a new block, to which
    // the row begun so far moves.
    void Grow(std::size_t nBytes);

    int m_nColumns = 0;
    int m_nCellsInRow = 0;
    std::size_t m_nRowStart = 0;  // offset of the row being built in the last block
    char* m_pNext = nullptr;      // where the next byte goes in the last block
    char* m_pEnd = nullptr;       // the end of the last block
    std::vector<CBlock> m_blocks;
    std::vector<std::unique_ptr<std::uint64_t[]>> m_index;  // pages of row positions
    std::size_t m_nRows = 0;
    std::uint64_t m_nTextBytes = 0;
};

}  // namespace kestrel
