// Delete on the Data page: the highlighted row told apart by the table's
// primary key, a unique index or its exactly comparable columns, the values
// bound as parameters; the count, the two questions, the statements sent and
// the rows left.

#include <gtest/gtest.h>

#include <QPushButton>

#include "framework/ui/CScriptedMessages.h"
#include "tests/common/FaultInjection.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

constexpr const char* kSure = "Are you sure you want to delete the higlighted record?";

std::string Multiple(int nRows) {
    return "Warning!  Because of this table and data structure, " + std::to_string(nRows) +
           " records will be deleted.  Continue?";
}

class DeleteRecord : public DataPageTest {
protected:
    // Highlights a row, presses Delete with the answers given and returns the
    // statements sent.
    std::vector<std::string> Delete(int nRow, std::vector<MsgResult> answers) {
        SelectOnly(nRow);
        EXPECT_TRUE(m_page.GetDlgItem(IDC_DELETE)->isEnabled());
        m_messages.Clear();
        for (const MsgResult answer : answers) {
            m_messages.Answer(answer);
        }
        ScopedStatementLog log;
        m_page.Item<QPushButton>(IDC_DELETE)->click();
        EXPECT_EQ(m_messages.PendingAnswers(), 0u);
        EXPECT_EQ(m_messages.Unanswered(), 0u);
        return log.Statements();
    }
    // The boxes shown: the questions (Yes/No), then any plain message.
    void ExpectQuestions(const std::vector<std::string>& texts) {
        std::vector<std::string> shown;
        for (const MessageRequest& request : m_messages.Requests()) {
            if (request.buttons == MsgButtons::YesNo) {
                EXPECT_EQ(request.title, "Confirmation");
                EXPECT_EQ(request.icon, MsgIcon::Question);
                // The second question's Yes loses rows: No is its default.
                EXPECT_EQ(request.lastButtonDefault, request.text != kSure) << request.text;
                shown.push_back(request.text);
            }
        }
        EXPECT_EQ(shown, texts);
    }

    CScriptedMessages m_messages;
};

class DeleteRecordSQLite : public DeleteRecord {};

}  // namespace

// One table, one highlighted row deleted: how it is told apart, the questions,
// the statements sent (the count, DELETE, the table listed again) and the rows left.
TEST_P(DeleteRecord, TheRowIsToldApartAndDeletedAlone) {
    const std::string t = ListedSql("t");
    const std::string count = "select count(*) from " + t + "  where ";
    const std::string del = "DELETE FROM " + t + "  where ";
    const std::string list = "SELECT * FROM " + t;
    const std::vector<std::string> textTable = {
        "CREATE TABLE t (a VARCHAR(10), b CHAR(5))", "INSERT INTO t VALUES ('x', 'y')",
        "INSERT INTO t VALUES ('x', 'y')", "INSERT INTO t VALUES ('z', 'w')",
        "INSERT INTO t VALUES ('x', 'w')"};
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
        {"an integer primary key: only the key names the row",
         {"CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20))",
          "INSERT INTO t VALUES (1, 'a')", "INSERT INTO t VALUES (2, 'b')",
          "INSERT INTO t VALUES (3, 'c')"},
         1,
         {MsgResult::Yes},
         {kSure},
         {count + "id = ?", del + "id = ?", list},
         "SELECT id FROM t ORDER BY id",
         {{"1"}, {"3"}}},
        {"a VARCHAR primary key",
         {"CREATE TABLE t (code VARCHAR(10) PRIMARY KEY, n INTEGER)",
          "INSERT INTO t VALUES ('a', 1)", "INSERT INTO t VALUES ('b', 1)",
          "INSERT INTO t VALUES ('c', 2)"},
         1,
         {MsgResult::Yes},
         {kSure},
         {count + "code = ?", del + "code = ?", list},
         "SELECT code FROM t ORDER BY code",
         {{"a"}, {"c"}}},
        {"a unique index over two columns",
         {"CREATE TABLE t (a INTEGER, b VARCHAR(5), c INTEGER)",
          "CREATE UNIQUE INDEX ux ON t (a, b)", "INSERT INTO t VALUES (1, 'x', 5)",
          "INSERT INTO t VALUES (1, 'y', 5)", "INSERT INTO t VALUES (2, 'x', 5)"},
         1,
         {MsgResult::Yes},
         {kSure},
         {count + "a = ? and b = ?", del + "a = ? and b = ?", list},
         "SELECT a, b FROM t ORDER BY a, b",
         {{"1", "x"}, {"2", "x"}}},
        {"text only, no key: every column, and a row unlike the others goes alone",
         textTable,
         2,
         {MsgResult::Yes},
         {kSure},
         {count + "a = ? and b = ?", del + "a = ? and b = ?", list},
         "SELECT a, TRIM(b) FROM t ORDER BY a, TRIM(b)",
         {{"x", "w"}, {"x", "y"}, {"x", "y"}}},
        {"true duplicates: the question names how many, and No keeps them",
         textTable,
         0,
         {MsgResult::Yes, MsgResult::No},
         {kSure, Multiple(2)},
         {count + "a = ? and b = ?"},
         "SELECT a, TRIM(b) FROM t ORDER BY a, TRIM(b)",
         {{"x", "w"}, {"x", "y"}, {"x", "y"}, {"z", "w"}}},
        {"true duplicates: Yes at both questions deletes both",
         textTable,
         0,
         {MsgResult::Yes, MsgResult::Yes},
         {kSure, Multiple(2)},
         {count + "a = ? and b = ?", del + "a = ? and b = ?", list},
         "SELECT a, TRIM(b) FROM t ORDER BY a, TRIM(b)",
         {{"x", "w"}, {"z", "w"}}},
        {"NULL cells: IS NULL",
         {"CREATE TABLE t (id INTEGER, k INTEGER, name VARCHAR(20))",
          "INSERT INTO t VALUES (NULL, 1, 'a')", "INSERT INTO t VALUES (1, 1, 'b')",
          "INSERT INTO t VALUES (NULL, 2, 'c')"},
         0,
         {MsgResult::Yes},
         {kSure},
         {count + "id IS NULL and k = ? and name = ?", del + "id IS NULL and k = ? and name = ?",
          list},
         "SELECT name FROM t ORDER BY name",
         {{"b"}, {"c"}}},
        {"an empty text is no NULL",
         {"CREATE TABLE t (a VARCHAR(10), n INTEGER)", "INSERT INTO t VALUES ('', 1)",
          "INSERT INTO t VALUES (NULL, 1)"},
         0,
         {MsgResult::Yes},
         {kSure},
         {count + "a = ? and n = ?", del + "a = ? and n = ?", list},
         "SELECT count(*) FROM t WHERE a IS NULL",
         {{"1"}}},
        {"floating point and long columns take no part",
         {"CREATE TABLE t (f DOUBLE PRECISION, body " + LongTextType() + ", i INTEGER)",
          "INSERT INTO t VALUES (0.1, 'x', 1)", "INSERT INTO t VALUES (0.2, 'y', 2)"},
         0,
         {MsgResult::Yes},
         {kSure},
         {count + "i = ?", del + "i = ?", list},
         "SELECT i FROM t",
         {{"2"}}},
        {"No at the first question sends nothing",
         {"CREATE TABLE t (id INTEGER)", "INSERT INTO t VALUES (1)"},
         0,
         {MsgResult::No},
         {kSure},
         {},
         "SELECT id FROM t",
         {{"1"}}},
        {"nothing tells the row apart: refused before any question",
         {"CREATE TABLE t (f DOUBLE PRECISION, body " + LongTextType() + ")",
          "INSERT INTO t VALUES (0.5, 'x')", "INSERT INTO t VALUES (0.5, 'x')"},
         0,
         {},
         {},
         {},
         "SELECT count(*) FROM t",
         {{"2"}}},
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
        if (c.sent.size() == 3) {
            // Listed again, nothing highlighted.
            EXPECT_EQ(static_cast<std::size_t>(RowCount()), nListed - 1 - (c.questions.size() - 1));
            EXPECT_FALSE(m_page.GetDlgItem(IDC_DELETE)->isEnabled());
        } else {
            // Nothing deleted: the list keeps its rows, the row highlighted.
            EXPECT_EQ(static_cast<std::size_t>(RowCount()), nListed);
            EXPECT_TRUE(m_page.GetDlgItem(IDC_DELETE)->isEnabled());
        }
        if (c.questions.empty()) {
            // The refusal is a plain message that says why.
            ASSERT_EQ(m_messages.Count(), 1u);
            EXPECT_EQ(m_messages.Last().buttons, MsgButtons::Ok);
            EXPECT_NE(m_messages.Last().text.find("nothing listed tells it apart"),
                      std::string::npos);
        }
    }
}

// The table changed between the count and the DELETE: more rows would go than
// the user confirmed, so nothing goes.
TEST_P(DeleteRecord, MoreRowsThanConfirmedAreNeverDeleted) {
    Raw().Exec("CREATE TABLE t (a VARCHAR(10))");
    Raw().Exec("INSERT INTO t VALUES ('x')");
    Raw().Exec("INSERT INTO t VALUES ('x')");
    Choose("t");
    SelectOnly(0);
    m_messages.Answer(MsgResult::Yes);
    m_messages.Answer([this] {
        Raw().Exec("INSERT INTO t VALUES ('x')");  // someone else, meanwhile
        return MsgResult::Yes;
    });
    m_page.Item<QPushButton>(IDC_DELETE)->click();
    EXPECT_EQ(Raw().Count("t"), 3);
    EXPECT_NE(m_messages.Last().text.find("3 rows matched the highlighted row instead of the 2"),
              std::string::npos)
        << m_messages.Last().text;
    EXPECT_EQ(RowCount(), 3);  // listed again as it is
}

TEST_P(DeleteRecord, RowsOfAnotherTableAreNotDeletedFromThisOne) {
    Raw().Exec("CREATE TABLE t (id INTEGER)");
    Raw().Exec("CREATE TABLE u (id INTEGER)");
    Raw().Exec("INSERT INTO t VALUES (1)");
    Raw().Exec("INSERT INTO u VALUES (1)");
    Choose("t");
    for (const char* statement : {"SELECT * FROM u", "SELECT u.id FROM t JOIN u ON t.id = u.id",
                                  "SELECT id + 0 AS id FROM t"}) {
        SCOPED_TRACE(statement);
        SetBox(statement);
        m_page.OnApply();
        ASSERT_EQ(RowCount(), 1);
        EXPECT_TRUE(Delete(0, {}).empty());
        ASSERT_EQ(m_messages.Count(), 1u);
        EXPECT_EQ(m_messages.Last().buttons, MsgButtons::Ok);
        EXPECT_NE(m_messages.Last().text.find("not read from the table t"), std::string::npos);
        EXPECT_EQ(Raw().Count("t"), 1);
        EXPECT_EQ(Raw().Count("u"), 1);
    }

    // A statement of the page's own table, with a condition, is fine.
    SetBox("select * FROM t WHERE id = 1");
    m_page.OnApply();
    Delete(0, {MsgResult::Yes});
    EXPECT_EQ(Raw().Count("t"), 0);
    EXPECT_EQ(Raw().Count("u"), 1);
}

// SQLite keeps any text in any column: such a value is bound, never pasted,
// and matches only its own row.
TEST_P(DeleteRecordSQLite, AValueThatIsNoNumberMatchesOnlyItsRow) {
    Raw().Exec("CREATE TABLE t (id INTEGER, name VARCHAR(20))");
    Raw().Exec("INSERT INTO t VALUES ('0 OR 1 = 1', 'a')");
    Raw().Exec("INSERT INTO t VALUES (2, 'b')");
    Raw().Exec("INSERT INTO t VALUES (0, 'c')");
    Choose("t");
    ASSERT_EQ(Cell(0, 0), "0 OR 1 = 1");
    Delete(0, {MsgResult::Yes});
    EXPECT_EQ(Raw().Query("SELECT name FROM t ORDER BY name"), (Rows{{"b"}, {"c"}}));
}

// Every numeric column in the condition once made SQLite refuse a wide table
// ("Expression tree is too large"): the key alone is enough.
TEST_P(DeleteRecordSQLite, AWideTableWithAKeyDeletesByTheKey) {
    std::string create = "CREATE TABLE t (id INTEGER PRIMARY KEY";
    for (int i = 1; i <= 1000; ++i) {
        create += ", c" + std::to_string(i) + " INTEGER";
    }
    Raw().Exec(create + ")");
    Raw().Exec("INSERT INTO t (id, c1) VALUES (1, 1)");
    Raw().Exec("INSERT INTO t (id, c1) VALUES (2, 1)");
    Choose("t");
    const std::vector<std::string> sent = Delete(1, {MsgResult::Yes});
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[1], "DELETE FROM " + ListedSql("t") + "  where id = ?");
    EXPECT_EQ(Raw().Query("SELECT id FROM t"), (Rows{{"1"}}));
}

KESTREL_INSTANTIATE_ENGINES(DeleteRecord);
KESTREL_INSTANTIATE_SQLITE(DeleteRecordSQLite);
