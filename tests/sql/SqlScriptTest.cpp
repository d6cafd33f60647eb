// Splitting a script at its statements' ends, and the history file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "sql/CSqlHistory.h"
#include "sql/SqlScript.h"
#include "tests/common/FileFaults.h"
#include "tests/common/TestSupport.h"

namespace kestrel::test {
namespace {

// Checks how a script is cut into statements and how a history of run statements survives saving
// and loading. The splitting tests need no database: text and a dialect go into SplitScript, and
// this helper reduces the result to plain strings that can be compared with a list. The history
// test is one long sequence on a single path, where each step relies on the file or the entries
// left by the step before, so its blocks cannot be reordered.
std::vector<std::string> Texts(const std::vector<CSqlStatement>& statements) {
    std::vector<std::string> texts;
    for (const CSqlStatement& statement : statements) {
        texts.push_back(statement.strText);
    }
    return texts;
}

// A ';' ends a statement only where it stands in code.
TEST(SqlScript, SplitsAtTheSemicolonsOfCode) {
    const CSqlDialect standard;
    const CSqlDialect pg = CSqlDialect::ForDbms("PostgreSQL");
    const CSqlDialect maria = CSqlDialect::ForDbms("MariaDB");
    // Expected texts carry neither the ending ';' nor the blanks and comments around a statement,
    // and pieces with no code vanish: "  ;; SELECT 1 ;" gives one text, not four.
    const struct {
        const char* script;
        CSqlDialect dialect;
        std::vector<std::string> texts;
    } cases[] = {
        {"SELECT 1; SELECT 2", standard, {"SELECT 1", "SELECT 2"}},
        {"  ;; SELECT 1 ;\n\n ; ", standard, {"SELECT 1"}},
        {"INSERT INTO t VALUES ('a;b', 'it''s; x'); SELECT 2",
         standard,
         {"INSERT INTO t VALUES ('a;b', 'it''s; x')", "SELECT 2"}},
        {"SELECT \"a;b\" FROM t; SELECT 3", standard, {"SELECT \"a;b\" FROM t", "SELECT 3"}},
        {"-- one; two\nSELECT 1 -- three; four\n; /* five; */ SELECT 2",
         standard,
         {"SELECT 1", "SELECT 2"}},
        {"-- only a comment;\n/* and another; */", standard, {}},
        {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql; "
         "SELECT f()",
         pg,
         {"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql",
          "SELECT f()"}},
        {"DO $body$ BEGIN PERFORM 1; END $body$; SELECT $1; SELECT a$b FROM t",
         pg,
         {"DO $body$ BEGIN PERFORM 1; END $body$", "SELECT $1", "SELECT a$b FROM t"}},
        {"/* outer /* inner; */ still; */ SELECT 1; SELECT 2", pg, {"SELECT 1", "SELECT 2"}},
        {"SELECT 'it\\'s; here'; # a; comment\nSELECT `a;b` FROM t",
         maria,
         {"SELECT 'it\\'s; here'", "SELECT `a;b` FROM t"}},
        // Without the dialect, a '$' is code and '\' no escape.
        {"SELECT '\\'; SELECT 2", standard, {"SELECT '\\'", "SELECT 2"}},
        {"SELECT 'not closed; SELECT 2", standard, {"SELECT 'not closed; SELECT 2"}},
        // A routine's or trigger's body between BEGIN and END is one statement.
        {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a = 1; DELETE FROM u; END;\n"
         "BEGIN; INSERT INTO t VALUES (1); COMMIT",
         standard,
         {"CREATE TRIGGER tr AFTER INSERT ON t BEGIN UPDATE t SET a = 1; DELETE FROM u; END",
          "BEGIN", "INSERT INTO t VALUES (1)", "COMMIT"}},
        {"CREATE PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END IF; SELECT CASE WHEN 1 THEN 2 END; "
         "END; CALL p()",
         maria,
         {"CREATE PROCEDURE p() BEGIN IF 1 THEN SELECT 1; END IF; SELECT CASE WHEN 1 THEN 2 END; "
          "END",
          "CALL p()"}},
        {"CREATE TABLE b (begin INT, \"end\" INT); SELECT 1",
         standard,
         {"CREATE TABLE b (begin INT, \"end\" INT)", "SELECT 1"}},
    };
    for (const auto& c : cases) {
        // EXPECT_EQ does not stop the loop, so the trace tells which script a failure belongs to.
        SCOPED_TRACE(c.script);
        EXPECT_EQ(Texts(SplitScript(c.script, c.dialect)), c.texts);
    }
}

TEST(SqlScript, KnowsWhereEachStatementStandsAndWhichTheCursorIsIn) {
    const std::string script = "SELECT 1;\n\n-- next\nUPDATE t\n   SET a = 1;\nSELECT 3";
    const std::vector<CSqlStatement> statements = SplitScript(script, CSqlDialect());
    ASSERT_EQ(statements.size(), 3u);
    EXPECT_EQ(statements[0].nLine, 1);
    EXPECT_EQ(statements[1].nLine, 4);
    EXPECT_EQ(statements[1].strText, "UPDATE t\n   SET a = 1");
    // nBegin and nEnd are offsets into the whole script, with nEnd just past the last character
    // and before the ';'.
    EXPECT_EQ(script.substr(statements[1].nBegin, statements[1].nEnd - statements[1].nBegin),
              statements[1].strText);
    EXPECT_EQ(statements[2].nLine, 6);

    const auto at = [&](std::size_t n) {
        // Where no statement is found, the empty one stands in, so a miss shows as a failed
        // comparison and not as access to an empty optional.
        return StatementAt(script, n, CSqlDialect()).value_or(CSqlStatement{}).strText;
    };
    EXPECT_EQ(at(0), "SELECT 1");
    // "SELECT 1;" fills offsets 0 to 8, so 9 is the line break that follows.
    EXPECT_EQ(at(9), "SELECT 1");  // right after its ';'
    EXPECT_EQ(at(script.find("SET")), "UPDATE t\n   SET a = 1");
    EXPECT_EQ(at(script.find("next")), "SELECT 1");  // a comment after it
    // The offset one past the last character is a valid cursor position, and the last statement
    // needs no ';' to be found there.
    EXPECT_EQ(at(script.size()), "SELECT 3");
    EXPECT_FALSE(StatementAt("  -- nothing", 3, CSqlDialect()));

    // Case, leading blanks and an opening parenthesis do not matter, but the keyword must lead the
    // statement as a whole word: neither a quoted 'CREATE' nor the name "created" counts.
    EXPECT_TRUE(ChangesSchema("  create table x (a int)"));
    EXPECT_TRUE(ChangesSchema("DROP INDEX i"));
    EXPECT_TRUE(ChangesSchema("(ALTER TABLE x ADD b int)"));
    EXPECT_FALSE(ChangesSchema("SELECT 'CREATE'"));
    EXPECT_FALSE(ChangesSchema("INSERT INTO created VALUES (1)"));
}

// Kept across runs in a file only its user reads, written whole or not at all.
TEST(SqlHistory, KeptInAFileOnlyItsUserReads) {
    CTempFolder folder;
    const std::string path = folder.File("sql-history");
    {
        // This object is gone before the path is read again, so the entries checked below can only
        // come from the file.
        CSqlHistory history(path);
        ASSERT_TRUE(history.Load());  // no file yet: empty
        EXPECT_TRUE(history.GetEntries().empty());
        // The line break, tab and backslash must come back unchanged, though the entry is stored
        // as text in a file.
        history.Add({1700000000, 1234, "Sales", "3 rows", false, "SELECT *\n\tFROM t -- a\\b"});
        history.Add({1700000060, 99, "Sales", "no such table: u", true, "SELECT * FROM u"});
        ASSERT_TRUE(history.Save()) << history.GetError();
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    CSqlHistory again(path);
    ASSERT_TRUE(again.Load());
    ASSERT_EQ(again.GetEntries().size(), 2u);
    EXPECT_EQ(again.GetEntries()[0].strStatement, "SELECT *\n\tFROM t -- a\\b");
    EXPECT_EQ(again.GetEntries()[0].nMicros, 1234);
    EXPECT_EQ(again.GetEntries()[1].strOutcome, "no such table: u");
    EXPECT_TRUE(again.GetEntries()[1].bFailed);
    // The search ignores case and finds a part of the statement.
    EXPECT_TRUE(CSqlHistory::Matches(again.GetEntries()[0], "from T"));
    EXPECT_FALSE(CSqlHistory::Matches(again.GetEntries()[0], "orders"));

    // The newest are kept beyond the limit.
    for (std::size_t i = 0; i < CSqlHistory::kMaxEntries + 5; ++i) {
        // With the two loaded entries this makes kMaxEntries + 7, so the seven oldest have to go;
        // the last number added is kMaxEntries + 4.
        again.Add({1700000100, 1, "Sales", "Done", false, "SELECT " + std::to_string(i)});
    }
    EXPECT_EQ(again.GetEntries().size(), CSqlHistory::kMaxEntries);
    EXPECT_EQ(again.GetEntries().back().strStatement,
              "SELECT " + std::to_string(CSqlHistory::kMaxEntries + 4));

    // A write that fails leaves the file as it was, and says why.
    {
        // The fault lasts only for this block, so the load and the new file below work normally.
        const ScopedFileFault full("write", ENOSPC, {0, -1, "sql-history", 0});
        EXPECT_FALSE(again.Save());
        EXPECT_EQ(again.GetError(), "No space left on device");
    }
    CSqlHistory kept(path);
    ASSERT_TRUE(kept.Load());
    // Two entries are those of the first Save; the many added since were only in memory.
    EXPECT_EQ(kept.GetEntries().size(), 2u);

    // A file that is not a history is not taken for one.
    std::ofstream(folder.File("other")) << "hello\n";
    // The temporary stream above is closed at the end of its statement, so its text is on file
    // before Load reads it.
    CSqlHistory other(folder.File("other"));
    // Unlike a missing file, which loads as an empty history, foreign content makes Load fail.
    EXPECT_FALSE(other.Load());
    EXPECT_TRUE(other.GetEntries().empty());
}

}  // namespace
}  // namespace kestrel::test
