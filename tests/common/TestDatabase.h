#pragma once
// A fresh, empty database on one of the three engines, made for one test and
// dropped afterwards, with a raw ODBC connection for setting up and checking.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/TestSupport.h"

namespace kestrel::test {

enum class Engine { SQLite, PostgreSQL, MariaDB };

const char* EngineName(Engine engine);

using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

// A plain ODBC connection, independent of Kestrel's classes. Failures throw
// std::runtime_error with the driver's text.
class RawConnection {
public:
    explicit RawConnection(const std::string& connect);
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection();

    void Exec(const std::string& sql);
    Rows Query(const std::string& sql);
    // The first column of the first row, or nothing for NULL or no row.
    std::optional<std::string> Scalar(const std::string& sql);
    // The rows of a table (named as it goes into a statement); -1 when the
    // count gives nothing.
    long Count(const std::string& table);

    void* Handle() const { return m_hdbc; }

private:
    void* m_henv = nullptr;
    void* m_hdbc = nullptr;
};

class TestDatabase {
public:
    explicit TestDatabase(Engine engine);
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    ~TestDatabase();

    Engine GetEngine() const { return m_engine; }
    // The ODBC connect string of the fresh database (no "ODBC;" prefix).
    const std::string& ConnectString() const { return m_connect; }
    // The database's name (the file path for SQLite).
    const std::string& Name() const { return m_name; }
    RawConnection& Raw();

    // The engine's identifier quote: " or `.
    std::string Quote() const { return m_engine == Engine::MariaDB ? "`" : "\""; }

private:
    Engine m_engine;
    std::string m_connect;
    std::string m_name;
    std::optional<CTempFolder> m_dir;  // SQLite's folder
    std::optional<RawConnection> m_raw;
};

// A user data source named dsn over the fresh database, with the keys each
// driver reads from odbc.ini; with bLogin its user and password are stored too,
// else only its user.
std::vector<std::pair<std::string, std::string>> SourceKeys(const TestDatabase& db, bool bLogin);

// The connect string of a server engine's admin database from the environment
// scripts/test sets; fails the test (never skips) when it is missing.
std::string ServerConnectString(Engine engine);

// A test body run once per engine: TEST_P(MySuite, Case) with MySuite derived
// from EngineTest and KESTREL_INSTANTIATE_ENGINES(MySuite).
class EngineTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override;
    void TearDown() override;
    Engine GetEngine() const { return GetParam(); }
    TestDatabase& Db() { return *m_db; }
    RawConnection& Raw() { return m_db->Raw(); }

    // A name quoted with the engine's quote, for statements of the raw connection.
    std::string Q(const std::string& name) const;
    // A name with capitals as it goes into a statement when the catalog lists
    // it: quoted on PostgreSQL, which would fold it unquoted.
    std::string Exact(const std::string& name) const;
    // A table of the fresh database as a table chosen from the list goes into
    // a statement: quoted, and on PostgreSQL qualified by its schema.
    std::string ListedSql(const std::string& table) const;
    // Column types the engine's driver describes as LONGVARCHAR and LONGVARBINARY.
    std::string LongTextType() const;
    std::string LongBinaryType() const;

    std::unique_ptr<TestDatabase> m_db;
};

struct EngineParamName {
    std::string operator()(const ::testing::TestParamInfo<Engine>& info) const {
        return EngineName(info.param);
    }
};

#define KESTREL_INSTANTIATE_ENGINES(Suite)                                                      \
    INSTANTIATE_TEST_SUITE_P(                                                                   \
        Engines, Suite,                                                                         \
        ::testing::Values(::kestrel::test::Engine::SQLite, ::kestrel::test::Engine::PostgreSQL, \
                          ::kestrel::test::Engine::MariaDB),                                    \
        ::kestrel::test::EngineParamName())

// The same on SQLite alone: for what needs one real database but no other engine.
#define KESTREL_INSTANTIATE_SQLITE(Suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(SQLite, Suite, ::testing::Values(::kestrel::test::Engine::SQLite), \
                             ::kestrel::test::EngineParamName())

}  // namespace kestrel::test
