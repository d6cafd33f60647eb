#pragma once
// The table as the main view hands it on when the user picks it in the list:
// the catalog's identity of the entry shown with a name.

#include <gtest/gtest.h>

#include <string>

#include "db/CMODBC.h"
#include "framework/odbc/TextUtil.h"
#include "tests/common/TestSupport.h"

namespace kestrel::test {

// Lists the tables as the view does and returns the one shown as `shown` (or
// shown so but in another case, as a folding data source lists it). A failure
// of the test when none is.
inline CTableName ListedTable(CMODBC& db, const std::string& shown) {
    CListRecorder list;
    db.FillTableList(list);
    if (const CTableName* pTable = db.FindListedTable(shown)) {
        return *pTable;
    }
    for (const CTableName& table : db.GetListedTables()) {
        if (EqualsNoCase(table.GetShown(), shown)) {
            return table;
        }
    }
    ADD_FAILURE() << "no table " << shown << " in the list";
    return CTableName::Typed(shown);
}

}  // namespace kestrel::test
