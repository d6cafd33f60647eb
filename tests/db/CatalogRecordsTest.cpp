/*
 * Checks, without any database, the texts for SQL type codes and the way a CMODBCException copies
 * its text into a caller's buffer or reports it as a message.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "db/CMODBCException.h"
#include "db/SQLTypeName.h"
#include "tests/db/DbTestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

TEST(CatalogRecords, TypeTextsForEveryCode) {
    // Codes without a text of their own give "Unknown", never null. That includes ODBC's date and
    // time codes 91 to 93, and the extremes of a 16-bit code.
    const struct {
        std::int16_t code;
        const char* text;
    } cases[] = {
        {-10, "WLONGVARCHAR"}, {-9, "WVARCHAR"},    {-8, "WCHAR"},         {-7, "BIT"},
        {-6, "TINYINT"},       {-5, "BIGINT"},      {-4, "LONGVARBINARY"}, {-3, "VARBINARY"},
        {-2, "BINARY"},        {-1, "LONGVARCHAR"}, {0, "Unknown"},        {1, "CHAR"},
        {2, "NUMERIC"},        {3, "DECIMAL"},      {4, "INTEGER"},        {5, "SMALLINT"},
        {6, "FLOAT"},          {7, "REAL"},         {8, "DOUBLE"},         {9, "Unknown"},
        {10, "Unknown"},       {11, "Unknown"},     {12, "VARCHAR"},       {13, "Unknown"},
        {91, "Unknown"},       {92, "Unknown"},     {93, "Unknown"},       {-11, "Unknown"},
        {-12, "Unknown"},      {32767, "Unknown"},  {-32768, "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GetSQLTypeName(c.code), c.text) << c.code;
    }
}

TEST(CatalogRecords, ExceptionMessageFillsAndCuts) {
    const CMODBCException e(CMODBCException::kDatabaseNotOpen);
    char buffer[32];
    // Filled with 'x' first, to show that everything after the 17 characters is set to zero, not
    // just the terminator.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(e.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Database not open");
    for (std::size_t i = std::strlen("Database not open"); i < sizeof buffer; ++i) {
        EXPECT_EQ(buffer[i], '\0') << i;
    }
    // Seven characters and the terminator fit; a cut text still counts as success.
    char eight[8];
    EXPECT_TRUE(e.GetErrorMessage(eight, sizeof eight));
    EXPECT_STREQ(eight, "Databas");
    // Room for the terminator alone: the result is false, but the buffer is still ended properly.
    char one[1] = {'x'};
    EXPECT_FALSE(e.GetErrorMessage(one, 1));
    EXPECT_EQ(one[0], '\0');

    // An empty text also gives false, and the help value keeps what the caller put there.
    unsigned help = 42;
    EXPECT_FALSE(CMODBCException("").GetErrorMessage(buffer, sizeof buffer, &help));
    EXPECT_EQ(help, 42u);

    // Reported like every exception of the family.
    CRecordingSink sink;
    try {
        throw CMODBCException(CMODBCException::kInvalidIndex);
    } catch (const CException& caught) {
        caught.ReportError();
    }
    ASSERT_EQ(sink.m_messages.size(), 1u);
    EXPECT_EQ(sink.m_messages[0].text, "Invalid index");
}
