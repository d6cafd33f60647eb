#pragma once
// What the database tests install in place of the user interface: a message
// sink that records every box, and a list or combo box that records its items.

#include <string>
#include <vector>

#include "db/CMODBC.h"
#include "framework/odbc/ListTarget.h"
#include "framework/odbc/MessageSink.h"
#include "tests/common/TestDatabase.h"

namespace kestrel::test {

// Records every message box (answering OK) while alive.
class CRecordingSink : public IMessageSink {
public:
    CRecordingSink() : m_pPrevious(SetMessageSink(this)) {}
    ~CRecordingSink() override { SetMessageSink(m_pPrevious); }
    MsgResult Show(const MessageRequest& request) override {
        m_messages.push_back(request);
        return MsgResult::Ok;
    }
    std::vector<MessageRequest> m_messages;

private:
    IMessageSink* m_pPrevious;
};

class CListRecorder : public IListTarget {
public:
    explicit CListRecorder(Kind kind = Kind::ListBox) : m_kind(kind) {}
    Kind GetKind() const override { return m_kind; }
    void ResetContent() override {
        m_items.clear();
        ++m_nResets;
    }
    void AddString(const std::string& text) override { m_items.push_back(text); }

    Kind m_kind;
    std::vector<std::string> m_items;
    int m_nResets = 0;
};

// CMODBC with its catalog helpers in reach of the tests.
class CTestMODBC : public CMODBC {
public:
    using CMODBC::CheckReturn;
    using CMODBC::GetDataLong;
    using CMODBC::GetDataShort;
    using CMODBC::GetDataText;
};

// A database test on every engine with a CMODBC connected to the fresh database.
class DbTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(m_db.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    }
    void TearDown() override {
        m_db.Close();
        EngineTest::TearDown();
    }
    CTestMODBC m_db;
};

}  // namespace kestrel::test
