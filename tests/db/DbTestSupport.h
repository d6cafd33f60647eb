#pragma once
// What the database tests share: CMODBC with its catalog helpers in reach, and
// a test on every engine with one connected to the fresh database.

#include "db/CMODBC.h"
#include "tests/common/ConnectedTest.h"
#include "tests/common/TestSupport.h"

namespace kestrel::test {

// CMODBC with its catalog helpers in reach of the tests.
class CTestMODBC : public CMODBC {
public:
    using CMODBC::CheckReturn;
    using CMODBC::GetDataLong;
    using CMODBC::GetDataShort;
    using CMODBC::GetDataText;
};

using DbTest = ConnectedTest<CTestMODBC>;

}  // namespace kestrel::test
