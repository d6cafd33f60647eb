/*
 * Compares the text and ODBC string helpers with literal expectations, using no database and no
 * window. The tests go from case-blind UTF-8 comparison and number reading to quoting names for
 * SQL, finding the table of a SELECT and reading or changing connect strings. No state is shared
 * between them, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "framework/odbc/ConnectString.h"
#include "framework/odbc/SqlIdentifier.h"
#include "framework/odbc/TextUtil.h"

using namespace kestrel;

TEST(Text, CaseInsensitiveComparisonIsMultibyteAware) {
    EXPECT_TRUE(EqualsNoCase("Orders", "ORDERS"));
    // Both literals take 7 bytes in UTF-8 but hold 5 and 6 characters: ß is not expanded to SS.
    EXPECT_TRUE(EqualsNoCase("Größe", "GRÖSSE") == false);  // different lengths stay different
    EXPECT_TRUE(EqualsNoCase("Ärger", "äRGER"));
    EXPECT_TRUE(EqualsNoCase("Ωmega", "ωMEGA"));
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_TRUE(StartsWithNoCase("select * from t", "SELECT "));
    EXPECT_FALSE(StartsWithNoCase("sel", "SELECT "));
    // The count is in characters: ä and ö take two bytes each, so four bytes come back.
    EXPECT_EQ(LeftChars("äöüabc", 2), "äö");
}

TEST(Text, LeadingIntegerAndFormat) {
    struct Case {
        const char* text;
        long value;
    } cases[] = {{"40", 40}, {"10,2", 10}, {"abc", 0}, {"  -5", -5}, {"12abc", 12}, {"", 0}, {"+7", 7}};
    for (const auto& c : cases) {
        // Leading blanks and a sign are accepted and reading stops at the first other character,
        // so "10,2" gives 10. Text without leading digits gives 0.
        EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;
    }
    // Arguments are never read as patterns.
    EXPECT_EQ(FormatText("DROP TABLE %s", {"a%s%%b"}), "DROP TABLE a%s%%b");
    EXPECT_EQ(FormatText("%s = %s", {"a", "1"}), "a = 1");
    std::string padded = "abc \t\r\n";
    TrimRight(padded);
    EXPECT_EQ(padded, "abc");
}

TEST(Text, NamesGoIntoStatementsOnlyAsNames) {
    struct Case {
        const char* name;
        const char* quote;
        const char* expected;
    } cases[] = {
        {"Orders", "\"", "Orders"},
        {"dbo.Orders", "\"", "dbo.Orders"},
        {"\"My Table\"", "\"", "\"My Table\""},
        {"\"a\"\"b\"", "\"", "\"a\"\"b\""},
        {"my table", "\"", "\"my table\""},
        {"x; DROP TABLE y", "\"", "\"x; DROP TABLE y\""},
        {"a\"b", "\"", "\"a\"\"b\""},
        {"it's", "`", "`it's`"},
        {"a`b", "`", "`a``b`"},
        {"\"quoted\"", "`", "`\"quoted\"`"},  // double quotes are not identifiers there
        {"1abc", "\"", "\"1abc\""},
        {"", "\"", "\"\""},
        {"Größe", "\"", "Größe"},
    };
    for (const auto& c : cases) {
        // A plain, dotted or correctly quoted name passes unchanged. Anything else is wrapped
        // whole, with inner quote characters doubled: a"b becomes "a""b".
        EXPECT_EQ(SqlName(c.name, c.quote), c.expected) << c.name;
    }
    EXPECT_TRUE(WouldFold("Orders", IdentifierCase::Lower));
    EXPECT_FALSE(WouldFold("orders", IdentifierCase::Lower));
    EXPECT_FALSE(WouldFold("Orders", IdentifierCase::Sensitive));
    // The outer quotes go and each doubled quote inside becomes one.
    EXPECT_EQ(BareName("\"My \"\"T\"\"\"", "\""), "My \"T\"");
    EXPECT_EQ(BareName("Plain", "\""), "Plain");
}

TEST(Text, TableOfFromClause) {
    EXPECT_EQ(TableOfFromClause("select * from Orders", "\""), "Orders");
    EXPECT_EQ(TableOfFromClause("SELECT a FROM s.\"My T\" WHERE x='from y'", "\""), "s.\"My T\"");
    EXPECT_EQ(TableOfFromClause("select 'from' as f from `a b`", "`"), "`a b`");
    EXPECT_EQ(TableOfFromClause("select 1", "\""), "");
}

TEST(Text, ConnectStrings) {
    EXPECT_EQ(ConnectValue("DSN=Sales;UID=admin", "dsn"), "Sales");
    EXPECT_EQ(ConnectValue("Driver={SQLite3};Database=/tmp/a;b.db", "DRIVER"), "SQLite3");
    // Within braces a semicolon does not end the value, and }} stands for one }.
    EXPECT_EQ(ConnectValue("PWD={a;b}}c};UID=x", "PWD"), "a;b}c");
    EXPECT_FALSE(ConnectValue("DSN=x", "UID"));
    // The new value holds ; and }, so it is braced and its } doubled.
    EXPECT_EQ(WithConnectValue("DSN=x;UID=a;PWD=b", "PWD", "s;e}"), "DSN=x;UID=a;PWD={s;e}}}");
    EXPECT_EQ(WithConnectValue("DSN=x", "UID", "u"), "DSN=x;UID=u;");
    EXPECT_TRUE(NamesDataSource(";DSN=Sales"));
    EXPECT_FALSE(NamesDataSource(""));
    // A DSN keyword with an empty value names nothing.
    EXPECT_FALSE(NamesDataSource("DSN=;UID=a"));
    EXPECT_EQ(MaskPassword("DSN=x;PWD=secret;"), "DSN=x;PWD=*****;");
}
