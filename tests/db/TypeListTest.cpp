#include <gtest/gtest.h>
#include <sqlext.h>

#include <algorithm>
#include <map>

#include "db/CMODBCException.h"
#include "db/TypeRules.h"
#include "framework/odbc/OdbcHandle.h"
#include "framework/odbc/PendingReports.h"
#include "framework/odbc/TextUtil.h"
#include "tests/common/FaultInjection.h"
#include "tests/db/DbTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

class TypeListTest : public DbTest {};
class TypeListLookups : public DbTest {};

CTypeInfo Type(const std::string& name, const std::string& local, const std::string& params,
               std::int32_t size) {
    CTypeInfo type;
    type.m_strTypeName = name;
    type.m_strLocalTypeName = local;
    type.m_strCreateParams = params;
    type.m_nColumnSize = size;
    return type;
}

// One numeric column of the current row as the driver gives it; NULL as nothing.
std::optional<long> Number(SQLHSTMT stmt, SQLUSMALLINT column) {
    SQLINTEGER value = 0;
    SQLLEN indicator = 0;
    SQLGetData(stmt, column, SQL_C_SLONG, &value, sizeof value, &indicator);
    return indicator == SQL_NULL_DATA ? std::nullopt : std::optional<long>(value);
}

}  // namespace

TEST_P(TypeListTest, TheDriversTypes) {
    const int count = m_db.GetTypeCount();
    ASSERT_GT(count, 0);

    // Every type is shown under a name: its local name, or else its type name.
    // Numeric columns the driver leaves NULL read as 0, not as the last row's value.
    // The driver's rows come first, as it lists them; a size the server
    // allows beyond the driver's says whose it is.
    CStmtHandle stmt;
    ASSERT_TRUE(SQL_SUCCEEDED(stmt.Allocate(m_db.GetConnection()->GetHandle())));
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetTypeInfo(stmt.Get(), SQL_ALL_TYPES)));
    int nDriverRows = 0;
    for (; SQLFetch(stmt.Get()) == SQL_SUCCESS; ++nDriverRows) {
        const int i = nDriverRows;
        ASSERT_LT(i, count);
        CTypeInfo type;
        m_db.GetTypeInfo(i, type);
        SCOPED_TRACE(type.m_strTypeName);
        const long nDriverSize = Number(stmt.Get(), 3).value_or(0);
        if (type.m_strSizeSource.empty()) {
            EXPECT_EQ(type.m_nColumnSize, nDriverSize);
        } else {
            EXPECT_EQ(type.m_strSizeSource, m_db.GetDbmsName());
            EXPECT_GT(type.m_nColumnSize, nDriverSize);
            EXPECT_TRUE(TypeRequiresSize(type));
        }
        const std::pair<SQLUSMALLINT, long> numbers[] = {
            {7, type.m_nNullable},        {8, type.m_nCaseSensitive},
            {9, type.m_nSearchable},      {10, type.m_nUnsignedAttribute},
            {11, type.m_nFixedPrecScale}, {12, type.m_nAutoUniqueValue}};
        for (const auto& [column, value] : numbers) {
            EXPECT_EQ(value, Number(stmt.Get(), column).value_or(0)) << column;
        }
        char local[256] = {};
        SQLLEN indicator = 0;
        SQLGetData(stmt.Get(), 13, SQL_C_CHAR, local, sizeof local, &indicator);
        EXPECT_EQ(type.m_strLocalTypeName,
                  indicator == SQL_NULL_DATA || local[0] == '\0' ? type.m_strTypeName : local);
        EXPECT_EQ(type.m_nMinimumScale, Number(stmt.Get(), 14).value_or(0));
        EXPECT_EQ(type.m_nMaximumScale, Number(stmt.Get(), 15).value_or(0));
        EXPECT_EQ(type.m_nColumnSize, m_db.GetTypeSize(i));
    }
    // After them, what the server makes that its driver does not list: on
    // PostgreSQL plain timestamp, json, jsonb and the serial notations.
    std::vector<std::string> added;
    for (int i = nDriverRows; i < count; ++i) {
        CTypeInfo type;
        m_db.GetTypeInfo(i, type);
        added.push_back(type.m_strTypeName);
    }
    EXPECT_EQ(added, GetEngine() == Engine::PostgreSQL
                         ? (std::vector<std::string>{"timestamp", "jsonb", "json", "serial",
                                                     "bigserial", "smallserial"})
                         : std::vector<std::string>{});

    // The combo offers each type a field can be made of once: psqlODBC and
    // MariaDB list some names under two SQL types, MariaDB lists ENUM and SET.
    CListRecorder combo(IListTarget::Kind::Other);  // always treated as a combo box
    m_db.FillTypeList(combo);
    for (std::size_t i = 0; i < combo.m_items.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(EqualsNoCase(combo.m_items[i], combo.m_items[j])) << combo.m_items[i];
        }
    }
    for (const CTypeInfo& type : m_db.GetTypeList().GetTypes()) {
        const bool bValueList =
            EqualsNoCase(type.m_strTypeName, "ENUM") || EqualsNoCase(type.m_strTypeName, "SET");
        const bool bListed =
            std::any_of(combo.m_items.begin(), combo.m_items.end(),
                        [&](const std::string& item) { return item == type.m_strLocalTypeName; });
        EXPECT_EQ(bListed, !bValueList) << type.m_strLocalTypeName;
    }
    EXPECT_EQ(combo.m_items.front(), m_db.GetTypeList().GetTypes().front().m_strLocalTypeName);

    // VARCHAR needs a length on every engine; the first DOUBLE and long text
    // type do without one, whatever parameters the driver gives them.
    EXPECT_TRUE(m_db.TypeNeedsSize("VarChar"));
    EXPECT_TRUE(m_db.TypeRequiresSize("VarChar"));
    EXPECT_FALSE(m_db.GetTypeCreateParams("varchar").empty());
    // The server's own limit, not the driver's 255 (psqlODBC's MaxVarcharSize).
    const std::map<Engine, std::int32_t> varcharLimits = {
        {Engine::SQLite, 1000000000}, {Engine::PostgreSQL, 10485760}, {Engine::MariaDB, 16383}};
    EXPECT_EQ(m_db.GetTypeSize("VARCHAR"), varcharLimits.at(GetEngine()));
    EXPECT_TRUE(EqualsNoCase(m_db.GetCreateTypeName("VarChar"), "varchar"));
    for (const int nDataType : {SQL_DOUBLE, SQL_LONGVARCHAR}) {
        const auto first =
            std::find_if(m_db.GetTypeList().GetTypes().begin(), m_db.GetTypeList().GetTypes().end(),
                         [&](const CTypeInfo& t) { return t.m_nDataType == nDataType; });
        ASSERT_NE(first, m_db.GetTypeList().GetTypes().end()) << nDataType;
        EXPECT_FALSE(m_db.TypeRequiresSize(first->m_strLocalTypeName)) << first->m_strLocalTypeName;
    }
    EXPECT_FALSE(m_db.TypeRequiresSize("no such type"));

    EXPECT_FALSE(m_db.TypeNeedsSize("no such type"));
    EXPECT_EQ(m_db.GetTypeSize("no such type"), -1);
    EXPECT_EQ(m_db.GetTypeCreateParams("no such type"), "");
    EXPECT_EQ(m_db.GetCreateTypeName("no such type"), "");

    CTypeInfo type;
    EXPECT_THROW(m_db.GetTypeInfo(count, type), CMODBCException);
    EXPECT_THROW(m_db.GetTypeInfo(-1, type), CMODBCException);
    EXPECT_THROW(m_db.GetTypeSize(count), CMODBCException);

    stmt.Free();  // before its connection goes
    m_db.Close();
    EXPECT_THROW(m_db.GetTypeCount(), CMODBCException);
}

TEST_P(TypeListTest, ARefusedTypeListLeavesTheConnectionOpen) {
    m_db.Close();
    // The failure is reported for the command's handler (which shows it,
    // titled with the call), not shown from below the window.
    CRecordingSink sink;
    TakePendingReports();
    {
        ScopedFault fault("SQLGetTypeInfo", SQL_ERROR);
        ASSERT_TRUE(m_db.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    }
    EXPECT_TRUE(m_db.IsOpen());
    EXPECT_TRUE(sink.m_messages.empty());
    std::vector<CPendingReport> reports = TakePendingReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].strTitle, "SQLGetTypeInfo");
    EXPECT_EQ(reports[0].strText,
              "SQLGetTypeInfo failed with return code -1; the driver gave no diagnostic.");
    EXPECT_EQ(m_db.GetTypeCount(), 0);
    CListRecorder combo(IListTarget::Kind::ComboBox);
    combo.m_items = {"stale"};
    m_db.FillTypeList(combo);
    EXPECT_TRUE(combo.m_items.empty());
    EXPECT_FALSE(m_db.TypeNeedsSize("varchar"));
    EXPECT_EQ(m_db.GetTypeSize("varchar"), -1);
    EXPECT_EQ(m_db.GetCreateTypeName("varchar"), "");

    // No statement handle: the box says which call failed.
    m_db.Close();
    {
        ScopedFault fault("SQLAllocHandle", SQL_ERROR, {.handleType = SQL_HANDLE_STMT});
        ASSERT_TRUE(m_db.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    }
    reports = TakePendingReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].strTitle, "SQLAllocHandle");
    EXPECT_EQ(reports[0].strText,
              "SQLAllocHandle failed with return code -1; the driver gave no diagnostic.");
    EXPECT_EQ(m_db.GetTypeCount(), 0);
}

KESTREL_INSTANTIATE_ENGINES(TypeListTest);

TEST_P(TypeListLookups, ShownNamesAndTypeNames) {
    m_db.ReplaceTypes({Type("VARCHAR", "Text", "length", 255), Type("INTEGER", "INTEGER", "", 10),
                       Type("CHAR", "Text", "length", 254), Type("ENUM", "ENUM", "", 65535),
                       Type("NUMERIC", "NUMERIC", "precision,scale", 28),
                       Type("integer", "integer", "", 10), Type("LIST", "LIST", "values", 0)});

    // Each shown name once, as its first row gives it; no value lists.
    CListRecorder combo(IListTarget::Kind::ComboBox);
    m_db.FillTypeList(combo);
    EXPECT_EQ(combo.m_items, (std::vector<std::string>{"Text", "INTEGER", "NUMERIC"}));

    // Shown name to the name for CREATE TABLE; two types shown alike answer from the first.
    EXPECT_EQ(m_db.GetCreateTypeName("TEXT"), "VARCHAR");
    EXPECT_EQ(m_db.GetCreateTypeName("text"), "VARCHAR");
    EXPECT_EQ(m_db.GetCreateTypeName("varchar"), "");  // only shown names count here
    EXPECT_EQ(m_db.GetCreateTypeName("integer"), "INTEGER");

    // Lookups by name take either name.
    EXPECT_EQ(m_db.GetTypeSize("Text"), 255);
    EXPECT_EQ(m_db.GetTypeSize("varchar"), 255);
    EXPECT_EQ(m_db.GetTypeSize("char"), 254);
    EXPECT_TRUE(m_db.TypeNeedsSize("text"));
    EXPECT_TRUE(m_db.TypeNeedsSize("VARCHAR"));
    EXPECT_TRUE(m_db.TypeNeedsSize("numeric"));  // any parameters count
    EXPECT_FALSE(m_db.TypeNeedsSize("integer"));
    EXPECT_EQ(m_db.GetTypeCreateParams("Numeric"), "precision,scale");
}

KESTREL_INSTANTIATE_SQLITE(TypeListLookups);

// Which types need a size, and which cannot be made from a name and a size,
// with the parameters the three drivers give them.
TEST(TypeRules, SizesAndValueLists) {
    struct Case {
        const char* name;
        int nDataType;
        const char* params;
        bool bRequiresSize;
        bool bValueList;
    };
    const Case cases[] = {
        {"varchar", SQL_VARCHAR, "max. length", true, false},  // psqlODBC
        {"VARCHAR", SQL_WVARCHAR, "length", true, false},
        {"CHAR", SQL_WCHAR, "length", true, false},
        {"char", SQL_CHAR, "Length", true, false},
        {"BINARY", SQL_BINARY, "length", true, false},
        {"VARBINARY", SQL_VARBINARY, "length", true, false},
        {"uuid", SQL_VARCHAR, "", false, false},
        {"DOUBLE", SQL_DOUBLE, "precision,scale", false, false},  // MariaDB
        {"numeric", SQL_NUMERIC, "precision, scale", false, false},
        {"TIMESTAMP", SQL_TYPE_TIMESTAMP, "scale", false, false},
        {"text", SQL_LONGVARCHAR, "length", false, false},  // SQLite
        {"nvarchar(max)", SQL_WLONGVARCHAR, "max length", false, false},
        {"ENUM", SQL_VARCHAR, "", false, true},  // MariaDB gives no parameters
        {"set", SQL_VARCHAR, "", false, true},
        {"SETTING", SQL_VARCHAR, "", false, false},
        {"ENUMERATION", SQL_VARCHAR, "'value1','value2',...", false, true},
    };
    for (const Case& c : cases) {
        CTypeInfo type = Type(c.name, c.name, c.params, 255);
        type.m_nDataType = static_cast<std::int16_t>(c.nDataType);
        EXPECT_EQ(TypeRequiresSize(type), c.bRequiresSize) << c.name;
        EXPECT_EQ(IsValueListType(type), c.bValueList) << c.name;
    }
}
