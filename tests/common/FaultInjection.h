#pragma once
// Making one ODBC call fail on demand inside the test binary. The test
// executables are linked with --wrap for the calls listed in FaultInjection.cpp,
// so Kestrel's own code reaches the driver manager through this switch.

#include <sql.h>

#include <string>
#include <vector>

namespace kestrel::test {

struct FaultOptions {
    int skip = 0;                  // let this many calls through first
    int times = 1;                 // then fail this many (-1: all)
    SQLSMALLINT handleType = -1;   // SQLAllocHandle only: fail only this handle type
};

// While alive, calls of `function` return `rc` (without reaching the driver).
class ScopedFault {
public:
    ScopedFault(const std::string& function, SQLRETURN rc, FaultOptions options = {});
    ScopedFault(const ScopedFault&) = delete;
    ScopedFault& operator=(const ScopedFault&) = delete;
    ~ScopedFault();

    // How many calls failed so far.
    int Failed() const;
};

// While alive, keeps the text of every statement run through SQLExecDirect.
class ScopedStatementLog {
public:
    ScopedStatementLog();
    ScopedStatementLog(const ScopedStatementLog&) = delete;
    ScopedStatementLog& operator=(const ScopedStatementLog&) = delete;
    ~ScopedStatementLog();

    const std::vector<std::string>& Statements() const;
};

}  // namespace kestrel::test
