/*
 * Sets up a throw-away database for a test and offers a bare ODBC route into it. The fixture's
 * SetUp builds a TestDatabase for its engine: SQLite gets an empty file in a temporary folder, a
 * server engine gets a CREATE DATABASE through an admin connection that stays open and is shared
 * by later tests of the process. Raw() then opens a second connection to the new database on first
 * use. Teardown runs the other way round: that connection closes first, then the database is
 * dropped or the folder removed. ODBC errors travel as std::runtime_error, except in the
 * destructor, which turns them into test failures.
 */
#include "tests/common/TestDatabase.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "framework/odbc/ConnectString.h"
#include "framework/odbc/SqlIdentifier.h"

namespace kestrel::test {

namespace {

// Diagnostic records count from 1, and asking past the last one gives SQL_NO_DATA, which ends the
// loop. A message longer than the buffer is cut but still counts as success. The handle must not
// be freed yet, since its records go with it.
std::string DiagText(SQLSMALLINT type, SQLHANDLE handle) {
    std::string text;
    SQLCHAR state[6];
    SQLCHAR message[2048];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT i = 1; SQL_SUCCEEDED(
             SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length));
         ++i) {
        text += reinterpret_cast<char*>(state);
        text += ": ";
        text += reinterpret_cast<char*>(message);
        text += '\n';
    }
    return text;
}

// SQL_NO_DATA passes as success: ODBC 3 returns it for an UPDATE or DELETE that touches no row.
void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what) {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        throw std::runtime_error(what + " failed: " + DiagText(type, handle));
    }
}

// The process id keeps test binaries running side by side apart, the counter the databases within
// one process: process 4711 makes kt_4711_0, then kt_4711_1. Lower case, digits and underscores
// let the name go into statements unquoted.
std::string UniqueName() {
    static std::atomic<int> counter{0};
    return "kt_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// One admin connection per server engine for the whole test run.
RawConnection& Admin(Engine engine) {
    static std::map<Engine, std::unique_ptr<RawConnection>> admins;
    auto& slot = admins[engine];
    // When connecting throws, the slot stays empty, so the next call tries again.
    if (!slot) {
        slot = std::make_unique<RawConnection>(ServerConnectString(engine));
    }
    return *slot;
}

}  // namespace

// These names become the suffix of the parameterised tests, where GoogleTest accepts only letters,
// digits and underscores.
const char* EngineName(Engine engine) {
    switch (engine) {
        case Engine::SQLite:
            return "SQLite";
        case Engine::PostgreSQL:
            return "PostgreSQL";
        case Engine::MariaDB:
            return "MariaDB";
    }
    return "?";
}

RawConnection::RawConnection(const std::string& connect) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_henv);
    // The ODBC version has to be set before a connection handle can be allocated from the
    // environment.
    SQLSetEnvAttr(m_henv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, m_henv, &m_hdbc);
    const SQLRETURN rc = SQLDriverConnect(
        m_hdbc, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connect.c_str())), SQL_NTS,
        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The text is read before the handles go. They are freed here because the destructor
        // doesn't run for a constructor that throws.
        const std::string text = DiagText(SQL_HANDLE_DBC, m_hdbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
        throw std::runtime_error("connecting to " + MaskPassword(connect) + " failed: " + text);
    }
}

RawConnection::~RawConnection() {
    SQLDisconnect(m_hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
    SQLFreeHandle(SQL_HANDLE_ENV, m_henv);
}

void RawConnection::Exec(const std::string& sql) {
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &stmt);
    const SQLRETURN rc =
        SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    const std::string text =
        SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA ? "" : DiagText(SQL_HANDLE_STMT, stmt);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // A failure for which the driver left no diagnostic record has an empty text, so the return
    // code is tested as well.
    if (!text.empty() || (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)) {
        throw std::runtime_error("executing [" + sql + "] failed: " + text);
    }
}

Rows RawConnection::Query(const std::string& sql) {
    SQLHSTMT stmt = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, m_hdbc, &stmt);
    Rows rows;
    try {
        Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())),
                            SQL_NTS),
              SQL_HANDLE_STMT, stmt, "executing [" + sql + "]");
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        while (true) {
            const SQLRETURN rc = SQLFetch(stmt);
            if (rc == SQL_NO_DATA) {
                break;
            }
            Check(rc, SQL_HANDLE_STMT, stmt, "fetching [" + sql + "]");
            Row row;
            // Columns count from 1, and each is read in pieces until the driver has handed over
            // the whole value, so its length isn't bound by the buffer.
            for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(columns); ++c) {
                std::string value;
                bool isNull = false;
                char buffer[4096];
                while (true) {
                    SQLLEN indicator = 0;
                    const SQLRETURN g =
                        SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                    if (g == SQL_NO_DATA) {
                        break;
                    }
                    Check(g, SQL_HANDLE_STMT, stmt, "reading [" + sql + "]");
                    if (indicator == SQL_NULL_DATA) {
                        isNull = true;
                        break;
                    }
                    // SQL_SUCCESS marks the last piece, and the indicator is then its exact
                    // length. A 10000-byte ASCII value comes as 4095, 4095 and 1810 bytes. An
                    // empty string arrives here with length 0 and so stays distinct from NULL.
                    if (g == SQL_SUCCESS) {
                        value.append(buffer, static_cast<std::size_t>(indicator));
                        break;
                    }
                    // For a cut piece the indicator holds what was left before this call, or
                    // SQL_NO_TOTAL, so the piece is measured by its terminator instead.
                    value.append(buffer, strnlen(buffer, sizeof buffer - 1));
                }
                row.push_back(isNull ? std::nullopt : std::optional<std::string>(value));
            }
            rows.push_back(std::move(row));
        }
    } catch (...) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        throw;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

std::optional<std::string> RawConnection::Scalar(const std::string& sql) {
    Rows rows = Query(sql);
    if (rows.empty() || rows.front().empty()) {
        return std::nullopt;
    }
    return rows.front().front();
}

// The name goes into the statement as given, so the caller quotes it where needed.
long RawConnection::Count(const std::string& table) {
    return std::stol(Scalar("SELECT COUNT(*) FROM " + table).value_or("-1"));
}

std::string ServerConnectString(Engine engine) {
    // Any engine but PostgreSQL reads the MariaDB variable, so callers handle SQLite before coming
    // here.
    const char* name = engine == Engine::PostgreSQL ? "KESTREL_TEST_PG" : "KESTREL_TEST_MARIADB";
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error(std::string(name) +
                                 " is not set: run the tests through scripts/test, which starts "
                                 "the test servers");
    }
    return value;
}

TestDatabase::TestDatabase(Engine engine) : m_engine(engine) {
    if (engine == Engine::SQLite) {
        m_dir.emplace();
        m_name = m_dir->File("test.db");
        m_connect = "Driver={SQLite3};Database=" + m_name + ";";
        // An empty file is an empty database: Kestrel's connections open only
        // a file that is there.
        std::ofstream(m_name).close();
    } else {
        m_name = UniqueName();
        Admin(engine).Exec("CREATE DATABASE " + m_name);
        m_connect = WithConnectValue(ServerConnectString(engine), "Database", m_name);
    }
}

TestDatabase::~TestDatabase() {
    // The test's own connection must end before the file's folder is removed or the database
    // dropped.
    m_raw.reset();
    try {
        if (m_engine == Engine::SQLite) {
            m_dir.reset();
        } else if (m_engine == Engine::PostgreSQL) {
            try {
                Admin(m_engine).Exec("DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
            } catch (const std::exception&) {
                // FORCE may not end an autovacuum worker that catalog changes drew into
                // the database; a plain DROP tells such workers to stop and waits for them.
                Admin(m_engine).Exec("DROP DATABASE IF EXISTS " + m_name);
            }
        } else {
            Admin(m_engine).Exec("DROP DATABASE IF EXISTS " + m_name);
        }
    } catch (const std::exception& e) {
        // An exception leaving a destructor would end the whole test run, so it is reported as a
        // failure of the test.
        ADD_FAILURE() << "dropping the test database: " << e.what();
    }
}

RawConnection& TestDatabase::Raw() {
    if (!m_raw) {
        m_raw.emplace(m_connect);
    }
    return *m_raw;
}

std::string EngineTest::Q(const std::string& name) const {
    return QuoteIdentifier(name, m_db->Quote());
}

// Only ASCII capitals count: on PostgreSQL Orders gets quoted while orders stays bare, and the
// other engines take both as they are.
std::string EngineTest::Exact(const std::string& name) const {
    const bool bCapitals =
        std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return GetEngine() == Engine::PostgreSQL && bCapitals ? Q(name) : name;
}

// For the server engines the connect string must hold Server, Port and Uid, and Pwd too with
// bLogin, as the values are dereferenced unchecked. SQLite has no login, so bLogin changes nothing
// there.
std::vector<std::pair<std::string, std::string>> SourceKeys(const TestDatabase& db, bool bLogin) {
    if (db.GetEngine() == Engine::SQLite) {
        return {{"Database", db.Name()}};
    }
    const std::string& s = db.ConnectString();
    const bool bPg = db.GetEngine() == Engine::PostgreSQL;
    std::vector<std::pair<std::string, std::string>> keys = {
        {bPg ? "Servername" : "Server", *ConnectValue(s, "Server")},
        {"Port", *ConnectValue(s, "Port")},
        {"Database", db.Name()},
        {bPg ? "Username" : "UID", *ConnectValue(s, "Uid")}};
    if (bLogin) {
        keys.emplace_back(bPg ? "Password" : "PWD", *ConnectValue(s, "Pwd"));
    }
    return keys;
}

// On PostgreSQL orders becomes "public"."orders", public being the schema where unqualified tables
// of a fresh database land by default.
std::string EngineTest::ListedSql(const std::string& table) const {
    return (GetEngine() == Engine::PostgreSQL ? Q("public") + "." : std::string()) + Q(table);
}

std::string EngineTest::LongTextType() const {
    return GetEngine() == Engine::MariaDB ? "LONGTEXT" : "TEXT";
}

std::string EngineTest::LongBinaryType() const {
    switch (GetEngine()) {
        case Engine::SQLite:
            return "LONGVARBINARY";
        case Engine::PostgreSQL:
            return "BYTEA";
        case Engine::MariaDB:
            return "LONGBLOB";
    }
    return {};
}

void EngineTest::SetUp() {
    m_db = std::make_unique<TestDatabase>(GetParam());
}

// GoogleTest calls this even after a SetUp that failed; m_db is then null and the reset does
// nothing.
void EngineTest::TearDown() {
    m_db.reset();
}

}  // namespace kestrel::test
