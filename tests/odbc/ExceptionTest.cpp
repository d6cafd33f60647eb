/*
 * Checks how an exception's text reaches the outside: copied into a caller's buffer within the
 * capacity given, or shown through the message sink, cut at 511 bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/CMemoryException.h"
#include "tests/common/TestSupport.h"

using namespace kestrel;
using namespace kestrel::test;

TEST(Exception, GetErrorMessageFillsAndCutsAsPromised) {
    const CDBException e(SQL_ERROR, "Database not open");
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);

    EXPECT_FALSE(e.GetErrorMessage(buffer, 1));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');  // nothing beyond the capacity is touched

    // Capacity 8 holds seven characters and the terminator, so "Database not open" becomes
    // "Databas"; a cut text still returns true.
    EXPECT_TRUE(e.GetErrorMessage(buffer, 8));
    EXPECT_STREQ(buffer, "Databas");
    EXPECT_EQ(buffer[7], '\0');

    // An exception without text returns false, yet must empty the buffer, which still holds
    // "Databas" from the call before.
    const CDBException silent(SQL_ERROR);
    EXPECT_FALSE(silent.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), "");
}

TEST(Exception, ReportErrorShowsAtMost511BytesThroughTheSink) {
    CRecordingSink sink;
    const CDBException e(SQL_ERROR, std::string(600, 'a'));
    e.ReportError(MsgButtons::Ok, MsgIcon::Exclamation);

    ASSERT_EQ(sink.m_messages.size(), 1u);
    EXPECT_EQ(sink.m_messages[0].text, std::string(511, 'a'));
    EXPECT_EQ(sink.m_messages[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(CMemoryException().GetMessageText(), "Out of memory.");
}
