#include "data/CRowStore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include <malloc.h>
#include <sys/mman.h>

namespace kestrel {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kFirstBlockBytes = std::size_t{64} << 10;
constexpr std::size_t kBlockBytes = std::size_t{4} << 20;  // a larger row gets a block of its own
constexpr std::size_t kIndexPageRows = std::size_t{1} << 16;
// After this much is let go, the heap gives back what it keeps (the index pages).
constexpr std::uint64_t kTrimBytes = std::uint64_t{64} << 20;

// Writes n as a variable-length number (7 bits a byte, low bits first); returns the bytes written.
std::size_t WriteLength(char* out, std::size_t n) {
    std::size_t i = 0;
    while (n >= 0x80) {
        out[i++] = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out[i++] = static_cast<char>(n);
    return i;
}

constexpr std::size_t kMaxLengthBytes = 10;

std::size_t ReadLength(const char*& p) {
    std::size_t n = 0;
    int shift = 0;
    while (true) {
        const auto byte = static_cast<unsigned char>(*p++);
        n |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return n;
        }
        shift += 7;
    }
}

// Large blocks are mapped on their own, aligned to huge pages and marked for
// them: a million rows then cost a few hundred page faults instead of tens of
// thousands, and a freed block's memory goes straight back to the system
// (from the heap it would stay with the process). nSize may grow; nMapped
// tells how the block goes.
char* AllocateBlock(std::size_t& nSize, std::size_t& nMapped) {
    if (nSize < kHugePage) {
        nMapped = 0;
        auto* p = static_cast<char*>(std::malloc(nSize));
        if (p == nullptr) {
            throw std::bad_alloc();
        }
        return p;
    }
    nSize = (nSize + kHugePage - 1) / kHugePage * kHugePage;
    // Room to cut an aligned block out of, and the rest given back.
    const std::size_t nWide = nSize + kHugePage;
    void* pWide =
        ::mmap(nullptr, nWide, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pWide == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* base = static_cast<char*>(pWide);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    char* p = base + ((kHugePage - address % kHugePage) % kHugePage);
    if (p > base) {
        ::munmap(base, static_cast<std::size_t>(p - base));
    }
    if (char* end = p + nSize; end < base + nWide) {
        ::munmap(end, static_cast<std::size_t>(base + nWide - end));
    }
    ::madvise(p, nSize, MADV_HUGEPAGE);
    nMapped = nSize;
    return p;
}

}  // namespace

void CRowStore::CFreeBlock::operator()(char* p) const noexcept {
    if (nMapped > 0) {
        ::munmap(p, nMapped);
    } else {
        std::free(p);
    }
}

void CRowStore::Clear() {
    const bool bLarge = GetMemoryBytes() > kTrimBytes;
    std::vector<CBlock>().swap(m_blocks);
    std::vector<std::unique_ptr<std::uint64_t[]>>().swap(m_index);
    m_nRows = 0;
    m_nCellsInRow = 0;
    m_nRowStart = 0;
    m_pNext = nullptr;
    m_pEnd = nullptr;
    m_nTextBytes = 0;
    if (bLarge) {
        ::malloc_trim(0);
    }
}

void CRowStore::SetColumnCount(int nColumns) {
    Clear();
    m_nColumns = std::max(nColumns, 0);
}

void CRowStore::Grow(std::size_t nBytes) {
    const std::size_t begun =
        m_blocks.empty()
            ? 0
            : static_cast<std::size_t>(m_pNext - m_blocks.back().pData.get()) - m_nRowStart;
    CBlock block;
    // The first block is small, so small tables stay small; later ones are large.
    block.nSize = std::max(begun + nBytes, m_blocks.empty() ? kFirstBlockBytes : kBlockBytes);
    std::size_t nMapped = 0;
    char* p = AllocateBlock(block.nSize, nMapped);
    block.pData = std::unique_ptr<char[], CFreeBlock>(p, CFreeBlock(nMapped));
    if (begun > 0) {
        std::memcpy(block.pData.get(), m_blocks.back().pData.get() + m_nRowStart, begun);
    }
    m_nRowStart = 0;
    m_pNext = block.pData.get() + begun;
    m_pEnd = block.pData.get() + block.nSize;
    m_blocks.push_back(std::move(block));
}

void CRowBatch::AddCell(std::string_view text) {
    char length[kMaxLengthBytes];
    const std::size_t nLength = WriteLength(length, text.size() + 1);
    m_bytes.insert(m_bytes.end(), length, length + nLength);
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_nTextBytes += text.size();
}

void CRowBatch::AddNullCell() {
    m_bytes.push_back(0);
}

void CRowStore::AppendRows(const CRowBatch& batch) {
    std::size_t start = 0;
    for (const std::uint32_t end : batch.m_rowEnds) {
        const std::size_t n = end - start;
        if (m_blocks.empty() || static_cast<std::size_t>(m_pEnd - m_pNext) < n) {
            Grow(n);
        }
        if (n > 0) {
            std::memcpy(m_pNext, batch.m_bytes.data() + start, n);
        }
        PushRowPosition((static_cast<std::uint64_t>(m_blocks.size() - 1) << 32) | m_nRowStart);
        m_pNext += n;
        m_nRowStart = static_cast<std::size_t>(m_pNext - m_blocks.back().pData.get());
        start = end;
    }
    m_nTextBytes += batch.m_nTextBytes;
}

void CRowStore::AddCell(std::string_view text) {
    PutCell(text.size() + 1, text);
}

void CRowStore::AddNullCell() {
    PutCell(0, {});
}

void CRowStore::PutCell(std::size_t nStoredLength, std::string_view text) {
    if (m_nCellsInRow >= m_nColumns) {
        return;  // more cells than columns: the row has them all
    }
    if (static_cast<std::size_t>(m_pEnd - m_pNext) < kMaxLengthBytes + text.size()) {
        Grow(kMaxLengthBytes + text.size());
    }
    m_pNext += WriteLength(m_pNext, nStoredLength);
    if (!text.empty()) {
        std::memcpy(m_pNext, text.data(), text.size());
        m_pNext += text.size();
    }
    m_nTextBytes += text.size();
    ++m_nCellsInRow;
}

void CRowStore::EndRow() {
    // A short row is completed with empty cells.
    while (m_nCellsInRow < m_nColumns) {
        AddCell({});
    }
    if (m_blocks.empty()) {
        Grow(0);  // a row without columns
    }
    PushRowPosition((static_cast<std::uint64_t>(m_blocks.size() - 1) << 32) | m_nRowStart);
    m_nRowStart = static_cast<std::size_t>(m_pNext - m_blocks.back().pData.get());
    m_nCellsInRow = 0;
}

void CRowStore::PushRowPosition(std::uint64_t position) {
    const std::size_t page = m_nRows / kIndexPageRows;
    if (page == m_index.size()) {
        m_index.emplace_back(new std::uint64_t[kIndexPageRows]);
    }
    m_index[page][m_nRows % kIndexPageRows] = position;
    ++m_nRows;
}

std::uint64_t CRowStore::RowPosition(std::size_t nRow) const {
    return m_index[nRow / kIndexPageRows][nRow % kIndexPageRows];
}

std::string_view CRowStore::GetCell(std::size_t nRow, int nColumn, bool* pNull) const {
    if (pNull != nullptr) {
        *pNull = false;
    }
    if (nRow >= m_nRows || nColumn < 0 || nColumn >= m_nColumns) {
        return {};
    }
    const std::uint64_t position = RowPosition(nRow);
    const char* p = m_blocks[position >> 32].pData.get() + (position & 0xFFFFFFFFu);
    for (int c = 0;; ++c) {
        const std::size_t stored = ReadLength(p);
        const std::size_t length = stored > 0 ? stored - 1 : 0;
        if (c == nColumn) {
            if (pNull != nullptr) {
                *pNull = stored == 0;
            }
            return {p, length};
        }
        p += length;
    }
}

void CRowStore::GetRowCells(std::size_t nRow, std::string_view* pCells, bool* pNulls) const {
    if (nRow >= m_nRows) {
        return;
    }
    const std::uint64_t position = RowPosition(nRow);
    const char* p = m_blocks[position >> 32].pData.get() + (position & 0xFFFFFFFFu);
    for (int c = 0; c < m_nColumns; ++c) {
        const std::size_t stored = ReadLength(p);
        const std::size_t length = stored > 0 ? stored - 1 : 0;
        pCells[c] = std::string_view(p, length);
        pNulls[c] = stored == 0;
        p += length;
    }
}

std::uint64_t CRowStore::GetMemoryBytes() const {
    std::uint64_t bytes = m_index.size() * kIndexPageRows * sizeof(std::uint64_t);
    for (const CBlock& block : m_blocks) {
        bytes += block.nSize;
    }
    return bytes;
}

}  // namespace kestrel
