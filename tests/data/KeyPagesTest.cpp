// A table listed in pages by its key (data/CKeyPages): every row once, in the
// key's order, across many small pages, for keys of one and of several
// columns, text and integer; a unique index of NOT NULL columns serves as a
// key, a nullable one or none does not; where the driver holds whole results
// (MariaDB) it is the default; sort by heading and Delete record on such a listing.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/CGenRecordset.h"
#include "db/CKeyPages.h"
#include "framework/ui/CScriptedMessages.h"
#include "tests/common/ScopedPolicy.h"
#include "tests/data/DataTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using ScopedKeyPolicy = ScopedPolicy<CKeyPages::Policy, &CKeyPages::SetPolicy>;

// Small pages, so that a few rows cross many of them.
class SmallPages {
public:
    SmallPages(std::size_t nFirst, std::size_t nNext) { CKeyPages::SetPageRows(nFirst, nNext); }
    ~SmallPages() { CKeyPages::SetPageRows(0, 0); }
    SmallPages(const SmallPages&) = delete;
    SmallPages& operator=(const SmallPages&) = delete;
};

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

KESTREL_INSTANTIATE_ENGINES(KeyPages);
