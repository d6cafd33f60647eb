#pragma once
// The SQL page's history: every statement run, with when it ran, how long it
// took, the data source and the outcome, kept across runs in one file that
// only its user can read (mode 0600), written whole or not at all
// (CAtomicFile). The newest entries are kept beyond a number. Qt-free.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct CSqlHistoryEntry {
    std::int64_t nTime = 0;    // when it ran: seconds since 1970 (UTC)
    std::int64_t nMicros = 0;  // how long it took
    std::string strSource;     // the data source's name
    std::string strOutcome;    // "3 rows affected", "12 rows", the driver's message
    bool bFailed = false;
    std::string strStatement;
};

class CSqlHistory {
public:
    static constexpr std::size_t kMaxEntries = 2000;
    // A longer statement is kept cut at this many bytes (its history entry
    // reopens what it kept).
    static constexpr std::size_t kMaxStatementBytes = std::size_t{64} << 10;

    explicit CSqlHistory(std::string strPath = {});

    const std::string& GetPath() const { return m_strPath; }
    // Reads the file; a missing file is an empty history. False (GetError
    // says why) when it cannot be read; the entries are then none.
    bool Load();
    // Writes every entry to the file, replacing it whole; false (GetError) on
    // failure, the file as it was.
    bool Save();
    void Add(CSqlHistoryEntry entry);
    // Forgets every entry (Save writes the empty history).
    void Clear() { m_entries.clear(); }

    // Oldest first.
    const std::vector<CSqlHistoryEntry>& GetEntries() const { return m_entries; }
    // True when the entry's statement, data source or outcome holds the
    // text, case ignored (an empty text matches every entry).
    static bool Matches(const CSqlHistoryEntry& entry, std::string_view text);
    const std::string& GetError() const { return m_strError; }

private:
    std::string m_strPath;
    std::vector<CSqlHistoryEntry> m_entries;
    std::string m_strError;
};

}  // namespace kestrel
