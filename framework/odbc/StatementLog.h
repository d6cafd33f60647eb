#pragma once
// The statement log: every statement and catalog call Kestrel sends, with the
// time it started, how long it took and its result (rows affected, rows read,
// or the driver's message). It is kept in memory while Kestrel runs and never
// written anywhere. Connect strings are not statements and never reach it, so
// it holds no password. Recording is safe from any thread: statements run on
// the connections' workers.

#include <sql.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CDBException;

struct CLogEntry {
    std::uint64_t nSeq = 0;  // the entry's number in the log, from 1 on
    std::chrono::system_clock::time_point start;
    std::chrono::microseconds duration{0};
    std::string strText;    // the statement, or the catalog call with its arguments
    std::string strResult;  // "3 rows affected", "12 rows", or the driver's message
    bool bFailed = false;
};

// Where recorded calls go.
class IStatementLog {
public:
    virtual ~IStatementLog() = default;
    virtual void Record(CLogEntry entry) = 0;
};

// The process-wide log; nullptr (the default) records nothing. Returns the previous one.
IStatementLog* SetStatementLog(IStatementLog* pLog);
IStatementLog* GetStatementLog();

// One call as it goes into the log: the clock starts at construction, the
// entry is recorded at destruction with the result reported meanwhile. A call
// that reported nothing (an exception left it) is recorded as failed.
class CLoggedCall {
public:
    explicit CLoggedCall(std::string_view text);
    ~CLoggedCall();
    CLoggedCall(const CLoggedCall&) = delete;
    CLoggedCall& operator=(const CLoggedCall&) = delete;

    void Succeeded(std::string strResult);
    // "N rows affected" (the driver's row count; -1: it did not tell), and a
    // note after it (the driver's notice).
    void RowsAffected(SQLLEN nRows, std::string_view note = {});
    // "N rows" read from a result.
    void RowsRead(std::size_t nRows);
    void Failed(std::string strMessage);
    // The driver's message: "SQLSTATE: text".
    void Failed(const CDBException& e);

private:
    IStatementLog* m_pLog;
    std::chrono::system_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_clock;
    std::string m_strText;
    std::string m_strResult;
    bool m_bFailed = false;
    bool m_bReported = false;
};

// The log Kestrel keeps. The oldest entries are let go beyond a number of
// entries and of bytes, and a very long statement is kept cut (saying so).
class CStatementLog : public IStatementLog {
public:
    static constexpr std::size_t kMaxEntries = 10000;
    static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;
    static constexpr std::size_t kMaxTextBytes = std::size_t{64} << 10;

    // The process's log; it lives until the process ends (work still running
    // on a worker may record into it late).
    static CStatementLog& Instance();

    void Record(CLogEntry entry) override;

    // The entries numbered above nAfter, oldest first (shared, not copied).
    std::vector<std::shared_ptr<const CLogEntry>> EntriesAfter(std::uint64_t nAfter) const;
    // The number of the oldest entry kept (the next one's when the log is empty)
    // and of the last one recorded (0: none yet).
    std::uint64_t GetFirstSeq() const;
    std::uint64_t GetLastSeq() const;
    // Lets every entry go (numbering goes on).
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<const CLogEntry>> m_entries;
    std::size_t m_nBytes = 0;
    std::uint64_t m_nLastSeq = 0;
};

}  // namespace kestrel
