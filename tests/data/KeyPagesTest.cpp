// A table listed in pages by its key (data/CKeyPages): every row once, in the
// key's order, across many small pages, for keys of one and of several
// columns, text and integer; a unique index of NOT NULL columns serves as a
// key, a nullable one or none does not; where the driver holds whole results
// (MariaDB) it is the default; sort by heading and Delete record on such a
// listing; the next page read ahead on a second connection while the table
// changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/CGenRecordset.h"
#include "db/CKeyPages.h"
#include "framework/ui/CScriptedMessages.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/SmallKeyPages.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class KeyPages : public DataPageTest {
protected:
    // The rows listed, each cell's text or nothing for NULL.
    Rows Listed() const {
        WaitListed(m_page);
        const CRowModel& model = m_page.GetRowModel();
        Rows rows;
        for (int r = 0; r < model.GetRowCount(); ++r) {
            kestrel::test::Row row;
            for (int c = 0; c < model.columnCount(); ++c) {
                bool bNull = false;
                const std::string_view text = model.GetCellView(r, c, &bNull);
                row.push_back(bNull ? std::nullopt : std::optional<std::string>(text));
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }
    // The pages by key of what the page lists now (nullptr: it is read as it is).
    const CKeyPages* ListingPages() const {
        const std::shared_ptr<CGenRecordset>& pRecordset = m_db.LastOpened().GetRecordset();
        return pRecordset != nullptr ? pRecordset->GetKeyPages().get() : nullptr;
    }
    bool ListedByKey() const { return ListingPages() != nullptr; }
    // Fills a table with rows of a text, an integer and a nullable text, given
    // in an order of their own (not the key's).
    void Fill(const std::string& table, bool bNumberFirst = false) {
        const char* names[] = {"pear", "Apple", "fig", "\xc3\x85sa", "kiwi", "date", "lime"};
        std::string insert = "INSERT INTO " + table + " VALUES ";
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            for (const char* name : names) {
                ++n;
                const std::string text = std::string("'") + name + "'";
                const std::string number = std::to_string((n * 7) % 5);
                insert += std::string(n > 1 ? ", " : "") + "(" +
                          (bNumberFirst ? number + ", " + text : text + ", " + number) + ", " +
                          (n % 4 == 0 ? std::string("NULL") : "'v" + std::to_string(n) + "'") + ")";
            }
        }
        Raw().Exec(insert);
    }
};

}  // namespace

TEST_P(KeyPages, EveryRowOnceInTheKeysOrderAcrossPages) {
    const ScopedKeyPolicy keyed(CKeyPages::Policy::Always);
    const SmallPages pages(2, 3);
    // A key of a text and an integer column, a unique index of NOT NULL
    // columns (no primary key), and a key of one integer column.
    struct CCase {
        const char* table;
        const char* create;
    };
    const CCase cases[] = {
        {"two_keys",
         "(name VARCHAR(20) NOT NULL, n INTEGER NOT NULL, v VARCHAR(10), "
         "PRIMARY KEY (name, n))"},
        {"by_index", "(n INTEGER NOT NULL, name VARCHAR(20) NOT NULL, v VARCHAR(10))"},
        {"one_key", "(name VARCHAR(20), n INTEGER NOT NULL PRIMARY KEY, v VARCHAR(10))"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.table);
        Raw().Exec(std::string("CREATE TABLE ") + c.table + " " + c.create);
        if (std::string(c.table) == "by_index") {
            Raw().Exec("CREATE UNIQUE INDEX by_index_key ON by_index (name, n)");
        }
        if (std::string(c.table) == "one_key") {
            Raw().Exec(
                "INSERT INTO one_key VALUES ('b', 30, 'x'), ('a', 10, NULL), ('c', 20, "
                "'y'), ('d', 5, 'z'), ('e', 40, 'w'), ('f', 35, 'u'), ('g', 1, 't')");
        } else {
            Fill(c.table, std::string(c.table) == "by_index");
        }
        Choose(c.table);
        ASSERT_TRUE(ListedByKey());
        // Exactly the rows the data source orders by the key: none twice, none
        // left out. (MariaDB's driver names a unique index the table's key, its
        // columns in the table's order.)
        std::string order;
        for (const short nColumn : ListingPages()->GetKeyColumns()) {
            order += (order.empty() ? "" : ", ") + Heading(nColumn);
        }
        const Rows expected =
            Raw().Query(std::string("SELECT * FROM ") + c.table + " ORDER BY " + order);
        EXPECT_EQ(Listed(), expected);
        EXPECT_EQ(m_page.GetListingStatus(), std::to_string(expected.size()) + " rows");
    }
}

TEST_P(KeyPages, ANullableUniqueIndexOrNoKeyListsTheTableAsItIs) {
    const ScopedKeyPolicy keyed(CKeyPages::Policy::Always);
    const SmallPages pages(2, 3);
    Raw().Exec("CREATE TABLE loose (name VARCHAR(20), n INTEGER, v VARCHAR(10))");
    Raw().Exec("CREATE UNIQUE INDEX loose_key ON loose (v)");  // v has NULLs
    Fill("loose");
    Raw().Exec("CREATE TABLE bare (name VARCHAR(20), n INTEGER, v VARCHAR(10))");
    Fill("bare");
    for (const char* table : {"loose", "bare"}) {
        SCOPED_TRACE(table);
        Choose(table);
        EXPECT_FALSE(ListedByKey());
        EXPECT_EQ(static_cast<std::size_t>(RowCount()),
                  Raw().Query(std::string("SELECT * FROM ") + table).size());
    }
}

TEST_P(KeyPages, ByDefaultWhereTheDriverHoldsWholeResults) {
    Raw().Exec("CREATE TABLE keyed (n INTEGER NOT NULL PRIMARY KEY, v VARCHAR(10))");
    Raw().Exec("INSERT INTO keyed VALUES (2, 'b'), (1, 'a'), (3, 'c')");
    Choose("keyed");
    EXPECT_EQ(ListedByKey(), GetEngine() == Engine::MariaDB);
    EXPECT_EQ(CKeyPages::DriverHoldsWholeResults(*m_db.GetConnection()),
              GetEngine() == Engine::MariaDB);
    EXPECT_EQ(RowCount(), 3);
    // The user's own statement is read as it is.
    SetBox("SELECT * FROM keyed WHERE n > 1");
    m_page.OnApply();
    EXPECT_EQ(RowCount(), 2);
    EXPECT_FALSE(ListedByKey());
}

TEST_P(KeyPages, SortByHeadingAndDeleteRecordOnAListingByKey) {
    const ScopedKeyPolicy keyed(CKeyPages::Policy::Always);
    const SmallPages pages(2, 3);
    Raw().Exec(
        "CREATE TABLE two_keys (name VARCHAR(20) NOT NULL, n INTEGER NOT NULL, v VARCHAR(10), "
        "PRIMARY KEY (name, n))");
    Fill("two_keys");
    Choose("two_keys");
    ASSERT_TRUE(ListedByKey());
    const Rows before = Listed();
    ASSERT_EQ(before.size(), 21u);

    // By the nullable column: the data source sorts, NULL first.
    m_page.OnSortColumn(2);
    EXPECT_EQ(RowCount(), 21);
    EXPECT_EQ(Cell(0, 2), "");
    EXPECT_TRUE(m_page.GetRowModel().IsCellNull(0, 2));
    EXPECT_FALSE(m_page.GetRowModel().IsCellNull(20, 2));

    // Listed by key again (Apply of the table's own statement), a row of a
    // later page deleted: exactly that one goes, and the rest come in order.
    SetBox("");
    m_page.OnApply();
    EXPECT_TRUE(ListedByKey());
    ASSERT_EQ(Listed(), before);
    CScriptedMessages messages;
    messages.Answer(MsgResult::Yes);
    SelectOnly(13);
    m_page.OnDeleteRecord();
    Rows after = before;
    after.erase(after.begin() + 13);
    EXPECT_EQ(Listed(), after);
    EXPECT_TRUE(ListedByKey());
    EXPECT_EQ(Raw().Query("SELECT COUNT(*) FROM two_keys").at(0).at(0), "20");
}

TEST_P(KeyPages, ReadAheadListsEveryRowThatStaysExactlyOnceWhileTheTableChanges) {
    const ScopedKeyPolicy keyed(CKeyPages::Policy::Always);
    const SmallPages pages(2, 3);
    Raw().Exec("CREATE TABLE ahead (n INTEGER NOT NULL PRIMARY KEY, v VARCHAR(10))");
    std::string insert = "INSERT INTO ahead VALUES ";
    for (int n = 1; n <= 40; ++n) {
        insert += (n > 1 ? ", (" : "(") + std::to_string(n) + ", 'v" + std::to_string(n) + "')";
    }
    Raw().Exec(insert);
    const std::set<int> deleted = {3, 12, 13, 25, 38};
    const ScopedStatementLog statements;
    {
        // Slow enough that the rows change while the pages are read.
        const ScopedSlowFetch slow(std::chrono::milliseconds(4));
        m_opened = m_db.OpenTable(ListedTable(m_db, "ahead"));
        m_page.Refresh(&m_db, m_opened);
        ASSERT_TRUE(WaitUntil([&] { return m_page.GetRowModel().GetRowCount() >= 5; }));
        // Rows deleted on both sides of where the listing is, and added
        // before and after it.
        Raw().Exec("DELETE FROM ahead WHERE n IN (3, 12, 13, 25, 38)");
        Raw().Exec("INSERT INTO ahead VALUES (0, 'before'), (100, 'after')");
        WaitListed(m_page);
    }
    EXPECT_FALSE(m_page.WasListingStopped());
    std::vector<int> listed;
    for (const auto& row : Listed()) {
        listed.push_back(std::stoi(row.at(0).value()));
    }
    // In the key's order, none twice, and none of those that stayed left out.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
    for (int n = 1; n <= 40; ++n) {
        if (deleted.count(n) == 0) {
            EXPECT_EQ(std::count(listed.begin(), listed.end(), n), 1) << n;
        }
    }
    // A second connection reads every other page, except on SQLite (where a
    // second connection to an in-memory database would see another one).
    const std::vector<std::string> own = statements.StatementsOn(m_db.GetConnection()->GetHandle());
    const auto bounds = std::count_if(
        statements.Statements().begin(), statements.Statements().end(),
        [](const std::string& sql) { return sql.find("LIMIT 1 OFFSET") != std::string::npos; });
    if (GetEngine() == Engine::SQLite) {
        EXPECT_EQ(bounds, 0);
    } else {
        EXPECT_GE(bounds, 5);
        EXPECT_GT(statements.Statements().size(), own.size());
    }
}

// (SQLite reads no page ahead: there the same holds for pages one after the other.)
TEST_P(KeyPages, AStopAFailureOrNoSecondConnectionWhileReadingAhead) {
    const ScopedKeyPolicy keyed(CKeyPages::Policy::Always);
    const SmallPages pages(2, 3);
    Raw().Exec("CREATE TABLE ahead (n INTEGER NOT NULL PRIMARY KEY, v VARCHAR(10))");
    Raw().Exec("CREATE TABLE other (k INTEGER)");
    Raw().Exec("INSERT INTO other VALUES (7)");
    std::string insert = "INSERT INTO ahead VALUES ";
    for (int n = 1; n <= 200; ++n) {
        insert += (n > 1 ? ", (" : "(") + std::to_string(n) + ", 'v')";
    }
    Raw().Exec(insert);
    const auto bounds = [](const ScopedStatementLog& log) {
        return std::count_if(log.Statements().begin(), log.Statements().end(), [](const auto& sql) {
            return sql.find("LIMIT 1 OFFSET") != std::string::npos;
        });
    };
    CScriptedMessages messages;

    // Stopped while pages are read ahead: the rows so far, and the
    // connection free for the next table at once.
    {
        const ScopedSlowFetch slow(std::chrono::milliseconds(2));
        m_opened = m_db.OpenTable(ListedTable(m_db, "ahead"));
        m_page.Refresh(&m_db, m_opened);
        ASSERT_TRUE(WaitUntil([&] { return m_page.GetRowModel().GetRowCount() >= 10; }));
        m_page.OnStopListing();
        WaitListed(m_page);
    }
    const int nListed = m_page.GetRowModel().GetRowCount();
    EXPECT_LT(nListed, 200);
    EXPECT_EQ(m_page.GetListingStatus(),
              "Listing stopped after " + std::to_string(nListed) + " rows.");
    EXPECT_EQ(messages.Count(), 0u);
    Choose("other");
    EXPECT_EQ(RowCount(), 1);

    // A page that cannot be read: the listing ends with the data source's
    // failure after the pages before it (the first statements read ahead
    // pass, so the reading ahead has begun when one fails).
    m_opened = m_db.OpenTable(ListedTable(m_db, "ahead"));
    {
        // (Every one after: PostgreSQL's cursor falls back on the plain statement.)
        const ScopedFault fault("SQLExecDirect", SQL_ERROR, {.skip = 6, .times = -1});
        m_page.Refresh(&m_db, m_opened);
        WaitListed(m_page);
    }
    const int nBefore = m_page.GetRowModel().GetRowCount();
    EXPECT_GE(nBefore, 2);
    EXPECT_LT(nBefore, 200);
    EXPECT_EQ(m_page.GetRowModel().GetCellText(nBefore - 1, 0), std::to_string(nBefore));
    EXPECT_TRUE(m_page.WasListingStopped());
    EXPECT_EQ(messages.Count(), 1u);
    Choose("other");
    EXPECT_EQ(RowCount(), 1);

    // No second connection (the server's limit, say): the pages come one
    // after the other on the listing's own, every row once.
    {
        const ScopedStatementLog log;
        const ScopedFault fault("SQLAllocHandle", SQL_ERROR,
                                {.times = -1, .handleType = SQL_HANDLE_DBC});
        Choose("ahead");
        EXPECT_EQ(bounds(log), 0);
    }
    EXPECT_EQ(RowCount(), 200);
    EXPECT_FALSE(m_page.WasListingStopped());
    EXPECT_EQ(messages.Count(), 1u);
}

KESTREL_INSTANTIATE_ENGINES(KeyPages);
