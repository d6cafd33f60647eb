// Running the SQL page's statements on every engine: each statement as it is
// on a statement of its own, every result it gives, rows as they arrive, the
// rows affected and the driver's messages; an error ends the run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/TextUtil.h"
#include "sql/CSqlRun.h"
#include "sql/SqlScript.h"
#include "tests/common/ConnectedTest.h"

namespace kestrel::test {
namespace {

// What a run handed on, result by result.
struct CResult {
    int nStatement = 0;
    bool bRows = false;
    long long nRows = 0;
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> cells;  // NULL as "NULL"
    std::vector<std::string> messages;
};
struct CRunLog {
    std::vector<int> started;
    std::vector<CResult> results;
    std::vector<std::string> errors;  // of each statement ended, "" when it did not fail
    bool bEnded = false;
};

class SqlRun : public ConnectedTest<CDatabase> {
protected:
    // Runs the statements (each as it is) on the test's connection.
    CRunLog Run(const std::vector<std::string>& statements, bool bManual = false) {
        CRunLog log;
        CResult current;
        int nColumns = 0;
        auto pRun = std::make_shared<CSqlRun>(statements, bManual, m_db.ReadsThroughOwnCursor());
        pRun->SetSink([&](CSqlRun::CEvent event) {
            using Kind = CSqlRun::CEvent::Kind;
            switch (event.eKind) {
                case Kind::Started:
                    log.started.push_back(event.nStatement);
                    break;
                case Kind::Columns:
                    current = CResult();
                    nColumns = static_cast<int>(event.columns.size());
                    for (const CODBCFieldInfo& column : event.columns) {
                        current.columns.push_back(column.m_strName);
                    }
                    break;
                case Kind::Rows: {
                    CRowStore store;
                    store.SetColumnCount(nColumns);
                    store.AppendRows(*event.pRows);
                    for (std::size_t r = 0; r < store.GetRowCount(); ++r) {
                        std::vector<std::string> row;
                        for (int c = 0; c < nColumns; ++c) {
                            bool bNull = false;
                            const std::string_view cell = store.GetCell(r, c, &bNull);
                            row.push_back(bNull ? "NULL" : std::string(cell));
                        }
                        current.cells.push_back(std::move(row));
                    }
                    break;
                }
                case Kind::ResultEnded:
                    current.nStatement = event.nStatement;
                    current.bRows = event.bRowResult;
                    current.nRows = event.nRows;
                    for (const CDiagRecord& record : event.messages) {
                        current.messages.push_back(record.m_strMessage);
                    }
                    log.results.push_back(std::move(current));
                    current = CResult();
                    break;
                case Kind::StatementEnded:
                    log.errors.push_back(event.error ? CDBExceptionText(event.error) : "");
                    break;
                case Kind::RunEnded:
                    log.bEnded = true;
                    break;
            }
        });
        pRun->Run(m_db.GetConnection()->GetHandle());
        return log;
    }
    static std::string CDBExceptionText(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const CDBException& e) {
            return e.GetMessageText();
        } catch (...) {
            return "?";
        }
    }
    std::vector<std::string> Split(const std::string& script) {
        std::vector<std::string> texts;
        for (const CSqlStatement& statement :
             SplitScript(script, CSqlDialect::ForDbms(m_db.GetDbmsName()))) {
            texts.push_back(statement.strText);
        }
        return texts;
    }
};

// DDL, DML and SELECT in one script, with ';' in strings and comments (and on
// PostgreSQL in a dollar-quoted function body): each statement runs, each
// result shows, the data source has what the script did.
TEST_P(SqlRun, AScriptOfDdlDmlAndSelect) {
    std::string script =
        "-- a table; then its rows\n"
        "CREATE TABLE notes (id INTEGER PRIMARY KEY, body VARCHAR(40));\n"
        "INSERT INTO notes VALUES (1, 'one; two'), (2, 'it''s /* no comment */');\n"
        "/* three; */ INSERT INTO notes VALUES (3, NULL);\n"
        "UPDATE notes SET body = 'x;y' WHERE id >= 2;\n"
        "DELETE FROM notes WHERE id = 99;\n";
    if (GetEngine() == Engine::PostgreSQL) {
        script +=
            "CREATE FUNCTION twice(n integer) RETURNS integer AS $$\n"
            "BEGIN\n  RAISE NOTICE 'doubling %; now', n;\n  RETURN 2 * n;\nEND;\n"
            "$$ LANGUAGE plpgsql;\n"
            "SELECT id, body, twice(id) AS twice FROM notes ORDER BY id;\n"
            // No cursor can hold it: it runs as it is.
            "SELECT id INTO copied FROM notes;\n";
    } else {
        script += "SELECT id, body, 2 * id AS twice FROM notes ORDER BY id;\n";
    }
    const std::vector<std::string> statements = Split(script);
    ASSERT_EQ(statements.size(), GetEngine() == Engine::PostgreSQL ? 8u : 6u);
    const CRunLog log = Run(statements);
    ASSERT_TRUE(log.bEnded);
    ASSERT_EQ(log.errors, std::vector<std::string>(statements.size()));
    ASSERT_EQ(log.results.size(), statements.size());
    EXPECT_EQ(log.results[1].nRows, 2);  // INSERT of two rows
    EXPECT_EQ(log.results[2].nRows, 1);
    EXPECT_EQ(log.results[3].nRows, 2);  // UPDATE
    EXPECT_EQ(log.results[4].nRows, 0);  // DELETE of none
    const CResult& rows = log.results[GetEngine() == Engine::PostgreSQL ? 6 : 5];
    ASSERT_TRUE(rows.bRows);
    EXPECT_EQ(rows.nRows, 3);
    ASSERT_EQ(rows.columns.size(), 3u);
    EXPECT_TRUE(EqualsNoCase(rows.columns[2], "twice"));
    const std::vector<std::vector<std::string>> expected = {
        {"1", "one; two", "2"}, {"2", "x;y", "4"}, {"3", "x;y", "6"}};
    EXPECT_EQ(rows.cells, expected);
    if (GetEngine() == Engine::PostgreSQL) {
        // The function's notices came with the rows.
        ASSERT_FALSE(rows.messages.empty());
        EXPECT_NE(rows.messages.front().find("doubling 1; now"), std::string::npos)
            << rows.messages.front();
    }
    EXPECT_EQ(Raw().Count("notes"), 3);
    if (GetEngine() == Engine::PostgreSQL) {
        EXPECT_EQ(Raw().Count("copied"), 3);
    }
}

// A trigger's or procedure's body between BEGIN and END, with its own ';',
// is one statement of the script.
TEST_P(SqlRun, ARoutineBodyIsOneStatement) {
    std::string script = "CREATE TABLE t (a INTEGER);\n";
    switch (GetEngine()) {
        case Engine::SQLite:
            script +=
                "CREATE TRIGGER tr AFTER INSERT ON t WHEN NEW.a < 10 BEGIN\n"
                "  INSERT INTO t VALUES (NEW.a * 10);\n  UPDATE t SET a = a + 0;\nEND;\n"
                "INSERT INTO t VALUES (2);\n";
            break;
        case Engine::MariaDB:
            script +=
                "CREATE PROCEDURE p(x INT) BEGIN\n"
                "  IF x > 0 THEN INSERT INTO t VALUES (x); END IF;\n"
                "  INSERT INTO t VALUES (x * 10);\nEND;\n"
                "CALL p(2);\n";
            break;
        case Engine::PostgreSQL:
            script +=
                "CREATE PROCEDURE p(x integer) LANGUAGE sql BEGIN ATOMIC\n"
                "  INSERT INTO t VALUES (x);\n  INSERT INTO t VALUES (x * 10);\nEND;\n"
                "CALL p(2);\n";
            break;
    }
    script += "SELECT a FROM t ORDER BY a";
    const std::vector<std::string> statements = Split(script);
    ASSERT_EQ(statements.size(), 4u);
    const CRunLog log = Run(statements);
    ASSERT_EQ(log.errors, std::vector<std::string>(4));
    EXPECT_EQ(log.results.back().cells, (std::vector<std::vector<std::string>>{{"2"}, {"20"}}));
}

// On PostgreSQL a query is read through Kestrel's own cursor, a block at a
// time, so the driver never holds the whole result; the rows are all there.
TEST_P(SqlRun, AQueryOfManyBlocksOfRows) {
    const std::string query =
        GetEngine() == Engine::PostgreSQL ? "SELECT g FROM generate_series(1, 25001) g"
        : GetEngine() == Engine::MariaDB
            ? "SELECT seq FROM seq_1_to_25001"
            : "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 25001) "
              "SELECT x FROM c";
    const CRunLog log = Run({query});
    ASSERT_EQ(log.errors, std::vector<std::string>{""});
    ASSERT_EQ(log.results.size(), 1u);
    EXPECT_EQ(log.results[0].nRows, 25001);
    ASSERT_EQ(log.results[0].cells.size(), 25001u);
    EXPECT_EQ(log.results[0].cells.back(), std::vector<std::string>{"25001"});
}

// One call that gives several results (where the driver allows it): each is read.
// (The page splits a script at ';' itself; a procedure's results come from one call.)
TEST_P(SqlRun, EveryResultOfOneCall) {
    std::string call;
    if (GetEngine() == Engine::PostgreSQL) {
        call = "SELECT 1 AS a; SELECT 2 AS b, 'x' AS c; CREATE TABLE t (a int)";
    } else if (GetEngine() == Engine::MariaDB) {
        Raw().Exec("CREATE TABLE t (a int)");
        Raw().Exec(
            "CREATE PROCEDURE two() BEGIN SELECT 1 AS a; SELECT 2 AS b, 'x' AS c; "
            "INSERT INTO t VALUES (1); END");
        call = "CALL two()";
    } else {
        // SQLite's driver takes one statement a call, and says so.
        const CRunLog refused = Run({"SELECT 1 AS a; SELECT 2 AS b"});
        ASSERT_EQ(refused.errors.size(), 1u);
        EXPECT_NE(refused.errors[0].find("only one SQL statement"), std::string::npos)
            << refused.errors[0];
        return;
    }
    const CRunLog log = Run({call});
    ASSERT_EQ(log.errors, std::vector<std::string>{""});
    ASSERT_GE(log.results.size(), 3u);
    EXPECT_TRUE(log.results[0].bRows);
    EXPECT_EQ(log.results[0].cells, (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_TRUE(log.results[1].bRows);
    EXPECT_EQ(log.results[1].cells, (std::vector<std::vector<std::string>>{{"2", "x"}}));
    EXPECT_FALSE(log.results[2].bRows);
}

// An error ends the run: the statements before it ran, the one after did not.
TEST_P(SqlRun, AnErrorEndsTheRun) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    const CRunLog log = Run({"INSERT INTO t VALUES (1)", "INSERT INTO no_such_table VALUES (2)",
                             "INSERT INTO t VALUES (3)"});
    EXPECT_TRUE(log.bEnded);
    EXPECT_EQ(log.started, (std::vector<int>{0, 1}));
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(log.errors[0], "");
    EXPECT_NE(log.errors[1].find("no_such_table"), std::string::npos) << log.errors[1];
    EXPECT_EQ(Raw().Count("t"), 1);
}

// In a transaction, nothing stays until Commit; Rollback leaves no change.
TEST_P(SqlRun, InATransactionUntilCommitOrRollback) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    const CRunLog log = Run({"INSERT INTO t VALUES (1)", "INSERT INTO t VALUES (2)"}, true);
    ASSERT_EQ(log.errors, (std::vector<std::string>{"", ""}));
    m_db.Rollback();
    EXPECT_EQ(Raw().Count("t"), 0);
    Run({"INSERT INTO t VALUES (3)"}, true);
    m_db.CommitTrans();
    EXPECT_EQ(Raw().Count("t"), 1);
    // Automatic commit is back.
    Run({"INSERT INTO t VALUES (4)"});
    EXPECT_EQ(Raw().Count("t"), 2);
}

// The SQL page's connection is made from the first one's completed connect
// string, also where the first named a driver and no data source.
TEST_P(SqlRun, TheCompletedConnectStringConnectsAgain) {
    CDatabase second;
    ASSERT_TRUE(second.OpenEx(m_db.GetConnect().c_str(), CDatabase::noOdbcDialog));
    EXPECT_EQ(second.GetDbmsName(), m_db.GetDbmsName());
    second.ExecuteSQL("CREATE TABLE made_by_the_second (a INTEGER)");
    EXPECT_EQ(Raw().Count("made_by_the_second"), 0);
}

KESTREL_INSTANTIATE_ENGINES(SqlRun);

}  // namespace
}  // namespace kestrel::test
