/*
 * Drives CMODBC against real data sources: filling lists of data sources and tables, opening a
 * table by name or by statement, and reading its fields, indices and column values. Two ways of
 * failing must stay apart: calls without a connection and rejected statements throw, while a
 * catalog call that fails during a table listing or an opening leaves an empty result and queues a
 * report. TakePendingReports() is therefore called before an action to clear the queue and after
 * it to read what that action left. Faults injected by ScopedFault last until their scope ends.
 */
#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <functional>
#include <regex>

#include "db/CGenRecordset.h"
#include "db/CMODBCException.h"
#include "framework/odbc/CDBException.h"
#include "framework/odbc/CNotSupportedException.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/PendingReports.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/ListedTable.h"
#include "tests/common/PrivateOdbcIni.h"
#include "tests/db/DbTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

std::vector<std::string> Sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

// The CMODBCException text a call throws, or "" when it throws none.
std::string ThrownText(const std::function<void()>& call) {
    try {
        // An exception of another, unrelated type is not caught here and fails the test, so an
        // empty result cannot hide it.
        call();
    } catch (const CMODBCException& e) {
        return e.GetMessageText();
    }
    return {};
}

class CMODBCTest : public DbTest {};
// What needs a server: a connection that can be lost.
class CMODBCServerTest : public DbTest {};

}  // namespace

TEST(CMODBCLists, DataSourcesFromTheDriverManager) {
    CMODBC db;
    CListRecorder list(IListTarget::Kind::ComboBox);
    {
        PrivateOdbcIni none;
        // Seeded so that an empty list afterwards proves the filling clears old entries even when
        // there is nothing to add.
        list.m_items = {"stale"};
        db.FillDataSourceList(list);
        EXPECT_TRUE(list.m_items.empty());
        // The code that ended the enumeration stays as the last return code, so having no data
        // sources can be told apart from a failed call.
        EXPECT_EQ(db.GetLastRetCode(), SQL_NO_DATA);
    }
    {
        // User and system data sources together.
        PrivateOdbcIni three(
            {{"Kestrel DSL One", "SQLite3", {}}, {"Kestrel DSL Two", "SQLite3", {}}},
            {{"Kestrel DSL Three", "SQLite3", {}}});
        db.FillDataSourceList(list);
        EXPECT_EQ(
            Sorted(list.m_items),
            (std::vector<std::string>{"Kestrel DSL One", "Kestrel DSL Three", "Kestrel DSL Two"}));
    }
    CListRecorder other(IListTarget::Kind::Other);
    EXPECT_THROW(db.FillDataSourceList(other), CNotSupportedException);
    // The kind of list is checked before anything is cleared, so a refused list keeps its
    // contents.
    EXPECT_EQ(other.m_nResets, 0);

    ScopedFault fault("SQLSetEnvAttr", SQL_ERROR);
    try {
        db.FillDataSourceList(list);
        ADD_FAILURE() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
        EXPECT_EQ(db.GetLastRetCode(), SQL_ERROR);
    }
}

TEST(CMODBCStates, CallsThatNeedAConnectionOrATable) {
    CMODBC db;
    CListRecorder list;
    std::string a, b, c, d;
    bool unique = false;
    std::int32_t size = 0;
    CTypeInfo type;
    const char* const notOpen = "Database not open";
    // The lambdas hold references to the locals above, so those must be declared before the array
    // and outlive it. Calls that work on the database name the missing connection, calls that work
    // on the open table name the missing table, although here both are missing.
    const struct {
        const char* what;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"FillTableList", [&] { db.FillTableList(list); }, notOpen},
        {"OpenTable", [&] { db.OpenTable("t"); }, notOpen},
        {"DropTable", [&] { db.DropTable("t"); }, notOpen},
        {"DropIndex", [&] { db.DropIndex("i"); }, notOpen},
        {"EmptyTable", [&] { db.EmptyTable("t"); }, notOpen},
        {"LoadTypeInfo", [&] { db.LoadTypeInfo(); }, notOpen},
        {"GetTypeCount", [&] { db.GetTypeCount(); }, notOpen},
        {"GetTypeInfo", [&] { db.GetTypeInfo(0, type); }, notOpen},
        {"GetTypeSize(pos)", [&] { db.GetTypeSize(0); }, notOpen},
        {"GetTypeSize(name)", [&] { db.GetTypeSize("varchar"); }, notOpen},
        {"GetTypeCreateParams", [&] { db.GetTypeCreateParams("varchar"); }, notOpen},
        {"TypeNeedsSize", [&] { db.TypeNeedsSize("varchar"); }, notOpen},
        {"TypeRequiresSize", [&] { db.TypeRequiresSize("varchar"); }, notOpen},
        {"GetCreateTypeName", [&] { db.GetCreateTypeName("varchar"); }, notOpen},
        {"FillTypeList", [&] { db.FillTypeList(list); }, notOpen},
        {"GetFieldCount", [&] { db.GetFieldCount(); }, "Table not open"},
        {"GetIndexCount", [&] { db.GetIndexCount(); }, "Table not open"},
        {"GetTableIndex(pos)", [&] { db.GetTableIndex(0, a, b, c, d, unique); },
         "GetTableIndex called without opening table first"},
        {"GetTableIndex(name)", [&] { db.GetTableIndex("i", a, b, c, d, unique); },
         "GetTableIndex called without opening table first"},
        {"GetTableField", [&] { db.GetTableField(0, a, b, size); },
         "GetTableField called without opening table first"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ThrownText(entry.call), entry.text) << entry.what;
    }
    // FillTableList and FillTypeList both got this list; with no reset counted, the check for a
    // connection comes before the list is touched.
    EXPECT_EQ(list.m_nResets, 0);
    EXPECT_FALSE(db.IsTableOpen());
}

TEST(CMODBCConnection, StoredDataSourceNameAndClose) {
    TestDatabase sqlite(Engine::SQLite);
    PrivateOdbcIni ini({{"Kestrel DB Stored", "SQLite3", {{"Database", sqlite.Name()}}}});
    sqlite.Raw().Exec("CREATE TABLE t (a INTEGER)");

    CMODBC db;
    db.SetDSN("Kestrel DB Stored");
    // No name is passed, so the connection has to come from SetDSN(); the check of GetConnect()
    // below proves that it did.
    ASSERT_TRUE(db.Open(nullptr, false, false, "ODBC;", true));
    EXPECT_NE(db.GetConnect().find("DSN=Kestrel DB Stored"), std::string::npos) << db.GetConnect();
    // The test calls no LoadTypeInfo() itself: after a connection the type count is there at once,
    // here and after OpenEx().
    EXPECT_GT(db.GetTypeCount(), 0);
    db.OpenTable("t");

    // Connecting again closes the table and the connection first.
    ASSERT_TRUE(db.OpenEx(nullptr, CDatabase::noOdbcDialog));
    EXPECT_FALSE(db.IsTableOpen());
    EXPECT_GT(db.GetTypeCount(), 0);
    EXPECT_EQ(db.GetTableText(), "t");

    // Closing drops what belongs to the connection, such as the type count, but the stored source
    // name and the last table text outlive it.
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(ThrownText([&] { db.GetTypeCount(); }), "Database not open");
    EXPECT_EQ(db.GetDSN(), "Kestrel DB Stored");
    EXPECT_EQ(db.GetTableText(), "t");

    db.SetDSN("Kestrel DB No Such Source");
    EXPECT_THROW(db.Open(nullptr, false, false, "ODBC;", true), CDBException);
    EXPECT_FALSE(db.IsOpen());
}

TEST_P(CMODBCTest, TableListShowsTablesThenViews) {
    // The tables are created out of order, and aardvark would come before alpha in one common
    // sort, so the expected order shows that tables and views are sorted apart.
    Raw().Exec("CREATE TABLE beta (b INTEGER)");
    Raw().Exec("CREATE TABLE alpha (a INTEGER)");
    Raw().Exec("CREATE VIEW gamma AS SELECT a FROM alpha");
    Raw().Exec("CREATE VIEW aardvark AS SELECT b FROM beta");
    CListRecorder list(IListTarget::Kind::ComboBox);
    m_db.FillTableList(list);
    // Sorted, the views after the tables and marked as views.
    EXPECT_EQ(list.m_items,
              (std::vector<std::string>{"alpha", "beta", "aardvark (view)", "gamma (view)"}));
    EXPECT_EQ(list.m_nResets, 1);
    ASSERT_EQ(m_db.GetListedTables().size(), 4U);
    // Index 1 is beta, the last table, and index 2 the first view. The stored name is the bare
    // aardvark, so the stored entry and not the displayed text with its (view) mark gives the name
    // to use.
    EXPECT_FALSE(m_db.GetListedTables()[1].IsView());
    EXPECT_TRUE(m_db.GetListedTables()[2].IsView());
    EXPECT_EQ(m_db.GetListedTables()[2].m_strName, "aardvark");

    CListRecorder other(IListTarget::Kind::Other);
    EXPECT_THROW(m_db.FillTableList(other), CNotSupportedException);

    if (GetEngine() == Engine::SQLite) {
        // SQLite's driver answers SQLTables with no rows and no diagnostic when
        // the schema cannot be read; the schema's table count, read first,
        // gives it away when the lock came between the two.
        TakePendingReports();
        // The count's row and its end, then the tables' first row.
        ScopedFault noRows("SQLFetch", SQL_NO_DATA, {.skip = 2});
        // Two fetches pass for the count and the third finds no row, so the listing is empty
        // although the count read 2. That is alpha and beta; the two views are not counted.
        m_db.FillTableList(list);
        EXPECT_TRUE(list.m_items.empty());
        const std::vector<CPendingReport> reports = TakePendingReports();
        ASSERT_EQ(reports.size(), 1U);
        EXPECT_EQ(reports[0].strTitle, "SQLTables");
        EXPECT_NE(reports[0].strText.find("though the database holds 2"), std::string::npos)
            << reports[0].strText;
    }

    // A failing catalog call is reported (titled with the call) for the
    // command's handler instead of passing for an empty list.
    TakePendingReports();
    ScopedFault fault("SQLTables", SQL_ERROR);
    m_db.FillTableList(list);
    EXPECT_TRUE(list.m_items.empty());
    const std::vector<CPendingReport> reports = TakePendingReports();
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].eKind, CPendingReport::Kind::Failure);
    EXPECT_EQ(reports[0].strTitle, "SQLTables");
}

TEST_P(CMODBCTest, OpenTableTakesANameOrTheUsersSelect) {
    Raw().Exec("CREATE TABLE orders (id INTEGER, name VARCHAR(20))");
    Raw().Exec("INSERT INTO orders (id, name) VALUES (1, 'a')");
    const std::string q = Db().Quote();
    // A table name made of one plain word goes into the statement unquoted. A text with blanks
    // that is no statement is wrapped in the engine's quote character, so orders WHERE 1=1 becomes
    // the name of a table that does not exist and its condition cannot take effect. Statements
    // must reach the data source with their letter case and leading blank unchanged.
    const struct {
        std::string text;
        std::string statement;  // what runs
        int columns;            // -1: the data source rejects it
    } cases[] = {
        {"orders", "select * from orders", 2},
        {"SELECT id FROM orders", "SELECT id FROM orders", 1},
        {"sElEcT name FROM orders", "sElEcT name FROM orders", 1},
        // Other statements that return rows, leading blanks and all.
        {" SELECT id FROM orders", " SELECT id FROM orders", 1},
        {"WITH o AS (SELECT id FROM orders) SELECT * FROM o",
         "WITH o AS (SELECT id FROM orders) SELECT * FROM o", 1},
        // The word alone, or not beginning a statement: a table name, quoted as one.
        {"SELECT", "select * from SELECT", -1},
        {"orders WHERE 1=1", "select * from " + q + "orders WHERE 1=1" + q, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedStatementLog log;
        if (c.columns >= 0) {
            const COpenTable opened = m_db.OpenTable(c.text);
            ASSERT_TRUE(opened.GetRecordset() && opened.GetRecordset()->IsOpen());
            EXPECT_EQ(opened.GetFieldCount(), c.columns);
            EXPECT_EQ(m_db.GetFieldCount(), c.columns);
        } else {
            EXPECT_THROW(m_db.OpenTable(c.text), CDBException);
            // The unopened recordset stays the open table.
            ASSERT_TRUE(m_db.IsTableOpen());
            EXPECT_EQ(m_db.GetFieldCount(), 0);
        }
        ASSERT_FALSE(log.Statements().empty());
        // Only the last entry is compared, since opening may run other statements before it.
        EXPECT_EQ(log.Statements().back(), c.statement);
        EXPECT_EQ(m_db.GetTableText(), c.text);
    }
}

TEST_P(CMODBCTest, FieldDescriptions) {
    Raw().Exec(
        "CREATE TABLE ft (v VARCHAR(50), n NUMERIC(10,2), d DECIMAL(8,3), dt DATE, i INTEGER, "
        "c CHAR(10))");
    m_db.OpenTable("ft");
    // What each driver reports; SQLite's driver maps declared types loosely.
    struct Field {
        std::string name, type;
        std::int32_t size;
    };
    // A size is given for types reported as VARCHAR or CHAR, and -1 for the others. On SQLite
    // DECIMAL(8,3) therefore shows as VARCHAR with size 8, its precision, while the same column
    // has no size on the other two engines.
    std::vector<Field> expected;
    switch (GetEngine()) {
        case Engine::SQLite:
            expected = {{"v", "VARCHAR", 50}, {"n", "DOUBLE", -1},  {"d", "VARCHAR", 8},
                        {"dt", "DATE", -1},   {"i", "INTEGER", -1}, {"c", "VARCHAR", 10}};
            break;
        case Engine::PostgreSQL:
            expected = {{"v", "VARCHAR", 50}, {"n", "NUMERIC", -1}, {"d", "NUMERIC", -1},
                        {"dt", "date", -1},   {"i", "INTEGER", -1}, {"c", "CHAR", 10}};
            break;
        case Engine::MariaDB:
            expected = {{"v", "VARCHAR", 50}, {"n", "DECIMAL", -1}, {"d", "DECIMAL", -1},
                        {"dt", "DATE", -1},   {"i", "INTEGER", -1}, {"c", "CHAR", 10}};
            break;
    }
    ASSERT_EQ(m_db.GetFieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < m_db.GetFieldCount(); ++i) {
        std::string name, type;
        std::int32_t size = 0;
        m_db.GetTableField(i, name, type, size);
        EXPECT_EQ(name, expected[i].name);
        EXPECT_EQ(type, expected[i].type) << name;
        EXPECT_EQ(size, expected[i].size) << name;
    }
    std::string name, type;
    std::int32_t size = 0;
    EXPECT_EQ(ThrownText([&] { m_db.GetTableField(6, name, type, size); }), "Invalid index");
    EXPECT_EQ(ThrownText([&] { m_db.GetTableField(-1, name, type, size); }), "Invalid index");

    // The date's name comes from the catalog (SQLColumns) as the table opens.
    // Without it such a type is "Unknown", and the failure is reported.
    {
        TakePendingReports();
        const ScopedFault fault("SQLColumns", SQL_ERROR);
        // Opened again because the names are read at opening: with the earlier opening still in
        // use, the fault would change nothing.
        m_db.OpenTable("ft");
        m_db.GetTableField(3, name, type, size);
        EXPECT_EQ(type, "Unknown");
        const std::vector<CPendingReport> reports = TakePendingReports();
        ASSERT_EQ(reports.size(), 1U);
        EXPECT_EQ(reports[0].strTitle, "SQLColumns");
        // One failed call means the catalog is asked once for the opening, not once per column.
        EXPECT_EQ(fault.Failed(), 1);
    }
    // A statement's columns are no table's: the type table's names only.
    m_db.OpenTable("SELECT dt FROM ft");
    m_db.GetTableField(0, name, type, size);
    EXPECT_EQ(type, "Unknown");
}

TEST_P(CMODBCTest, IndicesAsRunsOfRows) {
    Raw().Exec("CREATE TABLE ix (a INTEGER, b VARCHAR(20), c INTEGER)");
    Raw().Exec("CREATE UNIQUE INDEX ux ON ix (b, a)");
    Raw().Exec("CREATE INDEX ic ON ix (c)");
    Raw().Exec("CREATE TABLE plain (a INTEGER)");
    const std::string qualifier = GetEngine() == Engine::PostgreSQL ? "public" : "";

    const COpenTable opened = m_db.OpenTable("ix");
    // One row for each indexed column: two for ux and one for ic. Consecutive rows of the same
    // index form one run, which makes 2 indices out of 3 rows.
    ASSERT_EQ(opened.GetIndexRows().size(), 3u);
    EXPECT_EQ(opened.GetIndices().size(), 2u);
    EXPECT_EQ(m_db.GetIndexCount(), 2);

    std::string q, name, type, columns;
    bool unique = false;
    // The lookup by name ignores letter case but returns the name as stored.
    ASSERT_TRUE(m_db.GetTableIndex("UX", q, name, type, columns, unique));
    EXPECT_EQ(q, qualifier);
    EXPECT_EQ(name, "ux");
    EXPECT_EQ(type, "Other");
    // The index was created on (b, a), so the result is b+a and not the table's own order of a
    // before b; the names are joined with a plus sign.
    EXPECT_EQ(columns, "b+a");  // the driver's column order
    EXPECT_TRUE(unique);
    ASSERT_TRUE(m_db.GetTableIndex("ic", q, name, type, columns, unique));
    EXPECT_EQ(columns, "c");
    EXPECT_FALSE(unique);

    std::vector<std::string> names;
    // Positions follow the driver's order, which is not fixed here, so both names are collected
    // and compared after sorting.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(m_db.GetTableIndex(i, q, name, type, columns, unique));
        names.push_back(name);
    }
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"ic", "ux"}));

    // Below the row count but past the last index: false, qualifier untouched.
    q = "kept";
    // The range check uses the row count, the search the index count. With 3 rows and 2 indices,
    // position 2 passes the check and finds no run, which gives false; position 3 fails the check
    // and throws. On false the name, type, columns and unique flag are reset, so a caller must
    // test the result before using them.
    EXPECT_FALSE(m_db.GetTableIndex(2, q, name, type, columns, unique));
    EXPECT_EQ(q, "kept");
    EXPECT_EQ(name + type + columns, "");
    EXPECT_FALSE(unique);
    EXPECT_EQ(ThrownText([&] { m_db.GetTableIndex(3, q, name, type, columns, unique); }),
              "Invalid index");
    EXPECT_EQ(ThrownText([&] { m_db.GetTableIndex(-1, q, name, type, columns, unique); }),
              "Invalid index");
    name = "kept";
    // An unknown name is an ordinary answer, false without an exception, and leaves the name
    // output alone, unlike the position lookup above.
    EXPECT_FALSE(m_db.GetTableIndex("nope", q, name, type, columns, unique));
    EXPECT_EQ(name, "kept");

    // After CloseTable the rows and the text stay, but the table is not open.
    m_db.CloseTable();
    EXPECT_EQ(ThrownText([&] { m_db.GetIndexCount(); }), "Table not open");
    EXPECT_EQ(ThrownText([&] { m_db.GetFieldCount(); }), "Table not open");
    EXPECT_EQ(m_db.GetTableText(), "ix");
    // The COpenTable from the opening still gives its rows after CloseTable(), so holding one does
    // not show that the table is open.
    EXPECT_EQ(opened.GetIndexRows().size(), 3u);

    m_db.OpenTable("plain");
    EXPECT_EQ(m_db.GetIndexCount(), 0);
    EXPECT_EQ(ThrownText([&] { m_db.GetTableIndex(0, q, name, type, columns, unique); }),
              "Invalid index");
}

TEST_P(CMODBCTest, AFailedIndexReadIsReportedAndTheTableStillOpens) {
    Raw().Exec("CREATE TABLE ix (a INTEGER)");
    Raw().Exec("CREATE INDEX ia ON ix (a)");
    CRecordingSink sink;
    TakePendingReports();
    COpenTable opened;
    {
        ScopedFault fault("SQLStatistics", SQL_ERROR);
        opened = m_db.OpenTable("ix");
    }
    EXPECT_TRUE(opened.GetRecordset()->IsOpen());
    EXPECT_TRUE(opened.GetIndexRows().empty());
    // Nothing below the window shows it: the command's handler gets it.
    EXPECT_TRUE(sink.m_messages.empty());
    const std::vector<CPendingReport> reports = TakePendingReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].eKind, CPendingReport::Kind::Failure);
    EXPECT_EQ(reports[0].strTitle, "SQLStatistics");
    // The injected error leaves nothing for the driver to explain, so the text falls back to the
    // call's name and the code, -1 being SQL_ERROR.
    EXPECT_EQ(reports[0].strText,
              "SQLStatistics failed with return code -1; the driver gave no diagnostic.");
}

TEST_P(CMODBCTest, CheckReturnThrowsTheDiagnosticWithTheCall) {
    CRecordingSink sink;
    // Success codes return without needing a handle: a null statement is accepted, and success
    // with information does not count as an error.
    EXPECT_NO_THROW(m_db.CheckReturn(SQL_NULL_HSTMT, SQL_SUCCESS_WITH_INFO, "X"));
    EXPECT_NO_THROW(m_db.CheckReturn(SQL_NULL_HSTMT, SQL_SUCCESS, "X"));

    CStmtHandle stmt;
    ASSERT_TRUE(SQL_SUCCEEDED(stmt.Allocate(m_db.GetConnection()->GetHandle())));
    const std::string sql = "SELECT * FROM no_such_table";
    const SQLRETURN rc = SQLExecDirect(
        stmt.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    ASSERT_EQ(rc, SQL_ERROR);
    try {
        // The diagnostic lives on the statement handle, so it has to be read before the handle is
        // used for another call or freed.
        m_db.CheckReturn(stmt.Get(), rc, "SQLExecDirect");
        ADD_FAILURE() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
        EXPECT_EQ(e.GetCall(), "SQLExecDirect");
        EXPECT_NE(e.m_strError.find("no_such_table"), std::string::npos);
        // The form is the native error number, which may be negative, a five-character SQLSTATE, a
        // colon and the driver's message, such as 1 HY000: text.
        EXPECT_TRUE(
            std::regex_search(e.GetDiagnosticText(), std::regex("^-?[0-9]+ [0-9A-Z]{5}: .+")))
            << e.GetDiagnosticText();
    }
    // Nothing below the window shows a box.
    EXPECT_TRUE(sink.m_messages.empty());
}

TEST_P(CMODBCTest, ColumnReadersCutLongTextsAndReadNullAsEmptyOrZero) {
    CStmtHandle stmt;
    ASSERT_TRUE(SQL_SUCCEEDED(stmt.Allocate(m_db.GetConnection()->GetHandle())));
    const std::string longText(2000, 'x');
    const std::string sql =
        "SELECT '" + longText +
        "', CAST(NULL AS INTEGER), CAST(NULL AS INTEGER), CAST(NULL AS CHAR(5)), "
        "CAST(-7 AS INTEGER)";
    ASSERT_TRUE(SQL_SUCCEEDED(SQLExecDirect(
        stmt.Get(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS)));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLFetch(stmt.Get())));
    CRecordingSink sink;
    // The variables start with other values, so the empty text and the zeros below must have been
    // written by the readers.
    std::string text = "old";
    std::int16_t shortValue = 5;
    std::int32_t longValue = 5;
    // Columns are read from left to right, since an ODBC driver may refuse to go back to an
    // earlier one. Of the 2000 characters the first 1023 are returned, and the cut raises neither
    // an exception nor a message.
    m_db.GetDataText(stmt.Get(), 1, text);
    EXPECT_EQ(text, longText.substr(0, 1023));
    m_db.GetDataShort(stmt.Get(), 2, shortValue);
    EXPECT_EQ(shortValue, 0);
    m_db.GetDataLong(stmt.Get(), 3, longValue);
    EXPECT_EQ(longValue, 0);
    text = "old";
    m_db.GetDataText(stmt.Get(), 4, text);
    EXPECT_EQ(text, "");
    m_db.GetDataLong(stmt.Get(), 5, longValue);
    EXPECT_EQ(longValue, -7);
    EXPECT_TRUE(sink.m_messages.empty());
}

// A long statement is the user's own and runs; catalog calls never see it, and
// a typed name longer than the data source takes gets a message before any
// call (MariaDB's driver once crashed on such a name in SQLStatistics).
TEST_P(CMODBCTest, LongTextsNeverReachTheCatalog) {
    Raw().Exec("CREATE TABLE t (id INTEGER)");
    Raw().Exec("INSERT INTO t VALUES (1)");
    std::string statement = "SELECT id FROM t WHERE id IN (1";
    // The text starts at 31 characters and grows by 3: after 190 rounds it is 601 long, and the
    // closing bracket makes 602.
    while (statement.size() < 600) {
        statement += ", 1";
    }
    statement += ")";
    const CTableName chosen = ListedTable(m_db, "t");
    // With a listed table opened first, the checks below show that the statement neither inherits
    // it nor counts as a table.
    m_db.OpenTable(chosen);
    {
        ScopedStatementLog log;
        const COpenTable opened = m_db.OpenTable(statement);
        EXPECT_TRUE(log.CatalogCalls().empty());
        EXPECT_FALSE(opened.GetRecordset()->IsEOF());
        EXPECT_FALSE(opened.IsTable());
    }

    const SQLUSMALLINT nMax = m_db.GetMaxTableNameLength();
    // ODBC uses 0 for a limit that is absent or unknown; the name built below would then be 1
    // character long and prove nothing.
    ASSERT_GT(nMax, 0) << "every driver here tells its limit";
    const std::string longName(static_cast<std::size_t>(nMax) + 1, 'n');
    ScopedStatementLog log;
    try {
        m_db.OpenTable(longName);
        ADD_FAILURE() << "no message for a name of " << longName.size() << " characters";
    } catch (const CDBException& e) {
        EXPECT_NE(e.GetMessageText().find("longer than the " + std::to_string(nMax)),
                  std::string::npos)
            << e.GetMessageText();
    }
    EXPECT_TRUE(log.CatalogCalls().empty());
    EXPECT_TRUE(log.Statements().empty());
}

// A statement that succeeds with information shows the driver's words: here
// PostgreSQL cutting a name to its 63 characters.
TEST(CMODBCNotices, ANameCutByTheDataSourceIsSaid) {
    TestDatabase pg(Engine::PostgreSQL);
    CMODBC db;
    ASSERT_TRUE(db.OpenEx(pg.ConnectString().c_str(), CDatabase::noOdbcDialog));
    TakePendingReports();
    // The 210 letters are well over the 63 kept, yet the statement succeeds: a notice is queued
    // and ExecuteSQL() does not throw.
    db.ExecuteSQL("CREATE TABLE " + std::string(210, 'a') + " (x INTEGER)");
    const std::vector<CPendingReport> reports = TakePendingReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].eKind, CPendingReport::Kind::Notice);
    EXPECT_NE(reports[0].strText.find("truncated"), std::string::npos) << reports[0].strText;
}

// The server drops the connection: the next table listing says so instead of
// showing an empty list.
TEST_P(CMODBCServerTest, ALostConnectionIsSaidWhenTablesAreListed) {
    Raw().Exec("CREATE TABLE t (id INTEGER)");
    const bool bPg = GetEngine() == Engine::PostgreSQL;
    // Asked through m_db, as the id must be that of the connection under test. Raw() then ends it
    // from outside, which m_db cannot know until its next call.
    const std::string id =
        m_db.QueryValue(bPg ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()").value_or("");
    ASSERT_FALSE(id.empty());
    Raw().Exec(bPg ? "SELECT pg_terminate_backend(" + id + ")" : "KILL " + id);

    TakePendingReports();
    CListRecorder list(IListTarget::Kind::ComboBox);
    m_db.FillTableList(list);
    EXPECT_TRUE(list.m_items.empty());
    const std::vector<CPendingReport> reports = TakePendingReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(reports[0].strText.empty());
}

// psqlODBC reads a result through a cursor inside a transaction: a table
// opened again only for its columns and index rows holds none once its
// reading is ended (a transaction left open would hold the table's locks).
TEST(CMODBCCursors, ATableOpenedForItsStructureHoldsNoTransaction) {
    TestDatabase pg(Engine::PostgreSQL);
    pg.Raw().Exec("CREATE TABLE t (id INTEGER)");
    // Enough rows that a cursor read in portions is not at its end right after the opening.
    pg.Raw().Exec("INSERT INTO t SELECT generate_series(1, 100000)");
    CMODBC db;
    ASSERT_TRUE(db.OpenEx(pg.ConnectString().c_str(), CDatabase::noOdbcDialog));
    const std::string pid = db.QueryValue("SELECT pg_backend_pid()").value_or("");
    // Asked over the other connection: db itself would show up as active while it runs the query.
    // An open transaction would read idle in transaction instead of idle.
    const auto state = [&] {
        return pg.Raw()
            .Scalar("SELECT state FROM pg_stat_activity WHERE pid = " + pid)
            .value_or("");
    };
    // The open table's cursor is held outside any transaction.
    const COpenTable opened = db.OpenTable(ListedTable(db, "t"));
    EXPECT_EQ(state(), "idle");
    db.EndTableReading();
    EXPECT_EQ(state(), "idle");
    EXPECT_TRUE(opened.GetRecordset()->IsOpen());
    EXPECT_EQ(db.GetFieldCount(), 1);
}

KESTREL_INSTANTIATE_ENGINES(CMODBCTest);
// SQLite is left out because it runs inside the process and has no server connection to end.
INSTANTIATE_TEST_SUITE_P(Servers, CMODBCServerTest,
                         ::testing::Values(Engine::PostgreSQL, Engine::MariaDB), EngineParamName());
