// Delete on the Data page: the condition made of the highlighted row's numeric
// cells, the count, the two questions, the statements sent.

#include <gtest/gtest.h>

#include <QPushButton>

#include "framework/ui/CScriptedMessages.h"
#include "tests/common/FaultInjection.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

constexpr const char* kSure = "Are you sure you want to delete the higlighted record?";
constexpr const char* kMultiple =
    "Warning!  Because of this table and data structure, multiple records will be deleted.  "
    "Continue?";

class DeleteRecord : public DataPageTest {
protected:
    // Highlights a row, presses Delete with the answers given and returns the
    // statements sent.
    std::vector<std::string> Delete(int nRow, const std::vector<MsgResult>& answers) {
        SelectOnly(nRow);
        EXPECT_TRUE(m_page.GetDlgItem(IDC_DELETE)->isEnabled());
        m_messages.Clear();
        for (const MsgResult answer : answers) {
            m_messages.Answer(answer);
        }
        ScopedStatementLog log;
        m_page.OnDeleteRecord();
        EXPECT_EQ(m_messages.PendingAnswers(), 0u);
        EXPECT_EQ(m_messages.Unanswered(), 0u);
        return log.Statements();
    }
    void ExpectQuestions(const std::vector<std::string>& texts) {
        ASSERT_EQ(m_messages.Count(), texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(m_messages.Requests()[i].text, texts[i]);
            EXPECT_EQ(m_messages.Requests()[i].title, "Confirmation");
            EXPECT_EQ(m_messages.Requests()[i].icon, MsgIcon::Question);
            EXPECT_EQ(m_messages.Requests()[i].buttons, MsgButtons::YesNo);
        }
    }

    CScriptedMessages m_messages;
};

class DeleteRecordSQLite : public DeleteRecord {};

}  // namespace

// One table, one highlighted row deleted: the questions, the statements sent
// (the count, DELETE, the table listed again) and the rows left.
TEST_P(DeleteRecord, TheConditionTheQuestionsAndTheRowsLeft) {
    // PostgreSQL's driver describes DECIMAL as NUMERIC, which takes part.
    const std::string decimal = GetEngine() == Engine::PostgreSQL ? "d = 1.50 and " : "";
    const struct {
        const char* what;
        std::vector<std::string> setup;  // the table t and its rows
        int nRow;
        std::vector<MsgResult> answers;
        std::vector<std::string> questions;
        std::vector<std::string> sent;
        const char* rowsLeftQuery;
        Rows rowsLeft;
    } cases[] = {
        {"an integer key deletes exactly that row",
         {"CREATE TABLE t (id INTEGER, name VARCHAR(20))", "INSERT INTO t VALUES (1, 'a')",
          "INSERT INTO t VALUES (2, 'b')", "INSERT INTO t VALUES (3, 'c')"},
         1,
         {MsgResult::Yes},
         {kSure},
         {"select count(*) from t  where id = 2", "DELETE FROM t  where id = 2", "SELECT * FROM t"},
         "SELECT id FROM t ORDER BY id",
         {{"1"}, {"3"}}},
        {"No at the first question sends nothing",
         {"CREATE TABLE t (id INTEGER)", "INSERT INTO t VALUES (1)"},
         0,
         {MsgResult::No},
         {kSure},
         {},
         "SELECT id FROM t",
         {{"1"}}},
        {"character columns cover the whole table: the second question, then all go",
         {"CREATE TABLE t (a VARCHAR(10), b CHAR(5))", "INSERT INTO t VALUES ('x', 'y')",
          "INSERT INTO t VALUES ('z', 'w')"},
         0,
         {MsgResult::Yes, MsgResult::Yes},
         {kSure, kMultiple},
         {"select count(*) from t ", "DELETE FROM t ", "SELECT * FROM t"},
         "SELECT a FROM t",
         {}},
        {"character columns and exactly one row: the first question only",
         {"CREATE TABLE t (a VARCHAR(10), b CHAR(5))", "INSERT INTO t VALUES ('only', 'one')"},
         0,
         {MsgResult::Yes},
         {kSure},
         {"select count(*) from t ", "DELETE FROM t ", "SELECT * FROM t"},
         "SELECT a FROM t",
         {}},
        {"only the small numeric types take part",
         {"CREATE TABLE t (d DECIMAL(8,2), b BIGINT, f DOUBLE PRECISION, i INTEGER, s SMALLINT)",
          "INSERT INTO t VALUES (1.50, 9000000000, 0.25, 3, 4)",
          "INSERT INTO t VALUES (2.50, 9000000001, 0.5, 7, 8)"},
         0,
         {MsgResult::Yes},
         {kSure},
         {"select count(*) from t  where " + decimal + "f = 0.25 and i = 3 and s = 4",
          "DELETE FROM t  where " + decimal + "f = 0.25 and i = 3 and s = 4", "SELECT * FROM t"},
         "SELECT i FROM t",
         {{"7"}}},
        {"a NULL numeric cell deletes its row",
         {"CREATE TABLE t (id INTEGER, k INTEGER, name VARCHAR(20))",
          "INSERT INTO t VALUES (NULL, 1, 'a')", "INSERT INTO t VALUES (1, 1, 'b')",
          "INSERT INTO t VALUES (NULL, 2, 'c')"},
         0,
         {MsgResult::Yes},
         {kSure},
         {"select count(*) from t  where id IS NULL and k = 1",
          "DELETE FROM t  where id IS NULL and k = 1", "SELECT * FROM t"},
         "SELECT name FROM t ORDER BY name",
         {{"b"}, {"c"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_db.CloseTable();  // the previous case's table goes
        Raw().Exec("DROP TABLE IF EXISTS t");
        for (const std::string& sql : c.setup) {
            Raw().Exec(sql);
        }
        Choose("t");
        const std::size_t nListed = static_cast<std::size_t>(RowCount());
        EXPECT_EQ(Delete(c.nRow, c.answers), c.sent);
        ExpectQuestions(c.questions);
        const Rows left = Raw().Query(c.rowsLeftQuery);
        EXPECT_EQ(left, c.rowsLeft);
        if (c.sent.empty()) {
            // Nothing sent: the table stays open and listed, the row highlighted.
            EXPECT_EQ(m_db.m_strTable, "t");
            EXPECT_EQ(static_cast<std::size_t>(RowCount()), nListed);
            EXPECT_TRUE(m_page.GetDlgItem(IDC_DELETE)->isEnabled());
        } else {
            // Listed again, nothing highlighted.
            EXPECT_EQ(static_cast<std::size_t>(RowCount()), left.size());
            EXPECT_FALSE(m_page.GetDlgItem(IDC_DELETE)->isEnabled());
        }
    }
}

TEST_P(DeleteRecord, ASharedKeyAsksBeforeDeletingMore) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    Raw().Exec("INSERT INTO t VALUES (5, 'a')");
    Raw().Exec("INSERT INTO t VALUES (5, 'b')");
    Raw().Exec("INSERT INTO t VALUES (6, 'c')");
    Choose("t");

    // No at the second question: nothing deleted, the count stays the open
    // table, the list keeps its rows.
    std::vector<std::string> statements = Delete(0, {MsgResult::Yes, MsgResult::No});
    ExpectQuestions({kSure, kMultiple});
    EXPECT_EQ(statements, std::vector<std::string>{"select count(*) from t  where id = 5"});
    EXPECT_EQ(m_db.m_strTable, "select count(*) from t  where id = 5");
    EXPECT_EQ(Raw().Count("t"), 3);
    EXPECT_EQ(RowCount(), 3);

    // The list is still the table's: Delete again takes its condition from the
    // listed row, not from the count that is open now.
    statements = Delete(0, {MsgResult::Yes, MsgResult::Yes});
    ExpectQuestions({kSure, kMultiple});
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(statements[1], "DELETE FROM t  where id = 5");
    EXPECT_EQ(Raw().Query("SELECT id, name FROM t"), (Rows{{"6", "c"}}));
}

TEST_P(DeleteRecord, RowsOfAnotherTableAreNotDeletedFromThisOne) {
    Raw().Exec("CREATE TABLE t (id INTEGER)");
    Raw().Exec("CREATE TABLE u (id INTEGER)");
    Raw().Exec("INSERT INTO t VALUES (1)");
    Raw().Exec("INSERT INTO u VALUES (1)");
    Choose("t");
    SetBox("SELECT * FROM u");
    m_page.OnApply();
    ASSERT_EQ(RowCount(), 1);
    EXPECT_TRUE(Delete(0, {}).empty());
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.Last().buttons, MsgButtons::Ok);
    EXPECT_NE(m_messages.Last().text.find("not read from the table t"), std::string::npos);
    EXPECT_EQ(Raw().Count("t"), 1);
    EXPECT_EQ(Raw().Count("u"), 1);

    // A statement of the page's own table, with a condition, is fine.
    SetBox("select * FROM t WHERE id = 1");
    m_page.OnApply();
    Delete(0, {MsgResult::Yes});
    EXPECT_EQ(Raw().Count("t"), 0);
}

// SQLite keeps any text in any column: a "number" that is not one is never
// pasted into a statement.
TEST_P(DeleteRecordSQLite, AValueThatIsNotANumberIsRefused) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    Raw().Exec("INSERT INTO t VALUES ('0 OR 1 = 1', 'a')");
    Raw().Exec("INSERT INTO t VALUES (2, 'b')");
    Choose("t");
    ASSERT_EQ(Cell(0, 0), "0 OR 1 = 1");
    SelectOnly(0);

    ScopedStatementLog log;
    // Through the button, as the user does: the failure is reported.
    m_page.Item<QPushButton>(IDC_DELETE)->click();
    EXPECT_TRUE(log.Statements().empty());
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(m_messages.Last().icon, MsgIcon::Stop);
    EXPECT_NE(m_messages.Last().text.find("not a number"), std::string::npos);
    EXPECT_EQ(Raw().Count("t"), 2);
}

KESTREL_INSTANTIATE_ENGINES(DeleteRecord);
KESTREL_INSTANTIATE_SQLITE(DeleteRecordSQLite);
