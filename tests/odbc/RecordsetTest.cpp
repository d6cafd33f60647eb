/*
 * Runs recordsets against real engines: every common column type read as text, long values, rows
 * added with AddNew and Update, and a statement the driver refuses. A recordset subclass learns
 * its columns at run time, makes holders for them and exchanges the one that fits each column's
 * type. Raw() makes the tables and some of the rows, and in the update tests also reads back what
 * was written, so a write is not judged by the recordset alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/CDatabase.h"
#include "framework/odbc/CLongBinary.h"
#include "framework/odbc/CRecordset.h"
#include "tests/common/ConnectedTest.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Binds every column at run time: long columns to long holders, the rest as text.
class CAllColumns : public CRecordset {
public:
    using CRecordset::CRecordset;

    // Must run before DoFieldExchange, which indexes the holders by column. Each column gets both
    // a text and a long holder, though it uses one, so that a single index fits all three
    // containers.
    void PreBindFields() override {
        for (short i = 0; i < GetODBCFieldCount(); ++i) {
            const SQLSMALLINT type = GetFieldInfo(i).m_nSQLType;
            m_isLong.push_back(type == SQL_LONGVARCHAR || type == SQL_LONGVARBINARY ||
                               type == SQL_WLONGVARCHAR);
            m_text.emplace_back();
            m_long.emplace_back();
            // Keeps the field count equal to the number of RFX calls, one for each column.
            ++m_nFields;
        }
    }
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        for (short i = 0; i < GetODBCFieldCount(); ++i) {
            const std::string& name = GetFieldInfo(i).m_strName;
            if (m_isLong[static_cast<std::size_t>(i)]) {
                RFX_LongBinary(pFX, name.c_str(), m_long[static_cast<std::size_t>(i)]);
            } else {
                // The 255 does not limit what is read: on SQLite LongValuesAreNeverCut expects 300
                // characters back in this holder.
                RFX_Text(pFX, name.c_str(), m_text[static_cast<std::size_t>(i)], 255);
            }
        }
    }
    // Puts a value into column i as the application does.
    void Set(short i, const std::string& value) {
        const auto k = static_cast<std::size_t>(i);
        if (m_isLong[k]) {
            // The extra byte is not part of the value: m_dwDataLength counts only the bytes
            // copied.
            m_long[k].m_hData.reset(new unsigned char[value.size() + 1]);
            std::copy(value.begin(), value.end(), m_long[k].m_hData.get());
            m_long[k].m_dwDataLength = static_cast<std::uint32_t>(value.size());
            // A long holder is marked dirty by hand; a text holder needs no mark, as the tests
            // write text columns by assigning them alone.
            SetFieldDirty(&m_long[k]);
        } else {
            m_text[k] = value;
        }
    }
    // Reads through GetFieldValue and not from the holders, so tests can check both. NULL comes
    // back as an empty string.
    std::string Value(short i) {
        std::string value;
        GetFieldValue(i, value);
        return value;
    }

    std::vector<bool> m_isLong;
    // Adding at the end of a deque leaves references to earlier elements valid, so a holder keeps
    // its address while later columns are added; SetFieldDirty is given such an address.
    std::deque<std::string> m_text;
    std::deque<CLongBinary> m_long;
};

class RecordsetTest : public ConnectedTest<CDatabase> {
protected:
    // The digits ff become '\xff'::bytea on PostgreSQL and x'ff' on the other engines.
    std::string BinaryLiteral(const std::string& hex) const {
        return GetEngine() == Engine::PostgreSQL ? "'\\x" + hex + "'::bytea" : "x'" + hex + "'";
    }
    static std::string Upper(std::string text) {
        std::transform(text.begin(), text.end(), text.begin(), ::toupper);
        return text;
    }
};

}  // namespace

TEST_P(RecordsetTest, EveryCommonTypeReadsAsText) {
    const std::string binaryType = GetEngine() == Engine::PostgreSQL ? "BYTEA" : "VARBINARY(16)";
    const std::string doubleType =
        GetEngine() == Engine::PostgreSQL ? "DOUBLE PRECISION" : "DOUBLE";
    Raw().Exec("CREATE TABLE types (i INTEGER, d DECIMAL(10,2), f " + doubleType +
               ", c CHAR(5), v VARCHAR(40), lt " + LongTextType() + ", b " + binaryType + ", lb " +
               LongBinaryType() + ", dt DATE)");
    Raw().Exec("INSERT INTO types VALUES (42, 12.5, 2.5, 'ab', 'hello', 'long text', " +
               BinaryLiteral("00ff41") + ", " + BinaryLiteral("414243") + ", '2020-01-02')");
    Raw().Exec("INSERT INTO types VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");

    // Both statements give the nine columns in the same order, so the same indexes serve the star
    // and the written list.
    for (const std::string sql :
         {"SELECT * FROM types", "select i, d, f, c, v, lt, b, lb, dt from types where 1 = 1"}) {
        CAllColumns rs(&m_db);
        ASSERT_TRUE(rs.Open(CRecordset::forwardOnly, sql.c_str()));
        ASSERT_EQ(rs.GetODBCFieldCount(), 9);
        CODBCFieldInfo info;
        // Column 4 is v, declared VARCHAR(40), hence the precision of 40.
        rs.GetODBCFieldInfo(4, info);
        EXPECT_EQ(Upper(info.m_strName), "V");
        EXPECT_EQ(info.m_nPrecision, 40u);

        ASSERT_FALSE(rs.IsEOF());
        EXPECT_EQ(rs.Value(0), "42");
        // Compared as numbers, so 12.5 and 12.50 both pass.
        EXPECT_DOUBLE_EQ(std::stod(rs.Value(1)), 12.5);
        EXPECT_DOUBLE_EQ(std::stod(rs.Value(2)), 2.5);
        // CHAR(5) may come back padded with blanks; only the two characters stored are compared.
        EXPECT_EQ(rs.Value(3).substr(0, 2), "ab");
        EXPECT_EQ(rs.Value(4), "hello");
        EXPECT_EQ(rs.Value(5), "long text");
        // Searched for and not compared whole, so a prefix before the digits or their case does
        // not matter.
        EXPECT_NE(Upper(rs.Value(6)).find("00FF41"), std::string::npos) << rs.Value(6);
        EXPECT_NE(Upper(rs.Value(7)).find("414243"), std::string::npos) << rs.Value(7);
        EXPECT_EQ(rs.Value(8), "2020-01-02");
        EXPECT_EQ(rs.Value(4), "hello") << "a value reads again";
        EXPECT_EQ(rs.m_text[4], "hello") << "the holder took the value";

        rs.MoveNext();
        ASSERT_FALSE(rs.IsEOF());
        for (short i = 0; i < 9; ++i) {
            EXPECT_EQ(rs.Value(i), "") << "NULL in column " << i;
        }
        rs.MoveNext();
        EXPECT_TRUE(rs.IsEOF());
        // The first move past the last row only sets EOF; a further one throws.
        EXPECT_THROW(rs.MoveNext(), CDBException);
    }
}

TEST_P(RecordsetTest, LongValuesAreNeverCut) {
    Raw().Exec("CREATE TABLE big (id INTEGER, v VARCHAR(10), lt " + LongTextType() + ", lb " +
               LongBinaryType() + ")");
    std::string text;
    // Numbered lines make a lost, repeated or misplaced piece show up, and the two-byte letters
    // can fall across the edge of a block. The loop stops with the first line that reaches 200000
    // bytes.
    for (int i = 0; text.size() < 200000; ++i) {
        text += "line " + std::to_string(i) + " äöü;\n";
    }
    CAllColumns writer(&m_db);
    ASSERT_TRUE(writer.Open(CRecordset::snapshot, "select * from big"));
    writer.AddNew();
    writer.Set(0, "1");
    writer.Set(1, "ten chars!");
    writer.Set(2, text);
    writer.Set(3, std::string(100000, 'Z'));
    ASSERT_TRUE(writer.Update());
    if (GetEngine() == Engine::SQLite) {
        // SQLite keeps longer values than a column declares.
        Raw().Exec("INSERT INTO big (id, v) VALUES (2, '" + std::string(300, 'x') + "')");
    }

    // A second recordset, so the values come from the database and not from the writer's holders.
    CAllColumns rs(&m_db);
    ASSERT_TRUE(rs.Open(CRecordset::forwardOnly, "SELECT id, v, lt, lb FROM big ORDER BY id"));
    EXPECT_EQ(rs.Value(1), "ten chars!");
    EXPECT_EQ(rs.Value(2), text);
    EXPECT_EQ(rs.Value(2).size(), text.size());
    std::string hex;
    // 'Z' is 5A in hexadecimal, so 100000 bytes read as 200000 digits.
    for (int i = 0; i < 100000; ++i) {
        hex += "5A";
    }
    EXPECT_EQ(rs.Value(3), hex) << "binary reads as hexadecimal digits";
    // The long holder has the whole value too, as bytes with a length.
    const std::string stored(reinterpret_cast<const char*>(rs.m_long[2].m_hData.get()),
                             rs.m_long[2].m_dwDataLength);
    EXPECT_EQ(stored, text);
    if (GetEngine() == Engine::SQLite) {
        rs.MoveNext();
        EXPECT_EQ(rs.Value(1), std::string(300, 'x'));
        EXPECT_EQ(rs.m_text[1], std::string(300, 'x'));
    }
}

TEST_P(RecordsetTest, UpdateCarriesOnlyChangedFieldsAsParameters) {
    Raw().Exec(
        "CREATE TABLE people (id INTEGER NOT NULL, name VARCHAR(60), note VARCHAR(20) DEFAULT "
        "'dflt', "
        "n INTEGER DEFAULT 7, lt " +
        LongTextType() + ")");
    CAllColumns rs(&m_db);
    ASSERT_TRUE(rs.Open(CRecordset::snapshot, "select * from people"));
    EXPECT_TRUE(rs.IsEOF());

    rs.AddNew();
    // Returning false does not end add mode: the fields below are set without another AddNew.
    EXPECT_FALSE(rs.Update()) << "nothing changed, nothing written";
    EXPECT_EQ(Raw().Count("people"), 0);

    // A row the data source refuses (id is required): the exception, and add mode stays on.
    rs.Set(1, "O'Brien\"; DROP TABLE people; --");
    EXPECT_THROW(rs.Update(), CDBException);
    // Only the id is added: the name set before the refused Update is still held and goes out with
    // this one.
    rs.Set(0, "1");
    rs.SetFieldDirty(&rs.m_long[4]);  // dirty but empty: NULL
    ASSERT_TRUE(rs.Update());

    const Rows rows = Raw().Query("SELECT id, name, note, n, lt FROM people");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
    // The apostrophe would end a literal if the name were pasted into the statement; as a
    // parameter it arrives unchanged.
    EXPECT_EQ(rows[0][1], "O'Brien\"; DROP TABLE people; --");
    EXPECT_EQ(rows[0][2], "dflt") << "an unchanged field is not sent";
    EXPECT_EQ(rows[0][3], "7");
    EXPECT_EQ(rows[0][4], std::nullopt);

    EXPECT_THROW(rs.Update(), CDBException) << "no row is being added any more";
}

TEST_P(RecordsetTest, NonAsciiTextRoundTrips) {
    Raw().Exec("CREATE TABLE words (w VARCHAR(40))");
    const std::string word = "Grüße, 東京 ✓ ÆØÅ";
    CAllColumns writer(&m_db);
    ASSERT_TRUE(writer.Open(CRecordset::snapshot, "select * from words"));
    writer.AddNew();
    writer.Set(0, word);
    ASSERT_TRUE(writer.Update());
    // The same word once as a parameter and once inside the statement text. Both rows must read
    // alike, so the queries below need no ORDER BY.
    Raw().Exec("INSERT INTO words VALUES ('" + word + "')");

    CAllColumns rs(&m_db);
    ASSERT_TRUE(rs.Open(CRecordset::forwardOnly, "SELECT w FROM words"));
    EXPECT_EQ(rs.Value(0), word);
    rs.MoveNext();
    EXPECT_EQ(rs.Value(0), word);
    EXPECT_EQ(Raw().Query("SELECT w FROM words")[0][0], word);
}

TEST_P(RecordsetTest, AStatementTheDriverRejectsThrowsAndLeavesItClosed) {
    CAllColumns rs(&m_db);
    try {
        rs.Open(CRecordset::forwardOnly, "select * from no_such_table");
        // Reached if Open returns at all, whether true or false: a refusal has to be an exception.
        FAIL();
    } catch (const CDBException& e) {
        EXPECT_FALSE(e.m_strError.empty());
    }
    EXPECT_FALSE(rs.IsOpen());
    // Adding a row needs an open recordset.
    EXPECT_THROW(rs.AddNew(), CDBException);
}

KESTREL_INSTANTIATE_ENGINES(RecordsetTest);
