#include "tests/common/FaultInjection.h"

#include <sqlext.h>

#include <map>

namespace kestrel::test {

namespace {

struct Fault {
    SQLRETURN rc;
    FaultOptions options;
    int seen = 0;
    int failed = 0;
};

std::map<std::string, Fault>& Faults() {
    static std::map<std::string, Fault> faults;
    return faults;
}

// True when this call of `function` must fail; `rc` then holds the code.
bool ShouldFail(const char* function, SQLRETURN& rc, SQLSMALLINT handleType = -1) {
    auto& faults = Faults();
    auto it = faults.find(function);
    if (it == faults.end()) {
        return false;
    }
    Fault& fault = it->second;
    if (fault.options.handleType != -1 && fault.options.handleType != handleType) {
        return false;
    }
    if (fault.seen++ < fault.options.skip) {
        return false;
    }
    if (fault.options.times >= 0 && fault.failed >= fault.options.times) {
        return false;
    }
    ++fault.failed;
    rc = fault.rc;
    return true;
}

std::vector<std::string>* g_pStatements = nullptr;

}  // namespace

ScopedStatementLog::ScopedStatementLog() {
    g_pStatements = new std::vector<std::string>;
}

ScopedStatementLog::~ScopedStatementLog() {
    delete g_pStatements;
    g_pStatements = nullptr;
}

const std::vector<std::string>& ScopedStatementLog::Statements() const {
    return *g_pStatements;
}

void RecordStatement(const SQLCHAR* text, SQLINTEGER length) {
    if (g_pStatements != nullptr && text != nullptr) {
        const char* chars = reinterpret_cast<const char*>(text);
        g_pStatements->push_back(length == SQL_NTS
                                     ? std::string(chars)
                                     : std::string(chars, static_cast<std::size_t>(length)));
    }
}

ScopedFault::ScopedFault(const std::string& function, SQLRETURN rc, FaultOptions options) {
    Faults()[function] = Fault{rc, options};
}

ScopedFault::~ScopedFault() { Faults().clear(); }

int ScopedFault::Failed() const {
    int failed = 0;
    for (const auto& [name, fault] : Faults()) {
        failed += fault.failed;
    }
    return failed;
}

}  // namespace kestrel::test

using kestrel::test::RecordStatement;
using kestrel::test::ShouldFail;

// The wrapped calls. Each forwards to the driver manager unless a fault is armed.
extern "C" {

SQLRETURN __real_SQLAllocHandle(SQLSMALLINT, SQLHANDLE, SQLHANDLE*);
SQLRETURN __wrap_SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
    SQLRETURN rc;
    if (ShouldFail("SQLAllocHandle", rc, type)) {
        *output = SQL_NULL_HANDLE;
        return rc;
    }
    return __real_SQLAllocHandle(type, input, output);
}

SQLRETURN __real_SQLGetTypeInfo(SQLHSTMT, SQLSMALLINT);
SQLRETURN __wrap_SQLGetTypeInfo(SQLHSTMT stmt, SQLSMALLINT type) {
    SQLRETURN rc;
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
    SQLRETURN rc;
    if (ShouldFail("SQLStatistics", rc)) {
        return rc;
    }
    return __real_SQLStatistics(stmt, c, cl, s, sl, t, tl, u, r);
}

SQLRETURN __real_SQLTables(SQLHSTMT, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                           SQLSMALLINT, SQLCHAR*, SQLSMALLINT);
SQLRETURN __wrap_SQLTables(SQLHSTMT stmt, SQLCHAR* c, SQLSMALLINT cl, SQLCHAR* s, SQLSMALLINT sl,
                           SQLCHAR* t, SQLSMALLINT tl, SQLCHAR* y, SQLSMALLINT yl) {
    SQLRETURN rc;
    if (ShouldFail("SQLTables", rc)) {
        return rc;
    }
    return __real_SQLTables(stmt, c, cl, s, sl, t, tl, y, yl);
}

SQLRETURN __real_SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER);
SQLRETURN __wrap_SQLSetEnvAttr(SQLHENV env, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER len) {
    SQLRETURN rc;
    if (ShouldFail("SQLSetEnvAttr", rc)) {
        return rc;
    }
    return __real_SQLSetEnvAttr(env, attr, value, len);
}

SQLRETURN __real_SQLGetData(SQLHSTMT, SQLUSMALLINT, SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*);
SQLRETURN __wrap_SQLGetData(SQLHSTMT stmt, SQLUSMALLINT col, SQLSMALLINT type, SQLPOINTER value,
                            SQLLEN len, SQLLEN* ind) {
    SQLRETURN rc;
    if (ShouldFail("SQLGetData", rc)) {
        return rc;
    }
    return __real_SQLGetData(stmt, col, type, value, len, ind);
}

SQLRETURN __real_SQLExecDirect(SQLHSTMT, SQLCHAR*, SQLINTEGER);
SQLRETURN __wrap_SQLExecDirect(SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER len) {
    RecordStatement(text, len);
    SQLRETURN rc;
    if (ShouldFail("SQLExecDirect", rc)) {
        return rc;
    }
    return __real_SQLExecDirect(stmt, text, len);
}

}  // extern "C"
