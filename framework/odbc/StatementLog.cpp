/*
 * Records statements as they run: a CLoggedCall takes the current log pointer and the start time
 * when built, is told the result through one of its report methods, and hands a finished CLogEntry
 * to the log when destroyed. CStatementLog numbers the entries under its mutex, keeps them in a
 * deque and drops the oldest when a limit is passed. Readers get shared pointers to constant
 * entries, so an entry dropped later stays valid for whoever holds it.
 */
#include "framework/odbc/StatementLog.h"

#include <cstdio>

#include <atomic>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/TextUtil.h"

namespace kestrel {

namespace {

// Not owned. The atomic covers only the pointer: a log that is replaced must outlive the calls
// that already took it.
std::atomic<IStatementLog*> g_pLog{nullptr};

// What an entry takes beyond its texts (a rough figure for the byte budget).
constexpr std::size_t kEntryOverhead = 128;

std::size_t EntryBytes(const CLogEntry& entry) {
    return entry.strText.size() + entry.strResult.size() + kEntryOverhead;
}

// A text cut to at most nMax bytes, never in the middle of a character, with
// a note of what was left out.
std::string Capped(std::string text, std::size_t nMax) {
    // With nMax 2, "abcd" becomes "ab" plus a note of 2 bytes left out.
    if (text.size() <= nMax) {
        return text;
    }
    const std::size_t end = LeftBytes(text, nMax).size();
    const std::size_t nLeft = text.size() - end;
    text.resize(end);
    text += " ... [" + std::to_string(nLeft) + " more bytes not kept in the log]";
    return text;
}

}  // namespace

IStatementLog* SetStatementLog(IStatementLog* pLog) {
    return g_pLog.exchange(pLog);
}

IStatementLog* GetStatementLog() {
    return g_pLog.load();
}

// The log is taken once, so a call ends in the log it began with even if another is set meanwhile.
// With no log the text is not even copied.
CLoggedCall::CLoggedCall(std::string_view text) : m_pLog(GetStatementLog()) {
    if (m_pLog != nullptr) {
        m_start = std::chrono::system_clock::now();
        // The duration comes from the steady clock, since the system clock may be set back or
        // forward during the call.
        m_clock = std::chrono::steady_clock::now();
        m_strText = Capped(std::string(text), CStatementLog::kMaxTextBytes);
    }
}

CLoggedCall::~CLoggedCall() {
    if (m_pLog == nullptr) {
        return;
    }
    // An exception leaving a destructor would end the process, so none may pass.
    try {
        CLogEntry entry;
        entry.start = m_start;
        entry.duration = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - m_clock);
        entry.strText = std::move(m_strText);
        entry.bFailed = m_bFailed || !m_bReported;
        entry.strResult = m_bReported ? std::move(m_strResult) : std::string("failed");
        m_pLog->Record(std::move(entry));
    } catch (...) {
        // Out of memory: the call goes unlogged rather than failing.
        std::fputs("Kestrel: a statement could not be logged\n", stderr);
    }
}

void CLoggedCall::Succeeded(std::string strResult) {
    m_strResult = std::move(strResult);
    m_bFailed = false;
    m_bReported = true;
}

void CLoggedCall::RowsAffected(SQLLEN nRows, std::string_view note) {
    // 1 gives "1 row affected", 0 gives "0 rows affected", and a negative count gives "done".
    std::string result =
        nRows < 0 ? std::string("done")
                  : std::to_string(nRows) + (nRows == 1 ? " row affected" : " rows affected");
    result += note;
    Succeeded(std::move(result));
}

void CLoggedCall::RowsRead(std::size_t nRows) {
    Succeeded(std::to_string(nRows) + (nRows == 1 ? " row" : " rows"));
}

void CLoggedCall::Failed(std::string strMessage) {
    m_strResult = strMessage.empty() ? std::string("failed") : std::move(strMessage);
    m_bFailed = true;
    m_bReported = true;
}

void CLoggedCall::Failed(const CDBException& e) {
    // A failure already shown in a box carries its diagnostics without a text of its own.
    std::string text = e.m_strError;
    if (text.empty() && !e.m_records.empty()) {
        text = e.m_records.front().m_strMessage;
    }
    std::string message = e.m_strSQLState.empty() ? text : e.m_strSQLState + ": " + text;
    // With no text at all, the return code replaces the message, even when there is an SQLSTATE.
    if (text.empty()) {
        message = "failed with return code " + std::to_string(e.m_nRetCode);
    }
    Failed(std::move(message));
}

CStatementLog& CStatementLog::Instance() {
    // Never destroyed: a worker may still record while the process ends.
    static CStatementLog* const s_pLog = new CStatementLog;
    return *s_pLog;
}

void CStatementLog::Record(CLogEntry entry) {
    entry.strText = Capped(std::move(entry.strText), kMaxTextBytes);
    entry.strResult = Capped(std::move(entry.strResult), kMaxTextBytes);
    const std::lock_guard lock(m_mutex);
    entry.nSeq = ++m_nLastSeq;
    m_nBytes += EntryBytes(entry);
    m_entries.push_back(std::make_shared<const CLogEntry>(std::move(entry)));
    // The newest entry stays even if it alone exceeds the byte budget.
    while (m_entries.size() > 1 && (m_entries.size() > kMaxEntries || m_nBytes > kMaxBytes)) {
        m_nBytes -= EntryBytes(*m_entries.front());
        m_entries.pop_front();
    }
}

std::vector<std::shared_ptr<const CLogEntry>> CStatementLog::EntriesAfter(
    std::uint64_t nAfter) const {
    const std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<const CLogEntry>> entries;
    // Numbers are consecutive: the first wanted one is found by arithmetic.
    const std::uint64_t nFirst = m_entries.empty() ? m_nLastSeq + 1 : m_entries.front()->nSeq;
    // With entries 5 to 9 kept, nAfter 6 skips 2 and returns 7 to 9; nAfter 3 skips none.
    const std::uint64_t nSkip = nAfter >= nFirst ? nAfter - nFirst + 1 : 0;
    if (nSkip >= m_entries.size()) {
        return entries;
    }
    entries.assign(m_entries.begin() + static_cast<std::ptrdiff_t>(nSkip), m_entries.end());
    return entries;
}

std::uint64_t CStatementLog::GetFirstSeq() const {
    const std::lock_guard lock(m_mutex);
    // On an empty log this is one above GetLastSeq.
    return m_entries.empty() ? m_nLastSeq + 1 : m_entries.front()->nSeq;
}

std::uint64_t CStatementLog::GetLastSeq() const {
    const std::lock_guard lock(m_mutex);
    return m_nLastSeq;
}

// m_nLastSeq is left alone, so a number a reader remembers for EntriesAfter keeps its meaning.
void CStatementLog::Clear() {
    const std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_nBytes = 0;
}

}  // namespace kestrel
