#pragma once
// Making one ODBC call fail on demand inside the test binary. The test
// executables are linked with --wrap for the calls listed in FaultInjection.cpp,
// so Kestrel's own code reaches the driver manager through this switch.

#include <sql.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel::test {

struct FaultOptions {
    int skip = 0;                 // let this many calls through first
    int times = 1;                // then fail this many (-1: all)
    SQLSMALLINT handleType = -1;  // SQLAllocHandle only: fail only this handle type
};

struct ArmedFault;

// While alive, calls of `function` return `rc` (without reaching the driver).
// A later fault of the same function takes over until it goes.
class ScopedFault {
public:
    ScopedFault(const std::string& function, SQLRETURN rc, FaultOptions options = {});
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
    ~ScopedFault();

    // How many calls this fault failed so far.
    int Failed() const;

private:
    std::unique_ptr<ArmedFault> m_pFault;
};

// From now on, a statement of Kestrel's used on this thread (the window's,
// where driver work must never run while a worker does it) fails the test.
void ForbidDriverCallsOnThisThread();

// While alive, every SQLFetch takes at least this long (a slow data source:
// a listing then runs long enough to be looked at while it runs).
class ScopedSlowFetch {
public:
    explicit ScopedSlowFetch(std::chrono::microseconds delay);
    ScopedSlowFetch(const ScopedSlowFetch&) = delete;
    ScopedSlowFetch& operator=(const ScopedSlowFetch&) = delete;
    ~ScopedSlowFetch();
};

// While alive, keeps the text of every statement run through SQLExecDirect
// (logs alive at the same time each keep them all), and the arguments of every
// catalog call about one table.
class ScopedStatementLog {
public:
    ScopedStatementLog();
    ScopedStatementLog(const ScopedStatementLog&) = delete;
    ScopedStatementLog& operator=(const ScopedStatementLog&) = delete;
    ~ScopedStatementLog();

    const std::vector<std::string>& Statements() const { return m_statements; }
    // The statements run on one connection (its SQLHDBC), oldest first; safe
    // while work still runs on the connections' workers.
    std::vector<std::string> StatementsOn(const void* hdbc) const;
    // "SQLStatistics", "SQLPrimaryKeys", "SQLForeignKeys" (the referring table's),
    // "SQLColumns": the call and its catalog, schema and
    // table arguments (nothing for a null argument).
    struct CCatalogCall {
        std::string function;
        std::optional<std::string> catalog, schema, table;
    };
    const std::vector<CCatalogCall>& CatalogCalls() const { return m_catalogCalls; }

private:
    friend void RecordStatement(SQLHSTMT stmt, const SQLCHAR* text, SQLINTEGER length);
    friend void RecordCatalogCall(CCatalogCall call);

    std::vector<std::string> m_statements;
    std::vector<std::pair<const void*, std::string>> m_statementsOn;  // connection, statement
    std::vector<CCatalogCall> m_catalogCalls;
    ScopedStatementLog* m_pPrevious;  // the log made before this one
};

}  // namespace kestrel::test
