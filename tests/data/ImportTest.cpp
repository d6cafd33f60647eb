// Rows of a CSV file into a table on every engine (CRowImporter): quoted
// fields, line breaks in them, a byte order mark, NULLs and empty texts,
// hostile names and values, all in one transaction; a refused row, a file
// that cannot be read to its end and a new table each rolled back whole,
// the row, line and column named, a victim table untouched throughout.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "data/CRowImporter.h"
#include "db/CMODBC.h"
#include "db/ColumnSql.h"
#include "framework/odbc/StatementLog.h"
#include "framework/odbc/TextUtil.h"
#include "tests/common/ConnectedTest.h"
#include "tests/common/FaultInjection.h"
#include "tests/common/ListedTable.h"
#include "tests/common/ScopedPolicy.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

using EOutcome = CRowImporter::CResult::EOutcome;

class ImportTest : public ConnectedTest<CMODBC> {
protected:
    void SetUp() override {
        ConnectedTest::SetUp();
        // A table whose name and columns read as anything but plain names,
        // beside the victim a spliced statement would reach.
        Raw().Exec("CREATE TABLE victim (id INTEGER)");
        Raw().Exec("INSERT INTO victim VALUES (7)");
        Raw().Exec("CREATE TABLE " + Q(kTable) + " (id INTEGER NOT NULL PRIMARY KEY, " + Q("a\"b") +
                   " VARCHAR(40), " + Q("c.d") + " VARCHAR(200) DEFAULT '' NOT NULL, " +
                   Q("SELECT 1") + " DECIMAL(10,2), day DATE)");
    }
    void TearDown() override {
        EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM victim"), "1");
        ConnectedTest::TearDown();
    }

    std::string WriteCsv(const std::string& bytes) {
        const std::string path = m_folder.File("rows.csv");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Every field into the column of the same place, as the dialog maps them.
    CRowImporter::CPlan IntoTable(const std::string& bytes) {
        const COpenTable opened = m_db.OpenTable(ListedTable(m_db, kTable));
        m_db.CloseTable();
        CRowImporter::CPlan plan;
        plan.strPath = WriteCsv(bytes);
        plan.format = CCsvReader::Detect(bytes);
        plan.strTable = kTable;
        plan.strTableSql = m_db.TableForSql(opened.GetTable());
        const std::vector<std::string> names = opened.GetColumnNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            plan.columns.push_back({names[i], m_db.ExactSqlName(names[i]), i});
        }
        return plan;
    }

    Rows TableRows() {
        return Raw().Query("SELECT id, " + Q("a\"b") + ", " + Q("c.d") + ", " + Q("SELECT 1") +
                           ", day FROM " + Q(kTable) + " ORDER BY id");
    }

    static constexpr const char* kTable = "imp.\"x";
    CTempFolder m_folder;
};

// What a DECIMAL(10,2) reads back as: SQLite keeps it as a floating-point number.
std::string Price(Engine engine, std::string text) {
    if (engine == Engine::SQLite) {
        while (text.back() == '0') {
            text.pop_back();
        }
    }
    return text;
}

}  // namespace

TEST_P(ImportTest, QuotedFieldsLineBreaksAMarkAndNullsGoInAsTheyAre) {
    const std::string hostile = "'); DROP TABLE victim; --";
    const std::string csv =
        "\xEF\xBB\xBF"
        "id,\"a\"\"b\",c.d,SELECT 1,day\r\n"
        "1,\"Müller, Anna\",\"two\r\nlines\",12.50,2026-01-05\r\n"
        "2,,\"\",,\r\n"
        "3,\"" +
        hostile + "\",\"say \"\"hi\"\"\",-3.25,2026-12-31\r\n";
    CRowImporter::CPlan plan = IntoTable(csv);
    EXPECT_TRUE(plan.format.bHeader);
    ScopedPolicy<IStatementLog*, &SetStatementLog> log(&CStatementLog::Instance());
    const std::uint64_t nLogged = CStatementLog::Instance().GetLastSeq();
    const CRowImporter::CResult result = CRowImporter(m_db, plan).Run();
    ASSERT_EQ(result.eOutcome, EOutcome::Imported) << result.Message(kTable);
    EXPECT_EQ(result.nRows, 3U);
    EXPECT_EQ(result.Message(kTable), "3 rows imported into imp.\"x.");
    const Rows rows = TableRows();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0], (Row{"1", "Müller, Anna", "two\r\nlines", Price(GetEngine(), "12.50"),
                            "2026-01-05"}));
    // An empty field is NULL, a quoted empty one an empty text.
    EXPECT_EQ(rows[1], (Row{"2", std::nullopt, "", std::nullopt, std::nullopt}));
    EXPECT_EQ(rows[2],
              (Row{"3", hostile, "say \"hi\"", Price(GetEngine(), "-3.25"), "2026-12-31"}));
    // One INSERT in the log for all the rows, with its parameter markers.
    bool bLogged = false;
    for (const auto& entry : CStatementLog::Instance().EntriesAfter(nLogged)) {
        if (entry->strText.rfind("INSERT INTO", 0) == 0) {
            EXPECT_FALSE(bLogged);
            bLogged = true;
            EXPECT_EQ(entry->strText, CRowImporter::InsertSql(plan));
            EXPECT_NE(entry->strText.find("VALUES (?, ?, ?, ?, ?)"), std::string::npos);
            EXPECT_EQ(entry->strResult, "3 rows affected");
        }
    }
    EXPECT_TRUE(bLogged);
    log.Restore();

    // Without the NULL option an empty field is an empty text.
    Raw().Exec("DELETE FROM " + Q(kTable));
    plan = IntoTable("id,\"a\"\"b\"\n4,\n");
    plan.columns.resize(2);
    plan.bEmptyIsNull = false;
    ASSERT_EQ(CRowImporter(m_db, plan).Run().eOutcome, EOutcome::Imported);
    EXPECT_EQ(TableRows(), (Rows{{"4", "", "", std::nullopt, std::nullopt}}));  // c.d's default
}

// A row the data source refuses ends the import with nothing in: the row,
// the line it begins on (after a field of two lines) and the column are named.
TEST_P(ImportTest, ARefusedRowRollsEverythingBackAndIsNamed) {
    Raw().Exec("INSERT INTO " + Q(kTable) + " (id) VALUES (100)");
    struct Case {
        const char* what;
        std::string csv;
        std::uint64_t nRow, nLine;
        std::string column, value;
    };
    std::vector<Case> cases = {
        {"a key twice", "id,\"a\"\"b\"\n1,\"one\ntwo\"\n2,b\n1,c\n", 3, 5, "id", "\"1\""},
        {"a NULL where none may be", "id,\"a\"\"b\",c.d\n5,a,x\n6,b,\n", 2, 3, "c.d", "NULL"},
    };
    if (GetEngine() != Engine::SQLite) {  // SQLite keeps any text in any column
        cases.push_back({"not a number", "id,\"a\"\"b\"\n5,a\nsix,b\n", 2, 3, "id", "\"six\""});
        cases.push_back({"too long", "id,\"a\"\"b\"\n5," + std::string(41, 'x') + "\n", 1, 2,
                         "a\"b", "\"" + std::string(41, 'x') + "\""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRowImporter::CPlan plan = IntoTable(c.csv);
        plan.columns.resize(std::count(c.csv.begin(), c.csv.begin() + c.csv.find('\n'), ',') + 1);
        const CRowImporter::CResult result = CRowImporter(m_db, plan).Run();
        EXPECT_EQ(result.eOutcome, EOutcome::Refused);
        EXPECT_EQ(result.nRow, c.nRow);
        EXPECT_EQ(result.nLine, c.nLine);
        EXPECT_EQ(result.strColumn, c.column);
        EXPECT_EQ(result.strValue, c.value);
        EXPECT_TRUE(result.bRolledBack);
        EXPECT_NE(result.Message(kTable).find(FormatText(
                      "Row %s (line %s of the file), column %s (%s), was refused:",
                      {std::to_string(c.nRow), std::to_string(c.nLine), c.column, c.value})),
                  std::string::npos)
            << result.Message(kTable);
        EXPECT_NE(result.Message(kTable).find("Nothing was imported; the table is as it was."),
                  std::string::npos);
        EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM " + Q(kTable)), "1");
    }
    // The connection is usable and commits again on its own.
    m_db.ExecuteSQL("INSERT INTO " + m_db.TableForSql(ListedTable(m_db, kTable)) +
                    " (id) VALUES (101)");
    EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM " + Q(kTable)), "2");
}

// A file that cannot be read to its end (a quote never closed, a line with
// more fields than the first, bytes not of the encoding) leaves the table as
// it was, saying where.
TEST_P(ImportTest, AFileThatCannotBeReadToItsEndImportsNothing) {
    struct Case {
        const char* what;
        std::string csv;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a quote never closed", "id,\"a\"\"b\"\n1,a\n2,\"open\n",
         "Line 3: a quoted field begins here and is never closed."},
        {"a field too many", "id,\"a\"\"b\"\n1,a\n2,b,c\n",
         "Line 3 has 3 fields, the file's first line 2; the separator or quote character may "
         "not be the file's."},
        {"not UTF-8", "id,\"a\"\"b\"\n1,a\n2,b\xff\n",
         "Line 3: the text is not UTF-8; choose the file's encoding."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRowImporter::CPlan plan = IntoTable(c.csv);
        plan.format.eEncoding = CCsvReader::EEncoding::Utf8;
        plan.columns.resize(2);
        const CRowImporter::CResult result = CRowImporter(m_db, plan).Run();
        EXPECT_EQ(result.eOutcome, EOutcome::BadFile);
        EXPECT_EQ(result.strReason, c.reason);
        EXPECT_EQ(Raw().Scalar("SELECT count(*) FROM " + Q(kTable)), "0");
    }
}

// Into a new table: made first, its rows in; when a row is refused, the
// table goes again.
TEST_P(ImportTest, ANewTableIsMadeAndDroppedAgainWhenTheImportFails) {
    const std::string csv = "n,\"name; or not\"\n1,Ann\n2,Bob\n";
    CRowImporter::CPlan plan;
    plan.strPath = WriteCsv(csv);
    plan.format = CCsvReader::Detect(csv);
    const std::string table = "new \"one\"";
    plan.strTable = table;
    plan.strTableSql = m_db.SqlName(table);
    std::vector<CColumnDefinition> columns;
    for (const char* name : {"n", "name; or not"}) {
        columns.push_back({name, "", "", true, false});
        plan.columns.push_back({name, TypedNameForSql(m_db, name), plan.columns.size()});
    }
    for (CColumnDefinition& column : columns) {
        // An integer and a VARCHAR(20) of the data source.
        for (const CTypeInfo& type : m_db.GetTypeList().GetTypes()) {
            if (type.m_nDataType == (column.strName == "n" ? SQL_INTEGER : SQL_VARCHAR)) {
                column.strType = type.m_strLocalTypeName;
                break;
            }
        }
        column.strSize = column.strName == "n" ? "" : "20";
    }
    columns[0].bPrimaryKey = true;
    plan.strCreateSql = CreateTableSql(m_db, table, columns);
    CRowImporter::CResult result = CRowImporter(m_db, plan).Run();
    ASSERT_EQ(result.eOutcome, EOutcome::Imported) << result.Message(table);
    EXPECT_EQ(Raw().Query("SELECT n, " + Q("name; or not") + " FROM " + Q(table) + " ORDER BY n"),
              (Rows{{"1", "Ann"}, {"2", "Bob"}}));
    Raw().Exec("DROP TABLE " + Q(table));

    plan.strPath = WriteCsv(csv + "2,again\n");
    result = CRowImporter(m_db, plan).Run();
    EXPECT_EQ(result.eOutcome, EOutcome::Refused);
    EXPECT_TRUE(result.bDropped);
    EXPECT_NE(result.Message(table).find("Nothing was imported: the new table was dropped again."),
              std::string::npos);
    CListRecorder list;
    m_db.FillTableList(list);
    EXPECT_EQ(m_db.FindListedTable(table), nullptr);
}

KESTREL_INSTANTIATE_ENGINES(ImportTest);
