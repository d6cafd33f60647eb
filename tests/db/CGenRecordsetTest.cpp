/*
 * Opens recordsets on small tables made through Raw() and checks what they derive from the
 * statement: the reduced text given as default SQL, a holder and a length for each column, and the
 * values an insert writes. The statement itself must run as given, so the reduction shows in
 * GetDefaultSQL() and not in the log. Inserts go through AddNew, SetFieldValue and Update in that
 * order, and the outcome is read back with a separate query.
 */
#include <gtest/gtest.h>
#include <sqlext.h>

#include "db/CGenRecordset.h"
#include "framework/odbc/CDBException.h"
#include "tests/common/FaultInjection.h"
#include "tests/db/DbTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class CGenRecordsetTest : public DbTest {};
class CGenRecordsetReduction : public DbTest {};

}  // namespace

TEST_P(CGenRecordsetReduction, StatementsKeepWhatFollowsFrom) {
    Raw().Exec("CREATE TABLE t (a INTEGER)");
    Raw().Exec("CREATE TABLE Orders (Qty INTEGER)");
    // The reduced text is what follows "FROM ". In the third case dropping the line feeds and tabs
    // joins t and WHERE into tWHERE. The last five are counted in characters, not bytes: 'äöü'
    // with its quotes is five characters but eight bytes in UTF-8. A text shorter than five, such
    // as abc, stays whole.
    const struct {
        const char* statement;
        const char* reduced;
    } cases[] = {
        {"SELECT * FROM Orders WHERE Qty > 5", "Orders WHERE Qty > 5"},
        {"select count(*) from t where a = 1", "t where a = 1"},
        // Line feeds and tabs go, blanks shrink, carriage returns stay.
        {"SELECT *\n\tFROM  t\n\tWHERE a  =   1", "tWHERE a = 1"},
        {"SELECT *\r\n FROM t", "t"},
        {"SELECT * FROM t\r\nWHERE a = 1", "t\rWHERE a = 1"},
        // Without "FROM " only the last five characters stay.
        {"SELECT 1", "ECT 1"},
        {"SELECT 'äöü'", "'äöü'"},
        {"SELECT 'x' FROM", " FROM"},
        {"abc", "abc"},
        {"SELECT 'ä' FROM t", "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        CGenRecordset rs(&m_db);
        // Starts after the constructor and before Open, so the one logged statement is the one
        // Open runs, even when the data source rejects it.
        ScopedStatementLog log;
        try {
            rs.Open(CRecordset::forwardOnly, c.statement);
        } catch (const CDBException&) {
            // some of these are not statements at all
        }
        EXPECT_EQ(rs.GetDefaultSQL(), c.reduced);
        ASSERT_EQ(log.Statements().size(), 1u);
        EXPECT_EQ(log.Statements()[0], c.statement);  // runs as given
    }
    CGenRecordset rs(&m_db);
    EXPECT_EQ(rs.GetDefaultType(), CRecordset::snapshot);
    rs.SetDSN("Orders DB");
    EXPECT_EQ(rs.GetDefaultConnect(), "ODBC;DSN=Orders DB");
}

TEST_P(CGenRecordsetTest, HoldersByColumnType) {
    Raw().Exec("CREATE TABLE h (c CHAR(10), v VARCHAR(30), d DECIMAL(8,2), dt DATE, i INTEGER, t " +
               LongTextType() + ")");
    Raw().Exec(
        "INSERT INTO h (c, v, d, dt, i, t) VALUES ('ab', 'cd  ', 1.5, '2024-02-29', 7, 'long')");
    CGenRecordset rs(&m_db);
    rs.Open(CRecordset::forwardOnly, "select * from h");
    ASSERT_EQ(rs.GetFieldCount(), 6u);
    ASSERT_EQ(rs.GetValues().size(), 6u);
    // SQLite's driver reports DECIMAL as VARCHAR of its precision.
    const std::uint16_t decimalLength = GetEngine() == Engine::SQLite ? 8 : 255;
    EXPECT_EQ(rs.GetLengths(), (std::vector<std::uint16_t>{10, 30, decimalLength, 255, 255, 255}));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(std::holds_alternative<std::string>(rs.GetValues()[i])) << i;
    }
    ASSERT_TRUE(std::holds_alternative<CLongBinary>(rs.GetValues()[5]));
    EXPECT_TRUE(rs.HasLongBinaryColumns());

    // The holders carry the row.
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(std::get<std::string>(rs.GetValues()[4]), "7");
    const CLongBinary& body = std::get<CLongBinary>(rs.GetValues()[5]);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.m_hData.get()), body.m_dwDataLength),
              "long");

    CGenRecordset shortColumns(&m_db);
    shortColumns.Open(CRecordset::forwardOnly, "SELECT c, i FROM h");
    EXPECT_FALSE(shortColumns.HasLongBinaryColumns());
    EXPECT_EQ(shortColumns.GetLengths(), (std::vector<std::uint16_t>{10, 255}));
}

TEST_P(CGenRecordsetTest, InsertWithSetFieldValue) {
    Raw().Exec("CREATE TABLE ins (id INTEGER, name VARCHAR(20), note VARCHAR(20), body " +
               LongTextType() + ")");
    CGenRecordset rs(&m_db);
    rs.Open(CRecordset::snapshot, "select * from ins");

    rs.AddNew();
    rs.SetFieldValue(0, "1");
    rs.SetFieldValue(1, "abc   ");  // trailing blanks are not inserted
    rs.SetFieldValue(2, "");        // empty is NULL
    rs.SetFieldValue(3, "long body  ");
    // Taken once and read again after the second AddNew: the later checks need the holder to stay
    // in place while SetFieldValue replaces the block inside it.
    const CLongBinary& body = std::get<CLongBinary>(rs.GetValues()[3]);
    // The text with its two trailing blanks is 11 bytes, so the blanks are kept, unlike in the
    // VARCHAR column. A zero byte follows at index 11, outside the counted length.
    EXPECT_EQ(body.m_dwDataLength, 11u);
    EXPECT_EQ(body.m_hData[11], 0);
    EXPECT_TRUE(rs.Update());

    rs.AddNew();
    rs.SetFieldValue(0, "2");
    rs.SetFieldValue(3, "");
    ASSERT_TRUE(body.m_hData);
    EXPECT_EQ(body.m_dwDataLength, 0u);
    EXPECT_EQ(body.m_hData[0], 0);
    rs.SetFieldValue(3, "x");  // the first block goes, the new one holds "x"
    EXPECT_EQ(body.m_dwDataLength, 1u);
    EXPECT_EQ(body.m_hData[0], 'x');
    rs.SetFieldValue(3, "");
    EXPECT_TRUE(rs.Update());

    // The second row never set name or note, so their NULLs show that AddNew does not carry over
    // abc from the first row. An emptied long text is NULL too, not a text of length zero.
    const Rows rows = Raw().Query("SELECT id, name, note, body FROM ins ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{"1", "abc", std::nullopt, "long body  "}));
    EXPECT_EQ(rows[1], (Row{"2", std::nullopt, std::nullopt, std::nullopt}));

    // Four columns make 3 the last valid index.
    EXPECT_THROW(rs.SetFieldValue(4, "x"), CDBException);
}

KESTREL_INSTANTIATE_SQLITE(CGenRecordsetReduction);
KESTREL_INSTANTIATE_ENGINES(CGenRecordsetTest);
