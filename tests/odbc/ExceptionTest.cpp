#include <gtest/gtest.h>

#include <cstring>

#include "framework/odbc/CDBException.h"
#include "framework/odbc/CMemoryException.h"
#include "framework/odbc/MessageSink.h"

using namespace kestrel;

namespace {

class CRecordingSink : public IMessageSink {
public:
    MsgResult Show(const MessageRequest& request) override {
        last = request;
        ++count;
        return MsgResult::Ok;
    }
    MessageRequest last;
    int count = 0;
};

}  // namespace

TEST(Exception, GetErrorMessageFillsAndCutsAsPromised) {
    const CDBException e(SQL_ERROR, "Database not open");
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);

    EXPECT_FALSE(e.GetErrorMessage(buffer, 1));
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'x');  // nothing beyond the capacity is touched

    EXPECT_TRUE(e.GetErrorMessage(buffer, 8));
    EXPECT_STREQ(buffer, "Databas");
    for (int i = 7; i < 8; ++i) {
        EXPECT_EQ(buffer[i], '\0');
    }

    const CDBException silent(SQL_ERROR);
    EXPECT_FALSE(silent.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), "");
}

TEST(Exception, ReportErrorShowsAtMost511BytesThroughTheSink) {
    CRecordingSink sink;
    IMessageSink* previous = SetMessageSink(&sink);
    const CDBException e(SQL_ERROR, std::string(600, 'a'));
    e.ReportError(MsgButtons::Ok, MsgIcon::Exclamation);
    SetMessageSink(previous);

    EXPECT_EQ(sink.count, 1);
    EXPECT_EQ(sink.last.text, std::string(511, 'a'));
    EXPECT_EQ(sink.last.icon, MsgIcon::Exclamation);
    EXPECT_EQ(CMemoryException().GetMessageText(), "Out of memory.");
}
