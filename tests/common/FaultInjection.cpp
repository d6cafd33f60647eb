/*
 * Link-time replacements for a set of ODBC calls let a test make a call fail, slow fetches down,
 * log what was run, and catch driver work on a forbidden thread. A wrapped call typically passes
 * through the thread check and the log first, then asks whether an armed fault applies, and only
 * then reaches the driver manager. The scoped objects a test creates register themselves in global
 * state that the wrappers read from whatever thread makes the call. Faults and logs have separate
 * mutexes, and no function here holds both at once.
 */
#include "tests/common/FaultInjection.h"

#include <gtest/gtest.h>
#include <sqlext.h>

#include "framework/odbc/DriverWork.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace kestrel::test {

// One armed fault with its running counts. The ScopedFault that made it owns it; the registry
// holds only a plain pointer, so it must be unregistered before it is freed.
struct ArmedFault {
    std::string function;
    SQLRETURN rc;
    FaultOptions options;
    // Counts the calls this fault decided on whose handle type matched, including those skipped
    // and those let through once `times` was used up.
    int seen = 0;
    int failed = 0;
};

namespace {

// Guards the armed faults and their counts: calls come from several workers.
std::mutex g_faultMutex;

// The armed faults, the latest last.
std::vector<ArmedFault*>& Faults() {
    // Created on first use, and used only with g_faultMutex held, since the reference gives direct
    // access to the shared list.
    static std::vector<ArmedFault*> faults;
    return faults;
}

// True when this call of `function` must fail; `rc` then holds the code. The
// latest fault of the function decides.
bool ShouldFail(const char* function, SQLRETURN& rc, SQLSMALLINT handleType = -1) {
    const std::lock_guard lock(g_faultMutex);
    const auto& faults = Faults();
    // Searching from the back finds the newest fault of this function. If that one lets the call
    // through, older faults of the same function are not asked.
    const auto it = std::find_if(faults.rbegin(), faults.rend(), [function](const ArmedFault* f) {
        return f->function == function;
    });
    if (it == faults.rend()) {
        return false;
    }
    ArmedFault& fault = **it;
    // A call for another handle type leaves the counts alone, so `skip` and `times` apply to
    // matching handles only. Wrappers that pass no type arrive here with -1, so a fault with a
    // handle type set never fires for them.
    if (fault.options.handleType != -1 && fault.options.handleType != handleType) {
        return false;
    }
    // With skip = 2 and times = 1, calls one and two see 0 and 1 here and pass, the third sees 2
    // and fails, and the fourth is stopped by the next check because failed is already 1.
    if (fault.seen++ < fault.options.skip) {
        return false;
    }
    // A negative `times` switches this limit off, so every call after the skipped ones fails.
    if (fault.options.times >= 0 && fault.failed >= fault.options.times) {
        return false;
    }
    ++fault.failed;
    rc = fault.rc;
    return true;
}

// Head of a linked list that runs through m_pPrevious to the oldest log; null when no log is
// alive.
ScopedStatementLog* g_pLog = nullptr;  // the latest log alive
// Guards the logs and their chain: statements run on the connections' workers.
std::mutex g_logMutex;
// The connection of each statement handle Kestrel allocated (the latest at an address).
std::unordered_map<const void*, const void*> g_statementConnection;
// Atomic because SQLFetch reads it on any thread without taking a mutex; zero means no delay.
std::atomic<long long> g_nFetchDelayUs{0};
std::atomic<bool> g_bGuardThread{false};
std::thread::id g_guardedThread;

// A statement of Kestrel's used on the guarded thread fails the test.
void CheckThread(const char* function, SQLHSTMT stmt) {
    // The flag is tested first, so the thread id is read only after it has been set. ADD_FAILURE
    // is non-fatal: the test is marked failed, but the ODBC call still goes ahead.
    if (g_bGuardThread && std::this_thread::get_id() == g_guardedThread &&
        kestrel::GetDriverWait() != nullptr && kestrel::IsKnownStatement(stmt)) {
        ADD_FAILURE() << function << " on the window's thread: driver work must run on a worker";
    }
}

}  // namespace

ScopedStatementLog::ScopedStatementLog() {
    const std::lock_guard lock(g_logMutex);
    m_pPrevious = g_pLog;
    g_pLog = this;
}

ScopedStatementLog::~ScopedStatementLog() {
    const std::lock_guard lock(g_logMutex);
    // Unlinked wherever it is in the chain, so the others keep logging.
    for (ScopedStatementLog** pp = &g_pLog; *pp != nullptr; pp = &(*pp)->m_pPrevious) {
        // pp points at the link that leads to this log, either g_pLog or the m_pPrevious of a
        // newer one, so both cases are unlinked the same way. With logs A, B and C made in that
        // order, destroying B makes C point to A.
        if (*pp == this) {
            *pp = m_pPrevious;
            break;
        }
    }
}

namespace {

// The statements of Kestrel's own cursor (PostgreSQL) stand for the statement
// it reads: its DECLARE is logged as that statement, its FETCHes and CLOSE not
// at all.
std::optional<std::string> AsLogged(const std::string& statement) {
    const std::string_view cursorFor = " NO SCROLL CURSOR WITH HOLD FOR ";
    // "DECLARE kestrel_cursor_1 NO SCROLL CURSOR WITH HOLD FOR SELECT 1" is logged as "SELECT 1".
    // Both the prefix and the cursor clause must be there; otherwise the text is logged unchanged.
    if (statement.rfind("DECLARE kestrel_cursor_", 0) == 0 &&
        statement.find(cursorFor) != std::string::npos) {
        return statement.substr(statement.find(cursorFor) + cursorFor.size());
    }
    // The cursor name is required as well, so a FETCH or CLOSE on some other cursor still appears
    // in the log.
    if ((statement.rfind("FETCH FORWARD ", 0) == 0 || statement.rfind("CLOSE ", 0) == 0) &&
        statement.find("kestrel_cursor_") != std::string::npos) {
        return std::nullopt;
    }
    return statement;
}

}  // namespace

// Returns copies made under the lock, so the result stays valid while workers go on appending to
// the log.
std::vector<std::string> ScopedStatementLog::StatementsOn(const void* hdbc) const {
    const std::lock_guard lock(g_logMutex);
    std::vector<std::string> statements;
    for (const auto& [connection, statement] : m_statementsOn) {
        if (connection == hdbc) {
            statements.push_back(statement);
        }
    }
    return statements;
}

void RecordConnection(const void* hstmt, const void* hdbc) {
    const std::lock_guard lock(g_logMutex);
    // Assignment rather than insertion: the driver manager may reuse the address of a freed
    // statement handle, and the new connection must then replace the old one.
    g_statementConnection[hstmt] = hdbc;
}

void RecordStatement(SQLHSTMT stmt, const SQLCHAR* text, SQLINTEGER length) {
    if (text == nullptr) {
        return;
    }
    const char* chars = reinterpret_cast<const char*>(text);
    // ODBC passes either a length or SQL_NTS for null-terminated text, and with an explicit length
    // the buffer need not end in a null.
    const std::optional<std::string> statement =
        AsLogged(length == SQL_NTS ? std::string(chars)
                                   : std::string(chars, static_cast<std::size_t>(length)));
    if (!statement) {
        return;
    }
    const std::lock_guard lock(g_logMutex);
    const auto it = g_statementConnection.find(stmt);
    // A statement whose allocation was not recorded is logged under a null connection.
    const void* hdbc = it != g_statementConnection.end() ? it->second : nullptr;
    // Every live log gets its own copy, both in the overall list and in the one tagged by
    // connection.
    for (ScopedStatementLog* p = g_pLog; p != nullptr; p = p->m_pPrevious) {
        p->m_statements.push_back(*statement);
        p->m_statementsOn.emplace_back(hdbc, *statement);
    }
}

namespace {

// Keeps a null argument apart from an empty string, because ODBC catalog functions treat the two
// differently.
std::optional<std::string> ArgumentText(const SQLCHAR* text, SQLSMALLINT length) {
    if (text == nullptr) {
        return std::nullopt;
    }
    const char* chars = reinterpret_cast<const char*>(text);
    return length == SQL_NTS ? std::string(chars)
                             : std::string(chars, static_cast<std::size_t>(length));
}

}  // namespace

void RecordCatalogCall(ScopedStatementLog::CCatalogCall call) {
    const std::lock_guard lock(g_logMutex);
    for (ScopedStatementLog* p = g_pLog; p != nullptr; p = p->m_pPrevious) {
        p->m_catalogCalls.push_back(call);
    }
}

// Turns the raw ODBC arguments into owned strings before the lock is taken, then hands them to the
// overload that appends to every live log.
void RecordCatalogCall(const char* function, const SQLCHAR* c, SQLSMALLINT cl, const SQLCHAR* s,
                       SQLSMALLINT sl, const SQLCHAR* t, SQLSMALLINT tl) {
    RecordCatalogCall({function, ArgumentText(c, cl), ArgumentText(s, sl), ArgumentText(t, tl)});
}

void ForbidDriverCallsOnThisThread() {
    // The id is stored before the atomic flag is raised, so a thread that sees the flag set also
    // sees the finished id.
    g_guardedThread = std::this_thread::get_id();
    g_bGuardThread = true;
}

ScopedSlowFetch::ScopedSlowFetch(std::chrono::microseconds delay) {
    g_nFetchDelayUs = delay.count();
}

ScopedSlowFetch::~ScopedSlowFetch() {
    g_nFetchDelayUs = 0;
}

// The counts start at zero through their default initializers. From the moment the pointer is in
// the list, calls on other threads can hit this fault.
ScopedFault::ScopedFault(const std::string& function, SQLRETURN rc, FaultOptions options)
    : m_pFault(new ArmedFault{function, rc, options}) {
    const std::lock_guard lock(g_faultMutex);
    Faults().push_back(m_pFault.get());
}

// The pointer leaves the list under the lock before m_pFault is destroyed, which happens after
// this body ends. ShouldFail uses a fault only while holding the same mutex, so it cannot meet a
// freed one.
ScopedFault::~ScopedFault() {
    const std::lock_guard lock(g_faultMutex);
    auto& faults = Faults();
    faults.erase(std::remove(faults.begin(), faults.end(), m_pFault.get()), faults.end());
}

int ScopedFault::Failed() const {
    const std::lock_guard lock(g_faultMutex);
    return m_pFault->failed;
}

}  // namespace kestrel::test

using kestrel::test::CheckThread;
using kestrel::test::RecordCatalogCall;
using kestrel::test::RecordConnection;
using kestrel::test::RecordStatement;
using kestrel::test::ShouldFail;

// The wrapped calls. Each forwards to the driver manager unless a fault is armed.
extern "C" {

// With the linker's --wrap option, calls to SQLAllocHandle go to __wrap_SQLAllocHandle, while
// __real_SQLAllocHandle names the original function. The names must match exactly, hence the C
// linkage for all these pairs.
SQLRETURN __real_SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
SQLRETURN __wrap_SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    SQLRETURN rc;
    // The handle is nulled on an injected failure so that the caller does not go on with a stale
    // value in its output variable.
    if (ShouldFail("SQLAllocHandle", rc, type)) {
        *output = SQL_NULL_HANDLE;
        return rc;
    }
    rc = __real_SQLAllocHandle(type, input, output);
    // For a statement handle the input handle is the connection, which is what lets
    // RecordStatement find the connection later from the statement alone.
    if (type == SQL_HANDLE_STMT && SQL_SUCCEEDED(rc)) {
        kestrel::test::RecordConnection(*output, input);
    }
    return rc;
}

SQLRETURN __real_SQLGetTypeInfo(SQLHSTMT, SQLSMALLINT);
SQLRETURN __wrap_SQLGetTypeInfo(SQLHSTMT stmt, SQLSMALLINT type) {
    SQLRETURN rc;
    CheckThread("SQLGetTypeInfo", stmt);
    if (ShouldFail("SQLGetTypeInfo", rc)) {
        return rc;
    }
    return __real_SQLGetTypeInfo(stmt, type);
}

SQLRETURN __real_SQLStatistics(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                               SQLSMALLINT, SQLUSMALLINT, SQLUSMALLINT);
SQLRETURN __wrap_SQLStatistics(SQLHSTMT stmt, SQLCHAR* c, SQLSMALLINT cl, SQLCHAR* s,
                               SQLSMALLINT sl, SQLCHAR* t, SQLSMALLINT tl, SQLUSMALLINT u,
                               SQLUSMALLINT r) {
    CheckThread("SQLStatistics", stmt);
    // Logged before the fault is consulted, so a call that is made to fail still shows up among
    // the catalog calls.
    RecordCatalogCall("SQLStatistics", c, cl, s, sl, t, tl);
    SQLRETURN rc;
    if (ShouldFail("SQLStatistics", rc)) {
        return rc;
    }
    return __real_SQLStatistics(stmt, c, cl, s, sl, t, tl, u, r);
}

SQLRETURN __real_SQLPrimaryKeys(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                SQLSMALLINT);
SQLRETURN __wrap_SQLPrimaryKeys(SQLHSTMT stmt, SQLCHAR* c, SQLSMALLINT cl, SQLCHAR* s,
                                SQLSMALLINT sl, SQLCHAR* t, SQLSMALLINT tl) {
    CheckThread("SQLPrimaryKeys", stmt);
    RecordCatalogCall("SQLPrimaryKeys", c, cl, s, sl, t, tl);
    SQLRETURN rc;
    if (ShouldFail("SQLPrimaryKeys", rc)) {
        return rc;
    }
    return __real_SQLPrimaryKeys(stmt, c, cl, s, sl, t, tl);
}

SQLRETURN __real_SQLForeignKeys(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                SQLSMALLINT);
// The call is recorded with the arguments of the table whose keys refer (the
// foreign-key table's).
SQLRETURN __wrap_SQLForeignKeys(SQLHSTMT stmt, SQLCHAR* pc, SQLSMALLINT pcl, SQLCHAR* ps,
                                SQLSMALLINT psl, SQLCHAR* pt, SQLSMALLINT ptl, SQLCHAR* c,
                                SQLSMALLINT cl, SQLCHAR* s, SQLSMALLINT sl, SQLCHAR* t,
                                SQLSMALLINT tl) {
    CheckThread("SQLForeignKeys", stmt);
    RecordCatalogCall("SQLForeignKeys", c, cl, s, sl, t, tl);
    SQLRETURN rc;
    if (ShouldFail("SQLForeignKeys", rc)) {
        return rc;
    }
    return __real_SQLForeignKeys(stmt, pc, pcl, ps, psl, pt, ptl, c, cl, s, sl, t, tl);
}

SQLRETURN __real_SQLColumns(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                            SQLSMALLINT, SQLCHAR*, SQLSMALLINT);
SQLRETURN __wrap_SQLColumns(SQLHSTMT stmt, SQLCHAR* c, SQLSMALLINT cl, SQLCHAR* s, SQLSMALLINT sl,
                            SQLCHAR* t, SQLSMALLINT tl, SQLCHAR* col, SQLSMALLINT coll) {
    CheckThread("SQLColumns", stmt);
    RecordCatalogCall("SQLColumns", c, cl, s, sl, t, tl);
    SQLRETURN rc;
    if (ShouldFail("SQLColumns", rc)) {
        return rc;
    }
    return __real_SQLColumns(stmt, c, cl, s, sl, t, tl, col, coll);
}

SQLRETURN __real_SQLTables(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                           SQLSMALLINT, SQLCHAR*, SQLSMALLINT);
SQLRETURN __wrap_SQLTables(SQLHSTMT stmt, SQLCHAR* c, SQLSMALLINT cl, SQLCHAR* s, SQLSMALLINT sl,
                           SQLCHAR* t, SQLSMALLINT tl, SQLCHAR* y, SQLSMALLINT yl) {
    SQLRETURN rc;
    CheckThread("SQLTables", stmt);
    if (ShouldFail("SQLTables", rc)) {
        return rc;
    }
    return __real_SQLTables(stmt, c, cl, s, sl, t, tl, y, yl);
}

SQLRETURN __real_SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
SQLRETURN __wrap_SQLSetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER len) {
    SQLRETURN rc;
    // This call works on an environment handle, so there is no statement to check against the
    // guarded thread.
    if (ShouldFail("SQLSetEnvAttr", rc)) {
        return rc;
    }
    return __real_SQLSetEnvAttr(env, attr, value, len);
}

SQLRETURN __real_SQLGetData(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
SQLRETURN __wrap_SQLGetData(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT type, SQLPOINTER value,
                            SQLLEN len, SQLLEN* ind) {
    SQLRETURN rc;
    CheckThread("SQLGetData", stmt);
    if (ShouldFail("SQLGetData", rc)) {
        return rc;
    }
    return __real_SQLGetData(stmt, col, type, value, len, ind);
}

SQLRETURN __real_SQLFetch(SQLHSTMT);
SQLRETURN __wrap_SQLFetch(SQLHSTMT stmt) {
    // The delay comes ahead of the fault check, so a fetch that is made to fail takes the extra
    // time too.
    if (const long long nDelay = kestrel::test::g_nFetchDelayUs.load()) {
        std::this_thread::sleep_for(std::chrono::microseconds(nDelay));
    }
    CheckThread("SQLFetch", stmt);
    SQLRETURN rc;
    if (ShouldFail("SQLFetch", rc)) {
        return rc;
    }
    return __real_SQLFetch(stmt);
}

SQLRETURN __real_SQLExecDirect(SQLHSTMT, SQLCHAR*, SQLINTEGER);
SQLRETURN __wrap_SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER len) {
    CheckThread("SQLExecDirect", stmt);
    // The text is recorded before the fault check, so the log holds statements that were
    // attempted, including ones that failed.
    RecordStatement(stmt, text, len);
    SQLRETURN rc;
    if (ShouldFail("SQLExecDirect", rc)) {
        return rc;
    }
    return __real_SQLExecDirect(stmt, text, len);
}

}  // extern "C"
