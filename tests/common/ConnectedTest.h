#pragma once
// A test on every engine with a connection of Kestrel's (CDatabase or a class
// derived from it) open on the fresh database from SetUp to TearDown.

#include <gtest/gtest.h>

#include "framework/odbc/CDatabase.h"
#include "tests/common/TestDatabase.h"

namespace kestrel::test {

template <class Connection>
class ConnectedTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(m_db.OpenEx(Db().ConnectString().c_str(), CDatabase::noOdbcDialog));
    }
    void TearDown() override {
        m_db.Close();
        EngineTest::TearDown();
    }

    Connection m_db;
};

}  // namespace kestrel::test
