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
    std::vector<std::string> Delete(int nRow, std::initializer_list<MsgResult> answers) {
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

}  // namespace

TEST_P(DeleteRecord, AnIntegerKeyDeletesExactlyThatRow) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    Raw().Exec("INSERT INTO t VALUES (1, 'a')");
    Raw().Exec("INSERT INTO t VALUES (2, 'b')");
    Raw().Exec("INSERT INTO t VALUES (3, 'c')");
    Choose("t");
    const std::vector<std::string> statements = Delete(1, {MsgResult::Yes});
    ExpectQuestions({kSure});
    ASSERT_GE(statements.size(), 3u);
    EXPECT_EQ(statements[0], "select count(*) from t  where id = 2");
    EXPECT_EQ(statements[1], "DELETE FROM t  where id = 2");
    EXPECT_EQ(statements[2], "SELECT * FROM t");  // listed again
    EXPECT_EQ(Raw().Query("SELECT id FROM t ORDER BY id"), (Rows{{"1"}, {"3"}}));
    EXPECT_EQ(RowCount(), 2);
    EXPECT_FALSE(m_page.GetDlgItem(IDC_DELETE)->isEnabled());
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
    EXPECT_EQ(Count("t"), 3);
    EXPECT_EQ(RowCount(), 3);

    // The list is still the table's: Delete again takes its condition from the
    // listed row, not from the count that is open now.
    statements = Delete(0, {MsgResult::Yes, MsgResult::Yes});
    ExpectQuestions({kSure, kMultiple});
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(statements[1], "DELETE FROM t  where id = 5");
    EXPECT_EQ(Raw().Query("SELECT id, name FROM t"), (Rows{{"6", "c"}}));
}

TEST_P(DeleteRecord, NoAtTheFirstQuestionSendsNothing) {
    Raw().Exec("CREATE TABLE t (id INTEGER)");
    Raw().Exec("INSERT INTO t VALUES (1)");
    Choose("t");
    EXPECT_TRUE(Delete(0, {MsgResult::No}).empty());
    ExpectQuestions({kSure});
    EXPECT_EQ(Count("t"), 1);
    EXPECT_EQ(m_db.m_strTable, "t");
}

TEST_P(DeleteRecord, CharacterColumnsCoverTheWholeTable) {
    Raw().Exec("CREATE TABLE c (a VARCHAR(10), b CHAR(5))");
    Raw().Exec("INSERT INTO c VALUES ('x', 'y')");
    Raw().Exec("INSERT INTO c VALUES ('z', 'w')");
    Choose("c");
    // More than one row: the question comes, and Yes empties the table.
    std::vector<std::string> statements = Delete(0, {MsgResult::Yes, MsgResult::Yes});
    ExpectQuestions({kSure, kMultiple});
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(statements[0], "select count(*) from c ");
    EXPECT_EQ(statements[1], "DELETE FROM c ");
    EXPECT_EQ(Count("c"), 0);

    // Exactly one row: deleted after the first confirmation only.
    Raw().Exec("INSERT INTO c VALUES ('only', 'one')");
    Choose("c");
    statements = Delete(0, {MsgResult::Yes});
    ExpectQuestions({kSure});
    EXPECT_EQ(Count("c"), 0);
}

TEST_P(DeleteRecord, OnlyTheSmallNumericTypesTakePart) {
    Raw().Exec(
        "CREATE TABLE n (d DECIMAL(8,2), b BIGINT, f DOUBLE PRECISION, i INTEGER, "
        "s SMALLINT)");
    Raw().Exec("INSERT INTO n VALUES (1.50, 9000000000, 0.25, 3, 4)");
    Raw().Exec("INSERT INTO n VALUES (2.50, 9000000001, 0.5, 7, 8)");
    Choose("n");
    const std::vector<std::string> statements = Delete(0, {MsgResult::Yes});
    // PostgreSQL's driver describes DECIMAL as NUMERIC, which takes part.
    const std::string decimal = GetEngine() == Engine::PostgreSQL ? "d = 1.50 and " : "";
    ASSERT_GE(statements.size(), 1u);
    EXPECT_EQ(statements[0],
              "select count(*) from n  where " + decimal + "f = 0.25 and i = 3 and s = 4");
    EXPECT_EQ(Raw().Query("SELECT i FROM n"), (Rows{{"7"}}));
}

TEST_P(DeleteRecord, ANullNumericCellDeletesItsRow) {
    Raw().Exec("CREATE TABLE t (id INTEGER, k INTEGER, name VARCHAR(20))");
    Raw().Exec("INSERT INTO t VALUES (NULL, 1, 'a')");
    Raw().Exec("INSERT INTO t VALUES (1, 1, 'b')");
    Raw().Exec("INSERT INTO t VALUES (NULL, 2, 'c')");
    Choose("t");
    const std::vector<std::string> statements = Delete(0, {MsgResult::Yes});
    ExpectQuestions({kSure});
    ASSERT_GE(statements.size(), 2u);
    EXPECT_EQ(statements[0], "select count(*) from t  where id IS NULL and k = 1");
    EXPECT_EQ(statements[1], "DELETE FROM t  where id IS NULL and k = 1");
    EXPECT_EQ(Raw().Query("SELECT name FROM t ORDER BY name"), (Rows{{"b"}, {"c"}}));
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
    EXPECT_EQ(Count("t"), 1);
    EXPECT_EQ(Count("u"), 1);

    // A statement of the page's own table, with a condition, is fine.
    SetBox("select * FROM t WHERE id = 1");
    m_page.OnApply();
    Delete(0, {MsgResult::Yes});
    EXPECT_EQ(Count("t"), 0);
}

// SQLite keeps any text in any column: a "number" that is not one is never
// pasted into a statement.
TEST(DeleteRecordSQLite, AValueThatIsNotANumberIsRefused) {
    TestDatabase sqlite(Engine::SQLite);
    sqlite.Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    sqlite.Raw().Exec("INSERT INTO t VALUES ('0 OR 1 = 1', 'a')");
    sqlite.Raw().Exec("INSERT INTO t VALUES (2, 'b')");
    CMODBC db;
    ASSERT_TRUE(db.OpenEx(sqlite.ConnectString().c_str(), CDatabase::noOdbcDialog));
    CDataPage page;
    page.Create(nullptr);
    db.OpenTable("t");
    page.Refresh(&db, "t");
    ASSERT_EQ(page.GetRowModel().GetCellText(0, 0), "0 OR 1 = 1");
    page.GetRowList().SetRowSelected(0, true);

    CScriptedMessages messages;
    ScopedStatementLog log;
    // Through the button, as the user does: the failure is reported.
    page.Item<QPushButton>(IDC_DELETE)->click();
    EXPECT_TRUE(log.Statements().empty());
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().icon, MsgIcon::Stop);
    EXPECT_NE(messages.Last().text.find("not a number"), std::string::npos);
    EXPECT_EQ(sqlite.Raw().Scalar("SELECT COUNT(*) FROM t"), "2");
}

KESTREL_INSTANTIATE_ENGINES(DeleteRecord);
