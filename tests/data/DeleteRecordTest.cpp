// Delete on the Data page: the highlighted row told apart by the table's
// primary key, a unique index or its exactly comparable columns, the values
// bound as parameters; the count, the two questions, the statements sent and
// the rows left.

#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>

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
        return Delete(std::vector<int>{nRow}, std::move(answers));
    }
    // The same with several rows highlighted.
    std::vector<std::string> Delete(const std::vector<int>& rows, std::vector<MsgResult> answers) {
        SelectOnly(rows.front());
        for (const int nRow : rows) {
            m_page.GetRowList().SetRowSelected(nRow, true);
        }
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
                // Yes loses rows: No is the default.
                EXPECT_TRUE(request.lastButtonDefault) << request.text;
                shown.push_back(request.text);
            }
        }
        EXPECT_EQ(shown, texts);
    }

    // The listed row whose cell in a column reads so (-1 when none does).
    int RowWith(int nColumn, const std::string& text) {
        for (int r = 0; r < RowCount(); ++r) {
            if (Cell(r, nColumn) == text) {
                return r;
            }
        }
        ADD_FAILURE() << "no row with " << text;
        return -1;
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
        {"floating point and binary columns take no part; long text does, as it compares",
         {"CREATE TABLE t (f DOUBLE PRECISION, bin " + LongBinaryType() + ", body " +
              LongTextType() + ", i INTEGER)",
          "INSERT INTO t VALUES (0.1, NULL, 'x', 1)", "INSERT INTO t VALUES (0.2, NULL, 'y', 1)"},
         0,
         {MsgResult::Yes},
         {kSure},
         {count + "body = ? and i = ?", del + "body = ? and i = ?", list},
         "SELECT body FROM t",
         {{"y"}}},
        {"No at the first question sends nothing",
         {"CREATE TABLE t (id INTEGER)", "INSERT INTO t VALUES (1)"},
         0,
         {MsgResult::No},
         {kSure},
         {},
         "SELECT id FROM t",
         {{"1"}}},
        {"nothing tells the row apart: refused before any question",
         {"CREATE TABLE t (f DOUBLE PRECISION, bin " + LongBinaryType() + ")",
          "INSERT INTO t VALUES (0.5, NULL)", "INSERT INTO t VALUES (0.5, NULL)"},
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
        std::vector<std::string> sent = Delete(c.nRow, c.answers);
        // The table listed again: by key where the driver holds whole results
        // (MariaDB), "SELECT * FROM t ORDER BY <key> LIMIT n".
        if (!sent.empty() && sent.back().rfind(list + " ORDER BY ", 0) == 0) {
            sent.back() = list;
        }
        EXPECT_EQ(sent, c.sent);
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

// A unique index tells a row apart only with every one of its columns in the
// condition, text columns included; an index over a column that cannot be
// compared tells nothing, and the next rule (with its count) applies. Two- and
// three-column indexes over integer, varchar and text, several unique indexes
// on one table; hostile names, and a victim table alike whose rows stay.
TEST_P(DeleteRecord, AUniqueIndexTellsTheRowApartOnlyWithEveryOneOfItsColumns) {
    const std::string table = "v.x \"SELECT\" FROM victim";
    const std::string t = Q(table);
    const std::string k = "k\"1", x = "SELECT x", z = "c's";
    const std::string qk = Q(k), qx = Q(x), qc = Q(z);
    const std::string text = LongTextType();
    // The table of the fault: uniq(a INTEGER NOT NULL, b TEXT NOT NULL, c TEXT).
    const std::string uniqColumns =
        qk + " INTEGER NOT NULL, " + qx + " " + text + " NOT NULL, " + qc + " " + text;
    const std::vector<std::string> uniqRows = {"1, 'p', 'same'", "1, 'q', 'same'",
                                               "2, 'p', 'other'"};
    const struct {
        const char* what;
        std::string columns;               // of the table and the victim
        std::vector<std::string> indexes;  // column lists of its unique indexes
        std::vector<std::string> rows;     // VALUES of each row
        std::string highlighted;           // the value of x in the row deleted
        bool bTextComparable;              // the type list says text takes "="
        std::vector<std::string> questions;
        std::string where;  // the condition counted
        Rows left;          // x of the rows left, in order
    } cases[] = {
        {"integer and text, the text column in the condition",
         uniqColumns,
         {qk + ", " + qx},
         uniqRows,
         "q",
         true,
         {kSure},
         qk + " = ? and " + qx + " = ?",
         {{"p"}, {"p"}}},
        {"integer, varchar and text",
         qk + " INTEGER NOT NULL, " + qx + " VARCHAR(10) NOT NULL, " + qc + " " + text +
             " NOT NULL, d INTEGER",
         {qk + ", " + qx + ", " + qc},
         {"1, 'p', 'a', 5", "1, 'q', 'a', 5", "1, 'r', 'b', 5"},
         "q",
         true,
         {kSure},
         qk + " = ? and " + qx + " = ? and " + qc + " = ?",
         {{"p"}, {"r"}}},
        {"several unique indexes: the first the row fills in",
         qk + " INTEGER, " + qx + " VARCHAR(10), " + qc + " " + text + ", d INTEGER",
         {qk + ", " + qc, qx},
         {"NULL, 'p', 'same', 1", "NULL, 'q', 'same', 1", "1, 'r', 'same', 1"},
         "p",
         true,
         {kSure},
         qx + " = ?",
         {{"q"}, {"r"}}},
        {"a floating-point column: the index tells nothing, the count asks",
         qk + " INTEGER NOT NULL, f DOUBLE PRECISION NOT NULL, " + qx + " VARCHAR(10)",
         {qk + ", f"},
         {"1, 0.5, 'same'", "1, 0.25, 'same'", "2, 0.5, 'other'"},
         "same",
         true,
         {kSure, Multiple(2)},
         qk + " = ? and " + qx + " = ?",
         {{"other"}, {"same"}, {"same"}}},
        {"text the data source cannot compare: the index tells nothing, the count asks",
         uniqColumns,
         {qk + ", " + qx},
         uniqRows,
         "q",
         false,
         {kSure, Multiple(2)},
         qk + " = ?",
         {{"p"}, {"p"}, {"q"}}},
    };
    const std::vector<CTypeInfo> types = m_db.GetTypeList().GetTypes();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_db.CloseTable();
        for (const std::string& name : {t, Q("victim")}) {
            Raw().Exec("DROP TABLE IF EXISTS " + name);
            Raw().Exec("CREATE TABLE " + name + " (" + c.columns + ")");
            for (const std::string& row : c.rows) {
                Raw().Exec("INSERT INTO " + name + " VALUES (" + row + ")");
            }
        }
        for (std::size_t i = 0; i < c.indexes.size(); ++i) {
            Raw().Exec("CREATE UNIQUE INDEX ux" + std::to_string(i) + " ON " + t + " (" +
                       c.indexes[i] + ")");
        }
        // A driver whose type list says its long text takes LIKE only.
        std::vector<CTypeInfo> driverTypes = types;
        for (CTypeInfo& type : driverTypes) {
            if (!c.bTextComparable &&
                (type.m_nDataType == SQL_LONGVARCHAR || type.m_nDataType == SQL_WLONGVARCHAR)) {
                type.m_nSearchable = SQL_LIKE_ONLY;
            }
        }
        m_db.ReplaceTypes(std::move(driverTypes));
        Choose(table);
        const int nColumnX = Heading(1) == x ? 1 : 2;
        const int nRow = RowWith(nColumnX, c.highlighted);
        const bool bDeletes = c.questions.size() == 1;
        const std::vector<std::string> sent =
            Delete(nRow, bDeletes ? std::vector<MsgResult>{MsgResult::Yes}
                                  : std::vector<MsgResult>{MsgResult::Yes, MsgResult::No});
        ExpectQuestions(c.questions);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), "select count(*) from " + ListedSql(table) + "  where " + c.where);
        if (bDeletes) {
            ASSERT_GE(sent.size(), 2u);
            EXPECT_EQ(sent[1], "DELETE FROM " + ListedSql(table) + "  where " + c.where);
        }
        EXPECT_EQ(Raw().Query("SELECT " + qx + " FROM " + t + " ORDER BY " + qx), c.left);
        EXPECT_EQ(Raw().Count(Q("victim")), static_cast<int>(c.rows.size()));
    }
    m_db.ReplaceTypes(types);
}

// Several highlighted rows go together: one question naming how many, each
// row by its own condition, in one transaction; rows alike highlighted
// together are deleted once; a row changed meanwhile or more rows than
// confirmed leave everything as it was. A victim table with the same rows stays.
TEST_P(DeleteRecord, SeveralHighlightedRowsGoTogetherOrNotAtAll) {
    const std::string table = "SELECT 1; DROP TABLE victim";
    const std::string t = Q(table);
    const auto make = [&](const std::string& columns, const std::vector<std::string>& rows) {
        m_db.CloseTable();
        for (const std::string& name : {t, Q("victim")}) {
            Raw().Exec("DROP TABLE IF EXISTS " + name);
            Raw().Exec("CREATE TABLE " + name + " (" + columns + ")");
            for (const std::string& row : rows) {
                Raw().Exec("INSERT INTO " + name + " VALUES (" + row + ")");
            }
        }
        Choose(table);
    };
    const std::string byId = "SELECT id FROM " + t + " ORDER BY id";

    // Ids 4, 3, 6 and 2 highlighted: No keeps them, Yes deletes exactly those.
    make("id INTEGER PRIMARY KEY, name VARCHAR(10)",
         {"1, 'a'", "2, 'b'", "3, 'c'", "4, 'd'", "5, 'e'", "6, 'f'"});
    const std::vector<int> highlighted = {RowWith(0, "4"), RowWith(0, "3"), RowWith(0, "6"),
                                          RowWith(0, "2")};
    EXPECT_TRUE(Delete(highlighted, {MsgResult::No}).empty());
    ExpectQuestions({"Are you sure you want to delete the 4 highlighted records?"});
    EXPECT_EQ(Raw().Count(t), 6);
    const std::vector<std::string> sent = Delete(highlighted, {MsgResult::Yes});
    ExpectQuestions({"Are you sure you want to delete the 4 highlighted records?"});
    const std::string where = "  where id = ?";
    EXPECT_EQ(
        std::count(sent.begin(), sent.end(), "select count(*) from " + ListedSql(table) + where),
        4);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "DELETE FROM " + ListedSql(table) + where), 4);
    EXPECT_EQ(Raw().Query(byId), (Rows{{"1"}, {"5"}}));
    EXPECT_EQ(RowCount(), 2);  // listed again
    EXPECT_EQ(Raw().Count(Q("victim")), 6);

    // Rows alike: both highlighted go without a further question; one of
    // them highlighted brings the count's question.
    const std::vector<std::string> alike = {"'z', 'w'", "'x', 'y'", "'x', 'y'", "'x', 'w'"};
    const std::string byText = "SELECT a, TRIM(b) FROM " + t + " ORDER BY a, TRIM(b)";
    make("a VARCHAR(10), b CHAR(5)", alike);
    Delete({1, 2, 0}, {MsgResult::Yes});
    ExpectQuestions({"Are you sure you want to delete the 3 highlighted records?"});
    EXPECT_EQ(Raw().Query(byText), (Rows{{"x", "w"}}));
    make("a VARCHAR(10), b CHAR(5)", alike);
    Delete({0, 1}, {MsgResult::Yes, MsgResult::Yes});
    ExpectQuestions({"Are you sure you want to delete the 2 highlighted records?", Multiple(3)});
    EXPECT_EQ(Raw().Query(byText), (Rows{{"x", "w"}}));

    // More rows than confirmed (someone added one meanwhile): the row deleted
    // before it comes back too, with a message.
    make("a VARCHAR(10), b CHAR(5)", alike);
    SelectOnly(0);
    m_page.GetRowList().SetRowSelected(1, true);
    m_messages.Clear();
    m_messages.Answer(MsgResult::Yes).Answer([&] {
        Raw().Exec("INSERT INTO " + t + " VALUES ('x', 'y')");
        return MsgResult::Yes;
    });
    m_page.Item<QPushButton>(IDC_DELETE)->click();
    EXPECT_NE(m_messages.Last().text.find(
                  "3 rows matched one of the highlighted rows instead of the 2 confirmed"),
              std::string::npos)
        << m_messages.Last().text;
    EXPECT_NE(m_messages.Last().text.find("Nothing was deleted"), std::string::npos);
    EXPECT_EQ(Raw().Count(t), 5);
    EXPECT_EQ(RowCount(), 5);

    // A highlighted row changed meanwhile: nothing goes, and the list shows the table as it is.
    make("id INTEGER PRIMARY KEY, name VARCHAR(10)", {"1, 'a'", "2, 'b'", "3, 'c'"});
    SelectOnly(RowWith(0, "1"));
    m_page.GetRowList().SetRowSelected(RowWith(0, "2"), true);
    m_messages.Clear();
    m_messages.Answer([&] {
        Raw().Exec("UPDATE " + t + " SET id = 7 WHERE id = 2");
        return MsgResult::Yes;
    });
    m_page.Item<QPushButton>(IDC_DELETE)->click();
    EXPECT_NE(m_messages.Last().text.find("Some of the highlighted rows are no longer"),
              std::string::npos)
        << m_messages.Last().text;
    EXPECT_EQ(Raw().Count(t), 3);
    EXPECT_EQ(Raw().Count(Q("victim")), 3);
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
