#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>

#include "db/CGenRecordset.h"
#include "db/CMODBCException.h"
#include "framework/odbc/CDBException.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/ListedTable.h"
#include "tests/db/DbTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class SchemaStatementTest : public DbTest {
protected:
    // The statements CMODBC runs during a call, and only those.
    template <typename F>
    std::vector<std::string> StatementsOf(F call) {
        ScopedStatementLog log;
        call();
        return log.Statements();
    }
};

class SchemaStatements : public DbTest {};

}  // namespace

TEST_P(SchemaStatementTest, DropTableAndItsFailure) {
    Raw().Exec("CREATE TABLE Orders (id INTEGER)");
    Raw().Exec("CREATE TABLE keep (id INTEGER)");
    m_db.OpenTable("keep");
    EXPECT_EQ(StatementsOf([&] { m_db.DropTable("Orders"); }),
              std::vector<std::string>{" DROP TABLE Orders"});

    // Rejected: the driver's text, and CMODBC as it was.
    try {
        m_db.DropTable("Orders");
        ADD_FAILURE() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.m_strError.empty());
    }
    EXPECT_TRUE(m_db.LastOpened().GetRecordset()->IsOpen());
    EXPECT_EQ(m_db.GetTableText(), "keep");
}

// A table or index is dropped while the open table's rows are not all read:
// SQLite refuses DROP TABLE and DROP INDEX while any result of the connection
// is being read ("database table is locked"), and its driver's cursor close
// does not end the reading, so the open table's reading is ended (its
// statement renewed) first.
TEST_P(SchemaStatementTest, DropWhileTheOpenTableIsBeingRead) {
    enum class Drop { OtherTable, OpenTable, Index };
    for (const Drop drop : {Drop::OtherTable, Drop::OpenTable, Drop::Index}) {
        SCOPED_TRACE(static_cast<int>(drop));
        Raw().Exec("CREATE TABLE reading (x INTEGER)");
        Raw().Exec("INSERT INTO reading (x) VALUES (1), (2), (3)");
        Raw().Exec("CREATE INDEX ix_reading ON reading (x)");
        Raw().Exec("CREATE TABLE other_one (y INTEGER)");
        const CTableName reading = ListedTable(m_db, "reading");
        m_db.OpenTable(reading);
        ASSERT_FALSE(m_db.LastOpened().GetRecordset()->IsEOF());  // the first of three rows read
        switch (drop) {
            case Drop::OtherTable:
                m_db.DropTable(ListedTable(m_db, "other_one"));
                break;
            case Drop::OpenTable:
                m_db.DropTable(reading);
                break;
            case Drop::Index:
                m_db.DropIndex("ix_reading");
                EXPECT_TRUE(m_db.GetIndexRows(reading).empty());
                break;
        }
        CListRecorder list;
        m_db.FillTableList(list);
        std::vector<std::string> listed = list.m_items;
        std::sort(listed.begin(), listed.end());
        const std::vector<std::string> left =
            drop == Drop::OtherTable  ? std::vector<std::string>{"reading"}
            : drop == Drop::OpenTable ? std::vector<std::string>{"other_one"}
                                      : std::vector<std::string>{"other_one", "reading"};
        EXPECT_EQ(listed, left);
        // The open table keeps its columns; its reading has ended.
        EXPECT_EQ(m_db.GetFieldCount(), 1);
        EXPECT_TRUE(m_db.LastOpened().GetRecordset()->IsEOF());
        m_db.CloseTable();
        for (const char* table : {"reading", "other_one"}) {
            if (std::find(listed.begin(), listed.end(), table) != listed.end()) {
                Raw().Exec(std::string("DROP TABLE ") + table);
            }
        }
    }
}

// An ended reading lets go of the file on SQLite: another program can write
// it (its driver's cursor close alone kept the read and its lock).
TEST_P(SchemaStatements, AnEndedReadingLetsOtherProgramsWrite) {
    Raw().Exec("CREATE TABLE reading (x INTEGER)");
    Raw().Exec("INSERT INTO reading (x) VALUES (1), (2), (3)");
    m_db.OpenTable(ListedTable(m_db, "reading"));
    m_db.EndTableReading();
    RawConnection other(Db().ConnectString() + "Timeout=200;");
    EXPECT_NO_THROW(other.Exec("INSERT INTO reading (x) VALUES (4)"));
    EXPECT_EQ(other.Count("reading"), 4);
}

TEST_P(SchemaStatementTest, DropIndexTakesTheFormTheDataSourceWants) {
    Raw().Exec("CREATE TABLE orders (id INTEGER, qty INTEGER)");
    Raw().Exec("CREATE INDEX ix_qty ON orders (qty)");
    Raw().Exec("CREATE INDEX ix_id ON orders (id)");
    m_db.OpenTable("orders");
    m_db.CloseTable();  // as the Indices page does; the rows stay

    // Found whatever the case; the name goes in as passed.
    std::string expected;
    switch (GetEngine()) {
        case Engine::SQLite:
            expected = "DROP INDEX IX_QTY";
            break;
        case Engine::PostgreSQL:
            expected = "DROP INDEX public.IX_QTY";
            break;
        case Engine::MariaDB:
            expected = "DROP INDEX IX_QTY on orders";
            break;
    }
    EXPECT_EQ(StatementsOf([&] { m_db.DropIndex("IX_QTY"); }), std::vector<std::string>{expected});
    m_db.OpenTable("orders");
    EXPECT_EQ(m_db.GetIndexCount(), 1);

    // A rejected DROP INDEX changes nothing.
    EXPECT_THROW(m_db.DropIndex("no_such_index"), CDBException);
    EXPECT_EQ(m_db.GetIndexCount(), 1);
    EXPECT_TRUE(m_db.LastOpened().GetRecordset()->IsOpen());

    // After Close there are no rows and no table: the plain form.
    m_db.Close();
    ASSERT_TRUE(m_db.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    ScopedStatementLog log;
    try {
        m_db.DropIndex("ix_id");
    } catch (const CDBException&) {
        // MariaDB wants the table
    }
    EXPECT_EQ(log.Statements(), std::vector<std::string>{"DROP INDEX ix_id"});
}

TEST_P(SchemaStatementTest, EmptyTableReopensTheOpenTable) {
    Raw().Exec("CREATE TABLE orders (id INTEGER)");
    Raw().Exec("CREATE TABLE extra (id INTEGER)");
    Raw().Exec("INSERT INTO orders (id) VALUES (1)");
    Raw().Exec("INSERT INTO extra (id) VALUES (2)");

    m_db.OpenTable("orders");
    EXPECT_EQ(StatementsOf([&] { m_db.EmptyTable(); }),
              (std::vector<std::string>{"DELETE FROM orders", "select * from orders"}));
    EXPECT_EQ(Raw().Count("orders"), 0);
    ASSERT_TRUE(m_db.LastOpened().GetRecordset() && m_db.LastOpened().GetRecordset()->IsOpen());
    EXPECT_TRUE(m_db.LastOpened().GetRecordset()->IsEOF());

    // Another table: the open one is left alone.
    Raw().Exec("INSERT INTO orders (id) VALUES (3)");
    m_db.OpenTable("orders");
    const std::shared_ptr<CGenRecordset> pOpen = m_db.LastOpened().GetRecordset();
    EXPECT_EQ(StatementsOf([&] { m_db.EmptyTable("extra"); }),
              std::vector<std::string>{"DELETE FROM extra"});
    EXPECT_EQ(Raw().Count("extra"), 0);
    EXPECT_EQ(m_db.LastOpened().GetRecordset(), pOpen);
    ASSERT_FALSE(pOpen->IsEOF());
    std::string value;
    pOpen->GetFieldValue(0, value);
    EXPECT_EQ(value, "3");

    // A DELETE that fails leaves the open table closed (on PostgreSQL the
    // statement before it closes the open table's cursor).
    {
        FaultOptions options;
        options.skip = GetEngine() == Engine::PostgreSQL ? 1 : 0;
        ScopedFault fault("SQLExecDirect", SQL_ERROR, options);
        EXPECT_THROW(m_db.EmptyTable(), CDBException);
    }
    ASSERT_TRUE(m_db.LastOpened().GetRecordset());
    EXPECT_FALSE(m_db.LastOpened().GetRecordset()->IsOpen());
    EXPECT_EQ(Raw().Count("orders"), 1);

    // No table opened yet: the empty text, which the data source rejects.
    CMODBC fresh;
    ASSERT_TRUE(fresh.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    EXPECT_THROW(fresh.EmptyTable(), CDBException);
}

TEST_P(SchemaStatementTest, AStrangeNameIsOnlyEverThatTable) {
    // A blank, both kinds of quote and a statement of its own in one name.
    const std::string q = Db().Quote();
    const std::string name = "it's a " + q + "q" + q + "; DELETE FROM victim";
    Raw().Exec("CREATE TABLE victim (v INTEGER)");
    Raw().Exec("INSERT INTO victim (v) VALUES (1)");
    Raw().Exec("CREATE TABLE " + Q(name) + " (v INTEGER)");
    Raw().Exec("INSERT INTO " + Q(name) + " (v) VALUES (5)");
    Raw().Exec("CREATE INDEX wix ON " + Q(name) + " (v)");

    CListRecorder list;
    m_db.FillTableList(list);
    EXPECT_NE(std::find(list.m_items.begin(), list.m_items.end(), name), list.m_items.end());

    for (const std::string& text : {name, Q(name)}) {  // as listed, and typed with quotes
        SCOPED_TRACE(text);
        m_db.OpenTable(text);
        ASSERT_TRUE(m_db.LastOpened().GetRecordset()->IsOpen());
        EXPECT_EQ(m_db.GetFieldCount(), 1);
        EXPECT_EQ(m_db.GetIndexCount(), 1);
        std::string value;
        m_db.LastOpened().GetRecordset()->GetFieldValue(0, value);
        EXPECT_EQ(value, "5");
    }

    m_db.OpenTable(name);
    m_db.EmptyTable();
    EXPECT_EQ(Raw().Count(Q(name)), 0);
    EXPECT_TRUE(m_db.LastOpened().GetRecordset()->IsOpen());

    m_db.CloseTable();
    m_db.DropIndex("wix");
    m_db.OpenTable(name);
    EXPECT_EQ(m_db.GetIndexCount(), 0);

    m_db.CloseTable();
    m_db.DropTable(name);
    m_db.FillTableList(list);
    EXPECT_EQ(list.m_items, std::vector<std::string>{"victim"});
    EXPECT_EQ(Raw().Count("victim"), 1);
}

TEST_P(SchemaStatementTest, ATableTheCatalogListsOpensWhateverItsCase) {
    Raw().Exec("CREATE TABLE " + Q("MixedCase") + " (v INTEGER)");
    Raw().Exec("CREATE INDEX " + Q("MixIdx") + " ON " + Q("MixedCase") + " (v)");
    const bool bFolds = GetEngine() == Engine::PostgreSQL;
    if (GetEngine() != Engine::SQLite) {  // SQLite's names ignore case: one table only
        Raw().Exec("CREATE TABLE mixedcase (w INTEGER, x INTEGER)");
    }

    CListRecorder list;
    m_db.FillTableList(list);
    EXPECT_NE(std::find(list.m_items.begin(), list.m_items.end(), "MixedCase"), list.m_items.end());

    ScopedStatementLog log;
    m_db.OpenTable("MixedCase");
    EXPECT_EQ(log.Statements().back(), "select * from " + Exact("MixedCase"));
    EXPECT_EQ(m_db.GetFieldCount(), 1);
    EXPECT_EQ(m_db.GetIndexCount(), 1);

    if (bFolds) {
        // A name the catalog does not list goes in as typed, and folds.
        m_db.OpenTable("MIXEDCASE");
        EXPECT_EQ(log.Statements().back(), "select * from MIXEDCASE");
        EXPECT_EQ(m_db.GetFieldCount(), 2);
    }

    m_db.OpenTable("MixedCase");
    m_db.CloseTable();
    m_db.DropIndex("MixIdx");
    m_db.OpenTable("MixedCase");
    EXPECT_EQ(m_db.GetIndexCount(), 0);
    Raw().Exec("INSERT INTO " + Q("MixedCase") + " (v) VALUES (1)");
    m_db.EmptyTable("MixedCase");
    EXPECT_EQ(Raw().Count(Q("MixedCase")), 0);
    m_db.CloseTable();
    m_db.DropTable("MixedCase");
    m_db.FillTableList(list);
    EXPECT_EQ(list.m_items.size(), GetEngine() == Engine::SQLite ? 0u : 1u);
}

TEST_P(SchemaStatementTest, ATableNameFollowsTheCatalogWhenCreatedAndDropped) {
    // Not listed yet: as typed. Once created, and asked again: as listed.
    EXPECT_EQ(m_db.TableForSql("Later"), "Later");
    Raw().Exec("CREATE TABLE " + Q("Later") + " (v INTEGER)");
    EXPECT_EQ(m_db.TableForSql("Later"), Exact("Later"));
    EXPECT_EQ(m_db.TableForSql("Later"), Exact("Later"));
    // Dropped: as typed again, so it reaches a table of the folded name.
    m_db.DropTable("Later");
    EXPECT_EQ(m_db.TableForSql("Later"), "Later");
}

TEST_P(SchemaStatements, AQualifierThatIsTheTablesName) {
    // No driver at hand gives one; the rows are what the form follows from.
    Raw().Exec("CREATE TABLE orders (id INTEGER)");
    Raw().Exec("CREATE INDEX ix_id ON orders (id)");
    const COpenTable opened = m_db.OpenTable("orders");
    ASSERT_EQ(opened.GetIndexRows().size(), 1u);
    std::vector<CIndexInfo> rows = opened.GetIndexRows();
    rows[0].m_strQualifier = "Orders";
    CTableCatalog catalog;
    catalog.indexRows = rows;
    const COpenTable qualified(opened.GetTable(), opened.GetStatement(), nullptr, catalog);
    ScopedStatementLog log;
    EXPECT_THROW(m_db.DropIndex(qualified, "ix_id"), CDBException);  // SQLite knows no such form
    EXPECT_EQ(log.Statements(), std::vector<std::string>{"DROP INDEX ix_id on Orders"});
}

KESTREL_INSTANTIATE_ENGINES(SchemaStatementTest);
KESTREL_INSTANTIATE_SQLITE(SchemaStatements);
